/*
 * Exercises the breakpoint store through its public calls: toggling, enabling, deleting and
 * dropping by file, with the offset lookup checked after the changes. The last test runs random
 * operations and compares the sorted lookup with the plain list walk after each one, so a change
 * that leaves the sorted offsets out of date shows up there.
 */
#include "debugger/analysis/breakpoints.h"

#include <gtest/gtest.h>

#include <random>

#include "debugger/analysis/source_file_table.h"

namespace dpanalysis {
namespace {

SourceFileTable Files() {
    SourceFileTable t;
    t.ResizeSourceFileTable(2);
    t.SetSourceFileName(0, "main.txt");
    t.SetSourceFileName(1, "sys\\b.txt");
    return t;
}

TEST(Breakpoints, ToggleTwiceLeavesTheListAsItWas) {
    SourceFileTable files = Files();
    BreakpointStore s(&files);
    EXPECT_TRUE(s.Toggle(0, 4, 40));
    EXPECT_EQ(s.Entries()[0].text, "○ main.txt(5)");
    EXPECT_TRUE(s.Toggle(1, 0, 8));
    EXPECT_FALSE(s.Toggle(0, 4, 99)) << "removed whatever offset is given";
    ASSERT_EQ(s.Count(), 1);
    EXPECT_EQ(s.Entries()[0].file, 1);
    // Still the width from the last addition, when both entries were present; "sys\b.txt" is one
    // character longer than "main.txt", so removing the latter could not have lowered it.
    EXPECT_EQ(s.WidestEntry(), int(std::string("○ sys\\b.txt(1)").size()));
}

TEST(Breakpoints, DisabledOnesStillCountForHasButNeverStop) {
    SourceFileTable files = Files();
    BreakpointStore s(&files);
    s.Toggle(0, 1, 10);
    s.Toggle(0, 2, 10);  // another line, the same code
    int file = -1, line = -1;
    ASSERT_TRUE(s.FindEnabledAt(10, &file, &line));
    EXPECT_EQ(line, 1) << "the first in the list is reported";
    ASSERT_TRUE(s.ToggleEnabled(0));
    EXPECT_EQ(s.Entries()[0].text, "× main.txt(2)");
    EXPECT_TRUE(s.Has(0, 1));
    ASSERT_TRUE(s.FindEnabledAt(10, &file, &line));
    EXPECT_EQ(line, 2);
    s.ToggleEnabled(1);
    EXPECT_FALSE(s.FindEnabledAt(10, &file, &line));
    s.ToggleEnabled(0);
    EXPECT_EQ(s.Entries()[0].text, "○ main.txt(2)");
    EXPECT_FALSE(s.ToggleEnabled(2));
    EXPECT_FALSE(s.FindEnabledAt(11, &file, &line)) << "an offset inside an instruction";
}

TEST(Breakpoints, DeleteAndDropStaleFiles) {
    BreakpointStore s;
    s.Toggle(0, 0, 1);
    s.Toggle(3, 0, 2);
    s.Toggle(1, 0, 3);
    // A bound of 2 keeps files 0 and 1 and drops file 3, which moves the file 1 entry from index 2
    // to index 1.
    s.DropFilesFrom(2);
    ASSERT_EQ(s.Count(), 2);
    int f, l;
    EXPECT_FALSE(s.FindEnabledAt(2, &f, &l)) << "the dropped one no longer stops";
    EXPECT_TRUE(s.Delete(1));
    EXPECT_FALSE(s.Delete(1));
    EXPECT_FALSE(s.FindEnabledAt(3, &f, &l));
    s.DeleteAll();
    EXPECT_EQ(s.Count(), 0);
    EXPECT_FALSE(s.FindEnabledAt(1, &f, &l));
}

TEST(Breakpoints, SortedLookupAgreesWithThePlainForm) {
    std::mt19937 rng(104);
    BreakpointStore s;
    for (int step = 0; step < 2000; ++step) {
        const int op = int(rng() % 5);
        // 90 possible places share 50 offsets, so several entries often have the same offset and
        // the rule that the first in list order wins is put to the test.
        if (op < 3) s.Toggle(int(rng() % 3), int(rng() % 30), rng() % 50);
        else if (op == 3) s.ToggleEnabled(int(rng() % (s.Count() + 1)));
        else s.Delete(int(rng() % (s.Count() + 1)));
        // Offsets 50 and 51 are never given to a breakpoint, so each pass includes sure misses,
        // where the outputs must stay at -1.
        for (uint32_t off = 0; off < 52; ++off) {
            int f1 = -1, l1 = -1, f2 = -1, l2 = -1;
            const bool a = s.FindEnabledAt(off, &f1, &l1);
            const bool b = FindEnabledAtReference(s.Entries(), off, &f2, &l2);
            ASSERT_EQ(a, b);
            ASSERT_EQ(f1, f2);
            ASSERT_EQ(l1, l2);
        }
    }
}

}  // namespace
}  // namespace dpanalysis
