/*
 * Exercises log pages and the object that owns them without opening a window. Text goes in through
 * AddText, which takes the colour and file tags out and splits the rest at line feeds; the tests
 * read it back as lines, as colour marks or as the bytes of a saved file. The file tests run in a
 * temporary game folder and also cover refused saves and the save made when a page is destroyed.
 * The last tests reach pages through COutputLog by index, including indexes out of range.
 */
#include "debugger/logviewer/log_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debugger/logviewer/output_log.h"
#include "tests/support/temp_game.h"

namespace {

using dplogviewer::CLogWnd;
using Lines = std::vector<std::string>;

Lines LinesOf(const CLogWnd& page) {
    Lines out;
    for (size_t i = 0; i < page.LineCount(); ++i) out.push_back(page.Line(i));
    return out;
}

// Gives each text its own AddText call on one page, so a case can show what carries over between
// calls: "one", "two", "\n", "three" must end as "onetwo" and "three". The empty folder name is
// enough because nothing is saved.
Lines Read(const std::vector<std::string>& texts) {
    CLogWnd page("");
    for (const std::string& t : texts) page.AddText(t);
    return LinesOf(page);
}

// A page starts with no lines at all, so a lone line feed yields one empty line, while "first\n"
// yields "first" and an empty line that the next append fills.
TEST(LogPage, MarkupAndLines) {
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        Lines lines;
    } cases[] = {
        {"colour tag adds only the text", {"<color=ff0000>red"}, {"red"}},
        {"colour tag inside a line", {"a<color=00ff00>b"}, {"ab"}},
        {"file tag adds only the link text", {"see <file \"src\\main.vdbs\" 12>main</file> now"}, {"see main now"}},
        {"line feed then a second append", {"first\n", "second"}, {"first", "second"}},
        {"carriage return stays", {"a\r\nb"}, {"a\r", "b"}},
        {"lone line feed", {"\n"}, {""}},
        {"print without a line end continues the line", {"one", "two", "\n", "three"}, {"onetwo", "three"}},
        {"two-byte characters kept whole", {"日本\n語"}, {"日本", "語"}},
        {"lead byte 0x80 takes the line feed with it", {std::string("a\x80\nb")}, {std::string("a\x80\nb")}},
        // Malformed forms end cleanly at the end of the text.
        {"cut colour tag", {"x<color=ff"}, {"x"}},
        {"colour tag one byte short", {"x<color=ff0000"}, {"x"}},
        {"path without its closing quote", {"x<file \"never closed"}, {"x"}},
        {"file tag cut after the path", {"x<file \"p\""}, {"x"}},
        {"link without its closing tag", {"<file \"p\" 3>link text"}, {"link text"}},
        {"final lead byte", {std::string("ab\x82")}, {std::string("ab\x82")}},
        {"final lead byte in a link", {std::string("<file \"p\" 1>a\x82")}, {std::string("a\x82")}},
        {"lead byte before the closing quote", {std::string("<file \"\x81\"\" 1>t</file>")}, {"t"}},
    };
    // All cases share this one expectation, so the printed text is what tells which of them
    // failed.
    for (const Case& c : cases) EXPECT_EQ(Read(c.texts), c.lines) << c.what;
}

// A mark's key is the line number counted from 1. The second tag is read after "x\n", when the
// page holds "x" and a still empty second line, so its key is 2.
TEST(LogPage, ColourMarksAndTheirKeys) {
    CLogWnd page("");
    page.AddText("<color=1a2b3c>x\n<color=zz0102>y");
    const auto marks = page.ColourMarks();
    ASSERT_EQ(marks.size(), 2u);
    // Red sits in the low byte and blue in the third, so 1a2b3c is stored as 0x3c2b1a.
    EXPECT_EQ(marks.at(1), 0x1a | 0x2b << 8 | 0x3c << 16);  // no lines yet: key 1
    EXPECT_EQ(marks.at(2), 0x00 | 0x01 << 8 | 0x02 << 16);  // a pair that does not read is 0
    // Clear must drop the marks and the width together with the lines.
    page.Clear();
    EXPECT_TRUE(page.ColourMarks().empty());
    EXPECT_EQ(page.Widest(), 0);
}

TEST(LogPage, LongRunsAreFlushedInSegmentsWithoutSplittingCharacters) {
    CLogWnd page("");
    std::string text;
    // The character takes two bytes, so a segment cut at the wrong place would part a lead byte
    // from its trail byte. The width counts bytes too: 10000 * 2 + 1 for the "z" is 20001.
    for (int i = 0; i < 10000; ++i) text += "あ";  // 20,000 bytes, past one segment
    text += "z";
    page.AddText(text);
    ASSERT_EQ(page.LineCount(), 1u);
    EXPECT_EQ(page.Line(0), text);
    EXPECT_EQ(page.Widest(), 20001);
}

// The answer is the zero-based index of the line that the new text continues. An empty page
// answers 0; after "a\nb\nc" the last line is index 2, and "d" joins it.
TEST(LogPage, AddTextAnswersTheLastLineBeforeTheCall) {
    CLogWnd page("");
    EXPECT_EQ(page.AddText("a\nb\nc"), 0);
    EXPECT_EQ(page.AddText("d"), 2);
    EXPECT_EQ(page.Widest(), 2);  // "cd"
}

TEST(LogPage, LineLimitKeepsTheNewestLines) {
    CLogWnd page("");
    page.SetLineLimit(3);
    page.AddText("<color=010101>1\n2\n<color=020202>3\n4\n5");
    EXPECT_EQ(LinesOf(page), (Lines{"3", "4", "5"}));
    const auto marks = page.ColourMarks();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks.begin()->first, 1);  // the mark read at line 3 now sits at line 1
}

class LogPageFiles : public ::testing::Test {
protected:
    // A new fixture object is built for each TEST_F, so the folder object is constructed before
    // and destroyed after each test.
    TempGameFolder game;
    std::string Folder() const { return "LOG"; }  // relative to the game folder, the current directory
};

// Saving puts "\r\n" after each stored line, the last one included. "line\n" holds two lines, the
// second empty, and so ends in two line ends; a carriage return already in a line stays in front
// of the added pair.
TEST_F(LogPageFiles, SavesAreByteExact) {
    struct Case {
        const char* what;
        std::string text;
        std::string file;
    } cases[] = {
        {"one line without a line end", "line", "line\r\n"},
        {"one line with a line end", "line\n", "line\r\n\r\n"},
        {"carriage return kept", "a\r\nb", "a\r\r\nb\r\n"},
        {"tags removed, Shift-JIS as stored", "<color=ff0000>日本<file \"x\" 1>語</file>", "日本語\r\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        CLogWnd page(Folder());
        page.AddText(c.text);
        // Distinct names, save0.txt to save3.txt, let the count after the loop equal the number of
        // cases.
        const std::string name = "save" + std::to_string(n++) + ".txt";
        ASSERT_TRUE(page.SaveToFile(name, false)) << c.what;
        EXPECT_EQ(game.Get("LOG\\" + name), c.file) << c.what;
    }
    // Nothing but the saved files: no temporary file left behind.
    EXPECT_EQ(game.NamesIn("LOG").size(), std::size(cases));
}

// Saving a page without lines answers false and must leave an existing file as it was, yet the
// page's folder is still created.
TEST_F(LogPageFiles, EmptyPageWritesNothingButMakesTheFolder) {
    game.Put("LOG\\keep.txt", "old");
    CLogWnd page(Folder());
    EXPECT_FALSE(page.SaveToFile("keep.txt", false));
    EXPECT_EQ(game.Get("LOG\\keep.txt"), "old");
    CLogWnd other("NEWLOG");
    EXPECT_FALSE(other.SaveToFile("x.txt", false));
    EXPECT_TRUE(game.Exists("NEWLOG"));
    EXPECT_FALSE(game.Exists("NEWLOG\\x.txt"));
    // Here the page has text, and the save by plain name fails because the page was given no
    // folder.
    CLogWnd nowhere("");
    nowhere.AddText("x");
    EXPECT_FALSE(nowhere.SaveToFile("x.txt", false));
}

// With true as the second argument the name is used as a path by itself. "full.txt" is then
// relative to the current directory and lands beside LOG, not in it.
TEST_F(LogPageFiles, FullPathSaveGoesWhereItSays) {
    CLogWnd page(Folder());
    page.AddText("x");
    EXPECT_TRUE(page.SaveToFile("full.txt", true));
    EXPECT_EQ(game.Get("full.txt"), "x\r\n");
}

TEST_F(LogPageFiles, AutoSaveAtDestructionWithTheLastName) {
    {
        // The inner scope matters: the file is written only when the page is destroyed at its
        // closing brace.
        CLogWnd page(Folder());
        page.AddText("kept");
        page.EnableAutoSave("first.txt");
        page.EnableAutoSave("second.txt");
    }
    EXPECT_FALSE(game.Exists("LOG\\first.txt"));
    EXPECT_EQ(game.Get("LOG\\second.txt"), "kept\r\n");
    {
        CLogWnd page(Folder());
        page.AddText("gone");
        page.EnableAutoSave("off.txt");
        // Turning auto-save off keeps the name, so the name alone does not say whether a file will
        // be written.
        page.DisableAutoSave();
        EXPECT_EQ(page.AutoSaveName(), "off.txt");
    }
    EXPECT_FALSE(game.Exists("LOG\\off.txt"));
}

TEST(OutputLog, PagesAndIndexes) {
    dplogviewer::COutputLog log(nullptr);
    EXPECT_EQ(log.PageCount(), 1);
    EXPECT_EQ(log.Page(0)->Name(), "Nerim");
    // The constructor has already made page 0, so the first page added here gets index 1.
    EXPECT_EQ(log.CreatePage("mine"), 1);
    EXPECT_EQ(log.CreatePage("mine"), 2);  // names need not be unique
    log.Output(0, "to the default");
    log.OutputDefault(" page");
    EXPECT_EQ(log.Page(0)->Line(0), "to the default page");
    // With three pages the valid indexes are 0 to 2, so these two lie just outside either end. The
    // calls must neither fail hard nor touch another page.
    for (int bad : {-1, 3}) {
        log.Output(bad, "x");
        log.Clear(bad);
        EXPECT_FALSE(log.Save(bad, "x.txt"));
        EXPECT_FALSE(log.EnableAutoSave(bad, "x.txt"));
        EXPECT_FALSE(log.DisableAutoSave(bad));
    }
    EXPECT_EQ(log.Page(1)->LineCount(), 0u);
    EXPECT_EQ(log.Page(2)->LineCount(), 0u);
    EXPECT_TRUE(log.EnableAutoSave(1, "a.txt"));
    EXPECT_TRUE(log.DisableAutoSave(1));
    EXPECT_STREQ(log.GetMenuName(), "ﾛｸﾞﾋﾞｭｰﾜ(&L)");
}

TEST(OutputLog, DefaultPageKeepsItsNewestLines) {
    dplogviewer::COutputLog log(nullptr);
    std::string text;
    // Each number ends in a line feed, so the text makes kDefaultPageLines + 6 lines, the last one
    // empty. On the default page the empty line counts towards the limit, which is why the highest
    // number is found on the last line but one.
    for (size_t i = 0; i < dplogviewer::kDefaultPageLines + 5; ++i) text += std::to_string(i) + "\n";
    log.OutputDefault(text.c_str());
    const CLogWnd* page = log.Page(0);
    ASSERT_EQ(page->LineCount(), dplogviewer::kDefaultPageLines);
    EXPECT_EQ(page->Line(page->LineCount() - 2), std::to_string(dplogviewer::kDefaultPageLines + 4));
    EXPECT_EQ(page->Line(page->LineCount() - 1), "");
    // Other pages are not limited.
    const int mine = log.CreatePage("mine");
    log.Output(mine, text.c_str());
    EXPECT_EQ(log.Page(mine)->LineCount(), dplogviewer::kDefaultPageLines + 6);
}

}  // namespace
