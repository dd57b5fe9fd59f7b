/*
 * Tests the ZCX reader directly on its state class, without the script layer. Specs are turned
 * into file bytes by the fixture writer and passed to LoadFromMemory, so no files are needed on
 * disk. A test either reads cells and rows back or damages one part of a valid spec and checks the
 * message, the result and the table that remains current. Shown messages collect outside the
 * state, so tests that provoke them drain them with TakeShownMessages.
 */
#include <gtest/gtest.h>

#include <map>

#include "include/istring.h"
#include "tests/support/shown_messages.h"
#include "tests/fixtures/table_writers.h"
#include "resources/zcx/zcx_loader.h"

namespace {

using fixtures::ZcxCell;
using fixtures::ZcxSpec;

struct TestString : IString {
    std::string s;
    const char* Get() override { return s.c_str(); }
    void Set(const char* t) override { s = t; }
};

// Records what a row copy writes, by member index, so a test can see which members were reached
// before a failure. The type list decides what the copy accepts; an index outside it gives -1,
// which matches no column kind.
struct TestRow : zcxloader::IRowTarget {
    std::vector<int32_t> types;
    std::map<int32_t, int32_t> ints;
    std::map<int32_t, std::string> texts;
    int32_t MemberType(int32_t i) override { return i >= 0 && size_t(i) < types.size() ? types[size_t(i)] : -1; }
    bool SetInt(int32_t i, int32_t v) override {
        ints[i] = v;
        return true;
    }
    bool SetString(int32_t i, const char* t) override {
        texts[i] = t;
        return true;
    }
};

// Two columns, integer then text, and three lines. In each cell the flag is true for text, and the
// field of the other kind is just a filler.
ZcxSpec TwoByThree() {
    ZcxSpec s;
    s.columns = {0, 2};
    s.rows = {{{false, 10, ""}, {true, 0, "一"}}, {{false, 20, ""}, {true, 0, "二"}}, {{false, -30, ""}, {true, 0, "三"}}};
    return s;
}

bool Load(zcxloader::ZCXState& st, const char* name, const std::vector<uint8_t>& bytes) {
    return st.LoadFromMemory(name, bytes.data(), bytes.size());
}

TEST(Zcx, ReadsCellsRowsAndStructs) {
    zcxloader::ZCXState st;
    EXPECT_EQ(st.GetNumofLine(), 0);
    int32_t v = 0;
    EXPECT_FALSE(st.GetDataInt(0, 0, &v));
    ASSERT_TRUE(Load(st, "a.zcx", fixtures::WriteZcx(TwoByThree())));
    EXPECT_EQ(st.GetNumofLine(), 3);
    EXPECT_EQ(st.GetNumofColumn(), 2);
    EXPECT_FALSE(st.GetDataInt(0, 1, &v));  // a text cell
    EXPECT_TRUE(st.GetDataInt(2, 0, &v));
    EXPECT_EQ(v, -30);
    TestString s;
    EXPECT_TRUE(st.GetDataString(2, 1, &s));
    EXPECT_EQ(s.s, "三");
    EXPECT_FALSE(st.GetDataString(3, 1, &s));
    EXPECT_FALSE(st.GetDataString(0, 2, &s));
    EXPECT_FALSE(st.GetDataString(-1, 1, &s));

    TestRow row;
    row.types = {10, 12};
    EXPECT_TRUE(st.GetDataStruct(1, &row));
    EXPECT_EQ(row.ints[0], 20);
    EXPECT_EQ(row.texts[1], "二");
    TestRow wrong;
    wrong.types = {10, 11};  // float where the text goes: the first member is still set
    EXPECT_FALSE(st.GetDataStruct(0, &wrong));
    EXPECT_EQ(wrong.ints[0], 10);
    EXPECT_FALSE(st.GetDataStruct(3, &row));
}

TEST(Zcx, TablesStayLoadedByName) {
    zcxloader::ZCXState st;
    ZcxSpec b;
    b.columns = {0};
    b.rows = {{{false, 99, ""}}};
    ASSERT_TRUE(Load(st, "a.zcx", fixtures::WriteZcx(TwoByThree())));
    ASSERT_TRUE(Load(st, "b.zcx", fixtures::WriteZcx(b)));
    // The table loaded last is the current one: b.zcx with its single line.
    EXPECT_EQ(st.GetNumofLine(), 1);
    // "a.zcx" again is served from memory: the bytes given now are never read.
    ASSERT_TRUE(st.Load("a.zcx"));
    EXPECT_EQ(st.GetNumofLine(), 3);
}

TEST(Zcx, BadFilesShowTheirMessageAndKeepTheCurrentTable) {
    struct Case {
        const char* what;
        ZcxSpec spec;
        const char* message;  // null: fails without a message
    };
    // Applies one change to a valid spec, so each case fails for that change alone.
    auto with = [](auto f) {
        ZcxSpec s = TwoByThree();
        f(s);
        return s;
    };
    // The cuts follow the 16-byte header of tag, version and two sizes: 3 ends inside the tag, 6
    // inside the version, 14 inside the second size, and 20 leaves 4 packed bytes. Row count 4
    // means 8 cells, few enough to pass the early size check, so it fails while cells are read;
    // 0x7FFFFFFF rows mean 4294967294 cells and are refused before a row is built.
    const Case cases[] = {
        {"short tag", with([](ZcxSpec& s) { s.truncateTo = 3; }), "【 t.zcx 】\nチャンクの読み込みに失敗しました"},
        {"tag", with([](ZcxSpec& s) { s.tag = std::string("ZCY", 4); }), "【 t.zcx 】\nチャンクが違います"},
        {"no version", with([](ZcxSpec& s) { s.truncateTo = 6; }), "【 t.zcx 】\nバージョンの読み込みに失敗しました"},
        {"version 1", with([](ZcxSpec& s) { s.version = 1; }), "【 t.zcx 】\n未対応のバージョンです"},
        {"no sizes", with([](ZcxSpec& s) { s.truncateTo = 14; }), "【 t.zcx 】\n読み込みに失敗しました"},
        {"packed 0", with([](ZcxSpec& s) { s.packedSize = 0; }), "ZCX展開サイズエラー"},
        {"unpacked 0", with([](ZcxSpec& s) { s.unpackedSize = 0; }), "ZCX展開サイズエラー"},
        {"short body", with([](ZcxSpec& s) { s.truncateTo = 20; }), "【 t.zcx 】\n読み込みに失敗しました"},
        {"wrong unpacked", with([](ZcxSpec& s) { s.unpackedSize = 5; }), "【 t.zcx 】\n展開に失敗しました"},
        {"huge unpacked", with([](ZcxSpec& s) { s.unpackedSize = 0x7FFFFFFF; }), "【 t.zcx 】\n展開に失敗しました"},
        {"column type 1", with([](ZcxSpec& s) { s.columns = {0, 1}; }), nullptr},
        {"rows past the end", with([](ZcxSpec& s) { s.rowCount = 4; }), "【 t.zcx 】\nデータの取得に失敗しました"},
        {"huge row count", with([](ZcxSpec& s) { s.rowCount = 0x7FFFFFFF; }), "【 t.zcx 】\nデータの取得に失敗しました"},
    };
    zcxloader::ZCXState st;
    ASSERT_TRUE(Load(st, "good.zcx", fixtures::WriteZcx(TwoByThree())));
    for (const auto& c : cases) {
        // Discards what earlier loads showed, so the messages counted below belong to this case.
        TakeShownMessages();
        EXPECT_FALSE(Load(st, "t.zcx", fixtures::WriteZcx(c.spec))) << c.what;
        auto shown = TakeShownMessages();
        if (c.message) {
            // Must be an ASSERT: with no message, shown[0] on the next line would read past the
            // end.
            ASSERT_EQ(shown.size(), 1u) << c.what;
            EXPECT_EQ(shown[0], c.message) << c.what;
        } else {
            EXPECT_TRUE(shown.empty()) << c.what;
        }
        // Three lines means good.zcx is still current after the failed load.
        EXPECT_EQ(st.GetNumofLine(), 3) << c.what;
    }
    EXPECT_TRUE(st.LoadFromMemory("empty.zcx", nullptr, 0));
    EXPECT_EQ(st.GetNumofLine(), 3);
}

TEST(Zcx, EveryTruncationFails) {
    auto good = fixtures::WriteZcx(TwoByThree());
    // Starts at 1 because a size of 0 is accepted as an empty file.
    for (size_t n = 1; n < good.size(); ++n) {
        // A new state for each length, so a table left by one pass could not hide a fault in
        // another.
        zcxloader::ZCXState st;
        EXPECT_FALSE(st.LoadFromMemory("t.zcx", good.data(), n)) << n;
        EXPECT_EQ(st.GetNumofLine(), 0);
    }
    // Empties the messages gathered by the loop so that they do not reach a later test.
    TakeShownMessages();
}

TEST(Zcx, NoColumnsManyRowsAllocatesNothing) {
    ZcxSpec s;
    s.columns = {};
    // The header claims 2147483647 rows while no cells follow. Without columns the row loop is
    // skipped, so the count is kept and no row is stored.
    s.rowCount = 0x7FFFFFFF;
    zcxloader::ZCXState st;
    ASSERT_TRUE(Load(st, "t.zcx", fixtures::WriteZcx(s)));
    EXPECT_EQ(st.GetNumofLine(), 0x7FFFFFFF);
    TestRow row;
    EXPECT_TRUE(st.GetDataStruct(5, &row));
}

}  // namespace
