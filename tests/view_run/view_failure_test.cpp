// The program run in this process on assembled scripts, where the CPU
// device's hooks reach it: a device that cannot be made leaves the software
// view, and a device lost in view mode 1 comes back to the same frame. The
// headless back end reads its settings once, so each test needs a process of
// its own, as CTest runs them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/program.h"
#include "include/interface_map.h"
#include "include/window_services.h"
#include "platform/d3d9/hooks.h"
#include "shell/startup/main_system.h"
#include "tests/support/responder_access.h"
#include "tests/support/temp_game.h"
#include "tests/support/transition_scenes_test_support.h"
#include "tests/view_run/view_run_test_support.h"
#include "vm/machine/pellam_vm.h"
#include "vm/syscalls/system_calls.h"

namespace {

using namespace view_run;

// The boxes the run showed that the tests look at.
std::vector<std::string> Seen(const ResponderScope& responder) {
    std::vector<std::string> seen;
    for (const std::string& b : responder.BoxTexts())
        if (b.rfind("set=", 0) == 0 || b.rfind("mode=", 0) == 0 || b.rfind("failed:", 0) == 0 ||
            b.find("失敗") != std::string::npos)
            seen.push_back(b);
    return seen;
}

class InProcessRun : public ::testing::Test {
protected:
    void SetUp() override {
        PutGame(game_, ::testing::UnitTest::GetInstance()->current_test_info()->name());
        d3d9::hooks::Reset();
    }
    void TearDown() override {
        d3d9::hooks::Reset();
        unsetenv("MOORVALE_HEADLESS_SCRIPT");
        unsetenv("MOORVALE_HEADLESS_FRAMES");
        unsetenv("MOORVALE_HEADLESS_FRAMES_EVERY");
    }
    // Runs the program on the script; the frames it presented.
    std::vector<Frame> Run(const ScriptBuilder& script, bool everyFrame = false) {
        PutScript(game_, script);
        const std::string frames = game_.Root() + "/frames";
        setenv("MOORVALE_HEADLESS_SCRIPT", game_.Native("input.txt").c_str(), 1);
        setenv("MOORVALE_HEADLESS_FRAMES", frames.c_str(), 1);
        setenv("MOORVALE_HEADLESS_FRAMES_EVERY", "1", 1);
        app::UseProgramLibraryRegistry();
        const std::string dir = game_.GameDir();
        const char* argv[] = {"moorvale", dir.c_str()};
        EXPECT_EQ(startup::ProgramMain(2, argv, app::ProgramParts()), 0);
        return ReadFrames(frames, everyFrame);
    }

    TempGameFolder game_;
    ResponderScope responder_;
};

TEST_F(InProcessRun, DeviceThatCannotBeMadeLeavesTheSoftwareView) {
    ScriptBuilder s;
    s.StartEngines();
    s.Call("SP_SetCG", {"PUSH 1", "S_PUSH \"old\""}).Call("Update").ExpectTrue("Update");
    s.ShowCall("set", "VIEW_SetMode", {"PUSH 1"}).ShowCall("mode", "VIEW_GetMode");
    s.Call("SP_SetCG", {"PUSH 1", "S_PUSH \"new\""}).Call("Update").ExpectTrue("Update");
    d3d9::hooks::FailAlways("Direct3D.CreateDevice");
    const std::vector<Frame> f = Run(s.Exit());

    // The holder says why, then the script sees the switch refused and mode 0.
    EXPECT_EQ(Seen(responder_), (std::vector<std::string>{"Direct3DDevice9の作成に失敗しました", "set=0", "mode=0"}))
        << ::testing::PrintToString(responder_.BoxTexts());
    // The frame after the failed switch is the software view's new scene.
    ASSERT_GE(f.size(), 2u);
    EXPECT_TRUE(SameColours(f[f.size() - 2].bgra, Pixels(transition_scenes::OldScene())));
    EXPECT_TRUE(SameColours(f.back().bgra, Pixels(transition_scenes::NewScene())))
        << f.back().name << ": " << DifferingPixels(f.back().bgra, Pixels(transition_scenes::NewScene()));
}

// System call 13 stands in for whatever loses the device (another program
// taking the screen): the device of view mode 1 is lost where the script calls it.
void LoseTheDevice(orvanevm::CPellamVM&) {
    auto* main = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
    auto* dx = main ? static_cast<IDXSystem*>(main->GetInterface(IID_DXSystem)) : nullptr;
    d3d9::IDirect3DDevice9* device = dx ? dx->GetDevice() : nullptr;
    ASSERT_NE(device, nullptr);
    d3d9::hooks::LoseDevice(device, 3);
    device->Release();
}

TEST_F(InProcessRun, LostDeviceInModeOneComesBackToTheSameFrame) {
    ScriptBuilder s;
    s.StartEngines();
    s.Call("VIEW_SetMode", {"PUSH 1"}).ExpectTrue("VIEW_SetMode");
    Scene(s);
    s.Call("Update").ExpectTrue("Update");
    s.Raw("  CALLSYS 13\n");
    // The frame of the loss is drawn on the new device before the view has
    // built its sprites again; the next one is whole.
    for (int k = 0; k < 3; ++k) s.Call("Update");
    d3d9::hooks::StartCallLog();
    orvanevm::SetSystemCall(13, LoseTheDevice);
    const std::vector<Frame> f = Run(s.Exit(), true);
    orvanevm::SetSystemCall(13, nullptr);
    d3d9::hooks::StopCallLog();
    EXPECT_TRUE(Seen(responder_).empty()) << ::testing::PrintToString(responder_.BoxTexts());
    int made = 0;
    for (const std::string& call : d3d9::hooks::CallLog()) made += call.rfind("Direct3D.CreateDevice", 0) == 0;
    EXPECT_EQ(made, 2) << "the device made again after the loss";
    // The scene, the frame of the loss, then the scene again, exactly.
    ASSERT_GE(f.size(), 3u);
    EXPECT_LT(DifferingPixels(f[0].bgra, Pixels(transition_scenes::OldScene())), int(f[0].bgra.size() / 16))
        << "the scene over the old CG";
    EXPECT_FALSE(SameColours(f[1].bgra, f[0].bgra)) << "the frame of the loss";
    EXPECT_TRUE(SameColours(f.back().bgra, f[0].bgra))
        << f.back().name << ": " << DifferingPixels(f.back().bgra, f[0].bgra) << " pixels differ";
}

}  // namespace
