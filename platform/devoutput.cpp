/*
 * Writes text to stderr as UTF-8, or sends it to a window's Unix socket. One lock keeps whole
 * texts from mixing on the terminal. A send succeeds only after connection, full text and reply
 * byte.
 */
#include "platform/devoutput.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/textcodec.h"

namespace platform {

void WriteDebugOutput(std::string_view cp932) {
    static std::mutex mu;
    std::string u = Cp932ToUtf8(cp932);
    std::lock_guard<std::mutex> l(mu);
    std::fwrite(u.data(), 1, u.size(), stderr);
    // back() on an empty string is undefined, so empty is tested first; it prints a blank line.
    if (u.empty() || u.back() != '\n') std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::string DevWindowSocketPath(uint32_t handle) {
    const char* rt = std::getenv("XDG_RUNTIME_DIR");
    std::string dir = rt && *rt ? rt : "/tmp";
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", handle);
    return dir + "/moorvale-vmoutput-" + hex;
}

bool SendToDevWindow(uint32_t handle, std::string_view text) {
    std::string path = DevWindowSocketPath(handle);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The terminating zero must fit too, hence >= and the size() + 1 below.
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    timeval tv{kDevWindowWaitMs / 1000, (kDevWindowWaitMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    std::string msg(text);
    msg.push_back('\0');
    size_t sent = 0;
    while (ok && sent < msg.size()) {
        // send may take only part, so the loop resumes at sent; MSG_NOSIGNAL makes a closed peer
        // an error, not a SIGPIPE.
        ssize_t w = send(fd, msg.data() + sent, msg.size() - sent, MSG_NOSIGNAL);
        if (w <= 0) ok = false;
        else sent += size_t(w);
    }
    char ack;
    if (ok) ok = recv(fd, &ack, 1, 0) == 1;
    close(fd);
    return ok;
}

}  // namespace platform
