#include "common/sjis_path.h"

#include <utility>

#include <gtest/gtest.h>

namespace {

struct PathCase {
    const char* path;
    const char* withBackslash;
    const char* directory;
    const char* fileName;
    const char* stripFirst;
    const char* firstComponent;
};

// "\x95\x5C" is 表 and "\x83\x5C" is ソ: their second byte is a backslash's code.
const PathCase kCases[] = {
    {"sys\\sub\\a.txt", "sys\\sub\\a.txt\\", "sys\\sub\\", "a.txt", "sub\\a.txt", "sys"},
    {"a.txt", "a.txt\\", "", "a.txt", "a.txt", ""},
    {"", "\\", "", "", "", ""},
    {"\\", "\\", "\\", "", "", ""},
    {"dir\\", "dir\\", "dir\\", "", "", "dir"},
    {"\\root\\x", "\\root\\x\\", "\\root\\", "x", "root\\x", ""},
    {"\x95\x5C", "\x95\x5C\\", "", "\x95\x5C", "\x95\x5C", ""},
    {"\x95\x5C\\b", "\x95\x5C\\b\\", "\x95\x5C\\", "b", "b", "\x95\x5C"},
    {"a\\\x83\x5C\x95\x5C.txt", "a\\\x83\x5C\x95\x5C.txt\\", "a\\", "\x83\x5C\x95\x5C.txt", "\x83\x5C\x95\x5C.txt", "a"},
    {"\x83\x5C\\\x83\x5C\\", "\x83\x5C\\\x83\x5C\\", "\x83\x5C\\\x83\x5C\\", "", "\x83\x5C\\", "\x83\x5C"},
    {"\xE0\x5C" "x\\y", "\xE0\x5C" "x\\y\\", "\xE0\x5C" "x\\", "y", "y", "\xE0\x5C" "x"},
    // A lead byte as the last byte has no partner: the text before it is scanned as usual.
    {"a\\\x95", "a\\\x95\\", "a\\", "\x95", "\x95", "a"},
    // 0xA0 and 0x80 are single bytes, so the backslash after them counts.
    {"\x80\\\xA0\\", "\x80\\\xA0\\", "\x80\\\xA0\\", "", "\xA0\\", "\x80"},
};

TEST(SjisPath, TableOfCases) {
    for (const PathCase& c : kCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(sjis_path::AddTrailingBackslash(c.path), c.withBackslash);
        EXPECT_EQ(sjis_path::GetDirectoryPart(c.path), c.directory);
        EXPECT_EQ(sjis_path::GetFileNamePart(c.path), c.fileName);
        EXPECT_EQ(sjis_path::StripFirstPathComponent(c.path), c.stripFirst);
        EXPECT_EQ(sjis_path::GetFirstPathComponent(c.path), c.firstComponent);
    }
}

TEST(SjisPath, RemoveTrailingBackslashTakesOnlyASingleByteOne) {
    const std::pair<const char*, const char*> cases[] = {
        {"dir\\\\", "dir\\"},  // one is taken
        {"dir\\", "dir"},
        {"dir", "dir"},
        {"", ""},
        {"\\", ""},
        {"\x95\x5C", "\x95\x5C"},  // the trail byte of a two-byte character stays
        {"a\\\x95\x5C\\", "a\\\x95\x5C"},
    };
    for (const auto& [path, want] : cases) EXPECT_EQ(sjis_path::RemoveTrailingBackslash(path), want) << path;
}

}  // namespace
