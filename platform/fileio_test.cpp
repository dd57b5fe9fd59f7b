#include "platform/fileio.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(MatchPattern, WindowsWildcards) {
    struct {
        const char* pat;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "abc", true},       {"*.*", "noext", true},   {"*.sav", "A.SAV", true}, {"a?c", "abc", true},
        {"a?c", "ac", false},     {"?", "表", true},         {"??", "表", false},      {"表*", "表ソ", true},
        {"*ソ", "表ソ", true},     {"[ab]", "[ab]", true},   {"*a*b", "xaxb", true},   {"*a*b", "xaxbx", false},
        {"", "", true},           {"a*", "", false},
        // A pattern's final dot also matches the end of a name without one.
        {"*.", "noext", true},    {"*.", "a.txt", false},   {"abc.", "abc", true},    {"abc.", "abc.", true},
        {"*.", "dot.", true},     {"a?.", "ab", true},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchPattern(c.pat, c.name), c.match) << c.pat << " " << c.name;
}

}  // namespace
}  // namespace platform
