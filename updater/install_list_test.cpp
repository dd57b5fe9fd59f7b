/*
 * Checks the tokenizer on its own, then the installed-file list built on it: parsing, formatting,
 * setting records, and reading and writing the file. The tokenizer tests compare kind and text
 * token by token, also at the ends where a token is cut off. The list tests go from text to
 * records and back, and the last one works on a real file in a temporary folder of its own.
 */
#include "updater/install_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace updater {
namespace {

TEST(ListTokenizer, KindsOfTokens) {
    // One text yields each kind but End, with both comment forms between tokens: "; note" and "//
    // rest" vanish up to their line feeds, so the comma and the brace come out one after the
    // other.
    ListTokenizer t(" #Install表1 = -12 3.5 0x1aF \"a\x95\"b\" ; note\n , // rest\n{ 1.2.3");
    struct Want {
        TokenKind kind;
        std::string text;
    };
    const Want want[] = {
        {TokenKind::Punct, "#"},         {TokenKind::Identifier, "Install表1"},
        {TokenKind::Punct, "="},         {TokenKind::Integer, "-12"},
        {TokenKind::Real, "3.5"},        {TokenKind::Hex, "0x1aF"},
        {TokenKind::String, "a\x95\"b"},  // the pair's trail byte 0x22 does not end the string
        {TokenKind::Punct, ","},         {TokenKind::Punct, "{"},
        {TokenKind::Real, "1.2"},  // a second '.' ends the number
    };
    for (const Want& w : want) {
        // Declared inside the loop, so text left by an earlier token cannot make a later
        // comparison pass.
        std::string text;
        TokenKind kind;
        ASSERT_TRUE(t.NextToken(&text, &kind)) << w.text;
        EXPECT_EQ(kind, w.kind) << w.text;
        EXPECT_EQ(text, w.text);
    }
    std::string text;
    TokenKind kind;
    EXPECT_FALSE(t.NextToken(&text, &kind));  // '.' starts nothing
    EXPECT_EQ(kind, TokenKind::Error);
}

// NextToken returns false both at the end and on an error, so only the kind tells a finished text
// from a broken one.
TEST(ListTokenizer, EndsAndErrorsStayInsideTheText) {
    struct Case {
        std::string text;
        TokenKind kind;
    };
    // The comment forms differ at the end of the text: "//" may run into it and gives End, while
    // ";" needs its line feed and gives Error. A lead byte with no byte after it is an error
    // inside a string and after a name alike.
    const Case cases[] = {
        {"", TokenKind::End},
        {"  // only a comment", TokenKind::End},
        {"; a comment without its line feed", TokenKind::Error},
        {"\"unclosed", TokenKind::Error},
        {"\"lead at the end\x95", TokenKind::Error},
        {"ab\x95", TokenKind::Error},
        {"_name", TokenKind::Error},  // the underscore is no part of a name
        {"\"" + std::string(ListTokenizer::kMaxToken + 1, 'x') + "\"", TokenKind::Error},
    };
    for (const Case& c : cases) {
        // The tokenizer keeps a view, not a copy; the text in the table outlives it.
        ListTokenizer t(c.text);
        std::string text;
        TokenKind kind;
        // Cut to 40 bytes so that a failure of the oversized case does not print some 16,000
        // letters.
        EXPECT_FALSE(t.NextToken(&text, &kind)) << c.text.substr(0, 40);
        EXPECT_EQ(kind, c.kind) << c.text.substr(0, 40);
    }
    // The limit counts the text between the quotes: 16383 letters plus two quotes take 16385 bytes
    // and still fit, while the table's 16384 letters do not. The string is named because a
    // temporary would leave the tokenizer's view dangling.
    const std::string longest = "\"" + std::string(ListTokenizer::kMaxToken, 'x') + "\"";
    ListTokenizer fits(longest);
    std::string text;
    EXPECT_TRUE(fits.ReadString(&text));
}

TEST(ListTokenizer, ExpectRewindsButReadersConsume) {
    ListTokenizer t("abc 12");
    // Expect reads "abc", finds no match and puts the cursor back before it. Had it consumed the
    // word, the first ReadInt below would already return 12.
    EXPECT_FALSE(t.Expect("x"));
    int32_t v = 0;
    EXPECT_FALSE(t.ReadInt(&v));  // "abc" is taken although it is no number
    EXPECT_TRUE(t.ReadInt(&v));
    EXPECT_EQ(v, 12);
}

// The exact form the formatter writes: CRLF line ends, the size as a signed decimal, the CRC as
// eight lower-case hex digits, and a blank line after the closing brace. The size 4000000000
// appears as 4000000000 - 4294967296 = -294967296.
const char kList[] =
    "#InstallFileList {\r\n"
    "\"CommonFiles\\a.dat\", 12, 0x0000abcd\r\n"
    "\"data\\表.dat\", -294967296, 0xffffffff\r\n"
    "\"z.dat\", 0, 0x00000000\r\n"
    "}\r\n\r\n";

TEST(InstallFileList, RoundTripIsByteExact) {
    std::vector<UpdateFileEntry> list;
    ASSERT_TRUE(ParseInstallFileList(kList, &list));
    // Must stop here on a wrong count, since list[1] is read next.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].path, "data\\表.dat");
    EXPECT_EQ(list[1].size, 4000000000u);  // a negative size is the same 32-bit value
    EXPECT_EQ(list[1].crc, 0xFFFFFFFFu);
    EXPECT_EQ(FormatInstallFileList(list), kList);
    // An empty list still gets its section and braces, which the parser takes as zero records.
    EXPECT_EQ(FormatInstallFileList({}), "#InstallFileList {\r\n}\r\n\r\n");
}

TEST(InstallFileList, ReadsTheFormsTheFormatAllows) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        size_t records;
    };
    // Records follow one another without a separator, so 0x2"c" is the end of one and the start of
    // the next, and the repeated sections add up to 1 + 2 = 3 records. The CRC must be written as
    // hex and the size as an integer. The count is compared only for texts that parse; what a
    // refused text leaves in the list is not pinned.
    const Case cases[] = {
        {"version line and a list",
         "#InstallerSetupFileVersion = 1\n#InstallFileList {\n\"a\", 1, 0x1\n}\n", true, 1},
        {"repeated sections", "#InstallFileList{\"a\",1,0x1}#InstallFileList{\"b\",2,0x2\"c\",3,0x3}", true, 3},
        {"empty braces", "#InstallFileList {}", true, 0},
        {"comments only", "// nothing\n; here\n   ", true, 0},
        {"a // comment on the last line", "#InstallFileList {}\n// end", true, 0},
        {"a ; comment on the last line", "#InstallFileList {}\n; end", false, 0},
        {"a ; comment on its own line", "; c\n#InstallFileList {\"a\", 1, 0x1 ; c\n}", true, 1},
        {"a comma between records", "#InstallFileList {\"a\", 1, 0x1, \"b\", 2, 0x2}", false, 0},
        {"a decimal CRC", "#InstallFileList {\"a\", 1, 12}", false, 0},
        {"an unknown section", "#Other {}", false, 0},
        {"no '#'", "InstallFileList {}", false, 0},
        {"an unclosed list", "#InstallFileList {\"a\", 1, 0x1", false, 0},
        {"a real size", "#InstallFileList {\"a\", 1.5, 0x1}", false, 0},
    };
    for (const Case& c : cases) {
        std::vector<UpdateFileEntry> list;
        EXPECT_EQ(ParseInstallFileList(c.text, &list), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(list.size(), c.records) << c.what;
        }
    }
}

TEST(InstallFileList, SettingReplacesInPlaceOrAppendsAndSorts) {
    // Out of order on purpose: a replacement must leave b before a, and only the first append
    // sorts them.
    std::vector<UpdateFileEntry> list = {{"b", 1, 1}, {"a", 2, 2}};
    SetInstallFileEntry(&list, "b", 5, 6);  // found: file order stays
    EXPECT_EQ(list, (std::vector<UpdateFileEntry>{{"b", 5, 6}, {"a", 2, 2}}));
    SetInstallFileEntry(&list, "B", 7, 8);  // another letter case is another path
    SetInstallFileEntry(&list, "表", 1, 1);  // 0x95 sorts after ASCII
    SetInstallFileEntry(&list, "ab", 1, 1);
    // Bytes compare as unsigned: B is 0x42, a 0x61, b 0x62 and the lead byte 0x95. Compared as
    // signed, 0x95 would be negative and come first. "a" precedes "ab" because it is its prefix.
    const std::vector<UpdateFileEntry> want = {{"B", 7, 8}, {"a", 2, 2}, {"ab", 1, 1}, {"b", 5, 6}, {"表", 1, 1}};
    EXPECT_EQ(list, want);
}

TEST(InstallFileList, FileReadAndWholeWrite) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("moorvale-list-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "InstallFiles.ini").string();
    std::vector<UpdateFileEntry> list;
    EXPECT_FALSE(ReadInstallFileList(path, &list));  // missing
    // Creates a file of zero bytes; the temporary stream closes it at the end of the statement.
    // Reading it must fail, although the parser accepts a text holding nothing but comments.
    std::ofstream(path, std::ios::binary).flush();
    EXPECT_FALSE(ReadInstallFileList(path, &list));  // empty
    ASSERT_TRUE(WriteInstallFileList(path, {{"a", 1, 2}}));
    ASSERT_TRUE(ReadInstallFileList(path, &list));
    EXPECT_EQ(list, (std::vector<UpdateFileEntry>{{"a", 1, 2}}));
    // Written whole: nothing but the list is left in its folder.
    size_t files = 0;
    // Each regular file adds 1, so a temporary file left by the write would make the count 2.
    for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace updater
