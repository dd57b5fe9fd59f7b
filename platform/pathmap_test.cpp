#include "platform/pathmap.h"

#include <gtest/gtest.h>

#include "tests/support/cp932.h"
#include "tests/support/temp_game.h"
#include "platform/textcodec.h"

namespace platform {
namespace {

std::string Map(std::string_view p) {
    std::string out;
    return MapPath(p, &out) ? out : std::string("<refused>");
}

TEST(PathMap, SeparatorsAndShiftJisTrailBytes) {
    TempGameFolder game;
    // Nothing exists: names are kept as written, only single-byte '\' split.
    struct Case {
        std::string in;
        std::u8string_view out;
    } cases[] = {
        {"a\\b.txt", u8"a/b.txt"},
        {"表\\ソ", u8"表/ソ"},          // 95 5C and 83 5C are characters, not separators
        {"表", u8"表"},                 // a trailing 5C trail byte does not end a folder
        {"dir\\表ソ\\", u8"dir/表ソ/"},
        {"a/b", u8"a/b"},
        {"a\\\\b", u8"a/b"},
        {".\\x", u8"./x"},
        {"..\\x", u8"../x"},
        {"\\tmp\\x", u8"/tmp/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Map(c.in), std::string(reinterpret_cast<const char*>(c.out.data()), c.out.size())) << Hex(c.in);
}

TEST(PathMap, DriveLettersUncAndEmptyAreRefused) {
    const std::string refused[] = {std::string("C:\\game\\code.vdb"), std::string("c:code.vdb"), "\\\\server\\share\\a", "//server/share", "",
                          std::string("a\0b", 3)};
    for (const std::string& p : refused)
        EXPECT_EQ(Map(p), "<refused>") << p;
}

TEST(PathMap, CaseInsensitiveResolution) {
    TempGameFolder game;
    game.Put("code.vdb", "x");
    game.Put("Save\\A.sav", "old");
    game.Put("表\\Data.bin", "y");
    EXPECT_EQ(Map("Code.VDB"), "code.vdb");
    EXPECT_EQ(Map("SAVE\\a.SAV"), "Save/A.sav");
    EXPECT_EQ(Map("save\\new.sav"), "Save/new.sav");   // folder resolved, new name kept
    EXPECT_EQ(Map("表\\DATA.BIN"), Cp932ToUtf8Name("表") + "/Data.bin");
    EXPECT_EQ(Map("missing\\Code.VDB"), "missing/Code.VDB");
    // Exact name first, then the smallest folded match in byte order.
    game.Put("Twin.txt", "1");
    game.Put("twin.txt", "2");
    EXPECT_EQ(Map("twin.txt"), "twin.txt");
    EXPECT_EQ(Map("TWIN.TXT"), "Twin.txt");
    EXPECT_EQ(Map(ToProgramPath(game.GameDir() + "/CODE.vdb")), game.GameDir() + "/code.vdb");
}

TEST(PathMap, ProgramFormOfNativePaths) {
    EXPECT_EQ(ToProgramPath("/home/user/Documents"), "\\home\\user\\Documents");
    EXPECT_EQ(ToProgramPath(Cp932ToUtf8Name("表/ソ")), "表\\ソ");
}

}  // namespace
}  // namespace platform
