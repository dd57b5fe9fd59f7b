/*
 * Checks that the analysis model keeps its parts in step when something changes underneath them.
 * One path loads debug information from a temporary game folder, reloads a shorter version and
 * then tries bad files, watching the file table, the chosen file and the breakpoints. The other
 * attaches a fake machine and triggers a stop through the trace callback.
 */
#include "debugger/analysis/analysis_model.h"

#include <gtest/gtest.h>

#include "debugger/analysis/fake_vm_test_support.h"
#include "tests/support/debuginfo_test_support.h"
#include "tests/support/temp_game.h"

namespace dpanalysis {
namespace {

TEST(AnalysisModel, AReloadDropsBreakpointsOfFilesThatAreGone) {
    TempGameFolder game;
    auto w = testing::SmallDebugA();
    const auto three = w.Build();
    game.Put("code.DebugA", std::string(three.begin(), three.end()));
    AnalysisModel m;
    ASSERT_TRUE(m.LoadDebugInfo("code.DebugA"));
    EXPECT_EQ(m.files.Count(), 3);
    EXPECT_STREQ(m.files.GetSourceFileName(2), "sys\\b.txt");
    ASSERT_TRUE(m.trace.ToggleBreakpoint(0, 3));
    ASSERT_TRUE(m.trace.ToggleBreakpoint(2, 0));
    m.files.chosenLast = 2;
    m.files.ToggleCurrentFileShown();

    // The three lists shrink together because the parser refuses unequal line table and source
    // counts, and more symbol lists than files. File 2 vanishes, and with it the breakpoint at
    // offset 40.
    w.lineTables.resize(1);
    w.sources.resize(1);
    w.occurrences.resize(1);
    const auto one = w.Build();
    game.Put("code.DebugA", std::string(one.begin(), one.end()));
    ASSERT_TRUE(m.LoadDebugInfo("code.DebugA"));
    ASSERT_EQ(m.breakpoints.Count(), 1);
    EXPECT_EQ(m.breakpoints.Entries()[0].file, 0);
    EXPECT_EQ(m.files.chosenLast, 0);
    int f, l;
    EXPECT_TRUE(m.breakpoints.FindEnabledAt(12, &f, &l));
    EXPECT_FALSE(m.breakpoints.FindEnabledAt(40, &f, &l));

    // A file that fails keeps the tables and the breakpoints.
    game.Put("code.DebugA", "VDBG");
    EXPECT_FALSE(m.LoadDebugInfo("code.DebugA"));
    EXPECT_FALSE(m.LoadDebugInfo("missing.DebugA"));
    EXPECT_EQ(m.files.Count(), 1);
    EXPECT_EQ(m.breakpoints.Count(), 1);
}

TEST(AnalysisModel, AStopRefreshesTheCallStackBeforeTheViews) {
    testing::FakeVM vm;
    vm.names = {{0, "main"}, {1, "Menu@Open"}};
    vm.stack = {1, 0};
    AnalysisModel m;
    ASSERT_TRUE(m.SetDebugInfo([] {
        DebugInfo i;
        std::string why;
        const auto b = testing::SmallDebugA().Build();
        // A gtest ASSERT returns void, so it cannot be used in a lambda that returns a value.
        EXPECT_TRUE(ParseDebugInfo(b.data(), b.size(), &i, &why)) << why;
        return i;
    }()));
    m.Attach(&vm, &vm, &vm);
    int seen = -1;
    // A count of 0 here would mean the callback ran before the refresh, and -1 that it did not
    // run.
    m.onStop = [&] { seen = m.callStack.Count(); };
    m.trace.ToggleBreakpoint(0, 2);
    vm.ip = 6;
    m.trace.OnTrace(6);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(m.callStack.GetShownName(0), "Menu::Open");
    EXPECT_EQ(m.CurrentLine(), (SourceLine{0, 2}));
}

}  // namespace
}  // namespace dpanalysis
