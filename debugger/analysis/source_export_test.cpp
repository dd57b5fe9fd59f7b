#include "debugger/analysis/source_export.h"

#include <gtest/gtest.h>

#include "tests/support/temp_game.h"

namespace dpanalysis {
namespace {

TEST(SourceExport, WritesTheTreeBelowTheFolderBytesUnchanged) {
    TempGameFolder game;
    game.Put("out\\old.txt", "keep");
    game.Put("out\\sys\\sub\\a.txt", "old text that is replaced");
    const std::vector<SourceText> sources{
        {"sys\\sub\\a.txt", "line 1\r\nline 2\rline 3\n\x95\x5C"},
        {"top.txt", ""},
        {"\x95\x5C\\b.txt", "b"},
    };
    ASSERT_TRUE(ExportSources("out", sources));
    EXPECT_EQ(game.Get("out\\sys\\sub\\a.txt"), sources[0].text);
    EXPECT_TRUE(game.Exists("out\\top.txt"));
    EXPECT_EQ(game.Get("out\\top.txt"), "");
    EXPECT_EQ(game.Get("out\\\x95\x5C\\b.txt"), "b");
    EXPECT_EQ(game.Get("out\\old.txt"), "keep");
    // A folder given with its backslash gets no second one.
    ASSERT_TRUE(ExportSources("out2\\", {{"a.txt", "x"}}));
    EXPECT_EQ(game.Get("out2\\a.txt"), "x");
}

TEST(SourceExport, NamesThatLeaveTheFolderAreRefusedBeforeAnythingIsWritten) {
    const char* bad[] = {"..\\evil.txt", "a\\..\\..\\evil.txt", "\\evil.txt", "C:\\evil.txt", "a:b.txt",
                         "a/../../evil.txt", "", "a\\\\b.txt", ".\\a.txt", "a\\", ".."};
    for (const char* name : bad) EXPECT_FALSE(IsSafeExportName(name)) << name;
    const char* good[] = {"a.txt", "sys\\sub\\a.txt", "...txt", "a..b\\c.txt", "\x95\x5C\\a.txt", "\x83\x5C"};
    for (const char* name : good) EXPECT_TRUE(IsSafeExportName(name)) << name;

    TempGameFolder game;
    game.PutFolder("deep\\out");
    EXPECT_FALSE(ExportSources("deep\\out", {{"first.txt", "1"}, {"..\\evil.txt", "2"}}));
    EXPECT_FALSE(game.Exists("deep\\out\\first.txt")) << "nothing written";
    EXPECT_FALSE(game.Exists("deep\\evil.txt"));
}

TEST(SourceExport, MakeDirectoriesCreatesEveryLevel) {
    TempGameFolder game;
    EXPECT_TRUE(MakeDirectories("x\\y\\z\\"));
    EXPECT_TRUE(game.Exists("x\\y\\z"));
    EXPECT_TRUE(MakeDirectories("x\\y\\z"));
    EXPECT_TRUE(MakeDirectories(""));
}

}  // namespace
}  // namespace dpanalysis
