// Runs inside Xvfb: an update over a small fixture tree, slowed down so that
// the status dialog is on the screen for a few seconds, and a screenshot of
// the X screen taken half-way. Arguments: the screenshot's path, then "wm" to
// run under a window manager (openbox) and "cancel" to click the dialog's
// cancel button (through xdotool) after the screenshot.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/update_writers.h"
#include "platform/window/win.h"
#include "updater/status_dialog.h"

extern char** environ;

namespace {

pid_t SpawnP(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    setenv("MOORVALE_PLATFORM", "sdl", 1);
    bool wm = false, cancel = false;
    for (int i = 2; i < argc; ++i) {
        wm = wm || std::strcmp(argv[i], "wm") == 0;
        cancel = cancel || std::strcmp(argv[i], "cancel") == 0;
    }
    pid_t openbox = 0;
    if (wm) {
        openbox = SpawnP({"openbox"});
        if (!openbox) return 3;
        usleep(700000);
    }
    // The window layer starts before the worker thread does, as in the program:
    // SDL's start may fork (D-Bus), which must not happen beside a running thread.
    platform::win::TickCount64();
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("moorvale-upd-xvfb-" + std::to_string(getpid()));
    fs::create_directories(root / "install" / "InstallInfo");
    std::ofstream(root / "install" / "InstallInfo" / "InstallFiles.ini") << "#InstallFileList {\r\n}\r\n";
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 8; ++i) files.push_back({"CommonFiles\\file" + std::to_string(i) + ".dat", std::string(4096, 'x')});
    if (!fixtures::WriteUpdatePackage((root / "pkg").string(), {}, files)) return 4;
    updater::UpdatePackage package;
    if (!updater::ReadUpdatePackage((root / "pkg" / "UpdateFiles" / "Update.ifo").string(), &package)) return 5;

    updater::UpdateWorker worker;
    // Three seconds of copying and a little verifying.
    worker.SetCheckHookForTest([](updater::CheckPoint where, size_t) {
        if (where == updater::CheckPoint::CopyEntry) usleep(375000);
        if (where == updater::CheckPoint::VerifyEntry) usleep(100000);
    });
    if (!worker.Start((root / "install").string(), (root / "pkg").string(), package.entries, "Software\\Key"))
        return 6;
    int shotStatus = -1;
    std::thread shooter([&] {
        usleep(1800000);
        if (pid_t p = SpawnP({"import", "-window", "root", argv[1]})) {
            int st = 0;
            waitpid(p, &st, 0);
            shotStatus = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        }
        if (!cancel) return;
        // The button's centre in the client area: (192 + 25, 42 + 7) dialog units.
        const std::string x = std::to_string((192 + 25) * 6 / 4), y = std::to_string((42 + 7) * 13 / 8);
        if (pid_t p = SpawnP({"xdotool", "search", "--sync", "--name", "^Updater$", "mousemove", "--window", "%1", x, y,
                              "click", "1"})) {
            waitpid(p, nullptr, 0);
        }
    });
    {
        updater::CStatusDlg dialog(&worker);
        dialog.Run();
    }
    worker.Join();
    shooter.join();
    if (openbox) {
        kill(openbox, SIGTERM);
        waitpid(openbox, nullptr, 0);
    }
    const bool untouched = !fs::exists(root / "install" / "file0.dat");
    fs::remove_all(root);
    if (cancel) {
        const bool cancelled = worker.Failed() && worker.Message().rfind("アップデートを中止しました。", 0) == 0;
        if (!cancelled || !untouched) {
            std::fprintf(stderr, "updater_xvfb_child: the click did not cancel the update cleanly\n");
            return 9;
        }
        return shotStatus == 0 ? 0 : 8;
    }
    if (worker.Failed()) {
        std::fprintf(stderr, "updater_xvfb_child: %s\n", worker.Message().c_str());
        return 7;
    }
    return shotStatus == 0 ? 0 : 8;
}
