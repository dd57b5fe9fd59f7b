/*
 * Checks how the folder list splits into prefixes and how a source name is matched against them.
 * The first test feeds raw bytes to the parser and compares the whole vector, so order and count
 * both matter. The second builds its prefix lists by hand, so matching is tested apart from
 * parsing.
 */
#include "debugger/analysis/system_folders.h"

#include <gtest/gtest.h>

namespace dpanalysis {
namespace {

std::vector<std::string> Parse(const std::string& s) {
    return ParseSystemFolders(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

TEST(SystemFolders, LineEndsOfEveryKind) {
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        std::string text;
        V expected;
    };
    const Case cases[] = {
        {"CR LF", "System\\\r\nLib\\\r\n", {"System\\", "Lib\\"}},
        {"LF", "System\\\nLib\\\n", {"System\\", "Lib\\"}},
        {"lone CR", "System\\\rLib\\\r", {"System\\", "Lib\\"}},
        {"no final line end", "System\\\r\nLib\\", {"System\\", "Lib\\"}},
        {"empty lines", "\r\n\n\rA\r\n\r\n", {"A"}},
        {"blanks are kept", " A \n", {" A "}},
        {"a trail byte 0x0A stays in the line", "\x81\x0A" "B\nC", {"\x81\x0A" "B", "C"}},
        {"a trail byte 0x0D too", "\x95\x0D\r\n", {"\x95\x0D"}},
        {"a lead byte at the end stands alone", "A\n\x95", {"A", "\x95"}},
        {"empty file", "", {}},
        {"CR CR LF", "A\r\r\nB", {"A", "B"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.expected) << c.what;
}

TEST(SystemFolders, PrefixesIgnoreAsciiCase) {
    const std::vector<std::string> p{"System\\"};
    EXPECT_TRUE(IsSystemPath(p, "SYSTEM\\a.txt"));
    EXPECT_TRUE(IsSystemPath(p, "system\\sub\\b.txt"));
    // The backslash is part of the prefix, so a folder that merely starts with the same letters
    // stays outside.
    EXPECT_FALSE(IsSystemPath(p, "Systems\\a.txt"));
    EXPECT_FALSE(IsSystemPath(p, "System"));
    // The match is anchored at the start of the name; a system folder deeper in the path does not
    // count.
    EXPECT_FALSE(IsSystemPath(p, "game\\System\\a.txt"));
    EXPECT_FALSE(IsSystemPath({}, "System\\a.txt"));
    // Only ASCII letters fold: the second byte of 0x83 0x41 is not 'A'.
    EXPECT_FALSE(IsSystemPath({"\x83\x61"}, "\x83\x41"));
}

}  // namespace
}  // namespace dpanalysis
