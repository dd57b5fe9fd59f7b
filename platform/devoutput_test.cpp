/*
 * Runs one send against a missing socket and one against a listener thread, with the runtime
 * directory pointed at a temporary folder.
 */
#include "platform/devoutput.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "tests/support/temp_game.h"

namespace platform {
namespace {

TEST(DevWindow, TextAndZeroByteReachAListeningSocket) {
    TempGameFolder game;
    std::string oldRt = getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : "";
    setenv("XDG_RUNTIME_DIR", game.Root().c_str(), 1);
    EXPECT_EQ(DevWindowSocketPath(0x1A2B), game.Root() + "/moorvale-vmoutput-1a2b");
    // Nothing is bound at this path yet, so connect fails.
    EXPECT_FALSE(SendToDevWindow(0x1A2B, "nobody listens"));

    int srv = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = DevWindowSocketPath(0x1A2B);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(srv, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Listening must start before the send below; connect then queues even if the thread has not
    // reached accept.
    ASSERT_EQ(listen(srv, 1), 0);
    std::string got;
    std::thread window([&] {
        int c = accept(srv, nullptr, nullptr);
        char buf[256];
        ssize_t n;
        while ((n = read(c, buf, sizeof buf)) > 0) {
            got.append(buf, size_t(n));
            // Stops at the zero byte because the sender keeps its end open while awaiting the
            // reply; waiting for end of stream would stall both.
            if (!got.empty() && got.back() == '\0') break;
        }
        char ack = 1;
        (void)!write(c, &ack, 1);
        close(c);
    });
    EXPECT_TRUE(SendToDevWindow(0x1A2B, "表 %s"));
    window.join();
    close(srv);
    EXPECT_EQ(got, std::string("表 %s\0", 6));
    if (oldRt.empty())
        unsetenv("XDG_RUNTIME_DIR");
    else
        setenv("XDG_RUNTIME_DIR", oldRt.c_str(), 1);
}

}  // namespace
}  // namespace platform
