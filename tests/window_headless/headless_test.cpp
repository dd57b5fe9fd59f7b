/*
 * Runs the window child as a separate process, steered only by environment variables and a script
 * file, and judges it by its exit status, its one printed line and the files it leaves. A scripted
 * run must end through its second close request with the expected input seen and frames written; a
 * malformed script must make the child fail.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_env.h"

namespace {

// The shell reads env as assignments before the command, so values must hold no spaces. *rc gets
// the raw wait status, zero only for a normal exit with code 0, or -1 if the pipe cannot be
// opened.
std::string RunChild(const std::string& env, const std::string& folder, int* rc) {
    const std::string cmd = env + " " + BinDir() + "/window_headless_child " + folder;
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[256];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    *rc = p ? pclose(p) : -1;
    return out;
}

TEST(HeadlessScript, DrivesARunToItsEndAndWritesFrames) {
    const char* py = std::getenv("MOORVALE_PYTHON");
    namespace fs = std::filesystem;
    const fs::path d = fs::temp_directory_path() / ("moorvale-headless-" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d / "frames");
    {
        std::ofstream s(d / "script.txt");
        s << "# a close request answered No, then one answered Yes\n"
             "answer no\nanswer yes\n"
             "at 100 key down A\nat 120 wheel 60\nat 130 wheel 60\n"
             "at 500 close\nat 1000 close\n";
    }
    const std::string env = "MOORVALE_HEADLESS_SCRIPT=" + (d / "script.txt").string() +
                            " MOORVALE_HEADLESS_FRAMES=" + (d / "frames").string() + " MOORVALE_HEADLESS_FRAMES_EVERY=10";
    const double t0 = static_cast<double>(clock());
    int rc = 0;
    const std::string out = RunChild(env, d.string(), &rc);
    EXPECT_EQ(rc, 0);
    // About 1000 ms of virtual time at 16 ms a frame; no wall time spent sleeping.
    int frames = 0, keys = 0, wheel = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "frames %d keys %d wheel %d", &frames, &keys, &wheel), 3) << out;
    // 1000 / 16 gives about 62 frames; had the close at 500 ended the run, there would be about
    // 31.
    EXPECT_GE(frames, 55);
    EXPECT_LE(frames, 65);
    EXPECT_EQ(keys, 1);
    // The two wheel steps of 60 add up to one notch of 120.
    EXPECT_EQ(wheel, 1);
    EXPECT_LT((static_cast<double>(clock()) - t0) / CLOCKS_PER_SEC, 5.0);
    EXPECT_EQ(fs::file_size(d / "WindowSetting.sav"), 48u);
    EXPECT_EQ(fs::file_size(d / "MouseCursorSetting.sav"), 12u);
    EXPECT_TRUE(fs::exists(d / "frames" / "last.png"));
    EXPECT_TRUE(fs::exists(d / "frames" / "frame-000010.png"));
    EXPECT_FALSE(fs::exists(d / "frames" / "frame-000005.png"));
    if (py && *py) {
        // The child writes x to red and y to green, so (300,200) reads 44, 200; blue holds the
        // frame counter and is left out.
        const std::string check = std::string(py) + " -c \"from PIL import Image; im=Image.open('" +
                                  (d / "frames" / "frame-000010.png").string() +
                                  "').convert('RGB'); assert im.size==(800,600); "
                                  "assert im.getpixel((300,200))[:2]==(300&255,200), im.getpixel((300,200))\"";
        EXPECT_EQ(std::system(check.c_str()), 0);
    }
    // A bad script is refused loudly.
    {
        std::ofstream s(d / "bad.txt");
        s << "at 10 dance\n";
    }
    // With an empty folder the child gets no argument and keeps its default settings folder.
    RunChild("MOORVALE_HEADLESS_SCRIPT=" + (d / "bad.txt").string(), "", &rc);
    EXPECT_NE(rc, 0);
    fs::remove_all(d);
}

}  // namespace
