#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/spawn.h"
#include "tests/support/test_env.h"

namespace {

int Spawn(std::vector<std::string> argv) { return testspawn::Run(std::move(argv), {}); }

TEST(Xvfb, ClientAreaHoldsThePresentedView) {
    if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "no xvfb-run";
    if (access("/usr/bin/import", X_OK) != 0) GTEST_SKIP() << "no ImageMagick import";
    const char* py = std::getenv("MOORVALE_PYTHON");
    if (!py || !*py) GTEST_SKIP() << "no MOORVALE_PYTHON";
    // Leaks inside the X and D-Bus client libraries are not ours to report.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    const std::string shot =
        (std::filesystem::temp_directory_path() / ("moorvale-xvfb-" + std::to_string(getpid()) + ".png")).string();
    const int rc = Spawn({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -br", BinDir() + "/window_xvfb_child", shot});
    ASSERT_EQ(rc, 0) << "the window program failed";
    EXPECT_EQ(Spawn({py, SourceDir() + "/tests/window_xvfb/find_view.py", shot}), 0);
    std::filesystem::remove(shot);
}

TEST(Xvfb, ScreenshotsOfTheRealWindowEqualThePresentedFrame) {
    if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "no xvfb-run";
    const char* py = std::getenv("MOORVALE_PYTHON");
    if (!py || !*py) GTEST_SKIP() << "no MOORVALE_PYTHON";
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("moorvale-shot-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    ASSERT_EQ(Spawn({"xvfb-run", "-a", "-s", "-screen 0 1024x768x24", BinDir() + "/window_xvfb_shot_child", dir}), 0);
    EXPECT_EQ(Spawn({py, SourceDir() + "/tests/window_xvfb/shot_check.py", dir}), 0);
    std::filesystem::remove_all(dir);
}

TEST(Xvfb, JapaneseTextTypedAtTheWindowIsCollectedAsCp932) {
    if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "no xvfb-run";
    const std::string child = BinDir() + "/window_xvfb_ime_child";
    if (access(child.c_str(), X_OK) != 0) GTEST_SKIP() << "built without X11 headers";
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    EXPECT_EQ(Spawn({"xvfb-run", "-a", "-s", "-screen 0 1024x768x24", child}), 0);
}

// Runs the menu child in one mode under Xvfb and checks its screenshot.
void MenuChildRun(const char* mode) {
    if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "no xvfb-run";
    if (access("/usr/bin/import", X_OK) != 0) GTEST_SKIP() << "no ImageMagick import";
    const std::string child = BinDir() + "/window_xvfb_menu_child";
    if (access(child.c_str(), X_OK) != 0) GTEST_SKIP() << "built without X11 headers";
    const char* py = std::getenv("MOORVALE_PYTHON");
    if (!py || !*py) GTEST_SKIP() << "no MOORVALE_PYTHON";
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    const std::string shot = (std::filesystem::temp_directory_path() /
                              ("moorvale-xvfb-" + std::string(mode) + "-" + std::to_string(getpid()) + ".png"))
                                 .string();
    ASSERT_EQ(Spawn({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -br", child, mode, shot}), 0);
    EXPECT_EQ(Spawn({py, SourceDir() + "/tests/window_xvfb/check_menu.py", mode, shot}), 0);
    std::filesystem::remove(shot);
}

TEST(Xvfb, MenuOpenedFromTheKeyboardIsDrawn) { MenuChildRun("menu"); }

TEST(Xvfb, AltEnterGoesToFullScreenAndBackToTheSamePlace) { MenuChildRun("fullscreen"); }

// The desktop's maximise button: full screen, with the window asked back out
// of its maximised state first, and Alt+Enter returns it where it was.
TEST(Xvfb, MaximisedByTheDesktopIsRestoredBeforeFullScreen) { MenuChildRun("maximised"); }

// The sample game driven by xdotool (XTEST input) on a 1024 x 768 screen, with
// or without a window manager that frames windows (openbox).
void DesktopRun(const char* mode, bool withManager) {
    for (const char* tool : {"/usr/bin/xvfb-run", "/usr/bin/xdotool", "/usr/bin/xwininfo", "/usr/bin/import"})
        if (access(tool, X_OK) != 0) GTEST_SKIP() << "no " << tool;
    if (withManager && access("/usr/bin/openbox", X_OK) != 0) GTEST_SKIP() << "no openbox";
    const std::string helper = BinDir() + "/window_xvfb_wm_request";
    if (access(helper.c_str(), X_OK) != 0) GTEST_SKIP() << "built without X11 headers";
    const char* py = std::getenv("MOORVALE_PYTHON");
    if (!py || !*py) GTEST_SKIP() << "no MOORVALE_PYTHON";
    const std::string work = (std::filesystem::temp_directory_path() /
                              ("moorvale-desktop-" + std::string(mode) + (withManager ? "-wm-" : "-") +
                               std::to_string(getpid())))
                                 .string();
    std::vector<std::string> argv = {"xvfb-run", "-a", "-s", "-screen 0 1024x768x24", py,
                                      SourceDir() + "/tests/window_xvfb/desktop_check.py", mode, BinDir(),
                                      BinDir() + "/../samples/game", work};
    if (withManager) argv.push_back("openbox");
    EXPECT_EQ(Spawn(argv), 0);
    std::filesystem::remove_all(work);
}

// Hover and quick clicks (pressed and released between two frames) in the
// sample's menu, with the cursor taken from the window's own mouse events.
TEST(XvfbDesktop, MouseWorksTheSampleMenu) { DesktopRun("mouse", false); }
TEST(XvfbDesktop, MouseWorksTheSampleMenuUnderAWindowManager) { DesktopRun("mouse", true); }

// Alt+Enter and the maximise request: full screen covers the screen exactly and
// the window comes back to its place and size, round after round.
TEST(XvfbDesktop, FullScreenCoversTheScreenAndComesBack) { DesktopRun("fullscreen", false); }
TEST(XvfbDesktop, FullScreenCoversTheScreenAndComesBackUnderAWindowManager) { DesktopRun("fullscreen", true); }

}  // namespace
