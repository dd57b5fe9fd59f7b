#pragma once
// The whole-run tests of the developer tools (sprite viewer, parts debugger):
// the program in debug mode on a game folder whose script waits in a probe
// (system call 13) where the test opens its tool from the debug plug-ins menu,
// the message pumps for the headless back end and a real X server, a tool run
// from inside the program, and the Xvfb run that compares the screenshot of
// the tool with its own picture. Header only: the run tests link the program.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/program.h"
#include "include/interface_map.h"
#include "include/main_window_services.h"
#include "platform/menu/menu.h"
#include "platform/window/headless.h"
#include "shell/startup/main_system.h"
#include "tests/support/headless_pump.h"
#include "tests/support/plugin_menu_test_support.h"
#include "tests/support/responder_access.h"
#include "tests/support/spawn.h"
#include "tests/support/temp_game.h"
#include "tests/support/test_env.h"
#include "tools/vdbasm/vdbasm.h"
#include "vm/machine/pellam_vm.h"
#include "vm/syscalls/system_calls.h"

extern char** environ;

namespace toolrun {

namespace pw = platform::win;
namespace pm = platform::menu;
namespace hl = platform::win::headless;

// Headless: messages until ms of the fake clock have passed, step ms a round.
inline void Pump(uint64_t ms, uint64_t step) {
    const uint64_t end = hl::Now() + ms;
    while (hl::Now() < end) {
        testpump::DrainMessages();
        hl::Advance(step);
    }
}

// A real server: messages for ms of the wall clock.
inline void RealPump(uint64_t ms) {
    const uint64_t end = pw::TickCount64() + ms;
    while (pw::TickCount64() < end) {
        pw::Msg m;
        while (pw::PeekMessage(m)) {
            if (m.message == pw::WM_QUIT) continue;
            pw::TranslateMessage(m);
            pw::DispatchMessage(m);
        }
        pw::WaitMessage(10);
    }
}

// The program's main window, null before the main system is up.
inline pw::WindowHandle MainWindow() {
    auto* sys = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
    if (!sys) return nullptr;
    auto* win = static_cast<IWindow*>(sys->GetInterface(IID_Window));
    return win ? static_cast<pw::WindowHandle>(win->GetHandle()) : nullptr;
}

// The tool window's headless picture as a PNG at the path envName names, when it names one.
inline void WriteShotIfAsked(const char* envName, pw::WindowHandle w) {
    if (const char* shot = std::getenv(envName)) {
        const hl::Frame f = hl::LastFrame(w);
        EXPECT_TRUE(hl::WritePng(shot, f.width, f.height, f.pixels.data(), f.width * 4));
    }
}

// A tool run from inside the program, whose other threads are running: spawned
// without a fork of our own. Its exit code, -1 when it did not start or end.
inline int RunFromInside(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the program in debug mode on game (its INI and archives put already)
// with the script source; probe(i) runs at the i-th system call 13. The
// number of probes that returned; no box may say "failed".
inline int RunInDebugMode(TempGameFolder& game, const std::string& source, std::function<void(int)> probe) {
    ResponderScope responder;
    std::vector<uint8_t> image;
    VdbDebugInfo debug;
    std::string error;
    const bool assembled = AssembleVdbWithDebugInfo(source, "main.vdbs", &image, &debug, &error);
    EXPECT_TRUE(assembled) << error;
    if (!assembled) return 0;
    game.Put("code.vdb", std::string(image.begin(), image.end()));
    // The debug information beside the image switches debug mode on.
    game.Put("code.DebugA", std::string(debug.debugA.begin(), debug.debugA.end()));
    game.Put("code.DebugV", std::string(debug.debugV.begin(), debug.debugV.end()));
    game.Put("input.txt", "at 3600000 close\nanswer yes\n");
    setenv("MOORVALE_HEADLESS_SCRIPT", game.Native("input.txt").c_str(), 1);
    static std::function<void(int)> s_probe;
    static int s_returned = 0;
    s_probe = std::move(probe);
    s_returned = 0;
    orvanevm::SetSystemCall(13, [](orvanevm::CPellamVM&) {
        s_probe(s_returned);
        ++s_returned;
    });
    app::UseProgramLibraryRegistry();
    const std::string dir = game.GameDir();
    const char* argv[] = {"moorvale", dir.c_str()};
    EXPECT_EQ(startup::ProgramMain(2, argv, app::ProgramParts()), 0);
    orvanevm::SetSystemCall(13, nullptr);
    unsetenv("MOORVALE_HEADLESS_SCRIPT");
    s_probe = nullptr;
    for (const std::string& b : responder.BoxTexts()) EXPECT_EQ(b.find("failed"), std::string::npos) << b;
    return s_returned;
}

// The Xvfb run of a tool: this test program again under xvfb-run (under
// openbox with windowManager), running childTest with envName naming a
// folder where the child leaves its places, its own pictures ("headless/")
// and the screenshot; then the screenshot compared with the pictures.
struct ShotOnX {
    const char* childTest;  // the gtest filter of the child
    const char* envName;
    const char* folderPrefix;  // of the folder in the temporary directory
    bool windowManager = false;
};

inline void RunShotOnX(const ShotOnX& run) {
    for (const char* tool : {"/usr/bin/xvfb-run", "/usr/bin/import", "/usr/bin/xdotool"})
        if (access(tool, X_OK) != 0) GTEST_SKIP() << "no " << tool;
    if (run.windowManager && access("/usr/bin/openbox", X_OK) != 0) GTEST_SKIP() << "no openbox";
    const char* py = std::getenv("MOORVALE_PYTHON");
    if (!py || !*py) GTEST_SKIP() << "no MOORVALE_PYTHON";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        (std::string(run.folderPrefix) + (run.windowManager ? "wm-" : "") + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "headless");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string filter = std::string("--gtest_filter=") + run.childTest;
    std::vector<std::string> command = {"timeout", "-k", "5", "120", "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"};
    if (run.windowManager) {
        // The window manager first, then this program under it.
        command.insert(command.end(), {"sh", "-c", "openbox >/dev/null 2>&1 & sleep 1; exec \"$0\" \"$1\"", self, filter});
    } else {
        command.insert(command.end(), {self, filter});
    }
    // Bounded, so a server that never answers fails the test instead of holding the suite.
    ASSERT_EQ(testspawn::Run(command, {{"MOORVALE_PLATFORM", ""}, {run.envName, dir.string()},
                                       {"ASAN_OPTIONS", "detect_leaks=0"}}),
              0);
    EXPECT_EQ(testspawn::Run({py, SourceDir() + "/tests/window_kit/compare_shots.py", dir.string(),
                              (dir / "headless").string()},
                             {}),
              0);
    // The screenshot stays for the developer to look at.
    std::printf("screenshot: %s\n", (dir / "screen.png").string().c_str());
}

}  // namespace toolrun
