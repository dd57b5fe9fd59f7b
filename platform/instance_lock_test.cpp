/*
 * Checks the lock's naming, its exclusion and its failure results against real lock files. The
 * fixture points XDG_RUNTIME_DIR at a folder of its own before each test, so the names used here
 * cannot meet a real lock or one from another test. Exclusion is tried with several InstanceLock
 * objects in one process, and once across fork, where two pipes keep the child alive while the
 * parent looks at the lock.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_game.h"

namespace platform {
namespace {

// The lock folder of each test is its own temporary folder.
class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = getenv("XDG_RUNTIME_DIR");
        had_ = old != nullptr;
        // The text is copied before setenv, which may invalidate the pointer that getenv returned.
        if (had_) old_ = old;
        setenv("XDG_RUNTIME_DIR", game_.Root().c_str(), 1);
    }
    void TearDown() override {
        if (had_) setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
    }
    static std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

    TempGameFolder game_;
    bool had_ = false;
    std::string old_;
};

TEST_F(InstanceLockTest, NamesStayWithinTheFileNameLimitForAnyBootName) {
    // 'A' is 0x41 and 'b' is 0x62, hence 4162.
    EXPECT_EQ(FileName(InstanceLockPath("Ab")), "moorvale-4162.lock");
    const std::string limit(kMaxHexLockName, 'x');
    std::string hex;
    for (size_t i = 0; i < kMaxHexLockName; ++i) hex += "78";
    EXPECT_EQ(FileName(InstanceLockPath(limit)), "moorvale-" + hex + ".lock") << "up to the limit: the plain hex form";
    // 120 bytes give 240 hex digits, and with the 9 of "moorvale-" and the 5 of ".lock" that is
    // 254 characters; one more byte in plain hex would make 256, past a NAME_MAX of 255.
    for (size_t n : {kMaxHexLockName, kMaxHexLockName + 1, size_t(300), size_t(4096)}) {
        SCOPED_TRACE(n);
        const std::string a(n, 'a');
        std::string b = a;
        b.back() = 'b';  // differs only past the hex prefix
        EXPECT_LE(FileName(InstanceLockPath(a)).size(), size_t(NAME_MAX));
        EXPECT_NE(InstanceLockPath(a), InstanceLockPath(b));
        InstanceLock first, second, other;
        ASSERT_TRUE(first.Acquire(a));
        EXPECT_TRUE(IsInstanceRunning(a));
        EXPECT_FALSE(second.Acquire(a));
        EXPECT_TRUE(second.HeldElsewhere());
        EXPECT_TRUE(other.Acquire(b));
    }
}

// A child forked without exec (as a native message box is) never holds the lock.
TEST_F(InstanceLockTest, AForkedChildDoesNotKeepTheLock) {
    InstanceLock lock;
    ASSERT_TRUE(lock.Acquire("Forked"));
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c = 1;
        // The child reports that it runs, then blocks until the parent writes to done.
        if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) < 0) _exit(1);
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // The child is still blocked here with the descriptors fork copied, so a lock that lasted
    // until the last copy closed would still show as held.
    lock.Release();
    EXPECT_FALSE(IsInstanceRunning("Forked")) << "the child still holds it";
    InstanceLock next;
    EXPECT_TRUE(next.Acquire("Forked"));
    ASSERT_EQ(write(done[1], &c, 1), 1);
    int st = 0;
    waitpid(child, &st, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST_F(InstanceLockTest, AFileThatCannotBeMadeIsNotAnotherCopy) {
    setenv("XDG_RUNTIME_DIR", (game_.Root() + "/missing").c_str(), 1);
    InstanceLock lock;
    EXPECT_FALSE(lock.Acquire("Game"));
    EXPECT_FALSE(lock.HeldElsewhere());
    EXPECT_FALSE(lock.Held());
    EXPECT_FALSE(IsInstanceRunning("Game"));
}

}  // namespace
}  // namespace platform
