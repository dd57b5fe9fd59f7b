#pragma once
// Text conversions of the string instructions: the format operator that
// fills one conversion of a format text, full-width digits, float and
// integer texts, and reading an integer from a text. Pure functions over
// Shift-JIS bytes, so that they can be tested and fuzzed without a machine.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvanevm {

// One conversion's text is cut at this many bytes less one; widths and
// precisions above that are taken as that.
inline constexpr size_t kConversionLimit = 16384;
// A float's text with a given number of decimals is at most this long.
inline constexpr size_t kFloatTextLimit = 255;

struct FormatArgument {
    enum Kind { kInt, kFloat, kString };
    Kind kind = kInt;
    int32_t i = 0;
    float f = 0.0f;
    std::string_view s;
};

// The format with its first conversion that the argument's kind can fill
// replaced by the argument's text and everything after it left as written
// ("%%" before that conversion becomes "%"). An integer meets "%*" or "%x*"
// by writing itself in place of the '*'. Only a conversion of flags, a width
// and a precision followed by its letter ever reaches the C formatter.
std::string ApplyFirstConversion(std::string_view format, const FormatArgument& arg);

// Blanks, minus signs, points and digits as their two-byte full-width forms.
std::string ToFullWidth(std::string_view text);

std::string IntToText(int32_t a);
// k = -1: six decimals; other k below 0: none; never longer than kFloatTextLimit.
std::string FloatToText(float x, int32_t k);
// Full-width digits read as digits, then white space, a sign and decimal
// digits as the C library reads "%d"; 0 without a number, saturated outside
// the int range.
int32_t TextToInt(std::string_view text);

}  // namespace orvanevm
