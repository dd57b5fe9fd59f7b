/*
 * Tests the offset lookup in both forms, first on hand-written tables that each show one rule,
 * then on random tables where the plain form is the judge. The walk from a line up to its code is
 * checked separately, including files and lines out of range.
 */
#include "debugger/analysis/line_map.h"

#include <gtest/gtest.h>

#include <random>

namespace dpanalysis {
namespace {

constexpr uint32_t X = kNoCode;

// Takes the bounds over all entries, the no-code marker included, so one marker lifts highest to
// the top. An empty list leaves the bounds at their defaults.
LineTable Table(std::vector<uint32_t> offsets) {
    LineTable t;
    t.offsets = std::move(offsets);
    for (uint32_t v : t.offsets) {
        t.lowest = std::min(t.lowest, v);
        t.highest = std::max(t.highest, v);
    }
    return t;
}

struct LineCase {
    const char* what;
    std::vector<std::vector<uint32_t>> tables;
    uint32_t ip;
    SourceLine expected;
};

const LineCase kLineCases[] = {
    {"start of a line", {{0, 6, 12}}, 6, {0, 1}},
    {"inside a line", {{0, 6, 12}}, 11, {0, 1}},
    {"the last line with code never matches", {{0, 6, 12}}, 12, {-1, -1}},
    {"beyond the last line", {{0, 6, 12}}, 100, {-1, -1}},
    {"below the lowest offset", {{10, 16, 20}}, 4, {-1, -1}},
    {"lines without code are skipped", {{0, X, X, 20, X, 30}}, 25, {0, 3}},
    {"a line before blank lines owns their code", {{0, X, X, 20}}, 19, {0, 0}},
    {"the marker is never an instruction", {{0, X}}, X, {-1, -1}},
    {"an empty table is never asked", {{}, {0, 8, 16}}, 3, {1, 0}},
    {"the first table in file order wins", {{0, 10, 20}, {5, 15}}, 12, {0, 1}},
    {"a later table when the first has no line for it", {{0, 4}, {4, 10, 20}}, 12, {1, 1}},
    {"the marker raises a table's upper bound", {{0, 8, X}, {9, 30, 40}}, 35, {1, 1}},
    {"a table whose bound excludes ip is passed", {{100, 200}, {0, 50}}, 20, {1, 0}},
    {"two lines at one offset: the empty range owns nothing", {{0, 8, 8, 16}}, 8, {0, 2}},
    {"code that goes back: the line order decides", {{0, 20, 10, 30}}, 25, {0, 2}},
    {"code that goes back: an overlap goes to the lower line", {{0, 30, 10, 40}}, 12, {0, 0}},
    {"one line of code matches nothing", {{8}}, 8, {-1, -1}},
    {"file without tables", {}, 0, {-1, -1}},
};

TEST(LineMap, FindLineTableOfCases) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.what);
        std::vector<LineTable> tables;
        for (const auto& t : c.tables) tables.push_back(Table(t));
        LineMap map;
        map.Build(&tables);
        EXPECT_EQ(FindLineReference(tables, c.ip), c.expected);
        EXPECT_EQ(map.FindLine(c.ip), c.expected);
    }
}

TEST(LineMap, FastFormAgreesWithThePlainFormOnRandomTables) {
    // The fixed seed makes each run use the same tables, so the round number printed on a failure
    // can be reproduced.
    std::mt19937 rng(58);
    for (int round = 0; round < 300; ++round) {
        std::vector<LineTable> tables;
        const int n = int(rng() % 4);
        for (int f = 0; f < n; ++f) {
            std::vector<uint32_t> e;
            uint32_t at = rng() % 40;
            const int lines = int(rng() % 12);
            // About two tables in three never go backwards and use the binary search; the others
            // may jump about and reach the fallback scan.
            const bool monotone = rng() % 3 != 0;
            for (int i = 0; i < lines; ++i) {
                if (rng() % 3 == 0) {
                    e.push_back(X);
                    continue;
                }
                // A step of 0 to 8 also yields equal neighbours, which are the empty ranges.
                at = monotone ? at + rng() % 9 : uint32_t(rng() % 120);
                e.push_back(at);
            }
            tables.push_back(Table(e));
        }
        LineMap map;
        map.Build(&tables);
        // Offsets stay at or below 39 + 11 * 8 = 127, so 0 to 139 covers each range and some
        // ground beyond the last.
        for (uint32_t ip = 0; ip < 140; ++ip) ASSERT_EQ(map.FindLine(ip), FindLineReference(tables, ip)) << round;
        ASSERT_EQ(map.FindLine(X), FindLineReference(tables, X));
    }
}

TEST(LineMap, FindCodeAtOrAbove) {
    std::vector<LineTable> tables{Table({X, 4, X, X, 20}), Table({})};
    LineMap map;
    map.Build(&tables);
    struct Case {
        int file, line;
        bool found;
        uint32_t offset;
    };
    const Case cases[] = {
        {0, 4, true, 20}, {0, 3, true, 4}, {0, 1, true, 4}, {0, 0, false, 0},
        {0, 5, false, 0}, {0, -1, false, 0}, {1, 0, false, 0}, {2, 0, false, 0}, {-1, 0, false, 0},
    };
    for (const Case& c : cases) {
        uint32_t off = 0, ref = 0;
        EXPECT_EQ(map.FindCodeAtOrAbove(c.file, c.line, &off), c.found) << c.file << ":" << c.line;
        EXPECT_EQ(FindCodeAtOrAboveReference(tables, c.file, c.line, &ref), c.found);
        // On failure the offset is not written, so it is compared just for the found cases.
        if (c.found) {
            EXPECT_EQ(off, c.offset);
        }
    }
}

}  // namespace
}  // namespace dpanalysis
