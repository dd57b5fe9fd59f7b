#include "parts/table_tokenizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using fenna::TableTokenizer;
using Token = std::pair<std::string, int>;

// Every token up to the end or the first error (kind 1 or 0 closes the list);
// the text sits in a buffer of its exact size, so a read past it is caught.
std::vector<Token> Tokens(const std::string& text) {
    std::unique_ptr<char[]> bytes(new char[text.size() ? text.size() : 1]);
    text.copy(bytes.get(), text.size());
    TableTokenizer t(bytes.get(), text.size());
    std::vector<Token> out;
    std::string token;
    TableTokenizer::Kind kind;
    while (t.Next(token, kind)) out.emplace_back(token, kind);
    out.emplace_back("", kind);
    return out;
}

TEST(TableTokenizer, Table) {
    struct Row {
        std::string text;
        std::vector<Token> tokens;
    } rows[] = {
        {"12, -3.5 // note\n", {{"12", 2}, {",", 6}, {"-3.5", 3}, {"", 1}}},
        {"1.2.3", {{"1.2", 3}, {"", 0}}},
        {"abc1 \"x y\" =", {{"abc1", 4}, {"x y", 5}, {"=", 6}, {"", 1}}},
        {"; comment\n7", {{"7", 2}, {"", 1}}},
        {"; comment without line feed", {{"", 0}}},
        {"\"open", {{"", 0}}},
        {"a // last line", {{"a", 4}, {"", 1}}},
        {"\x7F\t(x)", {{"(", 6}, {"x", 4}, {")", 6}, {"", 1}}},
        {"#", {{"", 0}}},
        {"-", {{"-", 2}, {"", 1}}},
        // Two-byte characters stay whole: the 0x22 after a lead byte ends no string.
        {"\"\x81\x22\" 1", {{"\x81\x22", 5}, {"1", 2}, {"", 1}}},
        {"\x93\xFA\x96\x7B" "a2,", {{"\x93\xFA\x96\x7B" "a2", 4}, {",", 6}, {"", 1}}},
        // A lead byte that ends the text is one character of its own.
        {"ab\x82", {{"ab\x82", 4}, {"", 1}}},
        {"\"ab\x82", {{"", 0}}},
        {"// x\x82", {{"", 1}}},
        {"", {{"", 1}}},
    };
    for (const Row& r : rows) EXPECT_EQ(Tokens(r.text), r.tokens) << r.text;
}

TEST(TableTokenizer, SkipCommaRewindsWhenNoCommaComes) {
    const std::string text = "1 , 2 3";
    TableTokenizer t(text.data(), text.size());
    std::string token;
    TableTokenizer::Kind kind;
    ASSERT_TRUE(t.Next(token, kind));
    EXPECT_TRUE(t.SkipComma());
    ASSERT_TRUE(t.Next(token, kind));
    EXPECT_EQ(token, "2");
    EXPECT_FALSE(t.SkipComma());
    ASSERT_TRUE(t.Next(token, kind));
    EXPECT_EQ(token, "3");
    EXPECT_FALSE(t.SkipComma());  // at the end
}

TEST(TableTokenizer, OverlongTokensAreRefused) {
    const std::string ok(TableTokenizer::kMaxToken - 1, 'a');
    EXPECT_EQ(Tokens(ok), (std::vector<Token>{{ok, 4}, {"", 1}}));
    EXPECT_EQ(Tokens(ok + "a"), (std::vector<Token>{{"", 0}}));
    EXPECT_EQ(Tokens("\"" + ok + "a\""), (std::vector<Token>{{"", 0}}));
}

}  // namespace
