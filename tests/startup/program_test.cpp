// The moorvale program as a process: a second copy refused, P waiting on a real process.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <time.h>
#include <filesystem>
#include <fstream>

#include "platform/instance_lock.h"
#include "tests/support/test_env.h"
#include "platform/textcodec.h"

namespace {

namespace fs = std::filesystem;
extern "C" char** environ;

struct Result {
    int status = -1;
    std::string output;
    double cpuSeconds = 0;
    double wallSeconds = 0;
};

// Runs a program with the environment plus extra entries; stdout and stderr captured.
Result RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    // "NAME=value" replaces, a bare "NAME" removes.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const auto& x : extraEnv) {
            std::string key = x.substr(0, x.find('='));
            if (entry.compare(0, key.size() + 1, key + "=") == 0) replaced = true;
        }
        if (!replaced) env.push_back(entry);
    }
    for (const auto& x : extraEnv)
        if (x.find('=') != std::string::npos) env.push_back(x);
    std::vector<char*> argv, envp;
    for (auto& a : const_cast<std::vector<std::string>&>(args)) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid;
    Result r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) return r;
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) r.output.append(buf, size_t(n));
    close(fds[0]);
    int status;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    r.wallSeconds = double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) / 1e9;
    r.cpuSeconds = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct GameFolder {
    fs::path root;
    GameFolder(const std::string& bootName) {
        char tmpl[] = "/tmp/moorvale-prog-XXXXXX";
        root = mkdtemp(tmpl);
        fs::create_directories(root / "docs");
        fs::create_directories(root / "game");
        std::ofstream(root / "game" / "VelqStart.ini") << "GameName = \"Prog\"\nBootName = \"" << bootName << "\"\n";
    }
    ~GameFolder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The SDL back end without a display writes each box to stderr, which the test reads;
    // used where start-up stops before the window exists.
    std::vector<std::string> Env() const {
        return {"MOORVALE_DOCUMENTS_DIR=" + (root / "docs").string(), "MOORVALE_PLATFORM=sdl", "SDL_VIDEODRIVER=dummy",
                "DISPLAY", "WAYLAND_DISPLAY"};
    }
    // Headless, with a player who closes the window and confirms.
    std::vector<std::string> HeadlessEnv() const {
        std::ofstream(root / "close.txt") << "at 10 close\nanswer yes\n";
        return {"MOORVALE_DOCUMENTS_DIR=" + (root / "docs").string(), "MOORVALE_PLATFORM=headless",
                "MOORVALE_HEADLESS_SCRIPT=" + (root / "close.txt").string()};
    }
};

std::string Moorvale() { return BinDir() + "/moorvale"; }

TEST(Program, SecondCopyIsRefused) {
    std::string boot = "moorvale-second-" + std::to_string(getpid());
    GameFolder g(boot);
    platform::InstanceLock first;  // the copy already running holds this
    ASSERT_TRUE(first.Acquire(boot));
    EXPECT_TRUE(platform::IsInstanceRunning(boot));
    Result r = RunProgram({Moorvale(), (g.root / "game").string()}, g.Env());
    EXPECT_EQ(r.status, 255);  // -1
    EXPECT_NE(r.output.find("[Prog] " + platform::Cp932ToUtf8("『Prog』は、\n既に起動しています")), std::string::npos)
        << r.output;
    EXPECT_TRUE(first.Held());
    first.Release();
    EXPECT_FALSE(platform::IsInstanceRunning(boot));
    // Once the first copy is gone, start-up gets past the lock and opens the window.
    r = RunProgram({Moorvale(), (g.root / "game").string()}, g.HeadlessEnv());
    EXPECT_TRUE(fs::exists(g.root / "docs" / "VelqSoft" / "Prog" / "SaveData" / "WindowSetting.sav"));
}

TEST(Program, MissingIniFailsWithMinusOne) {
    GameFolder g("moorvale-noini");
    fs::remove(g.root / "game" / "VelqStart.ini");
    Result r = RunProgram({Moorvale(), (g.root / "game").string()}, g.Env());
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.output.find(platform::Cp932ToUtf8("VelqStart.ini 】の読み込みに失敗しました")), std::string::npos)
        << r.output;
}

TEST(Program, WaitsForAProcessWithoutSpinning) {
    GameFolder g("moorvale-wait-" + std::to_string(getpid()));
    pid_t child;
    const char* sleepArgs[] = {"sleep", "1", nullptr};
    ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, const_cast<char**>(sleepArgs), environ), 0);
    Result r = RunProgram({Moorvale(), "-P=" + std::to_string(child), (g.root / "game").string()}, g.HeadlessEnv());
    int status;
    waitpid(child, &status, 0);
    EXPECT_GE(r.wallSeconds, 0.9);
    // A spin over the second would cost about a second; start-up itself, under
    // the sanitizers on a busy machine, a good part of 0.2 s.
    EXPECT_LT(r.cpuSeconds, 0.5) << "waited with " << r.cpuSeconds << " s of CPU";
    // It went on with start-up afterwards: the folders were made.
    EXPECT_TRUE(fs::is_directory(g.root / "docs" / "VelqSoft" / "Prog"));

    // A process that has already ended: no wait at all.
    r = RunProgram({Moorvale(), "-P=" + std::to_string(child), (g.root / "game").string()}, g.HeadlessEnv());
    EXPECT_LT(r.wallSeconds, 0.8);
}

TEST(Program, OrderlyEndWritesTheSettings) {
    GameFolder g("moorvale-end-" + std::to_string(getpid()));
    {
        std::ofstream ini(g.root / "game" / "VelqStart.ini", std::ios::app);
        ini << "VolumeValancer[0] = BGM VolumeValancer[1] = SE, 40\n";
    }
    Result r = RunProgram({Moorvale(), (g.root / "game").string()}, g.HeadlessEnv());
    fs::path settings = g.root / "docs" / "VelqSoft" / "Prog" / "SaveData";
    EXPECT_EQ(fs::file_size(settings / "WindowSetting.sav"), 48u);
    std::ifstream v(settings / "Volume.sav", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(v)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string("\0\x02\x64\0\0\x28\0\0", 8));
}

}  // namespace
