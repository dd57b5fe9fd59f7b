// The system calls, the scenario jump and the jump handler call, each from an
// assembled program on the machine with a test main system.
#include <unistd.h>

#include <filesystem>

#include "tests/support/machine_test_support.h"
#include "vm/syscalls/system_calls.h"
#include "platform/window/win.h"

namespace orvanevm::testing {
namespace {

// Script strings as new temporary pages, the way the string instructions
// make them, for programs that need text operands.
void TestStringPush(CPellamVM& vm, uint16_t) {
    // The operand is an index into the image's string constants. The page number is pushed last,
    // so a failed creation leaves the stack as it was.
    const int32_t n = vm.ReadOperand();
    const char* text = vm.Image().GetStringConstant(n);
    // A null constant becomes an empty string page, so the page table is not handed a null
    // pointer.
    const int32_t p = vm.Pages().CreateTemporaryString(text ? text : "");
    if (p < 0) {
        vm.ReportMachineError("test S_PUSH");
        return;
    }
    vm.PushValue(p);
}

// Stands in for the three services that system.Exit, the reset call and the web call ask the main
// system for. It counts the requests or keeps their addresses, so a test can check them after the
// run.
class Services : public IShutdown, public IReset, public IOpenWeb {
public:
    void Shutdown() override { ++shutdowns; }
    void Reset() override { ++resets; }
    void Open(const char* address) override { opened.push_back(address); }
    int shutdowns = 0, resets = 0;
    std::vector<std::string> opened;
};

// Answers the three interface ids with the one Services object and leaves all others to
// FakeMainSystem, whose timer, pump and INI switch the tests set directly.
class System : public FakeMainSystem {
public:
    void* GetInterface(const InterfaceID& id) override {
        // The result is a void pointer, so it must already point at the requested base. Services
        // has three bases, and a pointer to the whole object would reach the wrong virtual table
        // for some of them.
        if (IsEqualInterfaceID(id, IID_Shutdown)) return static_cast<IShutdown*>(&services);
        if (IsEqualInterfaceID(id, IID_Reset)) return static_cast<IReset*>(&services);
        if (IsEqualInterfaceID(id, IID_OpenWeb)) return static_cast<IOpenWeb*>(&services);
        return FakeMainSystem::GetInterface(id);
    }
    Services services;
};

// One assembled program with its own game folder, main system, dialog responder and machine. A
// test builds it, adjusts these parts, calls Run, and then reads the globals, the stack and the
// recorded dialogs.
class SysRun {
public:
    // Assembles the source into code.vdb in the temporary folder and creates the machine without
    // initialising it. Init waits for Run, which leaves room to add files, queue answers or switch
    // services off.
    explicit SysRun(const std::string& source) {
        // The handler table belongs to the class, not to one machine. The test handler fills an
        // empty entry only, so an installed one is kept, and later runs find the entry taken.
        if (!CPellamVM::GetInstructionHandler(OP_S_PUSH)) CPellamVM::SetInstructionHandler(OP_S_PUSH, TestStringPush);
        std::vector<uint8_t> image;
        std::string error;
        ok = AssembleVdb(source, &image, &error);
        // A constructor cannot use the fatal ASSERT macros, so a failed assembly is noted here and
        // `ok` makes Run answer false.
        EXPECT_TRUE(ok) << error;
        folder.Put("code.vdb", std::string(image.begin(), image.end()));
        vm = std::make_unique<CPellamVM>();
    }
    // False means that the program could not be assembled or started. A script error still gives
    // true, which is why the tests check Errors separately.
    bool Run() {
        if (!ok || !vm->Init(&system)) return false;
        return vm->Run();
    }
    // Reads through the current global page, so the script must have ended by system.Exit or an
    // error and not by main's return. A slot that cannot be read fails the test and gives 0.
    int32_t Global(int32_t i) const {
        int32_t w = 0;
        EXPECT_TRUE(vm->Pages().ReadSlot(vm->Pages().GlobalPageNumber(), i, &w)) << "global " << i;
        return w;
    }
    // A string slot holds a page number, and the text is found through it.
    std::string GlobalText(int32_t i) const { return vm->Pages().GetText(Global(i)); }
    // Error dialogs other than the report of main's end.
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& r : responder.Records())
            if (r.kind == platform::responder::Record::Kind::Dialog) {
                std::string m = MessageOf(r);
                // With start position 0, rfind can match only at the beginning, so this is a
                // prefix test. An error that merely contains the sentence further on is kept.
                if (m.rfind("main関数の処理が終わりました。", 0) != 0) out.push_back(m);
            }
        return out;
    }
    std::vector<platform::responder::Record> Dialogs() const {
        // Unlike Errors, this keeps the report of main's end and returns whole records, so a test
        // can also look at the disabled buttons.
        std::vector<platform::responder::Record> out;
        for (const auto& r : responder.Records())
            if (r.kind == platform::responder::Record::Kind::Dialog) out.push_back(r);
        return out;
    }

    ResponderScope responder;
    TempGameFolder folder;
    System system;
    // Declared after the folder and the system so that it is destroyed before them; the machine
    // was given the system's address in Init.
    std::unique_ptr<CPellamVM> vm;
    bool ok = true;
};

// Programs end with system.Exit, which stops the script and keeps the
// globals, where a return from main would release them.
// A program whose main stores results into int globals g0..g7 (and string globals s0, s1).
std::string Program(const std::string& code, const std::string& strings = "", const std::string& extra = "") {
    // `strings` lists the quoted texts that the code pushes with S_PUSH, and `extra` adds further
    // entries to FUNC. The closing system.Exit takes the 0 pushed before it.
    return "GLOB { int g0 int g1 int g2 int g3 int g4 int g5 int g6 int g7 }\n"
           "STR0 { " + strings + " }\n"
           "FUNC { main scenario=1 " + extra + " }\n"
           "MAIN main\n"
           "CODE {\nmain:\n" + code + "\n  PUSH 0\n  CALLSYS 0\n}\n";
}

// Stores the value on top into global k: the page and slot go under it.
std::string Store(int k, const std::string& producer) {
    // The producer must leave exactly one value above the page and slot. ASSIGN takes the three
    // words and leaves the assigned value, which POP drops, so a Store does not change the stack
    // depth.
    return "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(k) + "\n" + producer + "\n  ASSIGN\n  POP\n";
}

TEST(SystemCalls, NumbersOutsideTheTableAreRefused) {
    // 29 is the first number past the table and -1 the last one before it.
    for (int k : {29, -1, 1000}) {
        SysRun run(Program("  CALLSYS " + std::to_string(k) + Store(0, "  PUSH 7")));
        ASSERT_TRUE(run.Run());
        char expect[128];
        std::snprintf(expect, sizeof expect, "【 CALLSYS 】\n番号%dは実装されてません", k);
        EXPECT_EQ(run.Errors(), std::vector<std::string>{expect}) << k;
        EXPECT_EQ(run.Global(0), 0) << "nothing runs after the error";
    }
}

TEST(SystemCalls, ExitShutsDownAndStops) {
    // The program holds a second system.Exit at its end. A count of 1 therefore shows that the
    // first one stopped the script, and the untouched g0 shows the same.
    SysRun run(Program("  PUSH 5\n  CALLSYS 0\n" + Store(0, "  PUSH 1")));
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.system.services.shutdowns, 1);
    EXPECT_EQ(run.Global(0), 0);
    EXPECT_FALSE(run.vm->IsExecuting());
    EXPECT_TRUE(run.Errors().empty());
    EXPECT_EQ(run.vm->StackDepth(), 0) << "the operand was taken";
}

TEST(SystemCalls, PeekLockCountsAndNeverGoesBelowZero) {
    // Call 3 raises the count, call 4 lowers it, and both push the new value. From 0 the four
    // calls give 0 (held at zero), 1, 2 and 1.
    SysRun run(Program(Store(0, "  CALLSYS 4") + Store(1, "  CALLSYS 3") + Store(2, "  CALLSYS 3") +
                       Store(3, "  CALLSYS 4")));
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.Global(0), 0);
    EXPECT_EQ(run.Global(1), 1);
    EXPECT_EQ(run.Global(2), 2);
    EXPECT_EQ(run.Global(3), 1);
}

TEST(SystemCalls, ResetAsksTheMainSystemAndPausesTheStepLoop) {
    // The lock is raised to 1 first, so the later 0 shows that the reset cleared it. Call 5 pushes
    // nothing, hence no POP behind it.
    SysRun run(Program("  CALLSYS 3\n  POP\n  CALLSYS 5\n" + Store(0, "  PUSH 3")));
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.system.services.resets, 1);
    EXPECT_EQ(run.vm->PeekLock(), 0);
    EXPECT_FALSE(run.vm->RunFlag());
    EXPECT_EQ(run.Global(0), 3) << "free run goes on until the pump answers false";
}

TEST(SystemCalls, MessageBoxesShowTheTextAsWritten) {
    // The first text is full of format marks and must reach the box unchanged, which fails if it
    // is ever used as a format string. Call 18 pushes 1 for OK and 0 for Cancel.
    SysRun run(Program("  S_PUSH \"%d %s 100%\"\n  CALLSYS 7\n  POP\n" + Store(0, "  S_PUSH \"ok?\"\n  CALLSYS 18") +
                           Store(1, "  S_PUSH \"again?\"\n  CALLSYS 18"),
                       "\"%d %s 100%\" \"ok?\" \"again?\""));
    platform::responder::QueueAnswerText("ok");      // the plain box
    platform::responder::QueueAnswerText("ok");      // first OK/Cancel
    platform::responder::QueueAnswerText("cancel");  // second
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.responder.BoxTexts(), (std::vector<std::string>{"%d %s 100%", "ok?", "again?"}));
    EXPECT_EQ(run.Global(0), 1);
    EXPECT_EQ(run.Global(1), 0);
    EXPECT_TRUE(run.Errors().empty());
}

TEST(SystemCalls, MessageBoxOfAMissingPageIsAnErrorAndPushesNothing) {
    // No page 99 exists. The number is popped before the lookup fails and no result replaces it,
    // so the depth ends at 0.
    SysRun run(Program("  PUSH 99\n  CALLSYS 7\n"));
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.Errors(), std::vector<std::string>{"【 system.MsgBox 】命令\n関数ページフレームの取得に失敗99"});
    EXPECT_EQ(run.vm->StackDepth(), 0);
}

TEST(SystemCalls, OutputOutsideDebugModeLooksNothingUp) {
    // 77 is not a page number. Call 6 would report an error if it looked the page up, but with
    // debug mode off it leaves the 77 on the stack, and g0 receives it. Call 17 gives 0 for the
    // same mode.
    SysRun run(Program(Store(0, "  PUSH 77\n  CALLSYS 6") + Store(1, "  CALLSYS 17")));
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.Global(0), 77);
    EXPECT_EQ(run.Global(1), 0);
    EXPECT_TRUE(run.Errors().empty());
}

TEST(SystemCalls, ErrorSkipsTheSameTextAtTheSameOffsetOnly) {
    // One call site reached three times with text A, then once with B; a second site with A.
    SysRun run(Program(R"(
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH 0
  ASSIGN
  POP
again:
  S_PUSH "A"
site1:
  CALLSYS 15
  POP
  PUSH_GLOBAL_PAGE
  PUSH 0
  INC
  PUSH_GLOBAL_PAGE
  PUSH 0
  REF
  PUSH 3
  LT
  JUMP_IF_NONZERO again
  S_PUSH "B"
  CALLSYS 15
  POP
  S_PUSH "A"
  CALLSYS 15
  POP
)",
                       "\"A\" \"B\""));
    // Answers are used up only by dialogs that appear. The program makes five error calls but
    // shows three dialogs, because the second and third passes at site1 are skipped and take no
    // answer.
    run.responder.Answer({base::usernotice::kIdSkipFromNowOn, base::usernotice::kIdContinue});  // first A at site 1
    run.responder.Answer({base::usernotice::kIdContinue});                                  // B
    run.responder.Answer({base::usernotice::kIdContinue});                                  // A elsewhere
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.Errors(), (std::vector<std::string>{"A", "B", "A"}));
    // INC gives 1, 2 and 3, and LT against 3 jumps back after the first two. Reaching 3 shows that
    // a skipped call lets the script go on.
    EXPECT_EQ(run.Global(0), 3);
    const auto dialogs = run.Dialogs();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_TRUE(dialogs[0].disabled.empty()) << "continue is allowed";
}

TEST(SystemCalls, ErrorStopChoiceStopsTheScript) {
    // Stopping leaves the pushed-back page number on the stack, because neither the Store nor the
    // closing system.Exit runs.
    SysRun run(Program("  S_PUSH \"halt\"\n  CALLSYS 15\n" + Store(0, "  PUSH 1"), "\"halt\""));
    run.responder.Answer({base::usernotice::kIdStop});
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.Errors(), std::vector<std::string>{"halt"});
    EXPECT_EQ(run.Global(0), 0);
    EXPECT_EQ(run.vm->StackDepth(), 1) << "the page number is pushed back in every case";
}

TEST(SystemCalls, ErrorOfAMissingPage) {
    SysRun run(Program("  PUSH 55\n  CALLSYS 15\n"));
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.Errors(), std::vector<std::string>{"ページフレームの取得に失敗１:55：命令コード【 system.Error 】"});
}

TEST(SystemCalls, PeekFalseEndsTheRun) {
    SysRun run(Program(R"(
loop:
  CALLSYS 20
  PUSH_GLOBAL_PAGE
  PUSH 0
  INC
  JUMP loop
)"));
    // The loop has no exit of its own, so only the pump can end it. Four true answers allow four
    // increments; the fifth call gets false and leaves the run before INC.
    run.system.winMsg.answersTrue = 4;
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.system.winMsg.peeks, 5);
    EXPECT_EQ(run.Global(0), 4) << "the instruction after the false pump does not run";
    EXPECT_EQ(run.vm->GetRunState(), kLeaveRun);
    EXPECT_TRUE(run.Errors().empty());
}

TEST(SystemCalls, SleepTakesMillisecondsAndIgnoresNegativeValues) {
    struct Case {
        int ms;
        // The negative case guards the sign check: -5 taken as an unsigned 32-bit count would be
        // 4294967291 ms, a wait of about 49 days.
        bool waits;
    } cases[] = {{-5, false}, {0, false}, {30, true}};
    for (const Case& c : cases) {
        SysRun run(Program("  PUSH " + std::to_string(c.ms) + "\n  CALLSYS 21\n" + Store(0, "  PUSH 9")));
        // The time covers Init and the whole program, not just the call. That cannot spoil the
        // lower bound, while the upper bound of 30 ms has to cover the start as well.
        const uint64_t before = platform::win::TickCount64();
        ASSERT_TRUE(run.Run());
        const uint64_t waited = platform::win::TickCount64() - before;
        EXPECT_EQ(run.Global(0), 9);
        EXPECT_EQ(run.vm->StackDepth(), 0);
        if (c.waits)
            EXPECT_GE(waited, uint64_t(c.ms)) << c.ms;
        else
            EXPECT_LT(waited, 30u) << c.ms;
    }
}

TEST(SystemCalls, ClockGameNameAndDebugMode) {
    SysRun run(Program(Store(0, "  CALLSYS 13") + Store(1, "  CALLSYS 14") + Store(2, "  CALLSYS 17")));
    // Script integers are signed, so this clock value arrives as -16. The comparison checks that
    // all 32 bits survive, with no clamping at the signed maximum.
    run.system.timer.now = 0xFFFFFFF0u;
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.Global(0), int32_t(0xFFFFFFF0u));
    EXPECT_EQ(run.GlobalText(1), "test");
    EXPECT_EQ(run.Global(2), 0);
}

TEST(SystemCalls, FilesWebAndFunctions) {
    // Calls 10 and 27 push 1 or 0, while call 11 pushes nothing and so stands without a Store. The
    // space in the address must reach the service unescaped, and "Main" must miss because function
    // names are case-sensitive.
    SysRun run(Program(Store(0, "  S_PUSH \"here.txt\"\n  CALLSYS 10") +
                           Store(1, "  S_PUSH \"gone.txt\"\n  CALLSYS 10") +
                           "  S_PUSH \"https://example.org/a b\"\n  CALLSYS 11\n" +
                           Store(2, "  S_PUSH \"main\"\n  CALLSYS 27") + Store(3, "  S_PUSH \"Main\"\n  CALLSYS 27"),
                       "\"here.txt\" \"gone.txt\" \"https://example.org/a b\" \"main\" \"Main\""));
    // Written next to code.vdb, so the relative name is looked up in the game folder.
    run.folder.Put("here.txt", "x");
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.Global(0), 1);
    EXPECT_EQ(run.Global(1), 0);
    EXPECT_EQ(run.system.services.opened, std::vector<std::string>{"https://example.org/a b"});
    EXPECT_EQ(run.Global(2), 1);
    EXPECT_EQ(run.Global(3), 0);
    EXPECT_TRUE(run.Errors().empty());
    // Every string operand was a temporary that the call released.
    EXPECT_EQ(run.vm->Pages().CountLivePages(), 2) << "the global and main's local page";
}

TEST(SystemCalls, SaveFolderFilesThroughTheStore) {
    // The Stores run in order and build on each other: a.sav must still exist for calls 16 and 28
    // before call 26 deletes it. Call 28 takes the destination first and the source on top.
    SysRun run(Program(Store(0, "  CALLSYS 12") +                                                  // folder name
                           Store(1, "  S_PUSH \"a.sav\"\n  CALLSYS 16") +                          // exists on disk
                           Store(2, "  S_PUSH \"<memory>m\"\n  S_PUSH \"a.sav\"\n  CALLSYS 28") +  // disk -> memory
                           Store(3, "  S_PUSH \"<memory>m\"\n  CALLSYS 16") +
                           Store(4, "  S_PUSH \"<memory>x\"\n  CALLSYS 16") +  // only on disk by that name
                           Store(5, "  S_PUSH \"a.sav\"\n  CALLSYS 26") + Store(6, "  S_PUSH \"a.sav\"\n  CALLSYS 16") +
                           Store(7, "  S_PUSH \"never.sav\"\n  CALLSYS 26"),
                       "\"a.sav\" \"<memory>m\" \"<memory>x\" \"never.sav\""));
    run.folder.Put("save\\a.sav", "plain bytes");
    run.folder.Put("save\\<memory>x", "a disk file with a memory-like name");
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.GlobalText(0), ".\\save");
    EXPECT_EQ(run.Global(1), 1);
    EXPECT_EQ(run.Global(2), 0) << "a plain file is no container: the copy into memory fails";
    // The failed copy must not leave an empty <memory>m behind.
    EXPECT_EQ(run.Global(3), 0);
    EXPECT_EQ(run.Global(4), 0) << "memory names never look at the disk";
    EXPECT_EQ(run.Global(5), 1);
    EXPECT_EQ(run.Global(6), 0);
    EXPECT_FALSE(run.folder.Exists("save\\a.sav"));
    EXPECT_EQ(run.Global(7), 1) << "deleting what is not there succeeds";
    EXPECT_TRUE(run.Errors().empty());
}

TEST(SystemCalls, CopyBetweenMemoryAndDiskConvertsTheContainer) {
    // The copies form a chain from memory m to disk.sav, then copy.sav, then memory n. Each needs
    // the one before it, so a payload that arrives in n has passed through both conversions and
    // the plain disk copy.
    SysRun second(Program(Store(0, "  S_PUSH \"disk.sav\"\n  S_PUSH \"<memory>m\"\n  CALLSYS 28") +
                              Store(1, "  S_PUSH \"copy.sav\"\n  S_PUSH \"disk.sav\"\n  CALLSYS 28") +
                              Store(2, "  S_PUSH \"<memory>n\"\n  S_PUSH \"copy.sav\"\n  CALLSYS 28"),
                          "\"disk.sav\" \"<memory>m\" \"copy.sav\" \"<memory>n\""));
    SaveBuffer payload;
    ASSERT_TRUE(payload.AppendText("payload"));
    // Goes straight into the machine's store before Run, so the entry has to survive Init for the
    // first copy to find it.
    ASSERT_TRUE(second.vm->SaveStore().Write("", "<memory>m", payload, true));
    ASSERT_TRUE(second.Run());
    EXPECT_EQ(second.Global(0), 1);
    EXPECT_EQ(second.Global(1), 1);
    EXPECT_EQ(second.Global(2), 1);
    const std::string disk = second.folder.Get("save\\disk.sav");
    ASSERT_GE(disk.size(), 8u);
    EXPECT_EQ(disk.substr(0, 4), std::string("GD\x01\x01", 4));
    EXPECT_EQ(second.folder.Get("save\\copy.sav"), disk) << "disk to disk moves the stored bytes";
    SaveBuffer back;
    ASSERT_TRUE(second.vm->SaveStore().Read("<memory>n", "", &back, false));
    // AppendText also stores the closing zero, so seven letters give 8 bytes. The explicit length
    // keeps that zero in the expected string.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.Data()), back.Size()), std::string("payload\0", 8));
}

TEST(SystemCalls, FunctionStackNames) {
    // Call 19 takes a level and pushes a function name. Inside Vec@Add the levels are 0 for
    // itself, 1 for inner, 2 for main and 3 for the bottom marker; 40 lies far beyond the stack
    // and must also give an empty text.
    SysRun run(R"(
GLOB { int g0 int g1 int g2 int g3 int g4 }
FUNC { main  inner  Vec@Add }
MAIN main
CODE {
main:
  CALLFUNC inner
  PUSH 0
  CALLSYS 0
inner:
  CALLFUNC Vec@Add
  RETURN
Vec@Add:
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH 0
  CALLSYS 19
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 1
  PUSH 1
  CALLSYS 19
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 2
  PUSH 2
  CALLSYS 19
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 3
  PUSH 3
  CALLSYS 19
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 4
  PUSH 40
  CALLSYS 19
  ASSIGN
  POP
  RETURN
}
)");
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.GlobalText(0), "Vec@Add") << "the function that calls";
    EXPECT_EQ(run.GlobalText(1), "inner");
    EXPECT_EQ(run.GlobalText(2), "main");
    EXPECT_EQ(run.GlobalText(3), "") << "the stack's bottom marker has no function";
    EXPECT_EQ(run.GlobalText(4), "");
}

TEST(SystemCalls, WithoutTheIniServiceTheCallsThatNeedItPopNothing) {
    for (int k : {1, 2, 8, 9, 12, 14, 16, 26, 27, 28}) {
        // None of the three values is checked as a page or string. A call that popped before
        // testing for the service would lower the depth or report a different error.
        SysRun run(Program("  PUSH 11\n  PUSH 12\n  PUSH 13\n  CALLSYS " + std::to_string(k) + "\n"));
        run.system.withIni = false;
        ASSERT_TRUE(run.Run());
        EXPECT_EQ(run.Errors(), std::vector<std::string>{"IOrvaneIni2インターフェイスがNULLです"}) << k;
        EXPECT_EQ(run.vm->StackDepth(), 3) << k;
    }
}

TEST(SystemCalls, PluggedInCallsReplaceTheBuiltInOnes) {
    SetSystemCall(1, [](CPellamVM& vm) { vm.PushValue(4242); });
    SysRun run(Program(Store(0, "  CALLSYS 1")));
    ASSERT_TRUE(run.Run());
    // Restored before the result is checked, because the replacement is process-wide and later
    // tests would otherwise run it.
    SetSystemCall(1, nullptr);
    EXPECT_EQ(run.Global(0), 4242);
}

// ---------------------------------------------------------------- CMD_SJUMP, ONJUMP

TEST(ScenarioJump, LeavesEveryFrameAndCallsTheScenario) {
    // The jump happens two calls deep, with 1 and 2 still on the value stack. The scenario then
    // asks call 19 for levels 0 and 1, which shows what is left of the return stack.
    SysRun run(R"(
GLOB { int g0 int g1 }
STR0 { "scene" "plain" "none" }
FUNC { main  deep  scene scenario=1  plain }
MAIN main
CODE {
main:
  CALLFUNC deep
  RETURN
deep:
  PUSH 1
  PUSH 2
  S_PUSH "scene"
  CMD_SJUMP
  RETURN
scene:
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH 0
  CALLSYS 19
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 1
  PUSH 1
  CALLSYS 19
  ASSIGN
  POP
  PUSH 0
  CALLSYS 0
plain:
  RETURN
}
)");
    ASSERT_TRUE(run.Run());
    // The message is evaluated only when the expectation fails, and then the list has a first
    // element.
    EXPECT_TRUE(run.Errors().empty()) << run.Errors()[0];
    EXPECT_EQ(run.GlobalText(0), "scene");
    EXPECT_EQ(run.GlobalText(1), "") << "main and deep were left";
    // The two entries are the scenario's own frame and the marker under it that returns to the
    // main function's end.
    EXPECT_EQ(run.vm->ReturnStack().Count(), 2);
    EXPECT_EQ(run.vm->ReturnStack().FromTop(1), kReturnToMain);
    // The jump took the name's page and system.Exit its 0, so the 1 and 2 pushed by deep remain.
    EXPECT_EQ(run.vm->StackDepth(), 2) << "the value stack is not unwound";
}

// The scenario's return ends the main function as main's own return would;
// nothing of the frames that the jump left runs again.
TEST(ScenarioJump, TheScenariosReturnEndsTheMainFunction) {
    // main and deep each set a global of their own behind the point where the jump left them, so
    // either one running again would turn its 0 into 1.
    SysRun run(R"(
GLOB { int scene int mainAgain int deepAgain }
STR0 { "scene" }
FUNC { main  deep  scene scenario=1 }
MAIN main
CODE {
main:
  CALLFUNC deep
  PUSH_GLOBAL_PAGE
  PUSH 1
  PUSH 1
  ASSIGN
  POP
  RETURN
deep:
  S_PUSH "scene"
  CMD_SJUMP
  PUSH_GLOBAL_PAGE
  PUSH 2
  PUSH 1
  ASSIGN
  POP
  RETURN
scene:
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH 1
  ASSIGN
  POP
  RETURN
}
)");
    ASSERT_TRUE(run.Run());
    EXPECT_TRUE(run.Errors().empty()) << run.Errors()[0];
    // Errors filters out the report of main's end, so the full list is counted: that report must
    // appear, and exactly once.
    ASSERT_EQ(run.Dialogs().size(), 1u);
    EXPECT_EQ(MessageOf(run.Dialogs()[0]), MainEnded(0, 1));
    // The end of main released the globals; page 0 held them and is still in the table.
    int32_t g[3] = {-1, -1, -1};
    // The slots are read by page number because Global relies on the live global page. The -1
    // start values keep an unread slot from passing as 0.
    for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(run.vm->Pages().ReadSlot(0, i, &g[i]));
    EXPECT_EQ(g[0], 1);
    EXPECT_EQ(g[1], 0);
    EXPECT_EQ(g[2], 0) << "the code behind the jump ran again";
}

TEST(ScenarioJump, RefusesFunctionsThatAreNotScenariosOrMissing) {
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {
        {"plain", "関数【 plain 】はシナリオ関数ではないのでジャンプできません"},
        {"none", "関数【 none 】は存在しません"},
    };
    for (const Case& c : cases) {
        SysRun run(std::string(R"(
STR0 { "plain" "none" }
FUNC { main  plain }
MAIN main
CODE {
main:
  S_PUSH ")") + c.name + R"("
  CMD_SJUMP
  RETURN
plain:
  RETURN
}
)");
        ASSERT_TRUE(run.Run());
        EXPECT_EQ(run.Errors(), std::vector<std::string>{c.message});
    }
    // 31 is no page at all, so the jump fails before there is a name to look up.
    SysRun missing(Program("  PUSH 31\n  CMD_SJUMP\n"));
    ASSERT_TRUE(missing.Run());
    EXPECT_EQ(missing.Errors(), std::vector<std::string>{"ページフレームの取得に失敗１：命令コード【 CMD_SJUMP 】"});
}

// The function named 0 runs before main as a nested run that must finish before its caller can go
// on. A jump would discard frames that this caller still needs, so it is refused.
TEST(ScenarioJump, RefusedInsideARunToCompletion) {
    // The global constructor runs nested, like struct constructors and comparisons.
    SysRun run(R"(
GLOB { int g0 }
STR0 { "scene" }
FUNC { main  0  scene scenario=1 }
MAIN main
CODE {
main:
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH 1
  ASSIGN
  POP
  PUSH 0
  CALLSYS 0
0:
  S_PUSH "scene"
  CMD_SJUMP
  RETURN
scene:
  PUSH 0
  CALLSYS 0
}
)");
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.Errors(), std::vector<std::string>{
                                "関数【 scene 】へのジャンプは入れ子の呼び出しの中ではできません：命令コード【 CMD_SJUMP 】"});
    EXPECT_EQ(run.Global(0), 0) << "the script stays stopped";
    // Both scene and main end in system.Exit, so a count of 0 shows that neither got that far.
    EXPECT_EQ(run.system.services.shutdowns, 0);
}

TEST(OnJump, WithoutAHandlerTheStackIsUntouched) {
    // The program has no OJMP entry, so ONJUMP does nothing and the 8 stays at the bottom of the
    // stack.
    SysRun run(Program("  PUSH 8\n  ONJUMP\n" + Store(0, "  PUSH 1")));
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.Global(0), 1);
    EXPECT_EQ(run.vm->StackDepth(), 1);
    EXPECT_EQ(run.vm->StackBase()[0], 8);
}

TEST(OnJump, CallsTheHandlerWithTheValue) {
    // ONJUMP pops 21 and passes it as the handler's argument v; the handler stores 21 * 2 = 42 in
    // g0. Its RETURN leaves no value, so main goes on with an empty stack.
    SysRun run(R"(
GLOB { int g0 int g1 }
FUNC { main  onjump args=1 { int v }  two args=2 { int a int b } }
OJMP onjump
MAIN main
CODE {
main:
  PUSH 21
  ONJUMP
  PUSH_GLOBAL_PAGE
  PUSH 1
  PUSH 5
  ASSIGN
  POP
  PUSH 0
  CALLSYS 0
onjump:
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH 2
  MUL
  ASSIGN
  POP
  RETURN
two:
  RETURN
}
)");
    ASSERT_TRUE(run.Run());
    EXPECT_TRUE(run.Errors().empty());
    EXPECT_EQ(run.Global(0), 42);
    EXPECT_EQ(run.Global(1), 5) << "the handler returns behind ONJUMP";
    EXPECT_EQ(run.vm->StackDepth(), 0);

    // A handler with two parameters is not called and no error is reported. ONJUMP still pops the
    // 2 on top, so only the 1 is left at the end.
    SysRun wrongArity(R"(
FUNC { main  two args=2 { int a int b } }
OJMP two
MAIN main
CODE {
main:
  PUSH 1
  PUSH 2
  ONJUMP
  PUSH 0
  CALLSYS 0
two:
  RETURN
}
)");
    ASSERT_TRUE(wrongArity.Run());
    EXPECT_TRUE(wrongArity.Errors().empty());
    EXPECT_EQ(wrongArity.vm->StackDepth(), 1) << "the value stays popped";
}

}  // namespace
}  // namespace orvanevm::testing
