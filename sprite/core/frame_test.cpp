// The frame update's pacing, skips and figures, on an injected clock and
// sleeper.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/backend.h"
#include "platform/window/headless.h"
#include "sprite/core/engine_fixture_test_support.h"

namespace dravel {
namespace {

using FrameTest = testing::EngineFixture;

// frames updates with the clock still, then the clock moves by windowMs and one
// more update ends the pacing window: the sleep per frame after it.
int SleepAfterWindow(CPLAX& e, testing::FakeEngineSystem& main, int frames, uint32_t windowMs, int startSleep) {
    e.sleepPerFrame = startSleep;
    e.ResetFrameRateMeasure();
    for (int i = 0; i < frames - 1; ++i) EXPECT_TRUE(e.Update());
    main.timer.now += windowMs;
    EXPECT_TRUE(e.Update());
    return e.sleepPerFrame;
}

TEST_F(FrameTest, SleepTuningTable) {
    ASSERT_TRUE(Init());
    struct Case {
        int frames;
        uint32_t window;
        int startSleep, wantSleep;
    } cases[] = {
        {270, 3000, 0, 0},  // 90 a second: unchanged
        {273, 3000, 0, 1},  // 91: one more
        {273, 3000, 7, 8},  // no upper bound
        {180, 3000, 4, 4},  // 60: unchanged
        {179, 3000, 0, 0},  // 59, never below 0
        {179, 3000, 4, 3},  // 59: one less
        {300, 4000, 0, 1},  // counted over 4000 ms but divided by 3000: 100
        {240, 2999, 2, 2},  // the window is not over yet: no change
    };
    for (const Case& c : cases) {
        sleeper.sleeps.clear();
        EXPECT_EQ(SleepAfterWindow(Engine(), main, c.frames, c.window, c.startSleep), c.wantSleep)
            << c.frames << " frames in " << c.window << " ms";
        // Every drawn frame sleeps its tuned time, then 1 ms.
        ASSERT_EQ(sleeper.sleeps.size(), size_t(2 * c.frames));
        EXPECT_EQ(sleeper.sleeps[0], c.startSleep);
        EXPECT_EQ(sleeper.sleeps[sleeper.sleeps.size() - 2], c.wantSleep);
        EXPECT_EQ(sleeper.sleeps.back(), 1);
        // A finished window starts the next one at the adjustment.
        if (c.window >= 3000) {
            EXPECT_EQ(Engine().frameCount, 0);
            EXPECT_EQ(Engine().pacingWindowStart, main.timer.now);
        }
    }
}

TEST_F(FrameTest, TuningOffSleepsOnlyTheMillisecondAndKeepsTheSleep) {
    ASSERT_TRUE(Init());
    CPLAX& e = Engine();
    e.sleepPerFrame = 5;
    e.SetConfigOverFrameRateSleep(false);
    main.timer.now += 10000;
    ASSERT_TRUE(e.Update());
    EXPECT_EQ(sleeper.sleeps, std::vector<int>{1});
    EXPECT_EQ(e.sleepPerFrame, 5);
    // Switching it on restarts the measure; on while on does not.
    e.frameCount = 50;
    e.SetConfigOverFrameRateSleep(true);
    EXPECT_EQ(e.frameCount, 0);
    EXPECT_EQ(e.pacingWindowStart, main.timer.now);
    e.frameCount = 50;
    main.timer.now += 5;
    e.SetConfigOverFrameRateSleep(true);
    EXPECT_EQ(e.frameCount, 50);
    EXPECT_NE(e.pacingWindowStart, main.timer.now);
}

TEST_F(FrameTest, InactiveWindowSleeps50First) {
    ASSERT_TRUE(Init());
    CPLAX& e = Engine();
    e.sleepPerFrame = 3;
    main.active = false;
    ASSERT_TRUE(e.Update());  // the option is off by default
    e.sleepWhenInactive = true;
    ASSERT_TRUE(e.Update());
    main.active = true;
    ASSERT_TRUE(e.Update());
    EXPECT_EQ(sleeper.sleeps, (std::vector<int>{3, 1, 50, 3, 1, 3, 1}));
}

// Which of 20 consecutive updates draw (present the main surface).
std::set<int> DrawnOf20(CPLAX& e, testing::FakeEngineSystem& main) {
    std::set<int> drawn;
    for (int i = 1; i <= 20; ++i) {
        const int before = main.surface.presented;
        EXPECT_TRUE(e.Update());
        if (main.surface.presented != before) drawn.insert(i);
    }
    return drawn;
}

TEST_F(FrameTest, FrameSkipTable) {
    ASSERT_TRUE(Init());
    std::set<int> every;
    for (int i = 1; i <= 20; ++i) every.insert(i);
    const std::set<int> tenths = {10, 20};
    struct Case {
        bool invalidate, whileSkip, reading, ctrl;
        std::set<int> want;
    } cases[] = {
        {false, true, true, false, tenths},   // reading skipped messages
        {false, true, false, true, tenths},   // the defaults, Ctrl held
        {false, true, false, false, every},   // the defaults, Ctrl up
        {false, false, true, true, every},    // skipping frames switched off
        {true, true, true, true, every},      // frame skip invalidated
    };
    for (const Case& c : cases) {
        CPLAX& e = Engine();
        e.invalidateFrameSkip = c.invalidate;
        e.frameSkipWhileMessageSkip = c.whileSkip;
        e.readMessageSkipping = c.reading;
        main.keysDown.clear();
        if (c.ctrl) main.keysDown.insert(17);
        e.skipCounter = 0;
        EXPECT_EQ(DrawnOf20(e, main), c.want) << c.invalidate << c.whileSkip << c.reading << c.ctrl;
    }
}

TEST_F(FrameTest, SkippedFramesRestartTheWindowSleepNothingAndKeepTheCounter) {
    ASSERT_TRUE(Init());
    CPLAX& e = Engine();
    e.readMessageSkipping = true;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(e.Update());
    EXPECT_TRUE(sleeper.sleeps.empty());
    EXPECT_EQ(e.frameCount, 0);
    EXPECT_EQ(e.skipCounter, 4);
    // Skipping stops and resumes from where it was: six more skips, then a draw.
    e.readMessageSkipping = false;
    ASSERT_TRUE(e.Update());
    EXPECT_EQ(e.skipCounter, 4);
    e.readMessageSkipping = true;
    const int presented = main.surface.presented;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(e.Update());
    EXPECT_EQ(main.surface.presented, presented);
    ASSERT_TRUE(e.Update());
    EXPECT_EQ(main.surface.presented, presented + 1);
}

TEST_F(FrameTest, FrameRateFigureCountsEveryUpdate) {
    ASSERT_TRUE(Init());
    CPLAX& e = Engine();
    FrameRateCounter& fps = Manager().FrameRate();
    for (int i = 0; i < 29; ++i) ASSERT_TRUE(e.Update());
    EXPECT_EQ(fps.framesPerSecond, 0.0f);  // before the first full second
    // Skipped updates count as well.
    e.readMessageSkipping = true;
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(e.Update());
    e.readMessageSkipping = false;
    main.timer.now += 2000;
    ASSERT_TRUE(e.Update());
    EXPECT_FLOAT_EQ(fps.framesPerSecond, 39 * 1000.0f / 2000.0f);
    EXPECT_EQ(fps.frames, 0);
    EXPECT_EQ(fps.windowStart, main.timer.now);
    // The difference is taken unsigned across the clock's wrap.
    fps.windowStart = 0xFFFFFF00u;
    main.timer.now = 0x000002E8u;  // 1000 ms later
    fps.frames = 9;
    ASSERT_TRUE(e.Update());
    EXPECT_FLOAT_EQ(fps.framesPerSecond, 10.0f);
}

TEST_F(FrameTest, FailedFrameEndsTheUpdateWithoutSleeps) {
    ASSERT_TRUE(Init());
    CPLAX& e = Engine();
    ASSERT_TRUE(e.Update());
    EXPECT_FALSE(e.TRANS_Update(0.5f));  // no transition object: the frame fails
    EXPECT_EQ(sleeper.sleeps, (std::vector<int>{0, 1}));
    EXPECT_EQ(e.frameCount, 2);  // both updates counted
}

TEST_F(FrameTest, VideoMemoryAndWorkingSetFigures) {
    ASSERT_TRUE(Init());
    CPLAX& e = Engine();
    uint32_t total = 7, used = 7, largest = 7;
    EXPECT_FALSE(e.Debug_GetVideoMemoryInfo(&total, &used, &largest));
    main.videoTotal = 100;
    EXPECT_FALSE(e.Debug_GetVideoMemoryInfo(&total, &used, &largest));  // free 0
    EXPECT_EQ(total, 7u);
    main.videoFree = 40;
    ASSERT_TRUE(e.Debug_GetVideoMemoryInfo(&total, &used, &largest));
    EXPECT_EQ(total, 100u);
    EXPECT_EQ(used, 60u);
    EXPECT_EQ(largest, 60u);
    main.videoFree = 70;
    ASSERT_TRUE(e.Debug_GetVideoMemoryInfo(&total, &used, &largest));
    EXPECT_EQ(used, 30u);
    EXPECT_EQ(largest, 60u);

    // Working-set figures are read only in debug mode.
    ASSERT_TRUE(e.Update());
    EXPECT_EQ(e.workingSetNow, 0);
}

TEST_F(FrameTest, DebugModeReadsTheWorkingSetEachFrame) {
    main.debugMode = true;
    ASSERT_TRUE(Init());
    CPLAX& e = Engine();
    ASSERT_TRUE(e.Update());
    EXPECT_GT(e.workingSetNow, 0);
    EXPECT_EQ(e.largestWorkingSet, e.workingSetNow);
    e.largestWorkingSet = 1 << 20;
    ASSERT_TRUE(e.Update());
    EXPECT_EQ(e.largestWorkingSet, 1 << 20);
}

// Without an injected sleeper the platform sleeps: headless, on the virtual clock.
TEST_F(FrameTest, PlatformSleepMovesTheHeadlessClock) {
    if (platform::CurrentBackend() != platform::Backend::Headless) GTEST_SKIP() << "needs the headless back end";
    ASSERT_TRUE(Init());
    Engine().SetSleeper(nullptr);
    Engine().sleepPerFrame = 4;
    const uint64_t before = platform::win::headless::Now();
    ASSERT_TRUE(Engine().Update());
    EXPECT_EQ(platform::win::headless::Now() - before, 5u);
}

}  // namespace
}  // namespace dravel
