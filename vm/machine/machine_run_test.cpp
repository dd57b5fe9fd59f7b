// The run loop's states and the calls other parts make into the machine:
// the step loop, pausing, stopping, nested method and comparison calls,
// debug mode and the instruction handlers that plug in.
#include "tests/support/machine_test_support.h"

namespace orvanevm::testing {
namespace {

// Recursive fib: an argument below 2 comes back as it is, otherwise the two smaller results are
// added. For 10 that makes 177 calls and 2657 executed instructions, and main stores the result,
// 55, in slot 0 of the global page.
const char* const kFib10 = R"(
GLOB { int r }
FUNC { main  fib args=1 ret=int { int n } }
MAIN main
CODE {
main:
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH 10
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

class CountingTrace : public IVMTraceCallbackSeam {
public:
    bool OnTrace(int32_t offset) override {
        offsets.push_back(offset);
        return true;
    }
    std::vector<int32_t> offsets;
};

TEST(MachineRun, StepLoopRunsOneInstructionPerTurnWithTheSameResults) {
    MachineRun run(kFib10);
    // The pump is asked on turns 32, 64 and so on, before the trace of that turn. 200 true answers
    // last through turn 6400; the 201st question, on turn 6432, gets false and leaves without a
    // trace, so 6431 offsets are kept.
    run.system.winMsg.answersTrue = 200;
    ASSERT_TRUE(run.Init());
    CountingTrace trace;
    run.vm->SetTraceCallback(&trace);
    run.vm->SetRunState(kStepLoop);
    ASSERT_TRUE(run.vm->Run());
    EXPECT_EQ(run.Slot(0, 0), 55);
    EXPECT_EQ(run.Errors(), std::vector<std::string>{MainEnded(0, 1)});
    // One trace per turn, pumping every 32 turns; after the end the same offset repeats.
    EXPECT_EQ(static_cast<int>(trace.offsets.size()), 201 * 32 - 1);
    EXPECT_EQ(trace.offsets.back(), trace.offsets[trace.offsets.size() - 2]);
}

TEST(MachineRun, SingleStepPausesAfterEachInstruction) {
    MachineRun run(kFib10);
    // The first turn runs and traces one instruction, then clears the run flag. The paused loop
    // gets 50 true answers and leaves on the 51st, which is false, hence 51 peeks and one trace.
    run.system.winMsg.answersTrue = 50;
    ASSERT_TRUE(run.Init());
    CountingTrace trace;
    run.vm->SetTraceCallback(&trace);
    run.vm->SetRunState(kStepLoop);
    run.vm->SetSingleStep(true);
    ASSERT_TRUE(run.vm->Run());
    // One instruction, then paused: the pump answers until it says false.
    ASSERT_EQ(trace.offsets.size(), 1u);
    EXPECT_EQ(trace.offsets[0], 2);  // past PUSH_GLOBAL_PAGE alone: the step loop never joins instructions
    EXPECT_EQ(run.system.winMsg.peeks, 51);
}

TEST(MachineRun, BreakFilePausesBeforeTheFirstStep) {
    MachineRun run("GLOB { int marker }\nFUNC { main }\nMAIN main\nCODE {\nmain:\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n"
                   "  PUSH 1\n  ASSIGN\n  RETURN\n}\n");
    run.folder.Put("Break.Inf", "");
    run.system.winMsg.answersTrue = 5;
    ASSERT_TRUE(run.Init());
    EXPECT_FALSE(run.vm->RunFlag());
    // Without a debugger the free run does not look at the flag.
    ASSERT_TRUE(run.vm->Run());
    EXPECT_EQ(run.Slot(0, 0), 1);

    MachineRun paused("GLOB { int marker }\nFUNC { main }\nMAIN main\nCODE {\nmain:\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n"
                      "  PUSH 1\n  ASSIGN\n  RETURN\n}\n");
    paused.folder.Put("Break.Inf", "");
    paused.system.winMsg.answersTrue = 5;
    ASSERT_TRUE(paused.Init());
    paused.vm->SetRunState(kStepLoop);  // as a debugger's trace callback does
    ASSERT_TRUE(paused.vm->Run());
    EXPECT_EQ(paused.Slot(0, 0), 0);
    // Five true answers and the false one that ends the run; the loop never got past the pause, so
    // the marker is still 0.
    EXPECT_EQ(paused.system.winMsg.peeks, 6);
    EXPECT_TRUE(paused.Errors().empty());
}

TEST(MachineRun, StopScriptRunsNothingMoreButKeepsPumping) {
    MachineRun run("GLOB { int marker }\nFUNC { main }\nMAIN main\nCODE {\nmain:\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n"
                   "  PUSH 1\n  ASSIGN\n  RETURN\n}\n");
    run.system.winMsg.answersTrue = 2;
    ASSERT_TRUE(run.Init());
    // Called between Init and Run, it takes the machine from the free run to the step loop with
    // executing off. Turns 32 and 64 are answered true and turn 96 false, which makes the three
    // peeks; no dialog is shown, unlike after a machine error.
    run.vm->StopScript();
    EXPECT_EQ(run.vm->GetRunState(), kStepLoop);
    ASSERT_TRUE(run.vm->Run());
    EXPECT_EQ(run.Slot(0, 0), 0);
    EXPECT_EQ(run.system.winMsg.peeks, 3);
    EXPECT_TRUE(run.Errors().empty());
}

// The tests call these functions by number, in the order of FUNC: main 0, P@Set 1, cmp 2, bad 3.
// P@Set writes 77 through its this page and counts its calls in global slot 1; cmp returns a - b;
// bad runs into an instruction that ends in an error.
const char* const kNested = R"(
STRT { P { int x } }
GLOB { struct p struct=P  int calls }
FUNC { main  P@Set  cmp args=2 ret=int { int a int b }  bad args=2 ret=int { int a int b } }
MAIN main
CODE {
main:
  RETURN
P@Set:
  PUSH_THIS_PAGE
  PUSH 0
  PUSH 77
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 1
  INC
  RETURN
cmp:
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH_LOCAL_PAGE
  PUSH 1
  REF
  SUB
  RETURN
bad:
  CMP
}
)";

TEST(MachineRun, NestedMethodAndComparisonCallsLeaveTheFramesAsTheyWere) {
    MachineRun run(kNested);
    ASSERT_TRUE(run.Init());
    // The global slot of a struct holds the number of the page with its members, and that number
    // is what RunMethod takes as this.
    const int32_t p = run.Slot(0, 0);
    // Init has already set up main's frame, so these are the counts with main waiting to run; the
    // nested calls have to bring all of them back.
    const int32_t depth = run.vm->CallDepth(), kinds = run.vm->CallKindStack().Count(),
                  returns = run.vm->ReturnStack().Count(), stack = run.vm->StackDepth();
    const int32_t offset = run.vm->CodeOffset();
    ASSERT_TRUE(run.vm->RunMethod(p, 1));
    EXPECT_EQ(run.Slot(p, 0), 77);
    EXPECT_EQ(run.Slot(0, 1), 1);
    int32_t r = 0;
    ASSERT_TRUE(run.vm->CallCompare(2, 3, 5, &r));
    EXPECT_EQ(r, -2);
    ASSERT_TRUE(run.vm->CallCompare(2, 9, 4, &r));
    EXPECT_EQ(r, 5);
    EXPECT_EQ(run.vm->CallDepth(), depth);
    EXPECT_EQ(run.vm->CallKindStack().Count(), kinds);
    EXPECT_EQ(run.vm->ReturnStack().Count(), returns);
    EXPECT_EQ(run.vm->ThisPageStack().Count(), 0);
    EXPECT_EQ(run.vm->StackDepth(), stack);
    EXPECT_EQ(run.vm->CodeOffset(), offset);
    EXPECT_TRUE(run.vm->IsExecuting());
    // A missing function makes no call.
    EXPECT_FALSE(run.vm->RunMethod(p, 99));
    EXPECT_FALSE(run.vm->CallCompare(99, 1, 2, &r));
    EXPECT_TRUE(run.Errors().empty());
}

TEST(MachineRun, ErrorInsideAComparisonStopsTheScriptWithOneDialog) {
    MachineRun run(kNested);
    ASSERT_TRUE(run.Init());
    int32_t r = 0;
    // Function 3 fails inside the nested run. stopped_ was still false, so the dialog appears
    // once, and from then on CallCompare turns away before touching a frame.
    EXPECT_FALSE(run.vm->CallCompare(3, 1, 2, &r));
    EXPECT_FALSE(run.vm->IsExecuting());
    EXPECT_EQ(run.Errors(), std::vector<std::string>{"謎命令が実行されました：命令コード【 CMP 】"});
    // Later nested calls do not start the script again.
    EXPECT_FALSE(run.vm->CallCompare(2, 1, 2, &r));
    EXPECT_FALSE(run.vm->IsExecuting());
    ASSERT_TRUE(run.vm->Run());
    EXPECT_EQ(run.Errors().size(), 1u);
}

TEST(MachineRun, DebugModeNeedsTheFileAndTheKey) {
    auto header = [](uint32_t key) {
        std::string h = "VDBG";
        // The explicit length keeps the zero bytes, which would end a plain C string after the
        // first byte.
        h.append("\x03\x00\x00\x00", 4);
        h += "KEYC";
        // Low byte first: 0x1234 is written as 34 12 00 00.
        for (int k = 0; k < 4; ++k) h += static_cast<char>((key >> (8 * k)) & 0xFF);
        return h;
    };
    const char* src = "KEYC 0x1234\nFUNC { main }\nMAIN main\nCODE {\nmain:\n  RETURN\n}\n";
    {
        MachineRun run(src);
        run.folder.Put("code.DebugA", header(0x1234));
        ASSERT_TRUE(run.Init());
        EXPECT_TRUE(run.vm->IsDebugMode());
        EXPECT_TRUE(run.vm->KeysMatch());
    }
    {
        MachineRun run(src);
        run.folder.Put("code.DebugA", header(0x9999));
        ASSERT_TRUE(run.Init());
        EXPECT_FALSE(run.vm->IsDebugMode());
        EXPECT_FALSE(run.vm->KeysMatch());
    }
    {
        MachineRun run(src);
        // Cut off after the tag, the header cannot be read: LoadCode shows the first message and
        // Init adds the second.
        run.folder.Put("code.DebugA", "VDBG");
        EXPECT_FALSE(run.Init());
        EXPECT_EQ(run.Boxes(), (std::vector<std::string>{"デバッグファイルの解析に失敗しました", "VMの初期化に失敗しました"}));
    }
}

// An instruction family plugged in from outside: reads its operand, pops and pushes.
void AddOperandHandler(CPellamVM& vm, uint16_t) {
    // Taken before the pop so that ip_ is past the four operand bytes whatever happens next.
    const int32_t v = vm.ReadOperand();
    int32_t a;
    if (!vm.PopValue(&a)) return;
    vm.PushValue(a + v);
}

TEST(MachineRun, InstructionHandlersPlugIntoTheDispatch) {
    MachineRun run("GLOB { int r }\nFUNC { main }\nMAIN main\nCODE {\nmain:\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n"
                   "  PUSH 40\n  SH_PUSH_LOCAL 2\n  ASSIGN\n  POP\n  RETURN\n}\n");
    // After the machine installed its own families; with no local slot 2 the
    // dispatcher hands "SH_PUSH_LOCAL 2" to the handler.
    CPellamVM::SetInstructionHandler(OP_SH_PUSH_LOCAL, &AddOperandHandler);
    // The result is kept until the table entry is cleared: the table is shared between machines,
    // and an ASSERT that fails leaves the test at once, which would pass the handler on to later
    // tests.
    const bool ok = run.InitAndRun();
    CPellamVM::SetInstructionHandler(OP_SH_PUSH_LOCAL, nullptr);
    ASSERT_TRUE(ok);
    EXPECT_EQ(run.Slot(0, 0), 42);
    EXPECT_EQ(run.Errors(), std::vector<std::string>{MainEnded(0, 1)});
}

}  // namespace
}  // namespace orvanevm::testing
