// The format operator's formatter, full-width digits, float and integer texts.
#include "vm/strings/string_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

namespace orvanevm {
namespace {

FormatArgument Int(int32_t v) {
    FormatArgument a;
    a.kind = FormatArgument::kInt;
    a.i = v;
    return a;
}
FormatArgument Float(float v) {
    FormatArgument a;
    a.kind = FormatArgument::kFloat;
    a.f = v;
    return a;
}
// The argument only views the text, so the text must outlive it; the table passes literals and the
// kana test a named string.
FormatArgument Text(std::string_view s) {
    FormatArgument a;
    a.kind = FormatArgument::kString;
    a.s = s;
    return a;
}

struct FormatCase {
    const char* name;
    // Held as a string and handed over as a view, so the format stays alive for the whole call.
    std::string format;
    FormatArgument arg;
    std::string expected;
};

class FirstConversion : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FirstConversion, Fills) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(ApplyFirstConversion(c.format, c.arg), c.expected);
}

// The Japanese literals have to be compiled to Shift-JIS bytes, because ToFullWidth writes a
// full-width blank as 0x81 0x40 and the results are compared byte by byte. Some rows are two steps
// of one use: "StarWidth" leaves "%3d", which "StarThenValue" then fills. In "CharTwoByte" the low
// byte 0x82 of 0x4F82 is written first.
const FormatCase kFormatCases[] = {
    {"Counter", "%d個", Int(12), "12個"},
    {"FirstOnly", "%d/%d", Int(1), "1/%d"},
    {"SecondOfChain", "1/%d", Int(2), "1/2"},
    {"FullWidthWidth", "%5D", Int(42), "　　　４２"},
    {"FullWidthMinusLeft", "%-5D", Int(-3), "－３　　　"},
    {"StarWidth", "%*d", Int(3), "%3d"},
    {"StarThenValue", "%3d", Int(7), "  7"},
    {"StarAfterZero", "%0*d", Int(5), "%05d"},
    {"StarAfterMinus", "%-*d", Int(5), "%-5d"},
    {"StarNegative", "%*d", Int(-4), "%-4d"},
    {"BoolFalse", "%b", Int(0), "false"},
    {"BoolIgnoresSpec", "%5b", Int(1), "true"},
    {"FullWidthFloat", "%.2F", Float(1.5f), "１．５０"},
    {"Float", "x=%6.3f", Float(-0.25f), "x=-0.250"},
    {"PercentPairBeforeConversion", "100%%", Int(1), "100%"},
    {"PercentPairAfterConversion", "%d%%", Int(5), "5%%"},
    {"String", "%s様", Text("太郎"), "太郎様"},
    {"StringPrecisionInBytes", "[%5.2s]", Text("abcdef"), "[   ab]"},
    {"UnknownConversion", "%q", Int(1), "%q"},
    {"UnknownThenKnown", "%q %d", Int(8), "%q 8"},
    {"Hex", "%x/%X", Int(255), "ff/%X"},
    {"HexOfNegative", "%08X", Int(-1), "FFFFFFFF"},
    {"HashHex", "%#x", Int(26), "0x1a"},
    {"CharTwoByte", "[%c]", Int(0x4F82), "[０]"},
    {"CharOneByte", "%c", Int('A'), "A"},
    {"CharZero", "a%cb", Int(0), "ab"},
    {"PercentAtEnd", "50%", Int(1), "50%"},
    {"NoConversionForKind", "%d %s", Float(1.0f), "%d %s"},
    {"IntHasNoFloatRule", "%f", Int(3), "%f"},
    {"StringHasNoStar", "%*s", Text("x"), "%*s"},
    {"FloatHasNoStar", "%*f", Float(2.0f), "%*f"},
    // The lead byte takes the '%' after it as its second byte.
    {"TrailByteIsNoPercent", "\x81%d", Int(3), "\x81%d"},
    {"LeadByteEndsSpec", "%表d", Int(3), "%表d"},
    {"TrailBackslash", "表%d", Int(3), "表3"},
    // Nothing but flags, width and precision reaches the C formatter.
    {"PositionalRefused", "%1$d", Int(7), "%1$d"},
    {"LengthModifierRefused", "%ld", Int(7), "%ld"},
    {"PercentInsideSpec", "%5%d", Int(7), "%57"},
    {"WriteCountRefused", "%n", Int(7), "%n"},
    {"StarInsideSpec", "%05*d", Int(7), "%05*d"},
    {"FlagsAfterWidthRefused", "%5-d", Int(7), "%5-d"},
};

// The case name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FirstConversion, ::testing::ValuesIn(kFormatCases),
                         [](const ::testing::TestParamInfo<FormatCase>& i) { return std::string(i.param.name); });

TEST(FirstConversionLimits, WideConversionsAreBounded) {
    // The width is clamped to 16383, which just fits the buffer with its closing NUL, so nothing
    // is cut afterwards.
    EXPECT_EQ(ApplyFirstConversion("%99999999999d", Int(1)).size(), kConversionLimit - 1);
    // The precision is clamped to 16383, but "1." in front makes 16385 bytes, so here the buffer
    // does the cutting. The 2 stands for the angle brackets, which are outside the conversion.
    EXPECT_EQ(ApplyFirstConversion("<%.2147483647f>", Float(1.0f)).size(), kConversionLimit - 1 + 2);
    // Full width doubles the bounded text.
    EXPECT_EQ(ApplyFirstConversion("%20000D", Int(1)).size(), 2 * (kConversionLimit - 1));
    // A cut never leaves half a character.
    std::string kana;
    // 9000 two-byte characters are 18000 bytes, more than the buffer holds.
    for (int k = 0; k < 9000; ++k) kana += "あ";
    const std::string out = ApplyFirstConversion("%s", Text(kana));
    // The buffer keeps 16383 bytes, an odd number, so the last byte is half a character and is
    // dropped, leaving 16382.
    EXPECT_EQ(out.size(), kConversionLimit - 2);
}

// The flags are rebuilt in a fixed order and some are dropped, so this compares the outcome with
// the same spec given straight to snprintf. INT_MIN and INT_MAX cover the longest decimal texts.
TEST(FirstConversionLimits, MatchesTheCLibraryOnValidConversions) {
    const char* specs[] = {"%d", "%5d", "%-5d", "%05d", "%+d", "% d", "%.3d", "%8.3d", "%x", "%#X", "%-#8x"};
    const int32_t values[] = {0, 7, -7, 123456, INT_MIN, INT_MAX};
    for (const char* spec : specs) {
        for (int32_t v : values) {
            char expected[64];
            // The last character is the letter; it decides whether the vararg is passed signed or
            // unsigned, as ConvertArgument does.
            if (spec[std::char_traits<char>::length(spec) - 1] == 'd')
                std::snprintf(expected, sizeof expected, spec, v);
            else
                std::snprintf(expected, sizeof expected, spec, static_cast<unsigned>(v));
            EXPECT_EQ(ApplyFirstConversion(spec, Int(v)), expected) << spec << " " << v;
        }
    }
}

// '+' and letters have no full-width rule and pass through as single bytes.
TEST(FullWidth, BlankMinusPointAndDigits) {
    EXPECT_EQ(ToFullWidth(" -1.5+x"), "　－１．５+x");
    EXPECT_EQ(ToFullWidth("あ9"), "あ９");
    EXPECT_EQ(ToFullWidth("\x82"), "\x82");  // a lead byte at the end stays alone
}

TEST(FloatText, DecimalsFromTheArgument) {
    EXPECT_EQ(FloatToText(2.5f, -1), "2.500000");
    EXPECT_EQ(FloatToText(2.5f, 2), "2.50");
    EXPECT_EQ(FloatToText(-0.125f, 3), "-0.125");
    EXPECT_EQ(FloatToText(2.75f, -5), "3");  // no decimals below -1
    // The decimals are clamped to 255, and "1." before them makes 257 bytes, so the text is still
    // cut to the limit.
    EXPECT_EQ(FloatToText(1.0f, 100000).size(), kFloatTextLimit);
    EXPECT_EQ(FloatToText(3.0e38f, 250).size(), kFloatTextLimit);
}

TEST(IntText, Decimal) {
    EXPECT_EQ(IntToText(0), "0");
    EXPECT_EQ(IntToText(-45), "-45");
    EXPECT_EQ(IntToText(INT_MIN), "-2147483648");
}

struct StoiCase {
    std::string text;
    int32_t expected;
};

// The rows cover signs, white space, mixed digit widths and both ends of the int range. In the
// last row 0x81 0x82 is taken as one character, which leaves 0x50, the letter 'P', and no number.
TEST(TextToInt, FullWidthDigitsAndCLibraryReading) {
    const StoiCase cases[] = {
        {"１２３", 123},
        {"abc", 0},
        {" 42x", 42},
        {"－１２", 0},  // the full-width minus is no sign
        {"-１２", -12},
        {"+7", 7},
        {"\t\n 9", 9},
        {"１a２", 1},
        {"　５", 0},  // the full-width blank is no white space
        {"-", 0},
        {"", 0},
        {"2147483647", INT_MAX},
        {"99999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999", INT_MIN},
        // 0x82 as the second byte of another character is no digit's first byte.
        {"\x81\x82\x50", 0},
    };
    for (const StoiCase& c : cases) {
        // The text itself is printed on failure, as the rows have no names.
        EXPECT_EQ(TextToInt(c.text), c.expected) << c.text;
        // The C library agrees once the full-width digits are ASCII.
        if (c.text.find('\x82') == std::string::npos && c.text.find('\x81') == std::string::npos &&
            c.text.find("99999999999") == std::string::npos) {
            // Rows with full-width characters are kept out because sscanf would see their raw
            // bytes, and those beyond the int range because the C standard leaves "%d" undefined
            // there.
            int v = 0;
            // An empty text gives EOF and "abc" gives 0 matches; both count as the value 0, which
            // is what TextToInt returns without a number.
            if (std::sscanf(c.text.c_str(), "%d", &v) != 1) v = 0;
            EXPECT_EQ(TextToInt(c.text), v) << c.text;
        }
    }
}

}  // namespace
}  // namespace orvanevm
