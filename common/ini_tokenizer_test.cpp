/*
 * Runs the tokenizer over small sources and compares the whole token list, then tries the length
 * limit and the integer scan. Tokens turns each source into a list of strings that closes with
 * "end" or "error", so a case checks both the tokens and how reading stopped.
 */
#include "common/ini_tokenizer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tokens as "kind:text", then "end" or "error".
std::vector<std::string> Tokens(const std::string& src) {
    // The tokenizer points into src, which outlives it here.
    IniTokenizer tz(reinterpret_cast<const uint8_t*>(src.data()), src.size());
    std::vector<std::string> out;
    for (;;) {
        std::string t;
        IniTokenKind k;
        IniTokenResult r = tz.Next(&t, &k);
        if (r == IniTokenResult::End) return out.push_back("end"), out;
        if (r == IniTokenResult::Error) return out.push_back("error"), out;
        // Indexed by the value of IniTokenKind, so the names must follow the order of its
        // enumerators.
        const char* names[] = {"id", "num", "str", "p"};
        out.push_back(std::string(names[int(k)]) + ":" + t);
    }
}

using V = std::vector<std::string>;

TEST(IniTokenizer, Table) {
    // Errors keep the tokens read before them: "a_b" gives the identifier a, then stops at the
    // underscore, which starts no token.
    struct Case {
        std::string src;
        V want;
    } cases[] = {
        {"", {"end"}},
        {"  \t\r\n\x7f\x01", {"end"}},
        {"Key2x = 12", {"id:Key2x", "p:=", "num:12", "end"}},
        {"a_b", {"id:a", "error"}},
        {"-5 - x -", {"num:-5", "p:-", "id:x", "p:-", "end"}},
        {"12.5 1.2.3", {"num:12.5", "num:1.2", "error"}},
        {",=[]{}", {"p:,", "p:=", "p:[", "p:]", "p:{", "p:}", "end"}},
        {"// comment\nx", {"id:x", "end"}},
        {"x // to the end", {"id:x", "end"}},
        {"x ; comment\ny", {"id:x", "id:y", "end"}},
        {"x ; no line break", {"id:x", "end"}},  // a last-line comment needs no newline
        {"/ x", {"error"}},
        {".", {"error"}},
        {"\"a\nb\" \"\"", {"str:a\nb", "str:", "end"}},
        {"\"open", {"error"}},
        // A second byte 0x22 does not end the string; 0x5C is ordinary.
        {"\"\x81\x22\x95\x5c\"", {"str:\x81\x22\x95\x5c", "end"}},
        {"\x82\xa0", {"error"}},
        {"x\"y\"", {"id:x", "str:y", "end"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Tokens(c.src), c.want) << c.src;
}

TEST(IniTokenizer, TokenLengthLimit) {
    // At exactly 16383 bytes the list is the token and "end", hence 2; one byte more leaves only
    // "error".
    std::string ok(IniTokenizer::kMaxTokenBytes, 'a');
    EXPECT_EQ(Tokens(ok).size(), 2u);
    EXPECT_EQ(Tokens(ok + "a"), V{"error"});
    // The quotes are not counted, so a body at the limit still passes.
    EXPECT_EQ(Tokens("\"" + ok + "\"").size(), 2u);
    EXPECT_EQ(Tokens("\"" + ok + "b\""), V{"error"});
}

TEST(IniTokenizer, ScanInt) {
    struct {
        const char* text;
        bool ok;
        int32_t v;
    } cases[] = {{"12", true, 12},          {"12.5", true, 12},          {"-7", true, -7},
                 {"wide", false, 0},         {"-", false, 0},             {"", false, 0},
                 {"99999999999", true, INT32_MAX}, {"-99999999999", true, INT32_MIN}, {"3x", true, 3}};
    for (const auto& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(IniScanInt(c.text, &v), c.ok) << c.text;
        // On failure IniScanInt writes nothing, so the value is compared only after success.
        if (c.ok) {
            EXPECT_EQ(v, c.v) << c.text;
        }
    }
}

}  // namespace
