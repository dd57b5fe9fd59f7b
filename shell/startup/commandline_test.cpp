/*
 * Checks that command-line text splits into name and value entries, that entries take effect in
 * order, and that joined argv words parse back to the same words. Parsing cases sit in one table,
 * while the apply tests send parsed entries through ReadCommandLine with a Recorder as the outside
 * world. Results are then read from the effects and from the recorder's log.
 */
#include "shell/startup/commandline.h"

#include <gtest/gtest.h>

namespace startup {
namespace {

// One row: the text, the expected result and the entries left afterwards. A rejected line expects
// none, even when an earlier word such as -D=x was well formed.
struct Case {
    const char* line;
    bool ok;
    std::vector<CommandLineEntry> entries;
};

TEST(CommandLine, ParseTable) {
    const Case cases[] = {
        {"", true, {}},
        {"   ", true, {}},
        {"-D=plugins \"my game\"", true, {{"D", "plugins"}, {"", "my game"}}},
        {"/D=\"a b\" x", true, {{"D", "a b"}, {"", "x"}}},
        {"-H 1234", false, {}},
        {"-D=x -H 1234", false, {}},
        {"-", false, {}},
        {"a -", false, {}},
        {"-D", false, {}},
        {"\"unterminated", false, {}},
        {"\"", false, {}},
        {"-D=\"", false, {}},
        {"-D=", true, {{"D", ""}}},
        {"-D= x", true, {{"D", ""}, {"", "x"}}},
        {"/h=1234", true, {{"h", "1234"}}},
        {"a\tb c", true, {{"", "a\tb"}, {"", "c"}}},
        // Second bytes 0x20 and 0x22 belong to their character.
        {"ab\x81\x20 x", true, {{"", "ab\x81\x20"}, {"", "x"}}},
        {"\"q\x81\x22\" x", true, {{"", "q\x81\x22"}, {"", "x"}}},
        {"\"\"", true, {{"", ""}}},
    };
    for (const auto& c : cases) {
        // Starts with a stale entry, so a parser that appended, or failed without clearing, would
        // miss the expected size.
        std::vector<CommandLineEntry> got{{"Z", "stale"}};
        EXPECT_EQ(ParseCommandLine(c.line, &got), c.ok) << c.line;
        // Stops the test on a mismatch, since the loop below could otherwise index past the
        // expected entries.
        ASSERT_EQ(got.size(), c.entries.size()) << c.line;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.entries[i].name) << c.line;
            EXPECT_EQ(got[i].value, c.entries[i].value) << c.line;
        }
    }
}

// Writes every action as tagged text into a single log, so a comparison checks the order between
// kinds of action as well.
struct Recorder : CommandLineActions {
    std::vector<std::string> log;
    void ShowError(const std::string& t) override { log.push_back("error:" + t); }
    void WaitForProcess(int pid) override { log.push_back("wait:" + std::to_string(pid)); }
    bool ChangeFolder(const std::string& f) override {
        log.push_back("cd:" + f);
        return true;
    }
};

TEST(CommandLine, ApplyInOrder) {
    std::vector<CommandLineEntry> e;
    // The second D replaces "one"; 1A2B is read as hexadecimal, and the later lower-case h leaves
    // it alone. X, the two P values that are no positive number and the empty word leave no trace
    // in the log.
    ASSERT_TRUE(ParseCommandLine("-D=one /H=1A2B -P=42 /D=two -X=ignored /h=99 folder -P=abc -P=-3 \"\"", &e));
    CommandLineEffects fx;
    Recorder r;
    ReadCommandLine(e, &fx, &r);
    EXPECT_EQ(fx.pluginFolder, "two");
    EXPECT_TRUE(fx.hasDevWindow);
    EXPECT_EQ(fx.devWindow, 0x1A2Bu);
    EXPECT_EQ(r.log, (std::vector<std::string>{"wait:42", "cd:folder"}));
}

TEST(CommandLine, BadHandleShowsMessage) {
    std::vector<CommandLineEntry> e;
    // Parsing accepts zz because it does not judge values; the error appears only when the entry
    // is applied.
    ASSERT_TRUE(ParseCommandLine("-H=zz", &e));
    CommandLineEffects fx;
    Recorder r;
    ReadCommandLine(e, &fx, &r);
    EXPECT_FALSE(fx.hasDevWindow);
    ASSERT_EQ(r.log.size(), 1u);
    EXPECT_EQ(r.log[0], std::string("error:") + "実行引数【 H 】のパラメータが不明です");
}

TEST(CommandLine, HugeNumbersSaturate) {
    std::vector<CommandLineEntry> e;
    // Both values are too large: the H value has 15 hexadecimal digits and stops at 32 one-bits,
    // the P value at the largest int.
    ASSERT_TRUE(ParseCommandLine("-H=123456789ABCDEF -P=99999999999999999999", &e));
    CommandLineEffects fx;
    Recorder r;
    ReadCommandLine(e, &fx, &r);
    EXPECT_EQ(fx.devWindow, 0xFFFFFFFFu);
    EXPECT_EQ(r.log, (std::vector<std::string>{"wait:2147483647"}));
}

TEST(CommandLine, JoinArgumentsKeepsBlanks) {
    const char* argv[] = {"moorvale", "-D=my plugins", "game dir", "-P=12", "", "/abs/game", "/H=1"};
    std::string line = JoinArguments(7, argv);
    EXPECT_EQ(line, "-D=\"my plugins\" \"game dir\" -P=12 \"\" \"/abs/game\" /H=1");
    std::vector<CommandLineEntry> e;
    ASSERT_TRUE(ParseCommandLine(line, &e));
    // Seven argv words give six entries, because the program name in argv[0] is left out and the
    // empty word is kept as "".
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[4].value, "/abs/game");
    EXPECT_EQ(e[5].name, "H");
    EXPECT_EQ(e[0].value, "my plugins");
    EXPECT_EQ(e[1].value, "game dir");
}

}  // namespace
}  // namespace startup
