// Runs sample_debug_run headless and on Xvfb (without and with openbox), then
// checks the picture of the game and its tools through Pillow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/spawn.h"
#include "tests/support/test_env.h"

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string OutDir(const char* what) {
    return (std::filesystem::temp_directory_path() /
            ("moorvale-sample-debug-" + std::string(what) + "-" + std::to_string(getpid())))
        .string();
}

std::string Source() { return SourceDir() + "/samples/game/main.vdbs"; }

// The picture holds the game and each tool window: at least 6 regions of
// their own, checked by an independent reader.
void CheckPicture(const std::string& dir, bool screen) {
    const std::string py = Env("MOORVALE_PYTHON");
    if (py.empty() || testspawn::Run({py, "-c", "import PIL"}, {}) != 0) {
        std::fprintf(stderr, "no Pillow (python3-pil): the picture is not checked\n");
        return;
    }
    EXPECT_EQ(testspawn::Run({py, SourceDir() + "/tests/sample_debug/check_tools_png.py", dir + "/tools.png",
                              screen ? "screen" : "tiles"},
                             {}),
              0);
}

TEST(SampleDebug, HeadlessEveryTool) {
    const std::string out = OutDir("headless");
    ASSERT_EQ(testspawn::Run({BinDir() + "/sample_debug_run", "headless", Env("MOORVALE_SAMPLE_DEBUG_DIR"), Source(), out},
                             {{"MOORVALE_PLATFORM", "headless"}}),
              0);
    CheckPicture(out, false);
    std::filesystem::remove_all(out);
}

void UnderX(bool windowManager) {
    if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "no xvfb-run";
    if (access("/usr/bin/import", X_OK) != 0) GTEST_SKIP() << "no ImageMagick import";
    if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no xdotool";
    if (windowManager && access("/usr/bin/openbox", X_OK) != 0) GTEST_SKIP() << "no openbox";
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the X client libraries' leaks are not ours
    const std::string out = OutDir(windowManager ? "wm" : "x");
    std::string inner = "'" + BinDir() + "/sample_debug_run' x '" + Env("MOORVALE_SAMPLE_DEBUG_DIR") + "' '" + Source() +
                        "' '" + out + "'";
    if (windowManager) inner = "openbox & sleep 1; " + inner;
    ASSERT_EQ(testspawn::Run({"xvfb-run", "-a", "-s", "-screen 0 1680x1000x24", "sh", "-c", inner},
                             {{"MOORVALE_PLATFORM", ""}}),
              0);
    CheckPicture(out, true);
    std::filesystem::remove_all(out);
}

TEST(SampleDebug, UnderXvfb) { UnderX(false); }
TEST(SampleDebug, UnderXvfbWithAWindowManager) { UnderX(true); }

}  // namespace
