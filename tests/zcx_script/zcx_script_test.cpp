// A script loads a ZCX table and reads it through the ZCXLoader library.
#include <gtest/gtest.h>

#include "tests/support/machine_test_support.h"
#include "tests/fixtures/table_writers.h"
#include "app/program.h"
#include "include/zcx.h"

namespace {

using orvanevm::testing::MachineRun;
using orvanevm::testing::Store;

// The script stores its results in globals, and the checks read them back as slots numbered in the
// order GLOB declares them, from 0 for ok to 5 for missing.
TEST(ZcxScript, TwoColumnsThreeRowsFromAScript) {
    app::UseProgramLibraryRegistry();
    zcxloader::CreateComponent();
    fixtures::ZcxSpec spec;
    spec.columns = {0, 2};
    spec.rows = {{{false, 1, ""}, {true, 0, "a"}}, {{false, 2, ""}, {true, 0, "b"}}, {{false, 3, ""}, {true, 0, "c"}}};
    MachineRun run(std::string("VERS 6\nFUNC { main }\nMAIN main\nSTR0 { \"t.zcx\" \"none.zcx\" }\n"
                               "GLOB { int ok  int lines  int cols  int v  int textCell  int missing }\n"
                               "HLL0 { ZCXLoader {\n"
                               "  Load ret=bool { string name }\n"
                               "  GetNumofLine ret=int\n"
                               "  GetNumofColumn ret=int\n"
                               "  GetDataInt ret=bool { int line  int column  ref_int value }\n"
                               "} }\n"
                               "CODE {\nmain:\n") +
                   Store(0, "  S_PUSH \"t.zcx\"\n  CALLHLL ZCXLoader Load\n") +
                   Store(1, "  CALLHLL ZCXLoader GetNumofLine\n") +
                   Store(2, "  CALLHLL ZCXLoader GetNumofColumn\n") +
                   "  PUSH 2\n  PUSH 0\n  PUSH_GLOBAL_PAGE\n  PUSH 3\n  CALLHLL ZCXLoader GetDataInt\n  POP\n" +
                   Store(4, "  PUSH 0\n  PUSH 1\n  PUSH_GLOBAL_PAGE\n  PUSH 3\n  CALLHLL ZCXLoader GetDataInt\n") +
                   Store(5, "  S_PUSH \"none.zcx\"\n  CALLHLL ZCXLoader Load\n") + "  RETURN\n}\n");
    auto bytes = fixtures::WriteZcx(spec);
    // The table must be in place before Run, as the script loads it first; none.zcx is never put
    // there.
    run.folder.Put("t.zcx", std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(run.Init());
    run.vm->Run();
    EXPECT_EQ(run.Slot(0, 0), 1);
    EXPECT_EQ(run.Slot(0, 1), 3);
    EXPECT_EQ(run.Slot(0, 2), 2);
    EXPECT_EQ(run.Slot(0, 3), 3);  // row 2, column 0
    EXPECT_EQ(run.Slot(0, 4), 0);  // a text cell is no integer
    EXPECT_EQ(run.Slot(0, 5), 0);
    // Exact equality also proves that the refused text cell raised no box.
    EXPECT_EQ(run.Boxes(), std::vector<std::string>{"【 none.zcx 】の読み込みに失敗しました"});
    zcxloader::DestroyComponent();
}

}  // namespace
