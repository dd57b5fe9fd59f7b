// The fused path against one-instruction stepping: random instruction
// sequences (from the opcode table, with valid and invalid operands, runs that
// the loader fuses, and jumps to any byte ahead, into the middle of runs
// included) run once freely and once in the step loop; the two machines must
// end in the same state (every stack, every page, the dialogs shown).
#include <algorithm>
#include <functional>
#include <iterator>
#include <random>
#include <set>

#include "vm/machine/fused_forms.h"
#include "include/native.h"
#include "vm/image/hll.h"
#include "vm/native/native_instruction.h"
#include "tests/support/machine_test_support.h"
#include "tests/support/save_test_support.h"

namespace orvanevm::testing {
namespace {

// Instructions that could send a free run backwards or out of the machine.
const std::set<uint16_t> kLeftOut = {
    OP_JUMP, OP_JUMP_IF_ZERO, OP_JUMP_IF_NONZERO, OP_CALLFUNC, OP_CALLFUNC2, OP_CALLMETHOD, OP_CMD_SWITCH,
    OP_CMD_STRSWITCH, OP_CALLMESSAGE, OP_CALLSYS, OP_CMD_SJUMP, OP_ONJUMP, OP_A_SORT, OP_A_SORT_MEM,
    OP_SH_MEMBER_CALLMETHOD, OP_SH_MEMBER_SLOT_CALLMETHOD, OP_SH_THIS_CALLMETHOD, OP_CALLHLL,
};

const uint16_t kCompares[] = {OP_LT, OP_GT, OP_LTE, OP_GTE, OP_NE, OP_EQ};
const uint16_t kBinaries[] = {OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD, OP_AND, OP_OR, OP_XOR, OP_LSHIFT, OP_RSHIFT};

class Generator {
public:
    // `moreKinds` adds the runs of the later forms (slot and constant
    // operations, calls with their argument pushes) to the draw; `calls`
    // adds calls of the functions of CallsSource below as well.
    Generator(uint32_t seed, size_t base, bool moreKinds = false, bool calls = false)
        : rng_(seed), base_(base), moreKinds_(moreKinds || calls), calls_(calls) {
        for (uint16_t op = 0; op < kOpcodeLimit; ++op)
            if (FindOpcode(op) && !kLeftOut.count(op)) plain_.push_back(op);
    }

    std::vector<uint8_t> Code(int n) {
        code_.clear();
        for (int k = 0; k < n; ++k) Item();
        if (rng_() % 4 == 0 && !code_.empty()) code_.pop_back();  // cut the last operand short
        return std::move(code_);
    }

private:
    uint32_t Below(uint32_t n) { return rng_() % n; }
    // Slots and values: mostly small and valid, sometimes anything.
    int32_t Small() {
        switch (Below(10)) {
            case 0: return static_cast<int32_t>(rng_());
            case 1: return -1;
            case 2: return 0x7FFFFFFF;
            default: return static_cast<int32_t>(Below(6)) - 1;
        }
    }
    // A byte ahead of the operand (absolute, as the code counts), or past the code now and then.
    int32_t Ahead() {
        const int32_t here = static_cast<int32_t>(base_ + code_.size());
        if (Below(12) == 0) return static_cast<int32_t>(rng_() % 100000);
        return here + 4 + static_cast<int32_t>(Below(48));
    }
    void Op(uint16_t v) {
        code_.push_back(static_cast<uint8_t>(v));
        code_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void Word(int32_t v) {
        for (int k = 0; k < 4; ++k) code_.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
    }
    uint16_t PagePush() {
        switch (Below(8)) {
            case 0: return OP_PUSH_GLOBAL_PAGE;
            case 1: return OP_PUSH_THIS_PAGE;
            default: return OP_PUSH_LOCAL_PAGE;
        }
    }
    void Jump() {
        Op(Below(2) ? OP_JUMP_IF_ZERO : OP_JUMP_IF_NONZERO);
        Word(Ahead());
    }

    void Item() {
        switch (Below(calls_ ? 42 : moreKinds_ ? 30 : 16)) {
            case 0:  // a local slot compared with a constant and branched on
                Op(PagePush());
                Op(OP_PUSH);
                Word(Small());
                Op(OP_REF);
                Op(OP_PUSH);
                Word(Small());
                Op(kCompares[Below(6)]);
                Jump();
                return;
            case 1:  // a constant compared and branched on
                Op(OP_PUSH);
                Word(Small());
                Op(kCompares[Below(6)]);
                Jump();
                return;
            case 2:
            case 3: {  // a slot read, increment or decrement through a page push
                static const uint16_t kThird[] = {OP_REF, OP_INC, OP_DEC, OP_ASSIGN};
                Op(PagePush());
                Op(OP_PUSH);
                Word(Small());
                Op(kThird[Below(4)]);
                return;
            }
            case 4: {  // a store whose result is popped
                static const uint16_t kStore[] = {OP_ASSIGN, OP_PLUSA, OP_MINUSA, OP_MULA};
                Op(PagePush());
                Op(OP_PUSH);
                Word(Small());
                Op(OP_PUSH);
                Word(Small());
                Op(kStore[Below(4)]);
                if (Below(4)) Op(OP_POP);
                return;
            }
            case 5:  // a constant operand
                Op(OP_PUSH);
                Word(Small());
                Op(kBinaries[Below(10)]);
                return;
            case 6:  // a call of the plain-word function
                Op(OP_PUSH);
                Word(Small());
                Op(OP_CALLFUNC);
                Word(Below(8) ? 1 : Small());
                return;
            case 7:  // a plain jump ahead
                Op(OP_JUMP);
                Word(Ahead());
                return;
            case 8:  // a stray byte, so that runs start at odd offsets
                code_.push_back(static_cast<uint8_t>(Below(3) ? Below(0xF2) : rng_()));
                return;
            case 16:
            case 17:  // a slot read and a constant operand
                Op(PagePush());
                Op(OP_PUSH);
                Word(Small());
                Op(OP_REF);
                Op(OP_PUSH);
                Word(Small());
                Op(kBinaries[Below(10)]);
                return;
            case 18:
            case 19:  // the same as the argument of a call
                Op(PagePush());
                Op(OP_PUSH);
                Word(Small());
                Op(OP_REF);
                Op(OP_PUSH);
                Word(Small());
                Op(Below(4) ? uint16_t{OP_SUB} : kBinaries[Below(10)]);
                Op(OP_CALLFUNC);
                Word(Below(8) ? 1 : Small());
                return;
            case 20:  // a slot read returned or passed to a call
                Op(PagePush());
                Op(OP_PUSH);
                Word(Small());
                Op(OP_REF);
                if (Below(2)) {
                    Op(OP_RETURN);
                } else {
                    Op(OP_CALLFUNC);
                    Word(Below(8) ? 1 : Small());
                }
                return;
            case 21:
            case 22: {  // a slot set from a slot and a constant, the result mostly dropped
                static const uint16_t kStore[] = {OP_ASSIGN, OP_PLUSA, OP_MINUSA, OP_MULA};
                Op(PagePush());
                Op(OP_PUSH);
                Word(Small());
                Op(PagePush());
                Op(OP_PUSH);
                Word(Small());
                Op(OP_REF);
                Op(OP_PUSH);
                Word(Small());
                Op(kBinaries[Below(10)]);
                Op(kStore[Below(4)]);
                if (Below(5)) Op(OP_POP);
                return;
            }
            case 23:
            case 24:  // a slot incremented, then compared and branched on
                Op(PagePush());
                Op(OP_PUSH);
                Word(Small());
                Op(Below(5) ? uint16_t{OP_INC} : uint16_t{OP_DEC});
                Op(PagePush());
                Op(OP_PUSH);
                Word(Small());
                Op(OP_REF);
                Op(OP_PUSH);
                Word(Small());
                Op(kCompares[Below(6)]);
                Jump();
                return;
            case 25:  // an operation's result returned
                if (Below(2)) {
                    Op(OP_PUSH);
                    Word(Small());
                }
                Op(kBinaries[Below(10)]);
                Op(OP_RETURN);
                return;
            case 26:  // a slot set from a shortcut slot read and a constant
                Op(PagePush());
                Op(OP_PUSH);
                Word(Small());
                Op(OP_SH_PUSH_LOCAL);
                Word(Small());
                Op(OP_PUSH);
                Word(Small());
                Op(kBinaries[Below(10)]);
                Op(Below(3) ? uint16_t{OP_PLUSA} : Below(2) ? uint16_t{OP_ASSIGN} : uint16_t{OP_MINUSA});
                if (Below(5)) Op(OP_POP);
                return;
            case 27: {  // a shortcut increment, then a shortcut comparison jump
                static const uint16_t kIfs[] = {OP_SH_IF_LOCAL_LT, OP_SH_IF_LOCAL_GTE, OP_SH_IF_LOCAL_GT,
                                                OP_SH_IF_LOCAL_NE};
                Op(OP_SH_LOCAL_INC);
                Word(Small());
                Op(kIfs[Below(4)]);
                Word(Small());
                Word(Small());
                Word(Ahead());
                return;
            }
            case 30:
            case 31:
            case 32:
            case 33:
            case 34:
            case 35:
            case 36:
            case 37: {  // a call of one of the functions, its result mostly dropped
                static const int32_t kFunctions[] = {1, 1, 2, 3, 3, 4, 5, 6};
                const int32_t f = kFunctions[Below(8)];
                Op(OP_PUSH);
                Word(Small());
                if (f == 2) {  // two arguments
                    Op(OP_PUSH);
                    Word(Small());
                } else if (f == 3) {  // a small depth
                    Op(OP_PUSH);
                    Word(7);
                    Op(OP_AND);
                }
                Op(OP_CALLFUNC);
                Word(f);
                if (Below(4)) Op(OP_POP);
                return;
            }
            default: {  // any other instruction of the table, operands by kind
                const uint16_t op = plain_[Below(static_cast<uint32_t>(plain_.size()))];
                const OpcodeInfo* info = FindOpcode(op);
                Op(op);
                for (int j = 0; j < info->operandCount; ++j) {
                    if (info->operands[j] == OperandKind::CodeOffset) {
                        Word(Ahead());
                    } else if (info->operands[j] == OperandKind::Function) {
                        Word(1);
                    } else {
                        Word(Small());
                    }
                }
                return;
            }
        }
    }

    std::mt19937 rng_;
    size_t base_;
    bool moreKinds_;
    bool calls_;
    std::vector<uint16_t> plain_;
    std::vector<uint8_t> code_;
};

// The plain-word function `leaf` comes first (its body has runs of its own), then main.
const char* const kLeaf[] = {"PUSH_LOCAL_PAGE", "PUSH 0", "REF", "PUSH 3", "ADD",
                             "PUSH_LOCAL_PAGE", "PUSH 0", "PUSH 2", "PLUSA", "POP", "RETURN"};
constexpr size_t kLeafBytes = 2 + 6 + 2 + 6 + 2 + 2 + 6 + 6 + 2 + 2 + 2;

std::string Source(const std::vector<uint8_t>& code) {
    std::string src = R"(
STR0 { "0" "f" }
STRT { S { int a string b } }
GLOB { int a int b int c string s struct t struct=S int_array arr }
FUNC { main { int x int y int z string s }  leaf args=1 ret=int { int v } }
MAIN main
CODE {
leaf:
)";
    for (const char* line : kLeaf) src += std::string("  ") + line + "\n";
    src += "main:\n";
    for (uint8_t b : code) src += "  u8 " + std::to_string(b) + "\n";
    return src + "}\n";
}

// Functions for the calls draw, numbered as the generator calls them: plain
// words that call others (1 leaf, 2 pair), recurse (3 rec) or do out-of-line
// work between their entry and their return (4 text: a string page made and
// dropped; 6 deep: leaf called through the general path), and a function
// holding a string (5 mixed).
const char* const kCallFunctions[] = {
    "pair:", "PUSH_LOCAL_PAGE", "PUSH 0", "REF", "CALLFUNC leaf", "PUSH_LOCAL_PAGE", "PUSH 1", "REF", "ADD",
    "PUSH_LOCAL_PAGE", "PUSH 2", "PUSH_LOCAL_PAGE", "PUSH 1", "REF", "PUSH 1", "ADD", "ASSIGN", "POP", "RETURN",
    "rec:", "PUSH_LOCAL_PAGE", "PUSH 0", "REF", "PUSH 2", "LT", "JUMP_IF_ZERO rec_more", "PUSH_LOCAL_PAGE",
    "PUSH 0", "REF", "RETURN",
    "rec_more:", "PUSH_LOCAL_PAGE", "PUSH 0", "REF", "PUSH 1", "SUB", "CALLFUNC rec", "PUSH_LOCAL_PAGE",
    "PUSH 0", "REF", "PUSH 2", "SUB", "CALLFUNC rec", "ADD", "RETURN",
    "text:", "S_PUSH 1", "S_POP", "PUSH_LOCAL_PAGE", "PUSH 0", "REF", "CALLFUNC leaf", "RETURN",
    "mixed:", "PUSH_LOCAL_PAGE", "PUSH 0", "REF", "CALLFUNC leaf", "RETURN",
    "deep:", "PUSH_LOCAL_PAGE", "PUSH 0", "REF", "PUSH 1", "PUSH 0", "CALLFUNC2", "PUSH 1", "ADD", "RETURN",
};

// Bytes of the code lines (labels take none, each operand a word).
size_t CodeBytes(const char* const* lines, size_t n) {
    size_t bytes = 0;
    for (size_t k = 0; k < n; ++k) {
        const std::string line = lines[k];
        if (line.back() == ':') continue;
        bytes += 2 + 4 * static_cast<size_t>(std::count(line.begin(), line.end(), ' '));
    }
    return bytes;
}

std::string CallsSource(const std::vector<uint8_t>& code) {
    std::string src = R"(
STR0 { "0" "f" }
STRT { S { int a string b } }
GLOB { int a int b int c string s struct t struct=S int_array arr }
FUNC { main { int x int y int z string s }  leaf args=1 ret=int { int v }  pair args=2 ret=int { int a int b int c }
       rec args=1 ret=int { int n }  text args=1 ret=int { int v }  mixed args=1 ret=int { int v string s }
       deep args=1 ret=int { int v } }
MAIN main
CODE {
leaf:
)";
    for (const char* line : kLeaf) src += std::string("  ") + line + "\n";
    for (const char* line : kCallFunctions)
        src += (std::string(line).back() == ':' ? std::string() : std::string("  ")) + line + "\n";
    src += "main:\n";
    for (uint8_t b : code) src += "  u8 " + std::to_string(b) + "\n";
    return src + "}\n";
}

struct Outcome {
    std::string state;
    std::vector<std::string> dialogs;
    std::vector<std::string> boxes;
};

// `budget`: the step loop's message answers, 32 turns each.
Outcome RunOnce(const std::string& source, bool step, int budget = 40) {
    MachineRun run(source);
    run.system.winMsg.answersTrue = budget;  // by default 1,280 turns
    Outcome out;
    EXPECT_TRUE(run.Init());
    if (step) run.vm->SetRunState(kStepLoop);
    EXPECT_TRUE(run.vm->Run());
    out.state = DumpMachine(*run.vm);
    out.dialogs = run.Errors();
    out.boxes = run.Boxes();
    return out;
}

TEST(FusedDifferential, RandomCodeEndsAsInOneInstructionSteps) {
    Generator gen(20270101, kLeafBytes);
    int fusedStarts = 0;
    for (int p = 0; p < 400; ++p) {
        const std::vector<uint8_t> code = gen.Code(8 + p % 40);
        const std::string source = Source(code);
        // The programs must exercise the forms: count the runs the loader makes.
        for (uint16_t r : BuildRoutes(code.data(), code.size(), code.size()))
            if (r > kRouteUndefined) ++fusedStarts;
        const Outcome fused = RunOnce(source, false);
        const Outcome stepped = RunOnce(source, true);
        ASSERT_EQ(fused.state, stepped.state) << "program " << p << "\n" << source;
        ASSERT_EQ(fused.dialogs, stepped.dialogs) << "program " << p << "\n" << source;
        ASSERT_EQ(fused.boxes, stepped.boxes) << "program " << p;
    }
    EXPECT_GT(fusedStarts, 1000);
}

// The same with the later forms in the draw as well.
TEST(FusedDifferential, RandomCodeWithSlotOperationsAndCalls) {
    Generator gen(20270102, kLeafBytes, true);
    int fusedStarts = 0, storeStarts = 0, incStarts = 0, slotStarts = 0, callStarts = 0, returnStarts = 0;
    int shortcutStarts = 0;
    for (int p = 0; p < 400; ++p) {
        const std::vector<uint8_t> code = gen.Code(8 + p % 40);
        const std::string source = Source(code);
        for (uint16_t r : BuildRoutes(code.data(), code.size(), code.size())) {
            if (r > kRouteUndefined) ++fusedStarts;
            if (r >= kFused_ASSIGN_LOCAL_ADD && r <= kFused_MINUSA_LOCAL_RSHIFT) ++storeStarts;
            if (r >= kFused_INC_LOCAL_LT_JZ && r <= kFused_INC_LOCAL_EQ_JNZ) ++incStarts;
            if (r >= kFused_LOCAL_ADD && r <= kFused_LOCAL_RSHIFT) ++slotStarts;
            if ((r >= kFused_CALL_LOCAL_ADD && r <= kFused_CALL_LOCAL_RSHIFT) || r == kFused_LOCAL_REF_CALL) ++callStarts;
            if (r == kFused_LOCAL_REF_RETURN || (r >= kFused_RETURN_ADD && r <= kFused_RETURN_RSHIFT)) ++returnStarts;
            if ((r >= kFused_ASSIGN_SH_ADD && r <= kFused_MINUSA_SH_RSHIFT) || (r >= kFused_INC_SH_LT && r <= kFused_INC_SH_NE))
                ++shortcutStarts;
        }
        // Calls of main may recurse to the frame limit: enough turns for that.
        const Outcome fused = RunOnce(source, false, 4000);
        const Outcome stepped = RunOnce(source, true, 4000);
        ASSERT_EQ(fused.state, stepped.state) << "program " << p << "\n" << source;
        ASSERT_EQ(fused.dialogs, stepped.dialogs) << "program " << p << "\n" << source;
        ASSERT_EQ(fused.boxes, stepped.boxes) << "program " << p;
    }
    EXPECT_GT(fusedStarts, 1000);
    EXPECT_GT(storeStarts, 50);
    EXPECT_GT(incStarts, 20);
    EXPECT_GT(slotStarts, 200);
    EXPECT_GT(callStarts, 100);
    EXPECT_GT(returnStarts, 20);
    EXPECT_GT(shortcutStarts, 50);
}

// Calls and returns through the dispatcher's own path against the same in
// one-instruction steps, with the free numbers and the pool in the state as
// well: main warms the pool up with a few calls of leaf, then runs random
// code rich in calls of functions that call, recurse, hold strings or do
// out-of-line work between their entry and their return.
// A call form is made only where the call's return entry lies inside the
// code: a call that ends the code stays the plain instructions.
TEST(FusedDifferential, CallFormsNeedAReturnEntryInsideTheCode) {
    auto build = [](bool local, bool more) {
        std::vector<uint8_t> code;
        auto op = [&](uint16_t o) { code.insert(code.end(), {uint8_t(o), uint8_t(o >> 8)}); };
        auto word = [&](int32_t v) {
            for (int b = 0; b < 4; ++b) code.push_back(uint8_t(uint32_t(v) >> (8 * b)));
        };
        op(OP_PUSH_LOCAL_PAGE);
        op(OP_PUSH);
        word(0);
        op(OP_REF);
        if (local) {
            op(OP_PUSH);
            word(1);
            op(OP_SUB);
        }
        op(OP_CALLFUNC);
        word(0);
        if (more) op(OP_RETURN);
        return BuildRoutes(code.data(), code.size(), code.size())[0];
    };
    EXPECT_EQ(build(true, true), kFused_CALL_LOCAL_SUB);
    EXPECT_NE(build(true, false), kFused_CALL_LOCAL_SUB);
    EXPECT_EQ(build(false, true), kFused_LOCAL_REF_CALL);
    EXPECT_NE(build(false, false), kFused_LOCAL_REF_CALL);
}

// A local slot set from a native call of another slot and a constant is one
// form only where the whole run is there (CALLHLL, then ASSIGN and POP).
TEST(FusedDifferential, NativeCallStoreFormNeedsItsWholeRun) {
    auto build = [](uint16_t store, uint16_t last) {
        std::vector<uint8_t> code;
        auto op = [&](uint16_t o) { code.insert(code.end(), {uint8_t(o), uint8_t(o >> 8)}); };
        auto word = [&](int32_t v) {
            for (int b = 0; b < 4; ++b) code.push_back(uint8_t(uint32_t(v) >> (8 * b)));
        };
        op(OP_PUSH_LOCAL_PAGE);
        op(OP_PUSH);
        word(1);
        op(OP_PUSH_LOCAL_PAGE);
        op(OP_PUSH);
        word(0);
        op(OP_REF);
        op(OP_PUSH);
        word(3);
        op(OP_CALLHLL);
        word(0);
        word(0);
        op(store);
        if (last) op(last);
        return BuildRoutes(code.data(), code.size(), code.size())[0];
    };
    EXPECT_EQ(build(OP_ASSIGN, OP_POP), kFused_ASSIGN_LOCAL_HLL);
    EXPECT_NE(build(OP_ASSIGN, 0), kFused_ASSIGN_LOCAL_HLL);
    EXPECT_NE(build(OP_PLUSA, OP_POP), kFused_ASSIGN_LOCAL_HLL);
    EXPECT_NE(build(OP_ASSIGN, OP_DUP), kFused_ASSIGN_LOCAL_HLL);
    EXPECT_EQ(FusedFormBytes(kFused_ASSIGN_LOCAL_HLL), 38);
}

TEST(FusedDifferential, RandomCallsAndReturns) {
    // PUSH 0, CALLFUNC leaf, POP, four times.
    std::vector<uint8_t> warmUp;
    auto put = [&](uint16_t op, std::initializer_list<uint8_t> operand) {
        warmUp.push_back(static_cast<uint8_t>(op));
        warmUp.push_back(static_cast<uint8_t>(op >> 8));
        warmUp.insert(warmUp.end(), operand);
    };
    for (int k = 0; k < 4; ++k) {
        put(OP_PUSH, {0, 0, 0, 0});
        put(OP_CALLFUNC, {1, 0, 0, 0});
        put(OP_POP, {});
    }
    const size_t base = kLeafBytes + CodeBytes(kCallFunctions, std::size(kCallFunctions)) + warmUp.size();
    Generator gen(20270103, base, true, true);
    auto withPool = [](MachineRun& run) {
        std::string s = DumpMachine(*run.vm) + "\nfree";
        for (int32_t p : run.vm->Pages().FreeNumbers()) s += " " + std::to_string(p);
        return s + "\npool " + std::to_string(run.vm->Pages().PoolSize());
    };
    auto runOnce = [&](const std::string& source, bool step) {
        MachineRun run(source);
        run.system.winMsg.answersTrue = 4000;
        Outcome out;
        EXPECT_TRUE(run.Init());
        if (step) run.vm->SetRunState(kStepLoop);
        EXPECT_TRUE(run.vm->Run());
        out.state = withPool(run);
        out.dialogs = run.Errors();
        out.boxes = run.Boxes();
        return out;
    };
    int calls = 0;
    for (int p = 0; p < 300; ++p) {
        std::vector<uint8_t> code = warmUp;
        const std::vector<uint8_t> body = gen.Code(8 + p % 40);
        code.insert(code.end(), body.begin(), body.end());
        for (size_t k = 0; k + 1 < body.size(); ++k) calls += body[k] == OP_CALLFUNC && body[k + 1] == 0;
        const std::string source = CallsSource(code);
        const Outcome fused = runOnce(source, false);
        const Outcome stepped = runOnce(source, true);
        ASSERT_EQ(fused.state, stepped.state) << "program " << p << "\n" << source;
        ASSERT_EQ(fused.dialogs, stepped.dialogs) << "program " << p << "\n" << source;
        ASSERT_EQ(fused.boxes, stepped.boxes) << "program " << p;
    }
    EXPECT_GT(calls, 1500);
}

// A jump into the middle of a run, and a run whose check fails, go on as the
// plain instructions would: the loop below counts to 3 through a run whose
// last jump lands on the run's own second instruction.
TEST(FusedDifferential, JumpsIntoARunAndFailedChecks) {
    const std::string source = R"(
GLOB { int out int mid }
FUNC { main { int i } }
MAIN main
CODE {
main:
top:
  PUSH_LOCAL_PAGE
  PUSH 0
  INC
  PUSH_LOCAL_PAGE
inner:
  PUSH 0
  REF
  PUSH 3
  LT
  JUMP_IF_NONZERO top
  PUSH_GLOBAL_PAGE
  PUSH 1
  PUSH_GLOBAL_PAGE
  PUSH 1
  REF
  PUSH 1
  ADD
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 1
  REF
  PUSH 2
  LT
  JUMP_IF_ZERO done
  PUSH_LOCAL_PAGE
  JUMP inner
done:
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  ASSIGN
  POP
  ; a run whose slot is outside the page: the plain REF reports it
  PUSH_LOCAL_PAGE
  PUSH 5
  REF
  PUSH 0
  LT
  JUMP_IF_ZERO done
  RETURN
}
)";
    const Outcome fused = RunOnce(source, false);
    const Outcome stepped = RunOnce(source, true);
    EXPECT_EQ(fused.state, stepped.state);
    EXPECT_EQ(fused.dialogs, stepped.dialogs);
    ASSERT_EQ(fused.dialogs.size(), 1u);
    EXPECT_EQ(fused.dialogs[0], "【 REF 】命令\n範囲外アクセスエラー\n(Page = 1, Index = 5)\n要素数 = 1");
}

}  // namespace
}  // namespace orvanevm::testing

namespace orvanevm::testing {
namespace {

// A trace callback with a watch: it records every (offset, depth) it is
// called with. Under the watch the machine runs its fast loop wherever the
// watch lets it; the calls the watch asks for must be exactly those of the
// one-instruction steps, and the run must end the same.
class WatchingTrace final : public IVMTraceCallback, public IVMTraceWatch {
public:
    bool OnTrace(int ip) override {
        // Once the script has stopped, the loop only idles until the pump ends it.
        if (vm->IsExecuting()) seen.push_back({ip, vm->CallDepth()});
        return true;
    }
    int GetEveryDepth() override { return every; }
    const uint32_t* GetOffsets(int* count) override {
        *count = int(offsets.size());
        return offsets.data();
    }
    uint32_t GetVersion() override { return 1; }
    // The calls the watch owes: at the watched offsets, and every one at or below the depth.
    std::vector<std::pair<int, int>> Owed() const {
        std::vector<std::pair<int, int>> out;
        for (const auto& s : seen)
            if (s.second <= every || std::binary_search(offsets.begin(), offsets.end(), uint32_t(s.first)))
                out.push_back(s);
        return out;
    }
    CPellamVM* vm = nullptr;
    int every = 0;
    std::vector<uint32_t> offsets;
    std::vector<std::pair<int, int>> seen;
};

struct WatchedOutcome {
    Outcome outcome;
    std::vector<std::pair<int, int>> owed;
    std::vector<int> offsetsSeen;
};

// A pump that ends the run once the script has stopped (a machine in debug
// mode waits for the debugger otherwise).
class EndingPump : public IWinMsg2 {
public:
    bool Peek() override { return vm && vm->IsExecuting() && --left > 0; }
    bool IsAlive() override { return true; }
    CPellamVM* vm = nullptr;
    int left = 4000;
};
class EndingSystem : public FakeMainSystem {
public:
    void* GetInterface(const InterfaceID& id) override {
        if (IsEqualInterfaceID(id, IID_WinMsg2)) return static_cast<IWinMsg2*>(&pump);
        return FakeMainSystem::GetInterface(id);
    }
    EndingPump pump;
};

WatchedOutcome RunTraced(const std::string& source, WatchingTrace& trace, bool watch) {
    MachineRun run(source);
    run.folder.Put("code.DebugA", std::string("VDBG\x03\x00\x00\x00KEYC\x00\x00\x00\x00", 16));
    EndingSystem system;
    system.pump.vm = run.vm.get();
    WatchedOutcome out;
    EXPECT_TRUE(run.vm->Init(&system));
    trace.vm = run.vm.get();
    trace.seen.clear();
    auto* setter = static_cast<IVMSetTraceCallback*>(run.vm->GetInterface(IID_VMSetTraceCallback));
    auto* watcher = static_cast<IVMSetTraceWatch*>(run.vm->GetInterface(IID_VMSetTraceWatch));
    EXPECT_TRUE(setter && watcher);
    EXPECT_TRUE(setter->SetTraceCallback(&trace));
    if (watch) watcher->SetTraceWatch(&trace, &trace);
    EXPECT_TRUE(run.vm->Run());
    out.outcome.state = DumpMachine(*run.vm);
    out.outcome.dialogs = run.Errors();
    out.outcome.boxes = run.Boxes();
    out.owed = trace.Owed();
    for (const auto& s : trace.seen) out.offsetsSeen.push_back(s.first);
    return out;
}

// Runs each program in one-instruction steps and under a watch of random
// offsets and depth; answers the owed calls and the programs that ran faster.
void CompareWatched(Generator& gen, const std::function<std::string(const std::vector<uint8_t>&)>& source,
                    int programs, size_t* owedCalls, size_t* fastRuns) {
    std::mt19937 rng(58);
    for (int p = 0; p < programs; ++p) {
        const std::string src = source(gen.Code(8 + p % 40));
        WatchingTrace plain;
        const WatchedOutcome stepped = RunTraced(src, plain, false);
        // Watch a random choice of the offsets the steps passed, and a depth.
        WatchingTrace watching;
        std::set<uint32_t> pick;
        for (int o : stepped.offsetsSeen)
            if (rng() % 4 == 0) pick.insert(uint32_t(o));
        watching.offsets.assign(pick.begin(), pick.end());
        watching.every = int(rng() % 5);  // 0: none by depth; main runs at 2
        plain.every = watching.every;
        plain.offsets = watching.offsets;
        const std::vector<std::pair<int, int>> expected = plain.Owed();
        const WatchedOutcome watched = RunTraced(src, watching, true);
        ASSERT_EQ(watched.outcome.state, stepped.outcome.state) << "program " << p << "\n" << src;
        ASSERT_EQ(watched.outcome.dialogs, stepped.outcome.dialogs) << "program " << p;
        ASSERT_EQ(watched.outcome.boxes, stepped.outcome.boxes) << "program " << p;
        ASSERT_EQ(watched.owed, expected) << "program " << p << "\n" << src;
        *owedCalls += expected.size();
        *fastRuns += watched.offsetsSeen.size() < stepped.offsetsSeen.size();
    }
}

TEST(FusedDifferential, TraceWatchSeesWhatOneInstructionStepsSee) {
    Generator gen(20270104, kLeafBytes, true);
    size_t owed = 0, fast = 0;
    CompareWatched(gen, [](const std::vector<uint8_t>& code) { return Source(code); }, 200, &owed, &fast);
    EXPECT_GT(owed, 300u);
    EXPECT_GT(fast, 40u) << "the watch let the machine run fast";
}

// The same over code rich in calls and returns, where the depth decides.
TEST(FusedDifferential, TraceWatchOverCallsAndReturns) {
    Generator gen(20270105, kLeafBytes + CodeBytes(kCallFunctions, std::size(kCallFunctions)), true, true);
    size_t owed = 0, fast = 0;
    CompareWatched(gen, [](const std::vector<uint8_t>& code) { return CallsSource(code); }, 200, &owed, &fast);
    EXPECT_GT(owed, 300u);
    EXPECT_GT(fast, 40u);
}

// Native calls whose results are stored into local slots in one step: under
// watches of random offsets (inside the run included) and depths, the calls
// the watch asks for are those of the one-instruction steps, and the run ends
// the same; a nested run from inside the native does the same form.
CPellamVM* g_watchedVm = nullptr;
int FD_Add(int a, int b) { return a + b; }
int FD_Reenter(int i, int function) {
    int32_t result = -1;
    if (!g_watchedVm || !g_watchedVm->CallCompare(function, i, 1, &result)) return -2;
    return result;
}
const NativeFunction kFusedTest[] = {MOORVALE_NATIVE(FD_Add), MOORVALE_NATIVE(FD_Reenter)};
class FusedTestRegistry : public ILibraryRegistry {
public:
    bool IsBuiltInLibrary(const std::string& library, HLLBinding* binding) override {
        binding->moduleName = library;
        return library == "FusedTest";
    }
    const NativeFunction* GetBuiltInLibraryFunction(const HLLBinding&, const std::string& function) override {
        return FindNativeFunction(kFusedTest, std::size(kFusedTest), function.c_str());
    }
};
TEST(FusedDifferential, TraceWatchOverNativeCallStores) {
    InstallNativeCallInstruction();
    FusedTestRegistry registry;
    SetScriptLibraryRegistry(&registry);
    auto set = [](int k, int j, const std::string& fn, int v) {
        return "  PUSH_LOCAL_PAGE\n  PUSH " + std::to_string(k) + "\n  PUSH_LOCAL_PAGE\n  PUSH " + std::to_string(j) +
               "\n  REF\n  PUSH " + std::to_string(v) + "\n  CALLHLL FusedTest " + fn + "\n  ASSIGN\n  POP\n";
    };
    const std::string source =
        "VERS 6\nFUNC { main { int i int a int b }  cmp args=2 ret=int { int x int y int z } }\nMAIN main\n"
        "GLOB { int s }\nHLL0 { FusedTest { FD_Add ret=int { int a  int b }  FD_Reenter ret=int { int i  int f } } }\n"
        "CODE {\nmain:\nloop:\n" + set(1, 0, "FD_Add", 3) + set(2, 0, "FD_Reenter", 1) +
        "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH_LOCAL_PAGE\n  PUSH 2\n  REF\n  PLUSA\n  POP\n"
        "  PUSH_LOCAL_PAGE\n  PUSH 0\n  INC\n  PUSH_LOCAL_PAGE\n  PUSH 0\n  REF\n  PUSH 6\n  LT\n"
        "  JUMP_IF_NONZERO loop\n  RETURN\ncmp:\n" + set(2, 0, "FD_Add", 7) +
        "  PUSH_LOCAL_PAGE\n  PUSH 2\n  REF\n  PUSH_LOCAL_PAGE\n  PUSH 1\n  REF\n  ADD\n  RETURN\n}\n";
    WatchingTrace plain;
    g_watchedVm = nullptr;
    auto run = [&](WatchingTrace& trace, bool watch) {
        MachineRun machine(source);
        machine.folder.Put("code.DebugA", std::string("VDBG\x03\x00\x00\x00KEYC\x00\x00\x00\x00", 16));
        EndingSystem system;
        system.pump.vm = machine.vm.get();
        WatchedOutcome out;
        EXPECT_TRUE(machine.vm->Init(&system));
        trace.vm = machine.vm.get();
        g_watchedVm = machine.vm.get();
        trace.seen.clear();
        auto* setter = static_cast<IVMSetTraceCallback*>(machine.vm->GetInterface(IID_VMSetTraceCallback));
        auto* watcher = static_cast<IVMSetTraceWatch*>(machine.vm->GetInterface(IID_VMSetTraceWatch));
        EXPECT_TRUE(setter->SetTraceCallback(&trace));
        if (watch) watcher->SetTraceWatch(&trace, &trace);
        EXPECT_TRUE(machine.vm->Run());
        g_watchedVm = nullptr;
        out.outcome.state = DumpMachine(*machine.vm);
        out.outcome.dialogs = machine.Errors();
        out.owed = trace.Owed();
        for (const auto& s : trace.seen) out.offsetsSeen.push_back(s.first);
        return out;
    };
    const WatchedOutcome stepped = run(plain, false);
    ASSERT_FALSE(stepped.offsetsSeen.empty());
    std::mt19937 rng(66);
    size_t fast = 0;
    for (int p = 0; p < 60; ++p) {
        WatchingTrace watching;
        std::set<uint32_t> pick;
        for (int o : stepped.offsetsSeen)
            if (rng() % (p % 3 == 0 ? 8 : 40) == 0) pick.insert(uint32_t(o));
        watching.offsets.assign(pick.begin(), pick.end());
        watching.every = p < 10 ? 0 : int(rng() % 5);
        plain.every = watching.every;
        plain.offsets = watching.offsets;
        const WatchedOutcome watched = run(watching, true);
        ASSERT_EQ(watched.outcome.state, stepped.outcome.state) << "watch " << p;
        ASSERT_EQ(watched.outcome.dialogs, stepped.outcome.dialogs) << "watch " << p;
        ASSERT_EQ(watched.owed, plain.Owed()) << "watch " << p;
        fast += watched.offsetsSeen.size() < stepped.offsetsSeen.size();
    }
    EXPECT_GT(fast, 20u);
    // And the free run against the steps.
    MachineRun free(source);
    ASSERT_TRUE(free.Init());
    g_watchedVm = free.vm.get();
    free.system.winMsg.answersTrue = 40;
    EXPECT_TRUE(free.vm->Run());
    g_watchedVm = nullptr;
    EXPECT_EQ(free.Errors(), stepped.outcome.dialogs);
    SetScriptLibraryRegistry(nullptr);
}

}  // namespace
}  // namespace orvanevm::testing
