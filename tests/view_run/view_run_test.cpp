// Headless runs of the program on assembled scripts that draw through the
// sprite library: screen transitions between two CGs in view mode 0 and in
// view mode 1, compared with the transition goldens; a comparable scene drawn
// in both modes with the script switching between them. Every presented frame
// is recorded (MOORVALE_HEADLESS_FRAMES) and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/spawn.h"
#include "tests/support/temp_game.h"
#include "tests/support/test_env.h"
#include "tests/support/transition_scenes_test_support.h"
#include "tests/view_run/view_run_test_support.h"

namespace {

using namespace view_run;

class ViewRun : public ::testing::Test {
protected:
    void SetUp() override { PutGame(game_, ::testing::UnitTest::GetInstance()->current_test_info()->name()); }

    // Runs the program on the script; the frames it presented, consecutive
    // repeats of one picture taken as one.
    std::vector<Frame> Run(const ScriptBuilder& script) {
        PutScript(game_, script);
        const std::string frames = RunRecorded(game_, &record_);
        return ReadFrames(frames);
    }

    TempGameFolder game_;
    std::string record_;
};

// Every software effect family whose pattern draws no random numbers, and the
// block dissolve, the first to draw them in the run as in the goldens' making.
const int kSoftwareTypes[] = {24, 53, 6, 12, 13, 45, 46, 48, 7, 8, 9, 43, 44, 36, 20, 21, 22, 23, 25, 26,
                              28, 29, 14, 15, 16, 17, 40, 41, 50, 51, 31, 39, 54, 55, 56, 57, 58, 59, 60};
const int kDirect3DTypes[] = {1, 7, 8, 9, 12, 13, 14, 15, 16, 17, 20, 21, 22, 23,
                              39, 43, 44, 45, 46, 48, 54, 55, 56, 57, 58, 59, 60};
const char* const kRates[] = {"025", "050", "075"};

// Each transition of the run: the old scene shown by Update, three frames at
// 0.25, 0.5 and 0.75, then the new scene drawn by TRANS_End.
void CheckTransitions(const std::vector<Frame>& frames, const int* types, size_t count, const std::string& fixtures,
                      const char* prefix) {
    const std::vector<uint8_t> oldScene = Pixels(transition_scenes::OldScene());
    const std::vector<uint8_t> newScene = Pixels(transition_scenes::NewScene());
    // Before the first Update the window shows its empty picture.
    size_t at = 0;
    while (at < frames.size() && !SameColours(frames[at].bgra, oldScene)) ++at;
    ASSERT_LT(at, frames.size()) << "the old scene never shows";
    int compared = 0;
    for (size_t k = 0; k < count; ++k) {
        SCOPED_TRACE(::testing::Message() << "type " << types[k]);
        ASSERT_LT(at + 4, frames.size()) << "too few frames";
        EXPECT_TRUE(SameColours(frames[at].bgra, oldScene)) << "frame " << frames[at].name;
        for (int r = 0; r < 3; ++r) {
            char name[64];
            std::snprintf(name, sizeof name, "%stype%02d_%s.png", prefix, types[k], kRates[r]);
            const Frame& f = frames[at + 1 + size_t(r)];
            std::vector<uint8_t> golden;
            int w = 0, h = 0;
            ASSERT_TRUE(transition_scenes::ReadPng(fixtures + name, w, h, golden)) << "missing golden " << name;
            ASSERT_EQ(f.width, w);
            ASSERT_EQ(f.height, h);
            EXPECT_TRUE(SameColours(f.bgra, golden)) << f.name << " differs from " << name << " in "
                                                     << DifferingPixels(f.bgra, golden) << " pixels";
            ++compared;
        }
        EXPECT_TRUE(SameColours(frames[at + 4].bgra, newScene)) << "frame " << frames[at + 4].name;
        at += 5;
    }
    EXPECT_EQ(compared, int(count) * 3);
}

ScriptBuilder TransitionScript(int mode, const int* types, size_t count) {
    ScriptBuilder s;
    s.StartEngines();
    if (mode == 1) s.Call("VIEW_SetMode", {"PUSH 1"}).ExpectTrue("VIEW_SetMode(1)");
    for (size_t k = 0; k < count; ++k) {
        s.Call("SP_SetCG", {"PUSH 1", "S_PUSH \"old\""}).Call("Update");
        s.Call("SP_SetCG", {"PUSH 1", "S_PUSH \"new\""});
        s.Call("TRANS_Begin", {"PUSH " + std::to_string(types[k])}).ExpectTrue("TRANS_Begin");
        for (const char* rate : {"0.25", "0.5", "0.75"})
            s.Call("TRANS_Update", {std::string("F_PUSH ") + rate}).ExpectTrue("TRANS_Update");
        s.Call("TRANS_End").ExpectTrue("TRANS_End");
    }
    return s.Exit();
}

TEST_F(ViewRun, SoftwareTransitionsMatchTheirGoldens) {
    const std::vector<Frame> frames = Run(TransitionScript(0, kSoftwareTypes, std::size(kSoftwareTypes)));
    EXPECT_EQ(record_.find("failed:"), std::string::npos) << record_;
    CheckTransitions(frames, kSoftwareTypes, std::size(kSoftwareTypes), SourceDir() + "/tests/fixtures/transitions/",
                     "");
}

TEST_F(ViewRun, DirectThreeDTransitionsMatchTheirGoldens) {
    const std::vector<Frame> frames = Run(TransitionScript(1, kDirect3DTypes, std::size(kDirect3DTypes)));
    EXPECT_EQ(record_.find("failed:"), std::string::npos) << record_;
    CheckTransitions(frames, kDirect3DTypes, std::size(kDirect3DTypes),
                     SourceDir() + "/tests/fixtures/transitions_d3d/", "dx_");
}

}  // namespace

namespace {

TEST_F(ViewRun, ModeOneMatchesModeZeroOnAComparableScene) {
    ScriptBuilder s;
    s.StartEngines();
    for (int mode : {0, 1, 0}) {
        s.Call("VIEW_SetMode", {"PUSH " + std::to_string(mode)}).ExpectTrue("VIEW_SetMode");
        s.ShowCall("mode", "VIEW_GetMode");
        Scene(s);
        s.Call("SP_SetShow", {"PUSH 1", "PUSH 1"}).Call("Update").ExpectTrue("Update");
        CoverageScene(s);
        s.Call("Update").ExpectTrue("Update");
    }
    const std::vector<Frame> all = Run(s.Exit());
    EXPECT_EQ(record_.find("failed:"), std::string::npos) << record_;
    // The boxes showed the mode of each pass.
    size_t at = 0;
    for (const char* mode : {"mode=0", "mode=1", "mode=0"}) {
        at = record_.find(mode, at);
        ASSERT_NE(at, std::string::npos) << mode << " in\n" << record_;
    }
    // Scene and coverage of each pass, after whatever the window showed first.
    ASSERT_GE(all.size(), 6u);
    const std::vector<Frame> f(all.end() - 6, all.end());
    EXPECT_LE(WorstChannel(f[2], f[0]), 2) << "mode 1 against mode 0";
    EXPECT_GT(DifferingPixels(f[2].bgra, f[0].bgra), 0) << "the two views round differently somewhere";
    EXPECT_TRUE(SameColours(f[4].bgra, f[0].bgra)) << "mode 0 again: " << DifferingPixels(f[4].bgra, f[0].bgra);
    // Each sprite covers its own rectangle, exactly, in every pass.
    std::vector<int> want(size_t(kW) * kH, 0);
    auto fill = [&](int sprite, int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) want[size_t(y) * kW + x] = sprite;
    };
    fill(2, 14, 12, 62, 52);
    fill(3, 100, 8, 132, 32);
    fill(4, 60, 64, 91, 85);
    for (int k : {1, 3, 5}) {
        SCOPED_TRACE(f[size_t(k)].name);
        const std::vector<int> got = Coverage(f[size_t(k)]);
        EXPECT_EQ(std::count_if(got.begin(), got.end(), [](int v) { return v != 0; }),
                  std::count_if(want.begin(), want.end(), [](int v) { return v != 0; }));
        EXPECT_TRUE(got == want);
    }
}

}  // namespace
