/*
 * Checks both loaders on tables built in memory: text is brought into its stored form by Swap and
 * loaded through Loaded, and binary files are assembled by Xi2. Failures are judged by the return
 * value and by the messages shown. These collect in one list shared by the tests, so a test that
 * counts them has to empty it with TakeShownMessages first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/shown_messages.h"
#include "resources/xxi/xxi_loader.h"

namespace {

// Exchanging nibbles twice restores the byte, so the same expression as in the loader produces its
// input.
std::vector<uint8_t> Swap(const std::string& text) {
    std::vector<uint8_t> v(text.begin(), text.end());
    for (auto& b : v) b = uint8_t(b << 4 | b >> 4);
    return v;
}

struct Loaded {
    xxi::CApp app;
    bool ok;
    std::vector<std::string> shown;
    explicit Loaded(const std::string& text) {
        // Discards messages left by earlier loads, so that shown holds just those of this one.
        TakeShownMessages();
        auto bytes = Swap(text);
        ok = app.LoadFromMemory(bytes.data(), bytes.size(), "t.xxi");
        shown = TakeShownMessages();
    }
};

TEST(Xxi, StatementsBuildTheTable) {
    Loaded t(
        "// a comment\n"
        "Version = 3\n"
        "NumofLink = 2\n"
        "NumofDWORD = 3\n"
        "NumofString = 2\n"
        "DefaultDWORD [ 1 ] = 7\n"
        "DWORD { 0, 1, 2 }\n"
        "data DWORD { \"鍵\" = 5 \"b\" = -1 \"鍵\" = 9 }\n");
    ASSERT_TRUE(t.ok) << (t.shown.empty() ? "" : t.shown[0]);
    EXPECT_EQ(t.app.GetVersion(), 3);
    EXPECT_EQ(t.app.GetNumofLink(), 2);
    EXPECT_EQ(t.app.GetNumofDWORD(), 3);
    // DefaultDWORD puts 7 at index 1 of both links. In the block, 0 is the link and 1, 2 are its
    // values, so link 0 becomes 1, 2, 0 and link 1 keeps 0, 7, 0.
    const uint32_t want[2][3] = {{1, 2, 0}, {0, 7, 0}};
    for (int l = 0; l < 2; ++l)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(t.app.GetDWORD(l, k), want[l][k]) << l << "," << k;
    EXPECT_EQ(t.app.GetDWORD(2, 0), 0u);
    EXPECT_EQ(t.app.GetDWORD(0, 3), 0u);
    EXPECT_EQ(t.app.GetDWORD(-1, 0), 0u);
    EXPECT_EQ(t.app.GetData("鍵"), 9u);
    EXPECT_EQ(t.app.GetData("b"), 0xFFFFFFFFu);
    EXPECT_EQ(t.app.GetData("none"), 0u);
    ASSERT_NE(t.app.GetString(1, 1), nullptr);
    EXPECT_STREQ(t.app.GetString(1, 1), "");
    EXPECT_EQ(t.app.GetString(1, 2), nullptr);
}

// In "[0-1]" the '-' separates two link numbers, in ", -3" it belongs to the value. Without a
// comma after 6, the following 2 opens a new entry, for link 2, whose second value stays 0.
TEST(Xxi, RangeUsesMinusAsSymbolAndValuesAsSigned) {
    Loaded t("NumofLink = 3 NumofDWORD = 2 DWORD { [0-1], 5, 6 2, -3 }");
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.app.GetDWORD(0, 0), 5u);
    EXPECT_EQ(t.app.GetDWORD(1, 1), 6u);
    EXPECT_EQ(t.app.GetDWORD(2, 0), uint32_t(-3));
    EXPECT_EQ(t.app.GetDWORD(2, 1), 0u);
}

TEST(Xxi, CountsBeforeLinksLeaveLinksEmpty) {
    Loaded t("NumofDWORD = 3 NumofLink = 2");
    ASSERT_TRUE(t.ok);
    // The counts say this cell exists, but links created after NumofDWORD have no storage, so the
    // 0 comes from the size check in GetDWORD.
    EXPECT_EQ(t.app.GetDWORD(0, 0), 0u);
    Loaded u("NumofLink = 3 DWORD { [2-1], 4 }");  // reversed range: nothing assigned, value consumed
    EXPECT_FALSE(u.ok);  // ... but link 2 has no DWORDs to take it
}

TEST(Xxi, PlainTextFails) {
    // When the loader swaps plain text, 'V' and 'e' turn into each other and 'r' into an
    // apostrophe, so the parser meets the unknown keyword "eV" and shows one message.
    std::string text = "Version = 1";
    xxi::CApp app;
    TakeShownMessages();
    EXPECT_FALSE(app.LoadFromMemory(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "t.xxi"));
    EXPECT_EQ(TakeShownMessages().size(), 1u);
}

TEST(Xxi, EachErrorShowsItsMessage) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"Version = 1\n@", "XXI解析エラー(2)\nトークン解析エラーです"},
        {"\n\nFoo", "t.xxi (3)\n【 Foo 】解析不能なキーワードです"},
        {"Version 1", "XXI解析エラー(1)\n【 Version 】の後に【 = 】がありません"},
        {"Version = x", "XXI解析エラー(1)\n【 Version = 】の後に数値がありません"},
        {"NumofLink 2", "XXI解析エラー(1)\n【 NumofLink 】の後に【 = 】がありません"},
        {"NumofLink =", "XXI解析エラー(1)\n【 NumofLink = 】の後に数値がありません"},
        {"NumofDWORD 2", "XXI解析エラー(1)\n【 NumofDWORD 】の後に【 = 】がありません"},
        {"NumofDWORD = ,", "XXI解析エラー(1)\n【 NumofDWORD = 】の後に数値がありません"},
        {"NumofString 2", "XXI解析エラー(1)\n【 NumofString 】の後に【 = 】がありません"},
        {"NumofString = }", "XXI解析エラー(1)\n【 NumofString = 】の後に数値がありません"},
        {"DefaultDWORD 1", "XXI解析エラー(1)\n【 DefaultDWORD 】の後に【 [ 】がありません"},
        {"DefaultDWORD [ ]", "XXI解析エラー(1)\n【 DefaultDWORD[ 】の後に数値がありません"},
        {"DefaultDWORD [ 0 =", "XXI解析エラー(1)\n【 DefaultDWORD[nNum 】の後に【 ] 】がありません"},
        {"DefaultDWORD [ 0 ] 1", "XXI解析エラー(1)\n【 DefaultDWORD[nNum] 】の後に【 = 】がありません"},
        {"DefaultDWORD [ 0 ] = [", "XXI解析エラー(1)\n【 DefaultDWORD[nNum] = 】の後に数値がありません"},
        {"DWORD 1", "XXI解析エラー(1)\n【 unsigned int 】の後に【 { 】がありません"},
        {"DWORD { [ ]", "XXI解析エラー(1)\n【 unsigned int { ... [ 】の後に数値がありません"},
        {"DWORD { [ 0 ]", "XXI解析エラー(1)\n【 unsigned int { ... [nNum1 】の後に【 - 】がありません"},
        {"DWORD { [ 0 - ]", "XXI解析エラー(1)\n【 unsigned int { ... [nNum1- 】の後に数値がありません"},
        {"DWORD { [ 0 - 1 }", "XXI解析エラー(1)\n【 unsigned int { ... [nNum1-nNum2 】の後に【 ] 】がありません"},
        {"NumofLink = 3\nDWORD { [2-5] }", "XXI解析エラー(2)\n[2 - 5]の範囲がNumofLinkを超えました"},
        {"NumofLink = 1 NumofDWORD = 1 DWORD { 0, }", "XXI解析エラー(1)\n【 unsigned int { ..., 】の後に数値がありません"},
        {"DWORD { = }", "XXI解析エラー(1)\n【 unsigned int { ... 】の後に数値がありません"},
        {"NumofLink = 1 NumofDWORD = 1 DWORD { 0, 1, 2 }", "XXI解析エラー(1)\nデータの個数がNumofDWORDを超えました"},
        {"data {", "XXI解析エラー(1)\n【 data 】の後に【 unsigned int 】がありません"},
        {"data DWORD \"a\"", "XXI解析エラー(1)\n【 data unsigned int 】の後に【 { 】がありません"},
        {"data DWORD { 1 = 2 }", "XXI解析エラー(1)\n【 data unsigned int 】のキーが文字列ではありません"},
        {"data DWORD { \"a\" 2 }", "XXI解析エラー(1)\n【 data unsigned int 】キーの後に【 = 】がありません"},
        {"data DWORD { \"a\" = }", "XXI解析エラー(1)\n【 data unsigned int { ... キー = 】の後に数値がありません"},
    };
    for (const auto& c : cases) {
        Loaded t(c.text);
        EXPECT_FALSE(t.ok) << c.text;
        // Exactly one, because a failure must not be reported again by the callers of the step
        // that failed.
        ASSERT_EQ(t.shown.size(), 1u) << c.text;
        EXPECT_EQ(t.shown[0], c.message) << c.text;
    }
}

TEST(Xxi, OutOfTableIndicesAndBrokenStringsFail) {
    // Indices just past the end or negative, then input cut inside a string, then counts beyond
    // the cell limit. In the third text 1 is the link, and only link 0 exists.
    const char* texts[] = {
        "NumofLink = 1 NumofDWORD = 2 DefaultDWORD [ 2 ] = 1",
        "NumofLink = 1 NumofDWORD = 2 DefaultDWORD [ -1 ] = 1",
        "NumofLink = 1 NumofDWORD = 1 DWORD { 1, 5 }",
        "NumofLink = 1 NumofDWORD = 1 DWORD { -1 }",
        "data DWORD { \"unterminated",
        "data DWORD { \"\x81",
        "NumofLink = 2000000000 NumofDWORD = 2000000000",
    };
    for (const char* text : texts) {
        Loaded t(text);
        EXPECT_FALSE(t.ok) << text;
        EXPECT_EQ(t.shown.size(), 1u) << text;
    }
    // 1023 bytes is the longest string the lexer takes, so the two keys test both sides of the
    // limit.
    std::string longKey = "data DWORD { \"" + std::string(1024, 'k') + "\" = 1 }";
    EXPECT_FALSE(Loaded(longKey).ok);
    std::string okKey = "data DWORD { \"" + std::string(1023, 'k') + "\" = 1 }";
    EXPECT_TRUE(Loaded(okKey).ok);
}

// Writes a binary file with version 7. dw and st are flat lists over all links and aren't checked
// against the counts, so a test can declare more than it supplies.
std::vector<uint8_t> Xi2(int32_t links, int32_t dwords, int32_t strings, const std::vector<uint32_t>& dw,
                         const std::vector<std::string>& st, const std::vector<std::pair<std::string, uint32_t>>& data,
                         const char* magic = "XI2") {
    // The + 1 includes the terminating zero, which ends the magic as it ends the other strings.
    std::vector<uint8_t> v(magic, magic + std::strlen(magic) + 1);
    auto put = [&](uint32_t x) {
        for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
    };
    put(7);
    put(uint32_t(links));
    put(uint32_t(dwords));
    put(uint32_t(strings));
    put(uint32_t(data.size()));
    for (auto d : dw) put(d);
    for (auto& s : st) v.insert(v.end(), s.c_str(), s.c_str() + s.size() + 1);
    for (auto& [k, x] : data) {
        v.insert(v.end(), k.c_str(), k.c_str() + k.size() + 1);
        put(x);
    }
    return v;
}

TEST(Xi2, ReadsLinksStringsAndData) {
    auto f = Xi2(2, 2, 1, {1, 2, 3, 4}, {"ア", "b"}, {{"k", 42}});
    xxi::CApp2 app;
    ASSERT_TRUE(app.LoadFromMemory(f.data(), f.size(), "t.xi2"));
    EXPECT_EQ(app.GetVersion(), 7);
    EXPECT_EQ(app.GetDWORD(1, 0), 3u);
    EXPECT_STREQ(app.GetString(0, 0), "ア");
    EXPECT_STREQ(app.GetString(1, 0), "b");
    EXPECT_EQ(app.GetData("k"), 42u);
}

TEST(Xi2, BadFilesFail) {
    TakeShownMessages();
    xxi::CApp2 app;
    EXPECT_TRUE(app.LoadFromMemory(nullptr, 0, "t.xi2"));
    // The magic is read as a whole string, so a longer one that starts with XI2 is refused too.
    auto bad = Xi2(1, 1, 0, {1}, {}, {}, "XI22");
    EXPECT_FALSE(app.LoadFromMemory(bad.data(), bad.size(), "t.xi2"));
    auto shown = TakeShownMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "t.xi2\nヘッダエラー");

    auto good = Xi2(2, 2, 1, {1, 2, 3, 4}, {"a", "b"}, {{"k", 42}});
    // Starts at 1 because an empty file loads successfully, as checked above. The last entry needs
    // its final byte, so even the longest cut fails.
    for (size_t n = 1; n < good.size(); ++n)
        EXPECT_FALSE(app.LoadFromMemory(good.data(), n, "t.xi2")) << n;
    // 2147483647 links of 2147483647 DWORDs need far more than the bytes present, and the load has
    // to refuse before it allocates anything.
    auto huge = Xi2(0x7FFFFFFF, 0x7FFFFFFF, 0, {}, {}, {});
    EXPECT_FALSE(app.LoadFromMemory(huge.data(), huge.size(), "t.xi2"));
    EXPECT_TRUE(TakeShownMessages().empty());
}

TEST(Xxi, ComponentEntry) {
    IXXILoader* a = xxi::CreateInterface(IID_XXILoaderText);
    IXXILoader* b = xxi::CreateInterface(IID_XXILoaderBinary);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(xxi::CreateInterface(MakeID("{00000000-0000-0000-0000-000000000001}")), nullptr);
    EXPECT_EQ(a->GetVersion(), -1);
    EXPECT_EQ(a->Reserved(5), 0);
    EXPECT_EQ(a->Release(), 0);
    EXPECT_EQ(b->Release(), 0);
}

}  // namespace
