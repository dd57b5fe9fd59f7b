// Programs through the whole machine: loops, recursion, methods, switches,
// the message call, function values, constructors and the main return.
#include "tests/support/machine_test_support.h"

namespace orvanevm::testing {
namespace {

// S_PUSH as the string family will build it, so that tests can make text pages.
void PushProgramString(CPellamVM& vm, uint16_t) {
    // The operand is an index into the image's string constants. A null result is turned into an
    // empty text, so a page number is pushed in either case.
    const int32_t s = vm.ReadOperand();
    const char* text = vm.Image().GetStringConstant(s);
    vm.PushValue(vm.Pages().CreateTemporaryString(text ? text : ""));
}

// Instruction handlers are set on the class, not on one machine, so the S_PUSH handler is seen by
// every machine in the process. It must be in place before a script runs and is cleared again
// afterwards, or it would reach into later tests.
class MachineFlow : public ::testing::Test {
protected:
    void SetUp() override { CPellamVM::SetInstructionHandler(OP_S_PUSH, &PushProgramString); }
    void TearDown() override { CPellamVM::SetInstructionHandler(OP_S_PUSH, nullptr); }
};

// Adds i AND 7 for i from 0 to 999. That is 125 rounds of 0 to 7, each worth 28, which gives 3500.
// PLUSA leaves its result on the stack, so the POP after it keeps the loop balanced; without it
// 1000 words would pile up and show in the final count.
TEST_F(MachineFlow, LoopSumsAndMainReturnReportsStackAndPages) {
    MachineRun run(R"(
VERS 6
GLOB { int s }
FUNC { main { int i } }
MAIN main
CODE {
main:
loop:
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH 7
  AND
  PLUSA
  POP
  PUSH_LOCAL_PAGE
  PUSH 0
  INC
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH 1000
  LT
  JUMP_IF_NONZERO loop
  PUSH 11
  PUSH 12
  RETURN
}
)");
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.Slot(0, 0), 3500);
    // One word dropped of the two; the global page stays in the table.
    EXPECT_EQ(run.Errors(), std::vector<std::string>{MainEnded(1, 1)});
    auto dialogs = run.Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].dialogId, base::usernotice::kVMErrorDialogId);
    // The script is over, so there is nothing to continue: that button has to be among the
    // disabled ones.
    EXPECT_NE(std::find(dialogs[0].disabled.begin(), dialogs[0].disabled.end(), base::usernotice::kIdContinue),
              dialogs[0].disabled.end());
    EXPECT_FALSE(run.vm->IsExecuting());
}

// The pump answers true three times and then false, which makes four peeks. The false answer is
// what ends Run and sets the leave state.
TEST_F(MachineFlow, StoppedScriptKeepsPumpingEvery32TurnsUntilThePumpEnds) {
    MachineRun run("FUNC { main }\nMAIN main\nCODE {\nmain:\n  RETURN\n}\n");
    run.system.winMsg.answersTrue = 3;
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.system.winMsg.peeks, 4);
    EXPECT_EQ(run.vm->GetRunState(), kLeaveRun);
}

// Returns n itself below 2, otherwise the sum of two further calls. The first result waits on the
// value stack during the second call, and n can be read again after the first because each call
// has its own local page. main pushes page and slot before the call, so the result lands on top of
// them, ready for ASSIGN.
const char* const kFib = R"(
VERS 6
GLOB { int r }
FUNC { main  fib args=1 ret=int { int n } }
MAIN main
CODE {
main:
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH 20
  CALLFUNC fib
  ASSIGN
  POP
  RETURN
fib:
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH 2
  LT
  JUMP_IF_ZERO rec
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  RETURN
rec:
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH 1
  SUB
  CALLFUNC fib
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH 2
  SUB
  CALLFUNC fib
  ADD
  RETURN
}
)";

// fib(20) takes 21891 calls. Only the global page may remain at the end, so a frame that kept its
// local page would show up in the count at once.
TEST_F(MachineFlow, RecursionReturnsResultsOnTheStackAndFreesEveryFrame) {
    MachineRun run(kFib);
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.Slot(0, 0), 6765);
    EXPECT_EQ(run.Errors(), std::vector<std::string>{MainEnded(0, 1)});
}

// A local page whose own members hold a string, though its function declares
// plain words only (as a page restored with other member types may): the
// return releases what the page holds.
int32_t g_heldString = -1;
// Runs as an instruction inside f, while f's local page is the current one.
void HoldStringInLocalPage(CPellamVM& vm, uint16_t) {
    CMemoryFrame* page = vm.Pages().GetPage(vm.LocalPageNumber());
    // Checks the shape before entry 0 is written. A failure leaves only this function, not the
    // test, so g_heldString keeps its -1 and the test notices that.
    ASSERT_TRUE(page && page->SlotCount() == 1 && page->memberTypes.length == 1);
    g_heldString = vm.Pages().CreateStringPage();
    vm.Pages().SetText(g_heldString, "held");
    // The function declares slot 0 as a plain int. Only the page's own type entry is changed, so a
    // release that went by the function's declaration would miss the string.
    page->memberTypes.data[0] = 12;
    page->Slots()[0] = g_heldString;
}

// Borrows SP_INC as a hook to change f's page just before its RETURN.
TEST_F(MachineFlow, ReturnReleasesWhatTheLocalPageItselfHolds) {
    MachineRun run(R"(
GLOB { int done }
FUNC { main  f { int a } }
MAIN main
CODE {
main:
  CALLFUNC f
  RETURN
f:
  SP_INC
  RETURN
}
)");
    // The handler table outlives this test, so the old entry is kept and put back after the run.
    const InstructionHandler saved = CPellamVM::GetInstructionHandler(OP_SP_INC);
    ASSERT_TRUE(run.Init());
    CPellamVM::SetInstructionHandler(OP_SP_INC, &HoldStringInLocalPage);
    // Cleared so that a number from an earlier run cannot pass for one made by this run.
    g_heldString = -1;
    run.vm->Run();
    // Put back before the next assertion, since a failing ASSERT leaves the test at once and would
    // skip it.
    CPellamVM::SetInstructionHandler(OP_SP_INC, saved);
    ASSERT_NE(g_heldString, -1);
    // A released page number no longer resolves to a page.
    EXPECT_EQ(run.vm->Pages().GetPage(g_heldString), nullptr) << "the string the frame held was not released";
    EXPECT_EQ(run.Errors(), std::vector<std::string>{MainEnded(0, 1)});
}

// The first word pushed becomes slot 0, so 1, 2, 3 arrive as x, y, z. Each ASSIGN in f leaves its
// value behind, hence the three POPs before the return.
TEST_F(MachineFlow, ArgumentsLandInSlotsInOrder) {
    MachineRun run(R"(
GLOB { int a int b int c }
FUNC { main  f args=3 { int x int y int z } }
MAIN main
CODE {
main:
  PUSH 1
  PUSH 2
  PUSH 3
  CALLFUNC f
  RETURN
f:
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  ASSIGN
  PUSH_GLOBAL_PAGE
  PUSH 1
  PUSH_LOCAL_PAGE
  PUSH 1
  REF
  ASSIGN
  PUSH_GLOBAL_PAGE
  PUSH 2
  PUSH_LOCAL_PAGE
  PUSH 2
  REF
  ASSIGN
  POP
  POP
  POP
  RETURN
}
)");
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.Slot(0, 0), 1);
    EXPECT_EQ(run.Slot(0, 1), 2);
    EXPECT_EQ(run.Slot(0, 2), 3);
    EXPECT_EQ(run.Errors(), std::vector<std::string>{MainEnded(0, 1)});
}

// The call neither takes the 5 nor enters f, whose CMP would raise an error. The two SWAPs then
// slide page and slot under the value: 5, then 0 5, then 0 0 5, so ASSIGN stores 5 in global slot
// 0.
TEST_F(MachineFlow, NegativeArgumentCountMakesTheCallDoNothing) {
    MachineRun run(R"(
GLOB { int r }
FUNC { main  f args=-1 }
MAIN main
CODE {
main:
  PUSH 5
  CALLFUNC f
  PUSH_GLOBAL_PAGE
  SWAP
  PUSH 0
  SWAP
  ASSIGN
  RETURN
f:
  CMP
}
)");
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.Slot(0, 0), 5);
    EXPECT_EQ(run.Errors(), std::vector<std::string>{MainEnded(0, 1)});
}

// The counter starts at 100 in its constructor, gains 5, then the 42 that the global constructor
// put in g, and ends at 147. The order slot appends a digit per constructor, so 12 proves the
// sequence; the reverse would give 21. CALLMETHOD expects the object's page below the arguments.
TEST_F(MachineFlow, ConstructorsMethodsAndTheGlobalConstructorRunBeforeMain) {
    MachineRun run(R"(
STRT { Counter ctor=Counter@0 { int n } }
GLOB { struct c struct=Counter  int r  int g  int order }
FUNC {
  main
  Counter@0
  Counter@Add args=1 { int k }
  0
}
MAIN main
CODE {
main:
  ; the global constructor has run: g = 42
  PUSH_GLOBAL_PAGE
  PUSH 0
  REF
  PUSH 5
  CALLMETHOD Counter@Add
  PUSH_GLOBAL_PAGE
  PUSH 0
  REF
  PUSH_GLOBAL_PAGE
  PUSH 2
  REF
  CALLMETHOD Counter@Add
  PUSH_GLOBAL_PAGE
  PUSH 1
  PUSH_GLOBAL_PAGE
  PUSH 0
  REF
  PUSH 0
  REF
  ASSIGN
  POP
  RETURN
Counter@0:
  PUSH_THIS_PAGE
  PUSH 0
  PUSH 100
  ASSIGN
  POP
  ; order = order * 10 + 1
  PUSH_GLOBAL_PAGE
  PUSH 3
  PUSH 10
  MULA
  POP
  PUSH_GLOBAL_PAGE
  PUSH 3
  INC
  RETURN
Counter@Add:
  PUSH_THIS_PAGE
  PUSH 0
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PLUSA
  POP
  RETURN
0:
  PUSH_GLOBAL_PAGE
  PUSH 2
  PUSH 42
  ASSIGN
  POP
  ; order = order * 10 + 2
  PUSH_GLOBAL_PAGE
  PUSH 3
  PUSH 10
  MULA
  POP
  PUSH_GLOBAL_PAGE
  PUSH 3
  PUSH 2
  PLUSA
  POP
  RETURN
}
)");
    ASSERT_TRUE(run.InitAndRun());
    // The global slot holds the number of the struct's page, not the struct itself, so n is read
    // through it.
    const int32_t c = run.Slot(0, 0);
    EXPECT_EQ(run.Slot(c, 0), 147);
    EXPECT_EQ(run.Slot(0, 1), 147);
    EXPECT_EQ(run.Slot(0, 2), 42);
    EXPECT_EQ(run.Slot(0, 3), 12);  // struct constructor first, then the global constructor
    EXPECT_EQ(run.Errors().size(), 1u);
}

// pick covers both cases and the default, and the CMP behind its switch raises an error if control
// ever falls through. The table nodef has neither a case for 3 nor a default, so pick2 does fall
// through and returns -1. spick declares no argument: the text stays on the shared stack, where
// CMD_STRSWITCH takes it, and the result ends up in its place.
TEST_F(MachineFlow, SwitchesTakeCasesDefaultsAndFallThrough) {
    MachineRun run(R"(
STR0 { "b" "zz" }
GLOB { int r1 int r2 int r3 int r4 int r5 int r6 }
SWI0 {
  int default=dflt name=sw { 1 one  2 two }
  int name=nodef { 1 one }
  string default=sdflt name=ssw { "b" sb }
}
FUNC { main  pick args=1 ret=int { int v }  pick2 args=1 ret=int { int v }  spick ret=int }
MAIN main
CODE {
main:
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH 1
  CALLFUNC pick
  ASSIGN
  PUSH_GLOBAL_PAGE
  PUSH 1
  PUSH 2
  CALLFUNC pick
  ASSIGN
  PUSH_GLOBAL_PAGE
  PUSH 2
  PUSH 3
  CALLFUNC pick
  ASSIGN
  PUSH_GLOBAL_PAGE
  PUSH 3
  PUSH 3
  CALLFUNC pick2
  ASSIGN
  PUSH_GLOBAL_PAGE
  PUSH 4
  S_PUSH "b"
  CALLFUNC spick
  ASSIGN
  PUSH_GLOBAL_PAGE
  PUSH 5
  S_PUSH "zz"
  CALLFUNC spick
  ASSIGN
  POP
  POP
  POP
  POP
  POP
  POP
  RETURN
pick:
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  CMD_SWITCH sw
  CMP
one:
  PUSH 10
  RETURN
two:
  PUSH 20
  RETURN
dflt:
  PUSH 99
  RETURN
pick2:
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  CMD_SWITCH nodef
  PUSH -1
  RETURN
spick:
  ; the caller's text page is on the stack below the frame
  CMD_STRSWITCH ssw
  CMP
sb:
  PUSH 7
  RETURN
sdflt:
  PUSH 8
  RETURN
}
)");
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.Slot(0, 0), 10);
    EXPECT_EQ(run.Slot(0, 1), 20);
    EXPECT_EQ(run.Slot(0, 2), 99);
    EXPECT_EQ(run.Slot(0, 3), -1);
    EXPECT_EQ(run.Slot(0, 4), 7);
    EXPECT_EQ(run.Slot(0, 5), 8);
    // The switched texts were released: only the global page is left.
    EXPECT_EQ(run.Errors(), std::vector<std::string>{MainEnded(0, 1)});
}

// "second" is entry 1 of three, so the function receives 1, 3 and the number of a page with the
// text.
TEST_F(MachineFlow, CallMessagePassesNumberCountAndText) {
    MachineRun run(R"(
MSG0 { "first" "second" "third" }
GLOB { int n int count int text }
FUNC { main  msg args=3 { int n int count string text } }
MSGF msg
MAIN main
CODE {
main:
  CallMessage "second"
  RETURN
msg:
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  ASSIGN
  PUSH_GLOBAL_PAGE
  PUSH 1
  PUSH_LOCAL_PAGE
  PUSH 1
  REF
  ASSIGN
  PUSH_GLOBAL_PAGE
  PUSH 2
  PUSH_LOCAL_PAGE
  PUSH 2
  REF
  ASSIGN
  ; stop here so that the text page stays for the test to read
  CMP
}
)");
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.Slot(0, 0), 1);
    EXPECT_EQ(run.Slot(0, 1), 3);
    // The slot holds a page number, which has to be looked up to reach the text.
    const CMemoryFrame* text = run.vm->Pages().GetPage(run.Slot(0, 2));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), "second");
    EXPECT_FALSE(text->temporary);
    EXPECT_EQ(run.Errors(), std::vector<std::string>{"謎命令が実行されました：命令コード【 CMP 】"});
    // The call stack names the message function over main.
    EXPECT_EQ(run.Dialogs()[0].list, (std::vector<std::string>{"msg", "main"}));
}

// When the message function cannot be entered, the text page made for it is
// released again rather than left behind unowned.
TEST_F(MachineFlow, CallMessageReleasesItsTextWhenTheCallFails) {
    // The two rows fail at different points, one on the entry offset and one while the local page
    // is being made; the text page must be gone after both.
    struct Case {
        const char* name;
        const char* function;
        const char* message;
    } cases[] = {
        {"entry outside the code", "msg args=3 entry=70000 { int n int count string text }",
         "関数【 msg 】の開始位置【 70000 】がコードの範囲外です：命令コード【 CallMessage 】"},
        {"local page not made", "msg args=3 { int n int count string text 99 odd }",
         "ローカルページの作成に失敗：命令コード【 CallMessage 】"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MachineRun run(std::string("MSG0 { \"words\" }\nFUNC { main  ") + k.function +
                       " }\nMSGF msg\nMAIN main\nCODE {\nmain:\n  CallMessage 0\n  RETURN\nmsg:\n  RETURN\n}\n");
        ASSERT_TRUE(run.InitAndRun());
        EXPECT_EQ(run.Errors(), std::vector<std::string>{k.message});
        const CMemoryFrameManager& pages = run.vm->Pages();
        // The number of the text page is not known here, so the whole table is searched for its
        // content. Released entries give null, and the kind is tested before Text is called.
        for (size_t n = 0; n < pages.TableSize(); ++n) {
            const CMemoryFrame* page = pages.GetPage(static_cast<int32_t>(n));
            EXPECT_FALSE(page && page->kind == kStringPage && page->Text() == "words") << "page " << n;
        }
    }
}

// Without a MSGF chunk the instruction is passed over. The count of one page shows that no text
// was left behind either.
TEST_F(MachineFlow, CallMessageWithoutMessageFunctionDoesNothing) {
    MachineRun run("MSG0 { \"a\" }\nFUNC { main }\nMAIN main\nCODE {\nmain:\n  CallMessage 0\n  RETURN\n}\n");
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.Errors(), std::vector<std::string>{MainEnded(0, 1)});
}

// FT_ASSIGNS looks a function up by name and checks it against type 0, unary. "twice" fits and
// gives its number, 1. "nothere" does not exist and "bad" returns a float, so both store 0, the
// value that CALLFUNC2 reports as a null function. The last block calls number 1 with 21 and gets
// 42.
TEST_F(MachineFlow, FunctionValuesByNameAndCallThroughThem) {
    MachineRun run(R"(
STR0 { "twice" "nothere" "bad" }
GLOB { int fv int missing int wrong int r }
FNCT { unary ret=int args=1 { int x } }
FUNC { main  twice ret=int args=1 { int x }  bad ret=float args=1 { int x } }
MAIN main
CODE {
main:
  PUSH_GLOBAL_PAGE
  PUSH 0
  S_PUSH "twice"
  PUSH 0
  FT_ASSIGNS
  POP
  PUSH_GLOBAL_PAGE
  PUSH 1
  S_PUSH "nothere"
  PUSH 0
  FT_ASSIGNS
  POP
  PUSH_GLOBAL_PAGE
  PUSH 2
  S_PUSH "bad"
  PUSH 0
  FT_ASSIGNS
  POP
  PUSH_GLOBAL_PAGE
  PUSH 3
  PUSH 21
  PUSH_GLOBAL_PAGE
  PUSH 0
  REF
  PUSH 0
  CALLFUNC2
  ASSIGN
  POP
  RETURN
twice:
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH 2
  MUL
  RETURN
bad:
  F_PUSH 0.0
  RETURN
}
)");
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.Slot(0, 0), 1);
    EXPECT_EQ(run.Slot(0, 1), 0);
    EXPECT_EQ(run.Slot(0, 2), 0);
    EXPECT_EQ(run.Slot(0, 3), 42);
    // The three text pages stay (FT_ASSIGNS pushes them back; POP only drops the word).
    EXPECT_EQ(run.Errors(), std::vector<std::string>{MainEnded(0, 4)});
}

// Behind the separator, 0, 1 and 2 become special names built from the class name, while other
// suffixes are kept as they are. A name without a separator comes back unchanged.
TEST(MachineNames, DecorateFunctionName) {
    EXPECT_EQ(CPellamVM::DecorateFunctionName("Vec@0"), "Vec::Vec");
    EXPECT_EQ(CPellamVM::DecorateFunctionName("Vec@1"), "Vec::~Vec");
    EXPECT_EQ(CPellamVM::DecorateFunctionName("Vec@2"), "Vec::!Vec");
    EXPECT_EQ(CPellamVM::DecorateFunctionName("Vec@Add"), "Vec::Add");
    EXPECT_EQ(CPellamVM::DecorateFunctionName("main"), "main");
    // A trail byte 0x40 ('@') of a two-byte character is not a separator.
    EXPECT_EQ(CPellamVM::DecorateFunctionName("\x81\x40@F"), "\x81\x40::F");
}

}  // namespace
}  // namespace orvanevm::testing
