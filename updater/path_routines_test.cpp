#include "updater/path_routines.h"

#include <gtest/gtest.h>

namespace updater {
namespace {

// "表" is 0x95 0x5C in Shift-JIS: its trail byte is a '\' that never separates.
const std::string kHyo = "\x95\x5C";

TEST(PathRoutines, PiecesOfAPath) {
    struct Case {
        std::string path, dir, name, first, rest;
    };
    const Case cases[] = {
        {"CommonFiles\\data\\a.dat", "CommonFiles\\data\\", "a.dat", "CommonFiles", "data\\a.dat"},
        {"a.dat", "", "a.dat", "", "a.dat"},
        {"\\a.dat", "\\", "a.dat", "", "a.dat"},
        {"Key\\", "Key\\", "", "Key", ""},
        {kHyo + "\\" + kHyo, kHyo + "\\", kHyo, kHyo, kHyo},
        {kHyo + "x", "", kHyo + "x", "", kHyo + "x"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetDirectoryPart(c.path), c.dir);
        EXPECT_EQ(GetFileNamePart(c.path), c.name);
        EXPECT_EQ(GetFirstPathComponent(c.path), c.first);
        EXPECT_EQ(StripFirstPathComponent(c.path), c.rest);
    }
}

TEST(PathRoutines, TrailingBackslashes) {
    EXPECT_EQ(AddTrailingBackslash("C\\game"), "C\\game\\");
    EXPECT_EQ(AddTrailingBackslash("C\\game\\"), "C\\game\\");
    EXPECT_EQ(AddTrailingBackslash(""), "");
    EXPECT_EQ(AddTrailingBackslash(kHyo), kHyo + "\\");  // the trail byte is no separator
    EXPECT_EQ(RemoveTrailingBackslash("a\\b\\"), "a\\b");
    EXPECT_EQ(RemoveTrailingBackslash("a\\b\\\\"), "a\\b\\");
    EXPECT_EQ(RemoveTrailingBackslash(kHyo), kHyo);
    // A lead byte at the very end stands alone.
    EXPECT_EQ(GetFileNamePart("a\\\x95"), "\x95");
}

}  // namespace
}  // namespace updater
