/*
 * Checks number parsing against a table of inputs, and formatting and cutting around the buffer
 * bound.
 */
#include "base/strutil.h"

#include <gtest/gtest.h>

namespace base {

namespace {

TEST(ParseDecimal, ReadsOneValueLikePercentD) {
    struct {
        const char* in;
        bool ok;
        int32_t v;
    } cases[] = {
        {"123abc", true, 123}, {"  -42", true, -42}, {"+7", true, 7}, {"abc", false, 0}, {"", false, 0},
        {"-", false, 0}, {"99999999999", true, INT32_MAX}, {"-99999999999", true, INT32_MIN}, {"12.5", true, 12},
    };
    for (const auto& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(ParseDecimal(c.in, &v), c.ok) << c.in;
        // The value is compared only after a successful parse, since a failed one sets none.
        if (c.ok) {
            EXPECT_EQ(v, c.v) << c.in;
        }
    }
    int32_t v = 5;
    EXPECT_FALSE(ParseDecimal(nullptr, &v));
}

TEST(FormatString, FormatsAndCutsAtTheBound) {
    EXPECT_EQ(FormatString("%s=%d", "表", 5), "表=5");
    // Percent signs inside an argument are data and come out unchanged.
    EXPECT_EQ(FormatString("%s", "%s%d"), "%s%d");
    // 32768 characters against a buffer of 16384: one byte goes to the terminating zero, so 16383
    // remain.
    std::string s = FormatString("%s", std::string(kFormatBufferSize * 2, 'x').c_str());
    EXPECT_EQ(s.size(), kFormatBufferSize - 1);
    EXPECT_EQ(CutAtCharacter("ab表", 3), "ab");
    EXPECT_EQ(CutAtCharacter("ab表", 4), "ab表");
}

}  // namespace

}  // namespace base
