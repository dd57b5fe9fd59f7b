// The save system calls as scripts make them: a resume save and load, then a
// group save and load, all through CALLSYS.
#include "tests/support/machine_test_support.h"

namespace orvanevm::testing {
namespace {

TEST(SaveCalls, ResumeAndGroupSavesThroughTheSystemCalls) {
    MachineRun run(R"(
VERS 6
STR0 { "key" "r.sav" "g.sav" "A" }
OBJG { "A" }
GLOB { int phase int ok int after int landed int count int saved int a group=A }
FUNC { main crc=1 }
MAIN main
CODE {
main:
  PUSH_GLOBAL_PAGE
  PUSH 0
  INC
  PUSH_GLOBAL_PAGE
  PUSH 2
  S_PUSH "key"
  S_PUSH "r.sav"
  PUSH_GLOBAL_PAGE
  PUSH 1
  CALLSYS 8
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 2
  REF
  JUMP_IF_ZERO loaded
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH 100
  ASSIGN
  POP
  S_PUSH "key"
  S_PUSH "r.sav"
  CALLSYS 9
  RETURN
loaded:
  PUSH_GLOBAL_PAGE
  PUSH 3
  INC
  PUSH_GLOBAL_PAGE
  PUSH 6
  PUSH 9
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 5
  S_PUSH "key"
  S_PUSH "g.sav"
  S_PUSH "A"
  PUSH_GLOBAL_PAGE
  PUSH 4
  CALLSYS 24
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 6
  PUSH 0
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 4
  PUSH 0
  ASSIGN
  POP
  S_PUSH "key"
  S_PUSH "g.sav"
  S_PUSH "A"
  PUSH_GLOBAL_PAGE
  PUSH 4
  CALLSYS 25
  POP
  RETURN
}
)");
    ASSERT_TRUE(run.InitAndRun());
    // Page 0 is the global page (released when main returned, still in the table).
    EXPECT_EQ(run.Slot(0, 0), 1);  // phase as recorded, not the 100 set after the save
    EXPECT_EQ(run.Slot(0, 1), 0);  // the reference as recorded
    EXPECT_EQ(run.Slot(0, 2), 0);  // the load's result
    EXPECT_EQ(run.Slot(0, 3), 1);  // landed behind the saving call
    EXPECT_EQ(run.Slot(0, 5), 1);  // group saved
    EXPECT_EQ(run.Slot(0, 4), 1);  // one value of group A read back
    EXPECT_EQ(run.Slot(0, 6), 9);
    EXPECT_TRUE(run.folder.Exists("save\\r.sav"));
    EXPECT_TRUE(run.folder.Exists("save\\g.sav"));
    ASSERT_EQ(run.Errors().size(), 1u);
    EXPECT_EQ(run.Errors()[0].rfind("main関数の処理が終わりました。", 0), 0u);
}

TEST(SaveCalls, GlobalLoadWithAnotherKeyShowsTheKeyMessageThenStops) {
    MachineRun run(R"(
STR0 { "key" "g.sav" "other" }
GLOB { int a int done }
FUNC { main }
MAIN main
CODE {
main:
  S_PUSH "key"
  S_PUSH "g.sav"
  CALLSYS 1
  POP
  S_PUSH "other"
  S_PUSH "g.sav"
  CALLSYS 2
  PUSH_GLOBAL_PAGE
  PUSH 1
  PUSH 1
  ASSIGN
  POP
  RETURN
}
)");
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.Boxes(), std::vector<std::string>{
                               "セーブファイル【 .\\save\\g.sav 】の読み込みに失敗しました\nキーが違います"});
    EXPECT_EQ(run.Errors(), std::vector<std::string>{
                                "セーブデータ【 .\\save\\g.sav 】のロードに失敗しました\nシステムを停止します"});
    EXPECT_EQ(run.Slot(0, 1), 0);
}

// Names that climb out of the save folder are refused by the global and
// group calls as by the other save calls: nothing is written outside, and a
// file planted outside is not read.
const char* const kOutsideNames[] = {"..\\escape.sav", "sub\\..\\..\\escape.sav"};

// A name as the assembler's string literal writes it.
std::string Literal(const char* name) {
    std::string out;
    for (const char* c = name; *c; ++c) {
        if (*c == '\\') out += '\\';
        out += *c;
    }
    return out;
}

std::string SaveProgram(const char* plain) {
    const std::string name = Literal(plain);
    return std::string(R"(
STR0 { "key" ")") + name + R"(" "A" }
OBJG { "A" }
GLOB { int a group=A int globalSaved int groupSaved int count }
FUNC { main }
MAIN main
CODE {
main:
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH 5
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 1
  S_PUSH "key"
  S_PUSH ")" + name + R"("
  CALLSYS 1
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 2
  S_PUSH "key"
  S_PUSH ")" + name + R"("
  S_PUSH "A"
  PUSH_GLOBAL_PAGE
  PUSH 3
  CALLSYS 24
  ASSIGN
  POP
  RETURN
}
)";
}

std::string LoadProgram(const char* plain) {
    const std::string name = Literal(plain);
    return std::string(R"(
STR0 { "key" ")") + name + R"(" "A" }
OBJG { "A" }
GLOB { int a group=A int groupLoaded int count int globalLoaded }
FUNC { main }
MAIN main
CODE {
main:
  PUSH_GLOBAL_PAGE
  PUSH 3
  PUSH 7
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 1
  S_PUSH "key"
  S_PUSH ")" + name + R"("
  S_PUSH "A"
  PUSH_GLOBAL_PAGE
  PUSH 2
  CALLSYS 25
  ASSIGN
  POP
  S_PUSH "key"
  S_PUSH ")" + name + R"("
  CALLSYS 2
  PUSH_GLOBAL_PAGE
  PUSH 3
  SWAP
  ASSIGN
  POP
  RETURN
}
)";
}

TEST(SaveCalls, GlobalAndGroupSavesRefuseNamesOutsideTheSaveFolder) {
    for (const char* name : kOutsideNames) {
        SCOPED_TRACE(name);
        MachineRun run(SaveProgram(name));
        run.folder.PutFolder("save\\sub");
        ASSERT_TRUE(run.InitAndRun());
        EXPECT_EQ(run.Slot(0, 1), 0);  // global save refused
        EXPECT_EQ(run.Slot(0, 2), 0);  // group save refused
        EXPECT_EQ(run.Slot(0, 3), 0);
        EXPECT_FALSE(run.folder.Exists("escape.sav"));
    }
}

TEST(SaveCalls, GlobalAndGroupLoadsRefuseNamesOutsideTheSaveFolder) {
    // A valid save of the same globals, made inside a save folder.
    std::string bytes;
    {
        MachineRun run(SaveProgram("inside.sav"));
        ASSERT_TRUE(run.InitAndRun());
        ASSERT_EQ(run.Slot(0, 1), 1);
        bytes = run.folder.Get("save\\inside.sav");
        ASSERT_FALSE(bytes.empty());
    }
    for (const char* name : kOutsideNames) {
        SCOPED_TRACE(name);
        MachineRun run(LoadProgram(name));
        run.folder.Put("escape.sav", bytes);
        run.folder.PutFolder("save\\sub");
        ASSERT_TRUE(run.InitAndRun());
        EXPECT_EQ(run.Slot(0, 0), 0);  // nothing read from the planted file
        EXPECT_EQ(run.Slot(0, 1), 0);  // group load refused
        EXPECT_EQ(run.Slot(0, 2), 0);
        EXPECT_EQ(run.Slot(0, 3), 7);  // the global load stopped the script
        ASSERT_EQ(run.Errors().size(), 1u);
        EXPECT_EQ(run.Errors()[0], std::string("セーブデータ【 .\\save\\") + name + " 】のロードに失敗しました\nシステムを停止します");
    }
}

}  // namespace
}  // namespace orvanevm::testing
