#include <gtest/gtest.h>
#include <iconv.h>

#include <memory>

#include "vm/pages/page_manager.h"

namespace orvanevm {
namespace {

// "ab" and one two-byte character.
const std::string kAbKa = "ab" "か";

TEST(PageText, CharCountAndCodes) {
    ASSERT_EQ(kAbKa.size(), 4u);
    EXPECT_EQ(CharCount(kAbKa), 3);
    const int32_t ka = static_cast<uint8_t>(kAbKa[2]) + 256 * static_cast<uint8_t>(kAbKa[3]);
    EXPECT_EQ(GetCharCode(kAbKa, 2), ka);
    EXPECT_EQ(GetCharCode(kAbKa, 0), 'a');
    EXPECT_EQ(GetCharCode(kAbKa, -4), 'a');
    EXPECT_EQ(GetCharCode(kAbKa, 3), 0);
    EXPECT_EQ(CharCount(""), 0);
}

TEST(PageText, SubstringTable) {
    struct Case {
        int32_t k, n;
        std::string expected;
    } cases[] = {
        {1, 5, "b" "か"},   // runs past the end: the rest
        {3, 1, ""},          // at the count
        {0, -1, kAbKa},      // negative end: the whole text from k
        {-1, 2, ""},
        {1, 0, ""},
        {2, -2, ""},         // 0 <= k + n <= k
        {0, 2, "ab"},
        {2, 1, "か"},
        {1, 1, "b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(Substring(kAbKa, c.k, c.n)), c.expected) << c.k << "," << c.n;
    }
}

TEST(PageText, SetGetAppendAndCompare) {
    CMemoryFrameManager m;
    int32_t a = m.CreateStringPage();
    int32_t b = m.CreateStringPage();
    EXPECT_EQ(m.GetPage(a)->block.size, 1u);
    ASSERT_TRUE(m.SetText(a, "一二三"));
    EXPECT_EQ(m.GetPage(a)->block.size, 7u);
    ASSERT_TRUE(m.SetText(a, "x"));
    EXPECT_EQ(m.GetPage(a)->block.size, 7u);  // a larger size stays
    EXPECT_EQ(m.GetText(a), "x");
    ASSERT_TRUE(m.SetText(b, "yz"));
    ASSERT_TRUE(m.AppendText(a, b));
    EXPECT_EQ(m.GetText(a), "xyz");
    EXPECT_EQ(m.GetPage(a)->block.size, 4u);
    ASSERT_TRUE(m.AppendText(a, a));
    EXPECT_EQ(m.GetText(a), "xyzxyz");
    ASSERT_TRUE(m.AssignText(b, a));
    EXPECT_EQ(m.TextEquals("xyzxyz", b), 1);
    EXPECT_EQ(m.TextEquals("xyzxy", b), 0);
    EXPECT_EQ(m.TextEquals("", 99), 0);
    int32_t t = m.CopyToTemporaryString(b);
    EXPECT_TRUE(m.GetPage(t)->temporary);
    EXPECT_EQ(m.GetText(t), "xyzxyz");
    EXPECT_FALSE(m.SetText(99, "q"));
}

TEST(PageText, EraseChar) {
    CMemoryFrameManager m;
    int32_t p = m.CreateStringPage();
    ASSERT_TRUE(m.SetText(p, "か"));
    ASSERT_TRUE(m.EraseChar(p, 0));
    EXPECT_EQ(m.GetText(p), "");
    EXPECT_EQ(m.GetPage(p)->block.size, 3u);  // the size stays
    ASSERT_TRUE(m.SetText(p, kAbKa));
    ASSERT_TRUE(m.EraseChar(p, 3));
    ASSERT_TRUE(m.EraseChar(p, -1));
    EXPECT_EQ(m.GetText(p), kAbKa);
    ASSERT_TRUE(m.EraseChar(p, 1));
    EXPECT_EQ(m.GetText(p), "a" "か");
}

TEST(PageText, SetCharCodeGrowsAndShrinksTheText) {
    const std::string ka = "か";
    const int32_t kaCode = static_cast<uint8_t>(ka[0]) + 256 * static_cast<uint8_t>(ka[1]);
    struct Case {
        std::string before;
        int32_t k, code;
        std::string after;
    } cases[] = {
        {"abc", 1, kaCode, "a" "か" "c"},   // two bytes over one: longer by one
        {"a" "か" "c", 1, 'z', "azc"},        // one byte over two: shorter by one
        {"a" "か" "c", 1, 0x4F82, "a" "０" "c"},  // two over two
        {"abc", 0, 'Z', "Zbc"},
        {"abc", -3, 'Z', "Zbc"},              // k <= 0: character 0
        {"abc", 3, 'Z', "abc"},               // at the count: nothing
        {"abc", 2, kaCode, "ab" "か"},        // the last character
        {"", 0, 'Z', ""},
    };
    for (const Case& c : cases) {
        CMemoryFrameManager m;
        int32_t p = m.CreateStringPage();
        ASSERT_TRUE(m.SetText(p, c.before));
        ASSERT_TRUE(m.SetCharCode(p, c.k, c.code));
        EXPECT_EQ(m.GetText(p), c.after) << c.before << " " << c.k;
        EXPECT_GE(m.GetPage(p)->block.size, m.GetText(p).size() + 1);
    }
}

TEST(PageText, GrowingInAFullBlockEnlargesItFirst) {
    CMemoryFrameManager m;
    int32_t p = m.CreateStringPage();
    ASSERT_TRUE(m.SetText(p, "abc"));
    ASSERT_EQ(m.GetPage(p)->block.size, 4u);
    ASSERT_TRUE(m.SetCharCode(p, 0, 0x4F82));
    EXPECT_EQ(m.GetPage(p)->block.size, 5u);
    EXPECT_EQ(m.GetText(p), "０" "bc");
}

// Bytes of the fixture: a 0x5C trail byte (ソ 83 5C, 表 95 5C), half-width
// katakana (one byte each) and a lead byte directly before the terminator.
std::string SjisFixture() {
    std::string s = "ソ\\表ｱｲ";
    s.push_back('\x83');
    return s;
}

TEST(PageText, ShiftJisFixtureStaysInsideTheText) {
    const std::string text = SjisFixture();
    ASSERT_EQ(text, std::string("\x83\x5C\x5C\x95\x5C\xB1\xB2\x83", 8));
    // An exact-size copy: any read past the last byte is caught by ASan.
    std::unique_ptr<char[]> exact(new char[text.size()]);
    std::memcpy(exact.get(), text.data(), text.size());
    std::string_view t(exact.get(), text.size());
    EXPECT_EQ(CharCount(t), 6);  // ソ \ 表 ｱ ｲ and the lone lead byte
    EXPECT_EQ(GetCharCode(t, 1), '\\');
    EXPECT_EQ(GetCharCode(t, 0), 0x5C83);
    EXPECT_EQ(GetCharCode(t, 3), 0xB1);
    EXPECT_EQ(GetCharCode(t, 5), 0x83);  // the second byte is the terminator
    EXPECT_EQ(GetCharCode(t, 6), 0);
    EXPECT_EQ(std::string(Substring(t, 1, 2)), "\\表");
    EXPECT_EQ(std::string(Substring(t, 4, 9)), std::string("\xB2\x83", 2));
    EXPECT_EQ(std::string(Substring(t, 5, 1)), std::string("\x83", 1));

    CMemoryFrameManager m;
    int32_t p = m.CreateStringPage();
    ASSERT_TRUE(m.SetText(p, text));
    ASSERT_TRUE(m.SetCharCode(p, 5, 'z'));  // the lone lead is a one-byte character
    EXPECT_EQ(m.GetText(p), "ソ\\表ｱｲz");
    ASSERT_TRUE(m.SetText(p, text));
    ASSERT_TRUE(m.EraseChar(p, 5));
    EXPECT_EQ(m.GetText(p), "ソ\\表ｱｲ");
    ASSERT_TRUE(m.EraseChar(p, 0));
    EXPECT_EQ(m.GetText(p), "\\表ｱｲ");

    // A block without a terminator (as a damaged save could leave it) is read
    // up to its end only.
    CMemoryFrame* page = m.GetPage(p);
    ASSERT_TRUE(m.ResizeBytes(page, 3));
    std::memcpy(page->block.data, "ab\x83", 3);
    EXPECT_EQ(m.GetText(p), std::string("ab\x83", 3));
    ASSERT_TRUE(m.EraseChar(p, 2));
    EXPECT_EQ(m.GetText(p), "ab");
    std::memcpy(page->block.data, "ab\x83", 3);
    ASSERT_TRUE(m.SetCharCode(p, 2, 0x4F82));
    EXPECT_EQ(m.GetText(p), "ab" "０");
}

// Independent segmentation: glibc's CP932 decoder turns each character into
// one UTF-32 code unit.
int32_t IconvCount(const std::string& sjis) {
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
    std::string in = sjis;
    std::string out(in.size() * 4 + 8, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return -1;
    return static_cast<int32_t>((out.size() - ol) / 4);
}

TEST(PageText, CharCountAgreesWithCp932Decoding) {
    const std::string texts[] = {
        "ソ\\表ｱｲ", "能力テスト", "ﾊﾝｶｸｶﾀｶﾅ", "mixed ＡＢＣ abc ｶﾀｶﾅ 漢字", "", "0123",
    };
    for (const std::string& s : texts) {
        int32_t ref = IconvCount(s);
        ASSERT_GE(ref, 0) << s;
        EXPECT_EQ(CharCount(s), ref) << s;
    }
}

}  // namespace
}  // namespace orvanevm
