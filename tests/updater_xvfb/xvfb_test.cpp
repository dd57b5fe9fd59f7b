/*
 * Runs the status dialog program inside a virtual X server and has a Python script check the
 * screenshot it takes. The four tests share ShotMidUpdate and differ only in window manager and
 * cancel click. A missing tool skips a test instead of failing it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/spawn.h"
#include "tests/support/test_env.h"

namespace {

// Returns void because the skip and assert macros leave the function with a plain return; the
// tests do nothing after the call.
void ShotMidUpdate(bool windowManager, bool cancel = false) {
    if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "no xvfb-run";
    if (access("/usr/bin/import", X_OK) != 0) GTEST_SKIP() << "no ImageMagick import";
    if (windowManager && access("/usr/bin/openbox", X_OK) != 0) GTEST_SKIP() << "no openbox";
    const char* py = std::getenv("MOORVALE_PYTHON");
    if (!py || !*py) GTEST_SKIP() << "no MOORVALE_PYTHON";
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the X client libraries' leaks are not ours
    const std::string shot = (std::filesystem::temp_directory_path() /
                              ("moorvale-updater-shot-" + std::to_string(getpid()) + ".png"))
                                 .string();
    // The -a option picks a free display number, so runs side by side do not collide. The child
    // expects the picture's path before the mode words.
    std::vector<std::string> argv = {"xvfb-run", "-a", "-s", "-screen 0 800x600x24", BinDir() + "/updater_xvfb_child",
                                     shot};
    if (windowManager) argv.push_back("wm");
    if (cancel) {
        if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no xdotool";
        argv.push_back("cancel");
    }
    // Fatal, because after a failed run there may be no picture to check.
    ASSERT_EQ(testspawn::Run(argv, {{"MOORVALE_PLATFORM", ""}}), 0) << "the dialog program failed";
    // Holds for the cancel tests too, since the child takes the picture before it clicks.
    EXPECT_EQ(testspawn::Run({py, SourceDir() + "/tests/updater_xvfb/check_status_shot.py", shot}, {}), 0);
    std::filesystem::remove(shot);
}

TEST(UpdaterXvfb, StatusDialogMidUpdate) { ShotMidUpdate(false); }
TEST(UpdaterXvfb, StatusDialogMidUpdateUnderAWindowManager) { ShotMidUpdate(true); }
// A click on the cancel button stops the update with nothing installed.
TEST(UpdaterXvfb, CancelButtonClicked) { ShotMidUpdate(false, true); }
TEST(UpdaterXvfb, CancelButtonClickedUnderAWindowManager) { ShotMidUpdate(true, true); }

}  // namespace
