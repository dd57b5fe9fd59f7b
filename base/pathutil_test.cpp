#include "base/pathutil.h"

#include <gtest/gtest.h>

#include "tests/support/cp932.h"

namespace base {

namespace {

struct Case {
    std::string in, out;
};

void Check(std::string (*f)(std::string_view), std::initializer_list<Case> cases, const char* name) {
    for (const auto& c : cases) EXPECT_EQ(Hex(f(c.in)), Hex(c.out)) << name << " of " << Hex(c.in);
}

// 表 = 95 5C and ソ = 83 5C: their second byte is the code of '\'.
TEST(PathHelpers, TrailByte5CIsNeverASeparator) {
    Check(GetDirectoryPart,
          {{"a\\b\\c.txt", "a\\b\\"}, {"c.txt", ""}, {"", ""}, {"表", ""}, {"dir\\表", "dir\\"}, {"表\\ソ", "表\\"},
           {"ソ\\", "ソ\\"}, {"\\", "\\"}},
          "GetDirectoryPart");
    Check(AddTrailingBackslash, {{"", "\\"}, {"a", "a\\"}, {"a\\", "a\\"}, {"表", "表\\"}, {"ソ\\", "ソ\\"}},
          "AddTrailingBackslash");
    Check(GetFileNamePart, {{"a\\b.png", "b.png"}, {"b.png", "b.png"}, {"dir\\表ソ.png", "表ソ.png"}, {"表", "表"},
                            {"a\\", ""}},
          "GetFileNamePart");
    Check(StripTrailingBackslash, {{"save\\", "save"}, {"save", "save"}, {"表", "表"}, {"", ""}, {"\\", ""}},
          "StripTrailingBackslash");
    Check(GetFolderNoBackslash, {{"a\\b\\c.txt", "a\\b"}, {"c.txt", ""}, {"表\\ソ", "表"}, {"ソ", ""}},
          "GetFolderNoBackslash");
}

TEST(PathHelpers, RemoveExtension) {
    // 0x2E as a trail byte cannot occur in CP932, but a raw name can hold one after a lead byte.
    Check(RemoveExtension,
          {{"ab.cd.png", "ab.cd"}, {"abc", "abc"}, {"a.", "a"}, {".x", ""}, {"表.png", "表"},
           {Bytes({0x81, 0x2E}), Bytes({0x81, 0x2E})}, {"dir.d\\file", "dir"}},
          "RemoveExtension");
}

}  // namespace

}  // namespace base
