// Native calls through the machine: call instructions of assembled programs.
#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "vm/image/hll.h"
#include "tests/support/machine_test_support.h"
#include "tests/support/save_test_support.h"
#include "include/native.h"
#include "vm/native/native_instruction.h"
#include "include/vm_services.h"

namespace orvanevm::testing {
namespace {

CPellamVM* g_vm = nullptr;
int g_calls = 0;

int MT_Add(int a, int b) {
    ++g_calls;
    return a + b;
}
int MT_Sub(int a, int b) { return a - b; }
int MT_Mix3(int a, int b, int c) { return a * 100 + b * 10 + c; }
float MT_Half(float x) { return x / 2; }
native::BoolWord MT_Bool(int v) { return {v}; }
native::LongInt MT_Long(int v) { return {v}; }
void MT_Refs(int* i, float* f, native::LongIntRef l) {
    *i += 1;
    *f *= 2;
    *l.value = -1;
}
int MT_26(int a0, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9, int a10, int a11, int a12,
          int a13, int a14, int a15, int a16, int a17, int a18, int a19, int a20, int a21, int a22, int a23, int a24,
          int a25) {
    return a0 * 1000 + a1 * 100 + a24 * 10 + a25 + (a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10 + a11 + a12 + a13 +
                                                     a14 + a15 + a16 + a17 + a18 + a19 + a20 + a21 + a22 + a23) * 0;
}
// A library reporting through the machine's error box in the middle of a call.
bool MT_Complain(IMainSystem* system, int code) {
    auto* box = static_cast<IErrorMsgBox*>(g_vm->GetInterface(IID_ErrorMsgBox));
    if (!box || !system) return false;
    box->Show(code == 1 ? "MT_Complain: 100%d" : "other");
    return true;
}

void MT_SetText(native::StringRef s, int n) { s->Set(n == 1 ? "一" : "many"); }
int MT_Length(IString* s) { return int(std::strlen(s->Get())); }
int MT_Members(native::StructRef s) {
    int32_t v = 5;
    s->Set(0, &v);
    return s->GetNumof();
}
void MT_Fill(native::IntArrayRef a, int n) {
    const int dims[] = {n};
    a->Alloc(dims, 1);
    for (int i = 0; i < n; ++i) a->Set(i, &i);
}
struct Text : IString {
    const char* Get() override { return "返した文字列"; }
    void Set(const char*) override {}
} g_text;
IString* MT_Name() { return &g_text; }
int MT_Seven() { return 7; }
// A library that moves what the dispatcher reads pages through: the global
// page's or the current local page's block grown far (so that it moves),
// or the page table grown by thousands of pages made and released again.
int MT_Move(int what) {
    CMemoryFrameManager& pages = g_vm->Pages();
    if (what == 1 || what == 2) {
        CMemoryFrame* page = what == 1 ? g_vm->GlobalPage() : g_vm->LocalPage();
        const uint32_t bytes = page->block.size;
        std::vector<uint8_t> keep(page->block.data, page->block.data + bytes);
        pages.ResizeBytes(page, 1 << 20);  // beyond any small block's room: a new place
        pages.ResizeBytes(page, bytes);
        std::memcpy(page->block.data, keep.data(), bytes);
    } else if (what == 3) {
        std::vector<int32_t> made;
        for (int i = 0; i < 5000; ++i) made.push_back(pages.CreateStringPage());
        for (int32_t p : made) pages.ReleasePage(p);
    }
    return what * 10;
}
// The frames as a library sees them: depth, pages, kinds and return entries.
std::string g_frames;
int MT_Frames() {
    auto list = [](const FixedStack& stack) {
        std::string out;
        for (int32_t d = stack.Count() - 1; d >= 0; --d) out += " " + std::to_string(stack.FromTop(d));
        return out;
    };
    g_frames += "depth " + std::to_string(g_vm->CallDepth()) + " local" + list(g_vm->LocalPageStack()) + " kind" +
                list(g_vm->CallKindStack()) + " return" + list(g_vm->ReturnStack()) + " page " +
                std::to_string(g_vm->LocalPageNumber()) + "\n";
    return g_vm->CallDepth();
}
// The page manager as a library sees it: free numbers (bottom first), pooled objects, live pages.
std::string g_pages;
int MT_Pages() {
    CMemoryFrameManager& pages = g_vm->Pages();
    g_pages += "free";
    for (int32_t p : pages.FreeNumbers()) g_pages += " " + std::to_string(p);
    g_pages += " pool " + std::to_string(pages.PoolSize()) + " live " + std::to_string(pages.CountLivePages()) + "\n";
    return 0;
}

// Two-word functions giving an int, for the form that stores a call's result
// straight into a local slot: one that moves pages (as MT_Move), one that
// runs script code, one that reports an error when i reaches `at`, one that
// looks at the frames.
int MT_Move2(int i, int what) { return MT_Move(what) + i; }
int MT_Reenter(int i, int function) {
    int32_t result = -1;
    if (!g_vm->CallCompare(function, i, 1, &result)) return -2;
    return result;
}
int MT_Fail(int i, int at) {
    if (i == at) g_vm->ReportMachineError("MT_Fail %d", i);
    return i * 2;
}
int MT_Frames2(int i, int) { return MT_Frames() * 100 + i + g_vm->StackDepth() * 10000; }

const NativeFunction kMachineTest[] = {
    MOORVALE_NATIVE(MT_Move2), MOORVALE_NATIVE(MT_Reenter), MOORVALE_NATIVE(MT_Fail), MOORVALE_NATIVE(MT_Frames2),
    MOORVALE_NATIVE(MT_SetText), MOORVALE_NATIVE(MT_Length), MOORVALE_NATIVE(MT_Members), MOORVALE_NATIVE(MT_Fill), MOORVALE_NATIVE(MT_Name),
    MOORVALE_NATIVE(MT_Add), MOORVALE_NATIVE(MT_Half), MOORVALE_NATIVE(MT_Bool), MOORVALE_NATIVE(MT_Long),
    MOORVALE_NATIVE(MT_Refs), MOORVALE_NATIVE(MT_26), MOORVALE_NATIVE(MT_Complain),
    MOORVALE_NATIVE(MT_Seven), MOORVALE_NATIVE(MT_Sub), MOORVALE_NATIVE(MT_Mix3), MOORVALE_NATIVE(MT_Move),
    MOORVALE_NATIVE(MT_Frames), MOORVALE_NATIVE(MT_Pages),
};

class Registry : public ILibraryRegistry {
public:
    bool IsBuiltInLibrary(const std::string& library, HLLBinding* binding) override {
        binding->moduleName = library;
        return library == "MachineTest";
    }
    const NativeFunction* GetBuiltInLibraryFunction(const HLLBinding&, const std::string& function) override {
        return FindNativeFunction(kMachineTest, std::size(kMachineTest), function.c_str());
    }
};

struct Scope {
    Registry registry;
    Scope() {
        InstallNativeCallInstruction();
        SetScriptLibraryRegistry(&registry);
        g_calls = 0;
    }
    ~Scope() { SetScriptLibraryRegistry(nullptr); }
};

const char kDeclarations[] = R"(
HLL0 { MachineTest {
  MT_Add ret=int { int a  int b }
  MT_Half ret=float { float x }
  MT_Bool ret=bool { int v }
  MT_Long ret=lint { int v }
  MT_Refs { ref_int i  ref_float f  ref_lint l }
  MT_26 ret=int { int a0 int a1 int a2 int a3 int a4 int a5 int a6 int a7 int a8 int a9 int a10 int a11 int a12
                  int a13 int a14 int a15 int a16 int a17 int a18 int a19 int a20 int a21 int a22 int a23 int a24 int a25 }
  MT_Complain ret=bool { mainsystem s  int code }
  MT_SetText { ref_string s  int n }
  MT_Length ret=int { string s }
  MT_Members ret=int { ref_struct s }
  MT_Fill { ref_int_array a  int n }
  MT_Name ret=string
  MT_Seven ret=int
  MT_Sub ret=int { int a  int b }
  MT_Mix3 ret=int { int a  int b  int c }
  MT_Move ret=int { int what }
  MT_Frames ret=int
  MT_Pages ret=int
  MT_Move2 ret=int { int i  int what }
  MT_Reenter ret=int { int i  int function }
  MT_Fail ret=int { int i  int at }
  MT_Frames2 ret=int { int i  int unused }
} }
)";

// Stores the result of the code into global slot g.
std::string Store(int g, const std::string& code) {
    return "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(g) + "\n" + code + "  ASSIGN\n  POP\n";
}

TEST(NativeMachine, EveryResultKindAndReferencesThroughCallInstructions) {
    Scope scope;
    std::string pushes26;
    for (int i = 0; i < 26; ++i) pushes26 += "  PUSH " + std::to_string(i % 10) + "\n";
    MachineRun run(std::string("VERS 6\nFUNC { main }\nMAIN main\n"
                               "GLOB { int sum  float half  bool b  lint l  int r26  int ri  float rf  lint rl }\n") +
                   kDeclarations + "CODE {\nmain:\n" +
                   Store(0, "  PUSH -7\n  PUSH 2\n  CALLHLL MachineTest MT_Add\n") +
                   Store(1, "  F_PUSH 3.0\n  CALLHLL MachineTest MT_Half\n") +
                   Store(2, "  PUSH 256\n  CALLHLL MachineTest MT_Bool\n") +
                   Store(3, "  PUSH -5\n  CALLHLL MachineTest MT_Long\n") +
                   Store(4, pushes26 + "  CALLHLL MachineTest MT_26\n") +
                   "  PUSH_GLOBAL_PAGE\n  PUSH 5\n  PUSH_GLOBAL_PAGE\n  PUSH 6\n  PUSH_GLOBAL_PAGE\n  PUSH 7\n"
                   "  CALLHLL MachineTest MT_Refs\n"
                   "  RETURN\n}\n");
    ASSERT_TRUE(run.Init());
    run.vm->Pages().WriteSlot(0, 5, 41);
    run.vm->Pages().WriteSlot(0, 6, std::bit_cast<int32_t>(1.5f));
    run.vm->Pages().WriteSlot(0, 7, 9);
    run.vm->Run();
    EXPECT_EQ(run.Errors(), std::vector<std::string>{MainEnded(0, 1)});
    EXPECT_EQ(run.Slot(0, 0), -5);
    EXPECT_EQ(run.FloatSlot(0, 1), 1.5f);
    EXPECT_EQ(run.Slot(0, 2), 0);  // bool 0x100: the low 8 bits
    EXPECT_EQ(run.Slot(0, 3), 0);  // long int -5
    EXPECT_EQ(run.Slot(0, 4), 0 * 1000 + 1 * 100 + 4 * 10 + 5);
    EXPECT_EQ(run.Slot(0, 5), 42);
    EXPECT_EQ(run.FloatSlot(0, 6), 3.0f);
    EXPECT_EQ(run.Slot(0, 7), -1);
}

// The dispatcher's word calls of none, one, two and three parameters: each
// word reaches its own parameter, the first pushed the first.
TEST(NativeMachine, PlainWordCallsPassEveryWordInItsPlace) {
    Scope scope;
    MachineRun run(std::string("VERS 6\nFUNC { main }\nMAIN main\nGLOB { int a  int b  int c  int d }\n") +
                   kDeclarations + "CODE {\nmain:\n" + Store(0, "  CALLHLL MachineTest MT_Seven\n") +
                   Store(1, "  PUSH 256\n  CALLHLL MachineTest MT_Bool\n") +
                   Store(2, "  PUSH 10\n  PUSH 3\n  CALLHLL MachineTest MT_Sub\n") +
                   Store(3, "  PUSH 1\n  PUSH 2\n  PUSH 3\n  CALLHLL MachineTest MT_Mix3\n") + "  RETURN\n}\n");
    ASSERT_TRUE(run.Init());
    run.vm->Run();
    EXPECT_EQ(run.Errors(), std::vector<std::string>{MainEnded(0, 1)});
    EXPECT_EQ(run.Slot(0, 0), 7);
    EXPECT_EQ(run.Slot(0, 1), 0);
    EXPECT_EQ(run.Slot(0, 2), 7);
    EXPECT_EQ(run.Slot(0, 3), 123);
}

// After a word call whose library moved the global or local page's block or
// grew the page table, the next instructions store and read through the
// pages as they are now (the fused slot forms and the table lookup alike).
TEST(NativeMachine, WordCallsThatMovePagesAreFollowedByTheirNewPlaces) {
    Scope scope;
    MachineRun run(std::string("VERS 6\nFUNC { main { int a  int b } }\nMAIN main\nGLOB { int x  int y  int z  int w }\n") +
                   kDeclarations + "CODE {\nmain:\n" + Store(0, "  PUSH 1\n  CALLHLL MachineTest MT_Move\n") +
                   "  PUSH_LOCAL_PAGE\n  PUSH 0\n  PUSH 2\n  CALLHLL MachineTest MT_Move\n  ASSIGN\n  POP\n"
                   "  PUSH_LOCAL_PAGE\n  PUSH 1\n  PUSH 3\n  CALLHLL MachineTest MT_Move\n  ASSIGN\n  POP\n" +
                   Store(1, "  PUSH_LOCAL_PAGE\n  PUSH 0\n  REF\n") +
                   // The page number under its slot index, so that REF looks it up in the table.
                   Store(2, "  PUSH 1\n  PUSH_LOCAL_PAGE\n  SWAP\n  REF\n") +
                   Store(3, "  PUSH 3\n  CALLHLL MachineTest MT_Move\n  PUSH 0\n  PUSH_GLOBAL_PAGE\n  SWAP\n  REF\n  ADD\n") +
                   "  RETURN\n}\n");
    ASSERT_TRUE(run.Init());
    g_vm = run.vm.get();
    run.vm->Run();
    g_vm = nullptr;
    EXPECT_EQ(run.Errors(), std::vector<std::string>{MainEnded(0, 1)});
    EXPECT_EQ(run.Slot(0, 0), 10);
    EXPECT_EQ(run.Slot(0, 1), 20);
    EXPECT_EQ(run.Slot(0, 2), 30);
    EXPECT_EQ(run.Slot(0, 3), 40);
}

// A library called at the bottom of a recursion of plain-word functions sees
// every frame of it on the frame stacks, in a free run as in one-instruction
// steps, and the returns after it still unwind to main.
TEST(NativeMachine, CallsDeepInPlainRecursionSeeEveryFrame) {
    Scope scope;
    const std::string source = std::string("VERS 6\nFUNC { main  down args=1 ret=int { int n } }\nMAIN main\n"
                                           "GLOB { int depth  int sum }\n") +
                               kDeclarations + R"(CODE {
main:
)" + Store(1, "  PUSH 3\n  CALLFUNC down\n") +
                               R"(  RETURN
down:
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  JUMP_IF_NONZERO deeper
)" + Store(0, "  CALLHLL MachineTest MT_Frames\n") +
                               R"(  PUSH 100
  RETURN
deeper:
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH 1
  SUB
  CALLFUNC down
  CALLHLL MachineTest MT_Frames
  POP
  ADD
  RETURN
}
)";
    std::string seen[2];
    for (int step = 0; step < 2; ++step) {
        MachineRun run(source);
        run.system.winMsg.answersTrue = 400;  // the step loop's turns
        ASSERT_TRUE(run.Init());
        g_vm = run.vm.get();
        g_frames.clear();
        if (step) run.vm->SetRunState(kStepLoop);
        run.vm->Run();
        g_vm = nullptr;
        EXPECT_EQ(run.Errors(), std::vector<std::string>{MainEnded(0, 1)});
        EXPECT_EQ(run.Slot(0, 0), 6);  // main at 2, then down(3) .. down(0)
        EXPECT_EQ(run.Slot(0, 1), 106);
        seen[step] = g_frames;
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_NE(seen[0].find("depth 6 local -1 "), std::string::npos) << seen[0];
    EXPECT_NE(seen[0].find(" kind 4 0 1 1 1 1 return -1 20 106 106 106 page 5\n"), std::string::npos) << seen[0];
}

// A local slot set from a two-word function of another slot and a constant
// is done in one step of a free run: with functions that move pages, run
// script code (which does the same in its nested run), report an error or
// look at the frames, the free run ends as one-instruction steps do, with
// the same frames seen and the same boxes.
TEST(NativeMachine, CallResultsStoredInLocalSlotsAsInOneInstructionSteps) {
    Scope scope;
    auto set = [](int k, int j, const std::string& fn, int v) {
        return "  PUSH_LOCAL_PAGE\n  PUSH " + std::to_string(k) + "\n  PUSH_LOCAL_PAGE\n  PUSH " + std::to_string(j) +
               "\n  REF\n  PUSH " + std::to_string(v) + "\n  CALLHLL MachineTest " + fn + "\n  ASSIGN\n  POP\n";
    };
    auto add = [](int g, int k) {
        return "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(g) + "\n  PUSH_LOCAL_PAGE\n  PUSH " + std::to_string(k) +
               "\n  REF\n  PLUSA\n  POP\n";
    };
  for (int failAt : {7, 100}) {
    const std::string source =
        std::string("VERS 6\nFUNC { main { int i int a int b int c int d int e }  cmp args=2 ret=int { int x int y int z } }\n"
                    "MAIN main\nGLOB { int s  int t  int u  int v  int w }\n") +
        kDeclarations + "CODE {\nmain:\nloop:\n" + set(1, 0, "MT_Add", 3) + set(2, 0, "MT_Move2", 1) + add(1, 2) +
        set(2, 0, "MT_Move2", 2) + add(1, 2) + set(2, 0, "MT_Move2", 3) + add(1, 2) + set(3, 0, "MT_Reenter", 1) +
        add(2, 3) + set(4, 0, "MT_Fail", failAt) + add(3, 4) + set(5, 0, "MT_Frames2", 0) + add(4, 5) + add(0, 1) +
        // a slot out of the page's range: the plain instructions' error
        "  PUSH_LOCAL_PAGE\n  PUSH 0\n  REF\n  PUSH 9\n  EQ\n  JUMP_IF_ZERO next\n" + set(6, 0, "MT_Add", 1) +
        "next:\n  PUSH_LOCAL_PAGE\n  PUSH 0\n  INC\n  PUSH_LOCAL_PAGE\n  PUSH 0\n  REF\n  PUSH 12\n  LT\n"
        "  JUMP_IF_NONZERO loop\n  RETURN\n"
        "cmp:\n" + set(2, 0, "MT_Add", 7) + set(2, 2, "MT_Frames2", 0) +
        "  PUSH_LOCAL_PAGE\n  PUSH 2\n  REF\n  PUSH_LOCAL_PAGE\n  PUSH 1\n  REF\n  ADD\n  RETURN\n}\n";
    std::string seen[2], state[2];
    std::vector<std::string> boxes[2];
    for (int step = 0; step < 2; ++step) {
        MachineRun run(source);
        run.system.winMsg.answersTrue = 150;  // the step loop's turns
        ASSERT_TRUE(run.Init());
        g_vm = run.vm.get();
        g_frames.clear();
        g_calls = 0;
        if (step) run.vm->SetRunState(kStepLoop);
        run.vm->Run();
        g_vm = nullptr;
        seen[step] = g_frames + " calls " + std::to_string(g_calls);
        state[step] = DumpMachine(*run.vm);
        boxes[step] = run.Errors();
        for (const std::string& b : run.Boxes()) boxes[step].push_back(b);
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(state[0], state[1]);
    EXPECT_EQ(boxes[0], boxes[1]);
    // The native's error stops the script in the eighth turn (its result
    // pushed), or the slot out of range in the tenth.
    EXPECT_NE(state[0].find(failAt == 7 ? "values 1 4 14\n" : "values\n"), std::string::npos) << state[0];
    EXPECT_NE(state[0].find(failAt == 7 ? "\n1: kind 1 ref 1 owner 0 tmp 0 level -1 type -1 es -1 rank -1 alloc 0 dtor 0 this -1 types 10 10 10 10 10 10 data 07 00 00 00 "
                                        : "\n1: kind 1 ref 1 owner 0 tmp 0 level -1 type -1 es -1 rank -1 alloc 0 dtor 0 this -1 types 10 10 10 10 10 10 data 09 00 00 00 "),
              std::string::npos) << state[0];
  }
}

// More call sites than the machine remembers entries for, of three
// functions in turn and run twice: every call reaches its own function.
TEST(NativeMachine, ManyCallSitesEachCallTheirOwnFunction) {
    Scope scope;
    std::string body;
    uint32_t expected = 0;
    // Which function a site calls, and padding, vary so that sites of different functions share slots.
    auto which = [](int k) { return (k * 7 + k / 3) % 3; };
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < 150; ++k)
            expected = expected * 3u + uint32_t(which(k) == 0 ? k - 1 : which(k) == 1 ? k + 1000 : k * 100 + 12);
    const char* const calls[] = {"  PUSH 1\n  CALLHLL MachineTest MT_Sub\n",
                                 "  PUSH 1000\n  CALLHLL MachineTest MT_Add\n",
                                 "  PUSH 1\n  PUSH 2\n  CALLHLL MachineTest MT_Mix3\n"};
    int adds = 0;
    for (int k = 0; k < 150; ++k) {
        body += "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n  REF\n  PUSH 3\n  MUL\n  PUSH " +
                std::to_string(k) + "\n";
        for (int pad = 0; pad < k % 3; ++pad) body += "  DUP\n  POP\n";
        body += calls[which(k)] + std::string("  ADD\n  ASSIGN\n  POP\n");
        adds += which(k) == 1;
    }
    MachineRun run(std::string("VERS 6\nFUNC { main }\nMAIN main\nGLOB { int s  int round }\n") + kDeclarations +
                   "CODE {\nmain:\nagain:\n" + body +
                   "  PUSH_GLOBAL_PAGE\n  PUSH 1\n  INC\n  PUSH_GLOBAL_PAGE\n  PUSH 1\n  REF\n  PUSH 2\n  LT\n"
                   "  JUMP_IF_NONZERO again\n  RETURN\n}\n");
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.Errors(), std::vector<std::string>{MainEnded(0, 1)});
    EXPECT_EQ(uint32_t(run.Slot(0, 0)), expected);
    EXPECT_EQ(g_calls, 2 * adds);
}

// Returns from plain-word functions free their pages as the general path
// does, whatever calls follow: a library then sees the same free numbers,
// pool and live pages in a free run as in one-instruction steps, and a read
// of a returned function's page fails alike.
TEST(NativeMachine, PagesOfReturnedPlainCallsAreFreedInReturnOrder) {
    Scope scope;
    const std::string source =
        std::string("VERS 6\nFUNC { main  down args=1 ret=int { int n }  other args=1 ret=int { int m  int k }"
                    "  mine ret=int { int x } }\nMAIN main\nGLOB { int a  int b  int c  int d  int e }\n") +
        kDeclarations + "CODE {\nmain:\n" + Store(0, "  PUSH 4\n  CALLFUNC down\n") +
        Store(4, "  CALLHLL MachineTest MT_Pages\n") + Store(1, "  PUSH 5\n  CALLFUNC other\n") +
        Store(4, "  CALLHLL MachineTest MT_Pages\n") + Store(2, "  PUSH 2\n  CALLFUNC down\n  PUSH 1\n  CALLFUNC down\n  ADD\n") +
        Store(4, "  CALLHLL MachineTest MT_Pages\n") + Store(3, "  CALLFUNC mine\n  PUSH 0\n  REF\n") + R"(  RETURN
down:
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  JUMP_IF_NONZERO deeper
  PUSH 100
  RETURN
deeper:
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH 1
  SUB
  CALLFUNC down
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH 2
  SUB
  PUSH 0
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH 1
  GT
  JUMP_IF_ZERO skip
  POP
  CALLFUNC down
  PUSH 0
skip:
  POP
  ADD
  RETURN
other:
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH 2
  MUL
  RETURN
mine:
  PUSH_LOCAL_PAGE
  RETURN
}
)";
    std::string seen[2];
    std::vector<std::string> errors[2];
    for (int step = 0; step < 2; ++step) {
        MachineRun run(source);
        run.system.winMsg.answersTrue = 400;  // the step loop's turns
        ASSERT_TRUE(run.Init());
        g_vm = run.vm.get();
        g_pages.clear();
        if (step) run.vm->SetRunState(kStepLoop);
        run.vm->Run();
        g_vm = nullptr;
        errors[step] = run.Errors();
        for (const std::string& box : run.Boxes()) errors[step].push_back(box);
        EXPECT_EQ(run.Slot(0, 0), 497);  // down(n) = down(n - 1) + (n > 1 ? down(n - 2) : n - 2), down(0) = 100
        EXPECT_EQ(run.Slot(0, 1), 10);
        EXPECT_EQ(run.Slot(0, 2), 199 + 99);
        seen[step] = g_pages;
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(errors[0], errors[1]);
    ASSERT_FALSE(errors[0].empty());
    EXPECT_NE(errors[0][0].find("(Page = 2, Index = 0)"), std::string::npos) << errors[0][0];
    EXPECT_EQ(std::count(seen[0].begin(), seen[0].end(), '\n'), 3) << seen[0];
}

TEST(NativeMachine, PagesByReferenceAndAStringResult) {
    Scope scope;
    MachineRun run(std::string("VERS 6\nFUNC { main }\nMAIN main\nSTRT { P { int a  int b  int c } }\n"
                               "GLOB { string s  struct p struct=P  int_array a  int n }\n") +
                   kDeclarations + R"(CODE {
main:
  PUSH_GLOBAL_PAGE
  PUSH 0
  REF
  PUSH 1
  CALLHLL MachineTest MT_SetText
  PUSH_GLOBAL_PAGE
  PUSH 3
  PUSH_GLOBAL_PAGE
  PUSH 1
  REF
  CALLHLL MachineTest MT_Members
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 2
  REF
  PUSH 4
  CALLHLL MachineTest MT_Fill
  CALLHLL MachineTest MT_Name
  POP
  RETURN
}
)");
    ASSERT_TRUE(run.InitAndRun());
    // The global page, its string, struct and array pages, and the string
    // result, a new page that this script drops without releasing.
    EXPECT_EQ(run.Errors(), std::vector<std::string>{MainEnded(0, 5)});
    EXPECT_EQ(run.vm->Pages().GetText(run.Slot(0, 0)), "一");
    EXPECT_EQ(run.Slot(run.Slot(0, 1), 0), 5);
    EXPECT_EQ(run.Slot(0, 3), 3);
    EXPECT_EQ(run.vm->Pages().GetElementCount(run.Slot(0, 2)), 4);
    EXPECT_EQ(run.Slot(run.Slot(0, 2), 3), 3);
    bool found = false;
    for (int32_t p = 0; p < int32_t(run.vm->Pages().TableSize()); ++p) {
        const CMemoryFrame* page = run.vm->Pages().GetPage(p);
        if (page && page->kind == kStringPage && page->temporary && page->Text() == "返した文字列") found = true;
    }
    EXPECT_TRUE(found);
}

TEST(NativeMachine, TenThousandCallsLeaveStackAndPages) {
    Scope scope;
    MachineRun run(std::string("VERS 6\nFUNC { main }\nMAIN main\nGLOB { int n  int last  string s }\n") + kDeclarations +
                   R"(CODE {
main:
loop:
  PUSH_GLOBAL_PAGE
  PUSH 0
  REF
  PUSH 10000
  LT
  JUMP_IF_ZERO done
  PUSH_GLOBAL_PAGE
  PUSH 1
  PUSH_GLOBAL_PAGE
  PUSH 0
  REF
  PUSH 3
  CALLHLL MachineTest MT_Add
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 2
  REF
  PUSH 2
  CALLHLL MachineTest MT_SetText
  PUSH_GLOBAL_PAGE
  PUSH 0
  INC
  JUMP loop
done:
  RETURN
}
)");
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(g_calls, 10000);
    EXPECT_EQ(run.Slot(0, 1), 9999 + 3);
    EXPECT_EQ(run.vm->Pages().GetText(run.Slot(0, 2)), "many");
    EXPECT_EQ(run.Errors(), std::vector<std::string>{MainEnded(0, 2)});  // the global page and its string
}

TEST(NativeMachine, StringsByValueAreTemporariesReleasedAfterTheCall) {
    Scope scope;
    MachineRun run(std::string("VERS 6\nFUNC { main }\nMAIN main\nSTR0 { \"abcde\" }\nGLOB { int n  int len }\n") +
                   kDeclarations + R"(CODE {
main:
loop:
  PUSH_GLOBAL_PAGE
  PUSH 0
  REF
  PUSH 1000
  LT
  JUMP_IF_ZERO done
  PUSH_GLOBAL_PAGE
  PUSH 1
  S_PUSH "abcde"
  CALLHLL MachineTest MT_Length
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 0
  INC
  JUMP loop
done:
  RETURN
}
)");
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.Slot(0, 1), 5);
    EXPECT_EQ(run.Errors(), std::vector<std::string>{MainEnded(0, 1)});  // each temporary text was released
}

TEST(NativeMachine, LibraryCallsBackIntoTheErrorBox) {
    Scope scope;
    MachineRun run(std::string("VERS 6\nFUNC { main }\nMAIN main\nGLOB { int ok }\n") + kDeclarations + R"(CODE {
main:
  PUSH 0
  PUSH 1
  CALLHLL MachineTest MT_Complain
  POP
  PUSH 0
  PUSH 2
  CALLHLL MachineTest MT_Complain
  POP
  RETURN
}
)");
    ASSERT_TRUE(run.Init());
    g_vm = run.vm.get();
    run.responder.Answer({base::usernotice::kIdContinue, base::usernotice::kIdStop});
    run.vm->Run();
    g_vm = nullptr;
    // The text is shown as it stands; Stop in the second box ends the script.
    EXPECT_EQ(run.Errors(), (std::vector<std::string>{"MT_Complain: 100%d", "other"}));
}

TEST(NativeMachine, MachineErrorsOfTheInstruction) {
    Scope scope;
    struct Case {
        const char* code;
        std::string error;
    };
    const Case cases[] = {
        {"  CALLHLL 0 99\n", "HLL関数情報の取得に失敗"},
        // The last reference comes first: slot 0 of the global page, which has no slots.
        {"  PUSH 77\n  PUSH 0\n  PUSH 0\n  CALLHLL MachineTest MT_Refs\n", "Int参照変数が見つからない"},
        {"  PUSH 77\n  PUSH 0\n  PUSH 55\n  PUSH 0\n  CALLHLL MachineTest MT_Refs\n", "ページが見つからない"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        MachineRun run(std::string("VERS 6\nFUNC { main }\nMAIN main\n") + kDeclarations +
                       "CODE {\nmain:\n" + c.code + "  RETURN\n}\n");
        ASSERT_TRUE(run.InitAndRun());
        ASSERT_FALSE(run.Errors().empty());
        EXPECT_NE(run.Errors()[0].find(c.error), std::string::npos) << run.Errors()[0];
    }
}

// A result word with no room left on a full stack: the stack overflow of the instruction.
TEST(NativeMachine, AResultOnAFullStackOverflows) {
    Scope scope;
    MachineRun run(std::string("VERS 6\nFUNC { main { int i } }\nMAIN main\n") + kDeclarations +
                   "CODE {\nmain:\nfill:\n  PUSH 1\n  SH_LOCAL_INC 0\n  SH_IF_LOCAL_LT 0 " +
                   std::to_string(CPellamVM::kStackWords) + " fill\n  CALLHLL MachineTest MT_Seven\n  RETURN\n}\n");
    ASSERT_TRUE(run.InitAndRun());
    ASSERT_FALSE(run.Errors().empty());
    EXPECT_NE(run.Errors()[0].find("VMスタックが溢れました"), std::string::npos) << run.Errors()[0];
    EXPECT_NE(run.Errors()[0].find("【 CALLHLL 】"), std::string::npos) << run.Errors()[0];
}

}  // namespace
}  // namespace orvanevm::testing

namespace orvanevm::testing {
namespace {

TEST(NativeMachine, LibraryInterfacesOfTheMachine) {
    MachineRun run(R"(
VERS 6
FUNC { main  helper }
MAIN main
GLOB { int score  string name }
MSG0 { "一行目" "二行目" }
CODE {
main:
  RETURN
helper:
  RETURN
}
)");
    EXPECT_EQ(run.vm->GetInterface(IID_VMGlobal), nullptr);  // no global page before Init
    ASSERT_TRUE(run.Init());
    auto* msg = static_cast<IVMGameMsg*>(run.vm->GetInterface(IID_VMGameMsg));
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->GetNumof(), 2);
    EXPECT_STREQ(msg->Get(1), "二行目");
    EXPECT_EQ(msg->Get(2), nullptr);

    auto* global = static_cast<IVMGlobal*>(run.vm->GetInterface(IID_VMGlobal));
    ASSERT_TRUE(global);
    EXPECT_EQ(run.vm->GetInterface(IID_VMGlobal), global);
    EXPECT_EQ(global->GetNumof(), 2);
    EXPECT_STREQ(global->GetName(1), "name");
    int32_t v = 12;
    EXPECT_TRUE(global->Set(0, &v));
    EXPECT_EQ(run.Slot(0, 0), 12);

    auto* list = static_cast<IVMFuncList*>(run.vm->GetInterface(IID_VMFuncList));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Find("helper"), 1);
    EXPECT_EQ(list->Find("nothing"), -1);
    EXPECT_EQ(list->GetName(2), nullptr);

    auto* lock = static_cast<IVMPeekLock*>(run.vm->GetInterface(IID_VMPeekLock));
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->Lock(), 1);
    EXPECT_EQ(lock->Lock(), 2);
    EXPECT_EQ(lock->Unlock(), 1);
    EXPECT_EQ(run.vm->PeekLock(), 1);  // the counter the step loop reads
    EXPECT_EQ(lock->Unlock(), 0);
    EXPECT_EQ(lock->Unlock(), 0);

    struct Trace : IVMTraceCallback {
        int calls = 0;
        bool OnTrace(int) override { return ++calls, true; }
    } trace;
    auto* setter = static_cast<IVMSetTraceCallback*>(run.vm->GetInterface(IID_VMSetTraceCallback));
    ASSERT_TRUE(setter);
    EXPECT_FALSE(setter->SetTraceCallback(&trace));  // not in debug mode: stored only
    EXPECT_TRUE(setter->SetTraceCallback(nullptr));
}

}  // namespace
}  // namespace orvanevm::testing
