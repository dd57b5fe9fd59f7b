// The program run in this process on an assembled script, with the CPU
// device's creation made to fail: the script's switch to view mode 1 fails,
// the mode stays 0 and the software frames go on being shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/d3d9/hooks.h"
#include "shell/startup/main_system.h"
#include "tests/support/responder_access.h"
#include "tests/support/temp_game.h"
#include "tests/support/transition_scenes_test_support.h"
#include "tests/view_run/view_run_test_support.h"
#include "tools/vdbasm/vdbasm.h"

namespace {

using namespace view_run;

TEST(ViewModeFailure, DeviceThatCannotBeMadeLeavesTheSoftwareView) {
    TempGameFolder game;
    PutGame(game, "failure");
    ScriptBuilder s;
    s.StartEngines();
    s.Call("SP_SetCG", {"PUSH 1", "S_PUSH \"old\""}).Call("Update").ExpectTrue("Update");
    s.ShowCall("set", "VIEW_SetMode", {"PUSH 1"}).ShowCall("mode", "VIEW_GetMode");
    s.Call("SP_SetCG", {"PUSH 1", "S_PUSH \"new\""}).Call("Update").ExpectTrue("Update");
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(AssembleVdb(s.Exit().Source(), &image, &error)) << error;
    game.Put("code.vdb", std::string(image.begin(), image.end()));
    game.Put("input.txt", "at 3600000 close\nanswer yes\n");
    const std::string frames = game.Root() + "/frames";
    // TempGameFolder puts the environment back when it goes.
    setenv("MOORVALE_HEADLESS_SCRIPT", game.Native("input.txt").c_str(), 1);
    setenv("MOORVALE_HEADLESS_FRAMES", frames.c_str(), 1);
    setenv("MOORVALE_HEADLESS_FRAMES_EVERY", "1", 1);
    ResponderScope responder;
    d3d9::hooks::Reset();
    d3d9::hooks::FailAlways("Direct3D.CreateDevice");

    app::UseProgramLibraryRegistry();
    const std::string dir = game.GameDir();
    const char* argv[] = {"moorvale", dir.c_str()};
    const int rc = startup::ProgramMain(2, argv, app::ProgramParts());
    d3d9::hooks::Reset();
    unsetenv("MOORVALE_HEADLESS_SCRIPT");
    unsetenv("MOORVALE_HEADLESS_FRAMES");
    unsetenv("MOORVALE_HEADLESS_FRAMES_EVERY");
    EXPECT_EQ(rc, 0);

    // The holder says why, then the script sees the switch refused and mode 0.
    const std::vector<std::string> boxes = responder.BoxTexts();
    std::vector<std::string> seen;
    for (const std::string& b : boxes)
        if (b.rfind("set=", 0) == 0 || b.rfind("mode=", 0) == 0 || b.rfind("failed:", 0) == 0 ||
            b == "Direct3DDevice9の作成に失敗しました")
            seen.push_back(b);
    EXPECT_EQ(seen, (std::vector<std::string>{"Direct3DDevice9の作成に失敗しました", "set=0", "mode=0"}))
        << ::testing::PrintToString(boxes);
    // The frame after the failed switch is the software view's new scene.
    const std::vector<Frame> f = ReadFrames(frames);
    ASSERT_GE(f.size(), 2u);
    EXPECT_TRUE(SameColours(f[f.size() - 2].bgra, Pixels(transition_scenes::OldScene())));
    EXPECT_TRUE(SameColours(f.back().bgra, Pixels(transition_scenes::NewScene())))
        << f.back().name << ": " << DifferingPixels(f.back().bgra, Pixels(transition_scenes::NewScene()));
}

}  // namespace
