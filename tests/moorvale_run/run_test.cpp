// The program itself, started as a player would start it, on a game folder
// whose code.vdb vdbasm assembles from a script that pumps and sleeps in a loop.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_game.h"
#include "tests/support/test_env.h"

extern char** environ;

namespace {

const char* const kLoop = R"(
; pump, sleep 10 ms, count the turns, again
VERS 6
GLOB { int turns }
FUNC { main }
MAIN main
CODE {
main:
  CALLSYS 20
  PUSH 10
  CALLSYS 21
  PUSH_GLOBAL_PAGE
  PUSH 0
  INC
  JUMP main
}
)";

// Runs argv with the environment changed as given (an empty value unsets); the exit code, -1 for a signal.
int Spawn(std::vector<std::string> argv, const std::vector<std::pair<std::string, std::string>>& env) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        bool replaced = false;
        for (const auto& [k, _] : env) replaced = replaced || v.rfind(k + "=", 0) == 0;
        if (!replaced) vars.push_back(v);
    }
    for (const auto& [k, value] : env)
        if (!value.empty()) vars.push_back(k + "=" + value);
    std::vector<char*> envp, args;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) return -2;
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

class LoopGame : public ::testing::Test {
protected:
    void SetUp() override {
        game_.Put("loop.vdbs", kLoop);
        // One copy runs per boot name: each test has its own, so they may run at once.
        const std::string boot = std::string("moorvale-loop-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        game_.Put("VelqStart.ini", "GameName = \"LoopGame\"\nBootName = \"" + boot + "\"\nCodeName = \"code.vdb\"\n");
        ASSERT_EQ(Spawn({BinDir() + "/vdbasm", game_.Native("loop.vdbs"), "-o", game_.Native("code.vdb")}, {}), 0);
        ASSERT_TRUE(game_.Exists("code.vdb"));
    }
    TempGameFolder game_;
};

TEST_F(LoopGame, HeadlessRunEndsWhenTheWindowIsClosed) {
    game_.Put("input.txt", "at 100 close\nanswer yes\n");
    timespec a{}, b{};
    clock_gettime(CLOCK_MONOTONIC, &a);
    const int rc = Spawn({BinDir() + "/moorvale", game_.GameDir()},
                         {{"MOORVALE_PLATFORM", "headless"}, {"MOORVALE_HEADLESS_SCRIPT", game_.Native("input.txt")}});
    EXPECT_EQ(rc, 0);
    // The sleeps ran on the virtual clock: ten of them cost no wall time.
    clock_gettime(CLOCK_MONOTONIC, &b);
    EXPECT_LT(b.tv_sec - a.tv_sec, 20);
}

TEST_F(LoopGame, UnderXvfbRunEndsWhenTheWindowIsClosed) {
    if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "no xvfb-run";
    if (access((BinDir() + "/moorvale_x_driver").c_str(), X_OK) != 0) GTEST_SKIP() << "no X11 driver built";
    const int rc = Spawn({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", BinDir() + "/moorvale_x_driver", "LoopGame",
                          BinDir() + "/moorvale", game_.GameDir()},
                         {{"MOORVALE_PLATFORM", ""}, {"MOORVALE_HEADLESS_SCRIPT", ""},
                          {"ASAN_OPTIONS", "detect_leaks=0"}});
    EXPECT_EQ(rc, 0);
}

// A box is shown from a forked child: killed while it is open, the program
// must take the box with it and leave the lock free for the next start.
TEST_F(LoopGame, UnderXvfbAKilledRunWithABoxOpenLeavesNothingBehind) {
    if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "no xvfb-run";
    if (access((BinDir() + "/moorvale_x_driver").c_str(), X_OK) != 0) GTEST_SKIP() << "no X11 driver built";
    game_.Put("again.txt", "at 100 close\nanswer yes\n");
    const int rc = Spawn({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", BinDir() + "/moorvale_x_driver", "LoopGame",
                          BinDir() + "/moorvale", game_.GameDir()},
                         {{"MOORVALE_PLATFORM", ""}, {"MOORVALE_HEADLESS_SCRIPT", ""},
                          {"MOORVALE_X_DRIVER_KILL_SCRIPT", game_.Native("again.txt")},
                          {"ASAN_OPTIONS", "detect_leaks=0"}});
    EXPECT_EQ(rc, 0) << "6: the box outlived the program; 255: the second start was refused";
}

}  // namespace
