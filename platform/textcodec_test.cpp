#include "platform/textcodec.h"

#include <gtest/gtest.h>

#include "tests/support/cp932.h"

namespace platform {
namespace {

TEST(TextCodec, JapaneseRoundTrips) {
    // Literals here are CP932 bytes; the UTF-8 forms are written as u8 literals.
    const std::string cp = "【 表ソ能 】ｴﾗｰ";
    const std::u8string_view u8 = u8"【 表ソ能 】ｴﾗｰ";
    EXPECT_EQ(Cp932ToUtf8(cp), std::string(reinterpret_cast<const char*>(u8.data()), u8.size()));
    EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8(cp)), cp);
    EXPECT_EQ(Hex(Cp932(u8"表ソ")), "95 5C 83 5C");
}

TEST(TextCodec, DisplayFormReplacesEachBadCharacter) {
    // 0x81 0x20 is no character, 0xA0 and 0xFD have no mapping: each becomes one U+FFFD.
    std::string bad = Bytes({'a', 0x81, 0x20, 'b', 0xA0, 0xFD});
    EXPECT_EQ(Cp932ToUtf8(bad), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(Utf8ToCp932("x\xC3\xBC" "y\xFF"), "x?y?");  // u-umlaut has no CP932 form; a stray byte neither
}

TEST(TextCodec, NameFormIsLossless) {
    const std::string names[] = {
        Bytes({'a', 0x81, 0x20, 'b'}), Bytes({0x81, 0x22}), Bytes({0xA0, 0xFD, 0xFE, 0xFF}),
        Bytes({'x', 0x81}),  // a lead byte at the end
        "表\\ソ.txt",
    };
    for (const auto& n : names) {
        std::string u = Cp932ToUtf8Name(n);
        EXPECT_EQ(Utf8ToCp932Name(u), n) << Hex(n);
        EXPECT_EQ(u.find('\0'), std::string::npos);
    }
    // Two different invalid names never share one disk name.
    EXPECT_NE(Cp932ToUtf8Name(Bytes({0x81, 0x20})), Cp932ToUtf8Name(Bytes({0x81, 0x21})));
}

TEST(TextCodec, YenSignNeverBecomesABackslash) {
    EXPECT_EQ(Utf8ToCp932("a\xC2\xA5" "b"), "a?b");
    EXPECT_EQ(Utf8ToCp932Name("a\xC2\xA5" "b"), "a?b");
}

}  // namespace
}  // namespace platform
