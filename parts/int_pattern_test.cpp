/*
 * Runs the formatter over a table of patterns, values and expected texts, then over one pattern
 * with a NUL inside. The table mixes conversions that are filled in with ones that must come back
 * as text.
 */
#include "parts/int_pattern.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(IntPattern, FillsOneIntegerConversionAndCopiesTheRest) {
    // A null expected marks the widest field, whose text is built in the loop instead of written
    // out.
    struct Row {
        const char* pattern;
        int value;
        const char* expected;
    } rows[] = {
        {"num%d", 7, "num7"},
        {"num%02d", 7, "num07"},
        {"n%-3d|", 5, "n5  |"},
        {"n%+d", 5, "n+5"},
        {"n%.3d", 5, "n005"},
        {"n%x", 255, "nff"},
        {"n%X", 255, "nFF"},
        {"n%o", 8, "n10"},
        {"n%u", -1, "n4294967295"},
        {"n%i", INT_MIN, "n-2147483648"},
        {"100%%_%d", 3, "100%_3"},
        {"%d%%", 3, "3%"},
        {"plain", 9, "plain"},
        {"", 9, ""},
        // Whatever is not one integer conversion is text.
        {"%s%s%n", 1, "%s%s%n"},
        {"%s_%d", 1, "%s_1"},
        {"%d_%d", 1, "1_%d"},
        {"%d_%n", 1, "1_%n"},
        {"%99999d", 1, "%99999d"},
        {"%.99999d", 1, "%.99999d"},
        {"%255d", 1, nullptr},
        {"%", 1, "%"},
        {"a%", 1, "a%"},
        {"%-", 1, "%-"},
        {"%ld", 1, "%ld"},
        {"%lld%d", 2, "%lld2"},
        {"%*d", 1, "%*d"},
        {"%1$d", 1, "%1$d"},
        {"%c", 65, "%c"},
        {"%f", 1, "%f"},
        {"%p", 1, "%p"},
        {"\x95\\%d", 4, "\x95\\4"},
    };
    for (const Row& r : rows) {
        const std::string got = fenna::FormatIntPattern(r.pattern, r.value);
        // For "%255d" and 1 the result is 254 spaces and "1", 255 characters, exactly the field
        // limit.
        if (r.expected)
            EXPECT_EQ(got, r.expected) << r.pattern;
        else
            EXPECT_EQ(got, std::string(254, ' ') + "1") << r.pattern;
    }
}

TEST(IntPattern, EmbeddedNulIsText) {
    // The length 4 keeps the text past the NUL.
    const std::string p("a\0%d", 4);
    // Split literals, since "\05" would be one octal escape.
    EXPECT_EQ(fenna::FormatIntPattern(p, 5), std::string("a\0" "5", 3));
}

}  // namespace
