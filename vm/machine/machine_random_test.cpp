// Random code: whatever the bytes, the machine reads nothing outside the code
// and its own state, and stops with one dialog at most. (Run under the
// sanitizers in CI; deterministic seeds.)
#include <random>

#include "tests/support/machine_test_support.h"

namespace orvanevm::testing {
namespace {

const uint16_t kCore[] = {
    OP_PUSH, OP_POP, OP_REF, OP_REFREF, OP_PUSH_GLOBAL_PAGE, OP_PUSH_LOCAL_PAGE, OP_NEG, OP_NOT, OP_COMPL, OP_ADD,
    OP_SUB, OP_MUL, OP_DIV, OP_MOD, OP_AND, OP_OR, OP_XOR, OP_LSHIFT, OP_RSHIFT, OP_LT, OP_GT, OP_LTE, OP_GTE, OP_NE,
    OP_EQ, OP_ASSIGN, OP_PLUSA, OP_MINUSA, OP_MULA, OP_DIVA, OP_MODA, OP_ANDA, OP_ORA, OP_XORA, OP_LSHIFTA,
    OP_RSHIFTA, OP_F_ASSIGN, OP_F_PLUSA, OP_F_MINUSA, OP_F_MULA, OP_F_DIVA, OP_DUP2, OP_DUP_UNDER2, OP_JUMP,
    OP_JUMP_IF_ZERO, OP_JUMP_IF_NONZERO, OP_RETURN, OP_CALLFUNC, OP_INC, OP_DEC, OP_FTOI, OP_ITOF, OP_F_NEG, OP_F_ADD,
    OP_F_SUB, OP_F_MUL, OP_F_DIV, OP_F_LT, OP_F_GT, OP_F_LTE, OP_F_GTE, OP_F_NE, OP_F_EQ, OP_F_PUSH, OP_CALLMESSAGE,
    OP_PUSH_THIS_PAGE, OP_CALLMETHOD, OP_CMD_SWITCH, OP_CMD_STRSWITCH, OP_SWAP, OP_CALLFUNC2, OP_DUP2_UNDER,
    OP_R_ASSIGN, OP_FT_ASSIGNS, OP_CHECK_FREED, OP_DUP, OP_OVER, OP_R_EQ, OP_R_NE, OP_ITOB, OP_ITOLI,
};

int32_t SmallOrWild(std::mt19937& rng) {
    switch (rng() % 8) {
        case 0: return static_cast<int32_t>(rng());
        case 1: return -1;
        default: return static_cast<int32_t>(rng() % 8) - 2;
    }
}

// Code of n instructions; forwardOnly keeps every jump ahead and leaves out
// calls and switches, so that a free run always ends.
std::vector<uint8_t> RandomCode(std::mt19937& rng, int n, bool forwardOnly) {
    std::vector<uint8_t> code;
    auto put16 = [&](uint16_t v) {
        code.push_back(static_cast<uint8_t>(v));
        code.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto put32 = [&](int32_t v) {
        for (int k = 0; k < 4; ++k) code.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
    };
    for (int k = 0; k < n; ++k) {
        uint16_t op;
        if (rng() % 50 == 0) {
            op = static_cast<uint16_t>(rng());  // anything at all, undefined numbers included
        } else {
            op = kCore[rng() % (sizeof kCore / sizeof kCore[0])];
        }
        const bool jump = op == OP_JUMP || op == OP_JUMP_IF_ZERO || op == OP_JUMP_IF_NONZERO;
        if (forwardOnly && (op == OP_CALLFUNC || op == OP_CALLFUNC2 || op == OP_CALLMETHOD || op == OP_CMD_SWITCH ||
                            op == OP_CMD_STRSWITCH || op == OP_CALLMESSAGE || op >= kOpcodeLimit))
            op = OP_PUSH;
        // Runs of a page push, a slot and a read or increment, as compiled code has them.
        if (rng() % 6 == 0) {
            put16(rng() % 2 ? OP_PUSH_LOCAL_PAGE : OP_PUSH_GLOBAL_PAGE);
            put16(OP_PUSH);
            put32(SmallOrWild(rng));
            put16(rng() % 2 ? OP_REF : OP_INC);
            continue;
        }
        put16(op);
        const OpcodeInfo* info = FindOpcode(op);
        const int operands = info ? info->operandCount : 0;
        for (int j = 0; j < operands; ++j) {
            if (jump) {
                const int32_t here = static_cast<int32_t>(code.size());
                put32(forwardOnly ? here + 4 + static_cast<int32_t>(rng() % 40) : static_cast<int32_t>(rng() % 400) - 20);
            } else {
                put32(SmallOrWild(rng));
            }
        }
    }
    if (rng() % 3 == 0 && !code.empty()) code.pop_back();  // cut the last operand short
    return code;
}

std::string Source(const std::vector<uint8_t>& code) {
    std::string src = R"(
STR0 { "0" "f" }
MSG0 { "m" }
STRT { S { int a string b } }
GLOB { int a ref_int r int ri string s struct t struct=S }
SWI0 { int default=0 { 1 4 } string { "f" 2 } }
FUNC { main { int x float y }  f args=1 ret=int entry=2 { int x }  m args=3 entry=0 { int a int b string c } }
MSGF m
MAIN main
CODE {
)";
    for (uint8_t b : code) src += "  u8 " + std::to_string(b) + "\n";
    return src + "}\n";
}

void RunRandom(bool step, bool forwardOnly, uint32_t seed, int programs) {
    std::mt19937 rng(seed);
    for (int p = 0; p < programs; ++p) {
        const std::vector<uint8_t> code = RandomCode(rng, 12 + static_cast<int>(rng() % 40), forwardOnly);
        MachineRun run(Source(code));
        run.system.winMsg.answersTrue = 8;  // the step loop's budget: 256 turns
        ASSERT_TRUE(run.Init()) << "program " << p;
        if (step) run.vm->SetRunState(kStepLoop);
        ASSERT_TRUE(run.vm->Run());
        EXPECT_LE(run.Errors().size(), 1u) << "program " << p;
        EXPECT_LE(run.vm->CallDepth(), FixedStack::kCapacity);
    }
}

TEST(MachineRandom, StepLoopOverRandomCode) { RunRandom(true, false, 20261231, 300); }

TEST(MachineRandom, FreeRunOverRandomForwardCode) { RunRandom(false, true, 7, 300); }

}  // namespace
}  // namespace orvanevm::testing
