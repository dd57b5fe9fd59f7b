// The parts table's model over a table of parts: rows, cells, the enabled
// columns, the kind counts, the eight sort keys and the hover dimming.
#include "debugger/parts/parts_table.h"

#include <gtest/gtest.h>

#include "debugger/parts/parts_engine_fake_test_support.h"

namespace {

using dpparts::PartsRow;
using dpparts::testing::FakeParts;
using dpparts::testing::FakePartsScope;

std::vector<int32_t> Numbers(const std::vector<PartsRow>& rows) {
    std::vector<int32_t> out;
    for (const PartsRow& r : rows) out.push_back(r.number);
    return out;
}

class PartsTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // number, kind, alpha, x, y, z, add, multiply
        struct P {
            int n, kind, alpha, x, y, z, add[3], mul[3];
        } const kParts[] = {
            {2, 1, 200, 5, 9, 3, {0, 0, 9}, {255, 0, 0}},  {4, 3, 100, -5, 1, 1, {0, 1, 0}, {255, 255, 255}},
            {6, 8, 200, 5, 0, 7, {1, 0, 0}, {0, 0, 0}},    {9, 1, 50, 0, 9, 3, {0, 0, 9}, {255, 0, 1}},
            {11, 9, 100, 7, -2, 0, {0, 1, 0}, {10, 0, 0}},
        };
        for (const P& p : kParts) {
            fenna::PartsDebugRecord& r = fake.Add(p.n, p.kind, p.alpha).record;
            r.x = p.x, r.y = p.y, r.z = p.z;
            for (int i = 0; i < 3; ++i) r.add[i] = p.add[i], r.multiply[i] = p.mul[i];
        }
        fake.parts[4].record.shown = false;
        snapshot.Take();
    }
    FakeParts fake;
    FakePartsScope scope{fake};
    dpparts::PartsSnapshot snapshot;
};

TEST_F(PartsTableTest, RowsAndTheirCells) {
    fenna::PartsDebugRecord& r = fake.Add(7, 2, 128).record;
    r.x = -12, r.y = 34, r.z = 5, r.drawFilter = 3, r.clickable = true, r.originMode = 9, r.groupNumber = 3;
    r.onCursorShowLinkPartsNumber = 8, r.messageWindowShowLink = true, r.onCursorSoundNumber = 11;
    r.clickSoundNumber = 12, r.alphaClipperPartsNumber = 13, r.zoomX = 1.5f, r.zoomY = 123.4567f;
    r.rotateX = -2.25f, r.rotateY = 0, r.rotateZ = 359.5f;
    r.add[0] = 1, r.add[1] = 2, r.add[2] = 3;
    fake.groups[3] = {true, false};
    const PartsRow row = dpparts::BuildRow(7);
    // Cell by cell: the widths count bytes (half-width katakana one, the others two).
    const std::string cells[] = {"           7", "    ﾙｰﾌﾟ", "   (  -12,   34)", "     128", "         5",
                                 "   [  1,  2,  3]", "   [255,255,255]", " ｽｸﾘｰﾝ", "   ○", " 右下",
                                 " [         3,     ○,   ×]", "             8", "      ○", "          11",
                                 "          12", "         13", "        ×", "     [ 1.5000,23.4567]",
                                 "     [  -2.-2500,   0.0000,  59.5000]"};
    std::string want;
    for (const std::string& c : cells) want += c;
    EXPECT_EQ(dpparts::FormatRow(row), want);
    // The five enabled columns and the shown marker.
    dpparts::PartsTable table;
    snapshot.Take();
    table.Rebuild(snapshot);
    const std::vector<std::string> page = table.FormatPage(0, 1000, 12);
    ASSERT_EQ(page.size(), 6u);
    EXPECT_EQ(page[0], "           2      CG     200   [  0,  0,  9]   [255,  0,  0]1");
    EXPECT_EQ(page[1], "           4    ﾃｷｽﾄ     100   [  0,  1,  0]   [255,255,255]0");
    EXPECT_EQ(page[3], "           7    ﾙｰﾌﾟ     128   [  1,  2,  3]   [255,255,255]1");
    // The header titles are as wide as their cells.
    std::string header;
    for (int c = 0; c < dpparts::kHeaderCellCount; ++c)
        if (dpparts::HeaderCellShown(c)) header += dpparts::kHeaderTitles[c];
    EXPECT_EQ(header.size() + 1, page[0].size());

    // A number whose part lost its normal sprite: kind "???", zero values, group 0's flags.
    fake.parts[7].kinds[1] = 0;
    const PartsRow bare = dpparts::BuildRow(7);
    EXPECT_EQ(bare.kind, 0);
    EXPECT_EQ(bare.alpha, 0);
    EXPECT_EQ(bare.groupNumber, 0);
    EXPECT_TRUE(bare.groupDecideOnCursor && bare.groupDecideByClick);
    EXPECT_EQ(dpparts::KindName(bare.kind), std::string("???"));
    EXPECT_EQ(fake.alphaWrites, 0);
}

TEST_F(PartsTableTest, NamesOfKindsFiltersAndOrigins) {
    const char* kinds[] = {"???", "CG", "ﾙｰﾌﾟ", "ﾃｷｽﾄ", "横G", "縦G", "数字", "判定", "swf", "構築", "???"};
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(std::string(dpparts::KindName(k)), kinds[k]) << k;
    EXPECT_EQ(std::string(dpparts::FilterName(-1)), "???");
    EXPECT_EQ(std::string(dpparts::FilterName(1)), "加算");
    EXPECT_EQ(std::string(dpparts::OriginName(5)), "中中");
    EXPECT_EQ(std::string(dpparts::OriginName(0)), "???");
}

TEST_F(PartsTableTest, KindCountsCountEveryRow) {
    fake.Add(20, 0);
    fake.parts[20].kinds[1] = 0;
    snapshot.Take();
    dpparts::PartsTable table;
    table.Rebuild(snapshot);
    EXPECT_EQ(table.CountOfKind(1), 2);
    EXPECT_EQ(table.CountOfKind(0), 1);
    EXPECT_EQ(table.CountOfKind(3), 1);
    EXPECT_EQ(table.CountOfKind(5), 0);
    int nine = 0;
    for (int k = 1; k <= 9; ++k) nine += table.CountOfKind(k);
    EXPECT_EQ(nine, 5);  // the part of kind 0 is in none of the nine
    // An empty snapshot gives no rows.
    dpparts::PartsSnapshot empty;
    table.Rebuild(empty);
    EXPECT_TRUE(table.rows.empty());
    EXPECT_EQ(table.CountOfKind(1), 0);
}

TEST_F(PartsTableTest, EightSortKeysBothWays) {
    struct Case {
        int cell;
        std::vector<int32_t> ascending, descending;
    } const kCases[] = {
        {1, {2, 9, 4, 6, 11}, {11, 6, 4, 2, 9}},   // kind
        {2, {4, 9, 2, 6, 11}, {11, 2, 6, 9, 4}},   // x
        {3, {11, 6, 4, 2, 9}, {2, 9, 4, 6, 11}},   // y
        {4, {9, 4, 11, 2, 6}, {2, 6, 4, 11, 9}},   // alpha
        {5, {11, 4, 2, 9, 6}, {6, 2, 9, 4, 11}},   // z
        {6, {2, 9, 4, 11, 6}, {6, 4, 11, 2, 9}},   // add r, g, b
        {7, {6, 11, 2, 9, 4}, {4, 9, 2, 11, 6}},   // multiply r, g, b
        {0, {2, 4, 6, 9, 11}, {11, 9, 6, 4, 2}},   // number
    };
    dpparts::PartsTable table;
    table.Rebuild(snapshot);
    EXPECT_EQ(Numbers(table.rows), (std::vector<int32_t>{2, 4, 6, 9, 11}));
    for (const Case& c : kCases) {
        table.sortState = dpparts::NextSortState(table.sortState, c.cell);
        EXPECT_EQ(table.sortState, 1u << c.cell);
        table.Rebuild(snapshot);
        EXPECT_EQ(Numbers(table.rows), c.ascending) << "cell " << c.cell;
        table.sortState = dpparts::NextSortState(table.sortState, c.cell);
        EXPECT_EQ(table.sortState, (1u << c.cell) | dpparts::kSortDescending);
        table.Rebuild(snapshot);
        EXPECT_EQ(Numbers(table.rows), c.descending) << "cell " << c.cell;
    }
    // The first click on "No" (the order at start) turns it round; a third click ascends again.
    uint32_t s = dpparts::NextSortState(1, 0);
    EXPECT_EQ(s, 1u | dpparts::kSortDescending);
    EXPECT_EQ(dpparts::NextSortState(s, 0), 1u);
    // Another key sorts nothing: snapshot order.
    table.sortState = 1u << 9;
    table.Rebuild(snapshot);
    EXPECT_EQ(Numbers(table.rows), (std::vector<int32_t>{2, 4, 6, 9, 11}));
}

TEST_F(PartsTableTest, ThePageFromTheScrollPosition) {
    dpparts::PartsTable table;
    table.Rebuild(snapshot);
    EXPECT_EQ(table.FormatPage(0, 24, 12).size(), 3u);  // two lines fit, one more is drawn cut
    EXPECT_EQ(table.FormatPage(3, 240, 12).size(), 2u);
    EXPECT_EQ(table.FormatPage(3, 240, 12)[0].substr(0, 12), "           9");
    EXPECT_TRUE(table.FormatPage(5, 240, 12).empty());
    EXPECT_TRUE(table.FormatPage(-1, 240, 12).empty());
}

TEST_F(PartsTableTest, FloatsAsTwoTruncatedIntegers) {
    struct Case {
        float v;
        int whole, fraction;
    } const kCases[] = {{1.5f, 1, 5000}, {-2.25f, -2, -2500}, {123.4567f, 23, 4567}, {0.0f, 0, 0}, {-0.5f, 0, -5000}};
    for (const Case& c : kCases) {
        int w = 0, f = 0;
        dpparts::SplitFloat(c.v, &w, &f);
        EXPECT_EQ(w, c.whole) << c.v;
        EXPECT_EQ(f, c.fraction) << c.v;
    }
}

TEST_F(PartsTableTest, HoverDimsAndAlwaysRestores) {
    dpparts::PartsTable table;
    table.Rebuild(snapshot);  // 2 (alpha 200), 4 (100), 6 (200), 9 (50), 11 (100)
    {
        dpparts::HoverDimmer hover;
        hover.Hover(table.rows, 0);
        EXPECT_EQ(fake.parts[2].record.alpha, 100);
        EXPECT_EQ(hover.saved, 200);
        hover.Hover(table.rows, 0);  // resting: nothing more is written
        EXPECT_EQ(fake.alphaWrites, 1);
        // From row A to row B: A back, B dimmed.
        hover.Hover(table.rows, 3);
        EXPECT_EQ(fake.parts[2].record.alpha, 200);
        EXPECT_EQ(fake.parts[9].record.alpha, 100);
        // Below the last row: B back.
        hover.Hover(table.rows, 5);
        EXPECT_EQ(fake.parts[9].record.alpha, 50);
        EXPECT_EQ(hover.hovered, -1);
        EXPECT_EQ(hover.saved, 255);

        // A snapshot taken while a part is dimmed reads 100 into its row; coming
        // back to it after another row still restores its own value.
        hover.Hover(table.rows, 0);
        table.Rebuild(snapshot);
        EXPECT_EQ(table.rows[0].alpha, 100);
        hover.Hover(table.rows, 1);
        hover.Hover(table.rows, 0);
        hover.Hover(table.rows, -1);
        EXPECT_EQ(fake.parts[2].record.alpha, 200);
        table.Rebuild(snapshot);

        // The part leaves the snapshot: forgotten, and a part made later under its number keeps its alpha.
        hover.Hover(table.rows, 4);
        EXPECT_EQ(fake.parts[11].record.alpha, 100);
        fake.parts.erase(11);
        snapshot.Take();
        hover.Check(snapshot);
        EXPECT_EQ(hover.hovered, -1);
        fake.Add(11, 1, 33);
        hover.Restore();
        EXPECT_EQ(fake.parts[11].record.alpha, 33);

        // A part without normal sprite is not dimmed, and nothing is written back later.
        fake.parts[4].kinds[1] = 0;
        table.Rebuild(snapshot);
        const int writes = fake.alphaWrites;
        hover.Hover(table.rows, 1);
        EXPECT_EQ(hover.hovered, 4);
        fake.parts[4].kinds[1] = 3;
        hover.Hover(table.rows, -1);
        EXPECT_EQ(fake.parts[4].record.alpha, 100);  // its own value, untouched
        EXPECT_EQ(fake.alphaWrites, writes);

        // Dimmed, then the part loses its normal sprite: restored all the same.
        hover.Hover(table.rows, 2);
        fake.parts[6].kinds[1] = 0;
        hover.Restore();
        EXPECT_EQ(fake.parts[6].record.alpha, 200);
        fake.parts[6].kinds[1] = 8;

        // The dimmer going (the pane's destruction) restores.
        hover.Hover(table.rows, 2);
        EXPECT_EQ(fake.parts[6].record.alpha, 100);
    }
    EXPECT_EQ(fake.parts[6].record.alpha, 200);
}

TEST_F(PartsTableTest, TheRowUnderTheCursor) {
    EXPECT_EQ(dpparts::HoverRow(8, 0, 8, 12), 0);
    EXPECT_EQ(dpparts::HoverRow(19, 0, 8, 12), 0);
    EXPECT_EQ(dpparts::HoverRow(20, 0, 8, 12), 1);
    EXPECT_EQ(dpparts::HoverRow(20, 5, 8, 12), 6);
    EXPECT_EQ(dpparts::HoverRow(-3, 0, 8, 12), 0);  // truncated toward zero
    EXPECT_EQ(dpparts::HoverRow(-24, 0, 8, 12), -2);
}

}  // namespace
