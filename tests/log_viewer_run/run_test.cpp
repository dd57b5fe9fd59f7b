/*
 * Runs log_viewer_run_child headless and under Xvfb, with and without openbox, and requires exit
 * code 0 each time. The child is handed a picture path; check_shot.py then judges that picture,
 * and the test removes it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/spawn.h"
#include "tests/support/test_env.h"

namespace {

// The process id in the name keeps test processes running at the same time from using one
// another's pictures.
std::string Shot(const char* what) {
    return (std::filesystem::temp_directory_path() /
            ("moorvale-logviewer-" + std::string(what) + "-" + std::to_string(getpid()) + ".png"))
        .string();
}

// Without MOORVALE_PYTHON or Pillow this returns and the test still passes on the child's exit
// code alone.
void CheckShot(const std::string& shot, bool whole) {
    const char* py = std::getenv("MOORVALE_PYTHON");
    if (!py || !*py) return;
    if (testspawn::Run({py, "-c", "import PIL"}, {}) != 0) {
        std::fprintf(stderr, "no Pillow (python3-pil): the picture is not checked\n");
        return;
    }
    EXPECT_EQ(testspawn::Run({py, SourceDir() + "/tests/log_viewer_run/check_shot.py", shot, whole ? "screen" : "frame"},
                             {}),
              0);
}

TEST(LogViewerRun, HeadlessDebugModeRun) {
    const std::string shot = Shot("headless");
    ASSERT_EQ(testspawn::Run({BinDir() + "/log_viewer_run_child", "headless", shot}, {{"MOORVALE_PLATFORM", "headless"}}),
              0);
    CheckShot(shot, false);
    std::filesystem::remove(shot);
}

// GTEST_SKIP returns from this helper only, so the tests calling it must do nothing after the
// call.
void UnderX(bool windowManager) {
    if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "no xvfb-run";
    if (access("/usr/bin/import", X_OK) != 0) GTEST_SKIP() << "no ImageMagick import";
    if (windowManager && access("/usr/bin/openbox", X_OK) != 0) GTEST_SKIP() << "no openbox";
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the X client libraries' leaks are not ours
    const std::string shot = Shot(windowManager ? "wm" : "x");
    std::string inner = BinDir() + "/log_viewer_run_child x " + shot;
    // The shell puts openbox in the background and gives it a second to start before the child
    // opens its window.
    if (windowManager) inner = "openbox & sleep 1; " + inner;
    ASSERT_EQ(testspawn::Run({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "sh", "-c", inner},
                             {{"MOORVALE_PLATFORM", ""}}),
              0);
    CheckShot(shot, true);
    std::filesystem::remove(shot);
}

TEST(LogViewerRun, UnderXvfb) { UnderX(false); }
TEST(LogViewerRun, UnderXvfbWithAWindowManager) { UnderX(true); }

}  // namespace
