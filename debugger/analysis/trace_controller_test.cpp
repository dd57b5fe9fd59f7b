/*
 * Drives the controller with a fake machine, replaying lists of instruction offsets and depths and
 * checking which entry causes the first stop. PausedAt puts the machine at a position and resets
 * the mode, a command arms a step, and Run then plays the trace. The offsets refer to the two
 * small line tables built in SetUp, so the expected indices can be worked out from those. The last
 * test reads the watch values directly, without running a trace.
 */
#include "debugger/analysis/trace_controller.h"

#include <gtest/gtest.h>

#include <climits>

#include "debugger/analysis/fake_vm_test_support.h"

namespace dpanalysis {
namespace {

constexpr uint32_t X = kNoCode;

// Two files: main.txt lines 0..4 own code 0..50, System\lib.txt lines 0..2
// own 100..130 (its last line with code, at 130, owns nothing).
class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        tables_.resize(2);
        tables_[0].offsets = {0, 10, X, 20, 30, 50};
        tables_[1].offsets = {100, 110, 130};
        for (auto& t : tables_)
            for (uint32_t v : t.offsets) t.lowest = std::min(t.lowest, v), t.highest = std::max(t.highest, v);
        lines_.Build(&tables_);
        files_.ResizeSourceFileTable(2);
        files_.SetSourceFileName(0, "main.txt");
        // Upper case on purpose: the skipping tests give the prefix in other cases.
        files_.SetSourceFileName(1, "SYSTEM\\lib.txt");
        trace_.Attach(&vm_, &vm_);
        trace_.onStop = [this] { ++stops_; };
        vm_.stack = {0};
    }

    // Feeds (ip, machine depth) pairs; answers the index of the first stop, or -1.
    int Run(const std::vector<std::pair<uint32_t, int>>& steps) {
        // Stops are counted from here, so one test can call Run several times.
        const int before = stops_;
        for (size_t i = 0; i < steps.size(); ++i) {
            // The depth the machine reports is one more than its stack entries, hence the minus
            // one; depth 4 means three frames.
            vm_.stack.assign(size_t(steps[i].second - 1), 0);
            vm_.ip = int(steps[i].first);
            trace_.OnTrace(int(steps[i].first));
            if (stops_ != before) return int(i);
        }
        return -1;
    }
    // Arms a mode from a paused machine standing at ip with the given machine depth.
    void PausedAt(uint32_t ip, int depth) {
        vm_.ip = int(ip);
        vm_.stack.assign(size_t(depth - 1), 0);
        // Also puts the mode back to 0, so a step left armed by an earlier part of the test cannot
        // leak into the next.
        trace_.Pause();
    }

    std::vector<LineTable> tables_;
    LineMap lines_;
    SourceFileTable files_;
    BreakpointStore breakpoints_{&files_};
    testing::FakeVM vm_;
    // Holds pointers to the members declared above it, so it must stay after them.
    TraceController trace_{&lines_, &breakpoints_, &files_};
    int stops_ = 0;
};

TEST_F(TraceTest, RunStopsOnlyAtEnabledBreakpointsExactOffsets) {
    ASSERT_TRUE(trace_.ToggleBreakpoint(0, 2));  // a blank line: the code of line 1
    EXPECT_EQ(breakpoints_.Entries()[0].offset, 10u);
    EXPECT_EQ(breakpoints_.Entries()[0].line, 2) << "the clicked line stays";
    EXPECT_FALSE(trace_.ToggleBreakpoint(0, 6)) << "no line 6";
    EXPECT_EQ(Run({{0, 2}, {4, 2}, {11, 2}, {20, 2}}), -1) << "11 is inside the instruction";
    EXPECT_EQ(Run({{0, 2}, {10, 2}, {20, 2}}), 1);
    EXPECT_TRUE(trace_.paused());
    EXPECT_EQ(vm_.calls, (std::vector<std::string>{"Pause"}));
    // Already paused: only the views are refreshed.
    EXPECT_EQ(Run({{10, 2}}), 0);
    EXPECT_EQ(vm_.calls.size(), 1u);
    trace_.Resume();
    breakpoints_.ToggleEnabled(0);
    EXPECT_EQ(Run({{10, 2}}), -1) << "disabled";
    EXPECT_TRUE(trace_.ToggleBreakpoint(0, 2)) << "toggled away";
    EXPECT_EQ(breakpoints_.Count(), 0);
}

TEST_F(TraceTest, LineStepRunsOnUntilAnotherKnownLine) {
    PausedAt(10, 2);
    trace_.LineStep(false);
    EXPECT_EQ(trace_.mode(), kLineStep);
    EXPECT_EQ(trace_.savedLine(), 1);
    EXPECT_FALSE(trace_.paused());
    EXPECT_EQ(Run({{12, 2}, {19, 2}, {200, 3}, {20, 2}}), 3) << "200 maps to no line";
    EXPECT_EQ(trace_.mode(), kRunToBreakpoint) << "a stop ends the mode";
    // From the last line with code: no position maps until another file's line.
    PausedAt(50, 2);
    trace_.LineStep(false);
    EXPECT_EQ(trace_.savedFile(), -1);
    EXPECT_EQ(Run({{50, 2}, {60, 2}, {105, 3}}), 2);
}

TEST_F(TraceTest, LineStepSkippingSystemFiles) {
    trace_.SetSystemFolders({"System\\"});
    PausedAt(10, 2);
    trace_.LineStep(true);
    EXPECT_EQ(Run({{100, 3}, {110, 3}, {20, 2}}), 2);
    // With no system folders, modes 2 and 5 behave as 1 and 4.
    trace_.SetSystemFolders({});
    PausedAt(10, 2);
    trace_.LineStep(true);
    EXPECT_EQ(Run({{100, 3}}), 0);
}

TEST_F(TraceTest, RunToTheEndOfTheFunction) {
    PausedAt(100, 4);  // three frames
    trace_.RunToFunctionEnd();
    EXPECT_EQ(trace_.savedDepth(), 4);
    // 105 comes back at the starting depth 4, which is not yet a return; only depth 3 ends the
    // run.
    EXPECT_EQ(Run({{110, 4}, {0, 5}, {10, 6}, {20, 5}, {105, 4}, {30, 3}}), 5);
}

TEST_F(TraceTest, NextLineRunsThroughCallsAndComparesOnlyTheLine) {
    PausedAt(10, 3);
    trace_.RunToNextLine(false);
    // Deeper calls never stop it; line 1 of the other file is "the same line".
    EXPECT_EQ(Run({{20, 4}, {110, 3}, {12, 3}, {200, 3}, {30, 3}}), 4);
    PausedAt(10, 3);
    trace_.RunToNextLine(false);
    EXPECT_EQ(Run({{11, 3}, {20, 2}}), 1) << "a return stops at once";
    trace_.SetSystemFolders({"system\\"});
    PausedAt(10, 3);
    trace_.RunToNextLine(true);
    EXPECT_EQ(Run({{100, 3}, {20, 3}}), 1);
}

TEST_F(TraceTest, InsertBreakpointAndRunKeepsAnExistingOne) {
    PausedAt(0, 2);
    ASSERT_TRUE(trace_.ToggleBreakpoint(0, 3));
    breakpoints_.ToggleEnabled(0);
    ASSERT_TRUE(trace_.InsertBreakpointAndRun(0, 3));
    EXPECT_EQ(breakpoints_.Count(), 1) << "a disabled one still counts: nothing added";
    EXPECT_FALSE(trace_.paused());
    EXPECT_EQ(vm_.calls.back(), "Resume");
    ASSERT_TRUE(trace_.InsertBreakpointAndRun(0, 4));
    // The breakpoint at 20 is still disabled, so the run reaches the new one at 30.
    EXPECT_EQ(Run({{20, 2}, {30, 2}}), 1);
    EXPECT_FALSE(trace_.InsertBreakpointAndRun(1, 9));
}

TEST_F(TraceTest, StepInstructionOnlyWhenPaused) {
    trace_.StepInstruction();
    EXPECT_TRUE(vm_.calls.empty());
    PausedAt(0, 2);
    trace_.StepInstruction();
    EXPECT_EQ(vm_.calls, (std::vector<std::string>{"Pause", "Step"}));
    trace_.Pause();
    EXPECT_EQ(vm_.calls.size(), 2u) << "no second Pause";
}

}  // namespace
}  // namespace dpanalysis

namespace dpanalysis {
namespace {

// What the controller tells the machine it needs to see, per mode.
TEST_F(TraceTest, TheWatchFollowsTheModeAndTheBreakpoints) {
    int count = -1;
    EXPECT_EQ(trace_.GetEveryDepth(), 0) << "running: nothing by depth";
    EXPECT_EQ(trace_.GetOffsets(&count), nullptr);
    EXPECT_EQ(count, 0);
    // The version is compared only for change, not for a value, as it sums the controller's own
    // count and the breakpoint store's.
    uint32_t v = trace_.GetVersion();
    trace_.ToggleBreakpoint(0, 3);
    trace_.ToggleBreakpoint(0, 1);
    EXPECT_NE(trace_.GetVersion(), v);
    const uint32_t* offsets = trace_.GetOffsets(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(offsets[0], 10u) << "sorted";
    EXPECT_EQ(offsets[1], 20u);
    v = trace_.GetVersion();
    breakpoints_.ToggleEnabled(0);
    EXPECT_NE(trace_.GetVersion(), v);
    trace_.GetOffsets(&count);
    EXPECT_EQ(count, 1) << "a disabled one is not watched";

    PausedAt(10, 4);
    v = trace_.GetVersion();
    trace_.LineStep(false);
    EXPECT_NE(trace_.GetVersion(), v);
    EXPECT_EQ(trace_.GetEveryDepth(), INT_MAX);
    trace_.GetOffsets(&count);
    EXPECT_EQ(count, 0) << "line steps look at no breakpoint";
    PausedAt(10, 4);
    trace_.RunToFunctionEnd();
    EXPECT_EQ(trace_.GetEveryDepth(), 3) << "only a return below the start";
    PausedAt(10, 4);
    trace_.RunToNextLine(true);
    EXPECT_EQ(trace_.GetEveryDepth(), 4) << "every instruction at the start's depth";
    v = trace_.GetVersion();
    PausedAt(10, 5);
    // The mode is the same as in the run before, but the watched depth goes from 4 to 5.
    trace_.RunToNextLine(true);
    EXPECT_NE(trace_.GetVersion(), v) << "another depth, the same mode";
    EXPECT_EQ(trace_.GetEveryDepth(), 5);
}

}  // namespace
}  // namespace dpanalysis
