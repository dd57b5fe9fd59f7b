// A headless test debugger over the machine's debugger objects: it installs
// a trace callback, pauses at an offset, looks at the call stack, the pages
// and the names, steps one instruction and resumes.
#include "vm/debug/debug_interfaces.h"
#include "tests/support/machine_test_support.h"

namespace orvanevm::testing {
namespace {

const char* const kProgram = R"(
KEYC 0x77
GLOB { int g0  string name }
STRT { Box { int w  float h } }
FUNC { main  f args=1 { int a  string s } }
MAIN main
CODE {
main:
  PUSH 5
  CALLFUNC f
  POP
  PUSH 0
  CALLSYS 0
f:
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH 3
  ASSIGN
  POP
  PUSH 1
  RETURN
}
)";

std::string DebugHeader(uint32_t key) {
    std::string h = "VDBG";
    h += std::string("\x03\x00\x00\x00", 4);
    h += "KEYC";
    for (int k = 0; k < 4; ++k) h += char(key >> (8 * k));
    return h;
}

// A pump that lets the test debugger act while the machine waits for messages.
class DebuggerPump : public IWinMsg2 {
public:
    bool Peek() override {
        ++peeks;
        if (onPeek) onPeek();
        return peeks < 10000;
    }
    bool IsAlive() override { return true; }
    std::function<void()> onPeek;
    int peeks = 0;
};

class PumpSystem : public FakeMainSystem {
public:
    void* GetInterface(const InterfaceID& id) override {
        if (IsEqualInterfaceID(id, IID_WinMsg2)) return static_cast<IWinMsg2*>(&pump);
        return FakeMainSystem::GetInterface(id);
    }
    DebuggerPump pump;
};

class TestDebugger : public IVMTraceCallback {
public:
    bool OnTrace(int offset) override {
        offsets.push_back(offset);
        if (offset == pauseAt && !paused) {
            debug->Pause();
            paused = true;
        }
        return true;
    }
    IVMDebug* debug = nullptr;
    int pauseAt = -1;
    bool paused = false;
    std::vector<int> offsets;
};

TEST(Debugger, PausesAtAnOffsetStepsOneInstructionAndReadsTheMachine) {
    MachineRun run(kProgram);
    run.folder.Put("code.DebugA", DebugHeader(0x77));
    PumpSystem system;
    ASSERT_TRUE(run.vm->Init(&system));
    CPellamVM& vm = *run.vm;
    ASSERT_TRUE(vm.IsDebugMode());

    auto* debug = static_cast<IVMDebug*>(vm.GetInterface(IID_VMDebug));
    auto* pages = static_cast<IVMDebugPage3*>(vm.GetInterface(IID_VMDebugPage3));
    auto* file = static_cast<IVMDebugVdbFile*>(vm.GetInterface(IID_VMDebugVdbFile));
    auto* trace = static_cast<IVMSetTraceCallback*>(vm.GetInterface(IID_VMSetTraceCallback));
    ASSERT_TRUE(debug && pages && file && trace);
    EXPECT_EQ(vm.GetInterface(IID_VMDebugPage), static_cast<void*>(static_cast<IVMDebugPage*>(pages)));
    EXPECT_EQ(vm.GetInterface(IID_VMDebugPage2), static_cast<void*>(static_cast<IVMDebugPage2*>(pages)));

    int32_t f = -1, mainFn = -1;
    ASSERT_TRUE(vm.Image().FindFunctionNumber("f", &f));
    ASSERT_TRUE(vm.Image().FindFunctionNumber("main", &mainFn));
    const int32_t stop = vm.Image().GetFunction(f)->entry + 2;  // behind PUSH_GLOBAL_PAGE

    TestDebugger dbg;
    dbg.debug = debug;
    dbg.pauseAt = stop;
    EXPECT_TRUE(trace->SetTraceCallback(&dbg)) << "debug mode: the machine moves to its step loop";
    EXPECT_EQ(vm.GetRunState(), kStepLoop);

    int phase = 0;
    size_t tracesAtStep = 0;
    system.pump.onPeek = [&] {
        if (vm.RunFlag()) return;
        if (phase == 0) {
            phase = 1;
            EXPECT_EQ(debug->GetIP(), stop);
            // The call stack: f's page on top, then main's, then the bottom marker.
            EXPECT_EQ(pages->GetCallDepth(), 3);
            const int local = pages->GetCallStack(0);
            EXPECT_EQ(local, pages->GetCurrentLocalPage());
            EXPECT_EQ(local, pages->GetCurrentPage());
            EXPECT_EQ(pages->GetCallStack(pages->GetCallDepth()), -1);
            EXPECT_EQ(pages->GetCallStack(2), -1);
            EXPECT_EQ(pages->GetCallStack(-1), -1);
            EXPECT_EQ(pages->GetPageFunction(local), f);
            EXPECT_EQ(pages->GetPageFunction(pages->GetCallStack(1)), mainFn);
            EXPECT_EQ(std::string(file->GetFunctionName(pages->GetPageFunction(local))), "f");
            EXPECT_EQ(pages->GetPageKind(local), kLocalPage);
            EXPECT_EQ(pages->GetPageRefCount(local), 1);
            EXPECT_EQ(pages->GetPageAttribute(local), -1);
            EXPECT_EQ(pages->GetCurrentStructPage(), -1);
            // The local page's slots: the argument and the string variable's page.
            IMemory* slots = pages->GetPage(local);
            ASSERT_NE(slots, nullptr);
            EXPECT_EQ(pages->GetPage(local), slots) << "made once, kept in the page";
            ASSERT_EQ(slots->GetSize(), 8);
            int32_t words[2];
            std::memcpy(words, slots->GetBuffer(), 8);
            EXPECT_EQ(words[0], 5);
            EXPECT_EQ(pages->GetPageKind(words[1]), kStringPage);
            EXPECT_EQ(slots->Release(), 0);
            EXPECT_EQ(slots->Release(), 0) << "never below 0, never deleted";
            const int g = pages->GetGlobalPage();
            EXPECT_EQ(pages->GetPageKind(g), kGlobalPage);
            EXPECT_GE(pages->GetNumofPage(), 4);
            // Names and types from the image.
            EXPECT_EQ(file->GetNumofLocalVariable(f), 2);
            EXPECT_EQ(std::string(file->GetLocalVariableName(f, 1)), "s");
            EXPECT_EQ(file->GetLocalVariableType(f, 1), 12);
            EXPECT_EQ(file->GetLocalVariableType(f, 2), -1);
            EXPECT_EQ(file->GetNumofGlobal(), 2);
            EXPECT_EQ(std::string(file->GetGlobalName(1)), "name");
            EXPECT_EQ(file->GetGlobalType(0), 10);
            EXPECT_EQ(std::string(file->GetStructName(0)), "Box");
            EXPECT_EQ(file->GetNumofStructMember(0), 2);
            EXPECT_EQ(file->GetStructMemberType(0, 1), 11);
            EXPECT_EQ(std::string(file->GetStructMemberName(0, 0)), "w");
            tracesAtStep = dbg.offsets.size();
            debug->Step();
        } else if (phase == 1) {
            phase = 2;
            // Exactly one instruction ran (PUSH 0: six bytes), then the loop paused again.
            EXPECT_EQ(dbg.offsets.size(), tracesAtStep + 1);
            EXPECT_EQ(debug->GetIP(), stop + 6);
            EXPECT_EQ(vm.StackDepth(), 2) << "the global page number and the 0";
            EXPECT_EQ(run.Slot(pages->GetGlobalPage(), 0), 0) << "the assignment has not run";
            debug->Resume();
        }
    };
    ASSERT_TRUE(vm.Run());
    EXPECT_EQ(phase, 2);
    EXPECT_EQ(run.Slot(pages->GetGlobalPage(), 0), 3);
    EXPECT_TRUE(run.Errors().empty());
    EXPECT_TRUE(trace->SetTraceCallback(nullptr));
}

TEST(Debugger, AnswersForWhatDoesNotExist) {
    MachineRun run(kProgram);
    ASSERT_TRUE(run.Init());
    // Key 0x77 against no debug file: no debugger objects.
    EXPECT_EQ(run.vm->GetInterface(IID_VMDebug), nullptr);
    EXPECT_EQ(run.vm->GetInterface(IID_VMDebugPage), nullptr);
    EXPECT_NE(run.vm->RequestDebugInterface(IID_VMDebugPage2, false), nullptr) << "the machine's own use";
    EXPECT_EQ(run.vm->RequestDebugInterface(IID_VMDebugPage2, true), nullptr);

    DebugInterfaces& d = run.vm->Debug();
    EXPECT_EQ(d.Query(IID_VMGlobal), nullptr);
    EXPECT_EQ(d.page.GetPageKind(-1), -1);
    EXPECT_EQ(d.page.GetPage(-1), nullptr);
    EXPECT_EQ(d.page.GetPageKind(1 << 20), -1);
    EXPECT_EQ(d.page.GetPageFunction(-1), -1);
    EXPECT_EQ(d.page.GetArrayRank(-1), -1);
    EXPECT_EQ(d.file.GetNumofStructMember(9), 0);
    EXPECT_EQ(d.file.GetStructMemberType(9, 0), -1);
    EXPECT_EQ(d.file.GetStructMemberName(9, 0), nullptr);
    EXPECT_EQ(d.file.GetFunctionName(99), nullptr);
    EXPECT_EQ(d.file.GetNumofLocalVariable(-1), -1);
    EXPECT_EQ(d.file.GetGlobalName(-1), nullptr);
    // Only main's frame so far: the bottom marker counts.
    EXPECT_EQ(d.page.GetCallDepth(), 2);
    EXPECT_EQ(d.page.GetCallStack(0), d.page.GetCurrentLocalPage());

    IMemory* global = d.page.GetPage(d.page.GetGlobalPage());
    ASSERT_NE(global, nullptr);
    EXPECT_FALSE(global->Alloc(-1));
    EXPECT_FALSE(global->Resize(-1));
    EXPECT_EQ(global->AddRef(), 2);
}

TEST(Debugger, AnotherKeyInTheDebugFileGivesNoDebugger) {
    MachineRun run(kProgram);
    run.folder.Put("code.DebugA", DebugHeader(0x78));
    ASSERT_TRUE(run.Init());
    EXPECT_FALSE(run.vm->IsDebugMode());
    EXPECT_EQ(run.vm->GetInterface(IID_VMDebug), nullptr);
    EXPECT_EQ(run.vm->GetInterface(IID_VMDebugVdbFile), nullptr);
}

}  // namespace
}  // namespace orvanevm::testing
