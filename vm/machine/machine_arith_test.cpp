// Integer and float instructions against a reference computed here in
// 64-bit and double arithmetic, one program holding every case.
#include <cmath>
#include <cstdint>
#include <limits>

#include "tests/support/machine_test_support.h"

namespace orvanevm::testing {
namespace {

// Keeps the low 32 bits of a 64-bit result and reads them as two's complement, the way a 32-bit
// register would. INT_MAX + 1 is 2147483648 in 64 bits and comes back as INT_MIN.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
// Copies the representation rather than converting the value, so float results are compared bit
// for bit. That keeps -0.0 apart from +0.0, and lets an expected NaN equal a NaN with the same
// bits, which a float comparison never would.
int32_t FloatBits(float f) {
    int32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// The reference, written from the rules rather than from the machine's helpers.
int32_t IntReference(const std::string& op, int32_t a, int32_t b) {
    // Widening first keeps the reference itself free of signed overflow: even INT_MIN * INT_MIN is
    // 2^62 and fits, so Wrap is the one place where bits are dropped.
    const int64_t A = a, B = b;
    const uint32_t ua = static_cast<uint32_t>(a);
    if (op == "ADD") return Wrap(A + B);
    if (op == "SUB") return Wrap(A - B);
    if (op == "MUL") return Wrap(A * B);
    if (op == "DIV") return B == 0 ? 0 : Wrap(A / B);           // in 64 bits INT_MIN / -1 is 2^31, wrapped
    // The remainder takes the sign of the dividend, so -7 % 2 is -1. In 64 bits INT_MIN % -1 is
    // plainly 0, where the same 32-bit expression would be undefined.
    if (op == "MOD") return B == 0 ? 0 : Wrap(A % B);
    if (op == "AND") return a & b;
    if (op == "OR") return a | b;
    if (op == "XOR") return a ^ b;
    // Shifting the unsigned copy avoids shifting a negative number. The count is also taken as
    // unsigned, so 33 shifts by 1 and -1 shifts by 31.
    if (op == "LSHIFT") return static_cast<int32_t>(ua << (static_cast<uint32_t>(b) % 32));
    if (op == "RSHIFT") {
        const uint32_t n = static_cast<uint32_t>(b) % 32;
        // Floor division by 2^n is an arithmetic shift, written without using >>. It rounds down
        // where DIV truncates: -7 shifted by 1 gives -4, while -7 / 2 gives -3. A double holds
        // every 32-bit integer exactly, so nothing is lost on the way.
        return static_cast<int32_t>(std::floor(static_cast<double>(A) / std::ldexp(1.0, static_cast<int>(n))));
    }
    if (op == "LT") return a < b;
    if (op == "GT") return a > b;
    if (op == "LTE") return a <= b;
    if (op == "GTE") return a >= b;
    if (op == "NE") return a != b;
    if (op == "EQ") return a == b;
    // An op name missing from the chain fails the test here; otherwise the 0 below could pass for
    // a real expected value.
    ADD_FAILURE() << op;
    return 0;
}

int32_t FloatReference(const std::string& op, float x, float y) {
    // The operation runs in double and is rounded to float once, at the cast. Under IEEE rules
    // 1e30 * 1e30 is still finite in double and becomes infinity only when narrowed.
    const double X = x, Y = y;
    if (op == "F_ADD") return FloatBits(static_cast<float>(X + Y));
    if (op == "F_SUB") return FloatBits(static_cast<float>(X - Y));
    if (op == "F_MUL") return FloatBits(static_cast<float>(X * Y));
    // Y == 0.0 also holds for -0.0, so a zero divisor of either sign gives +0.0 whatever the
    // dividend is, including 0, infinity and NaN. A NaN divisor is not equal to zero and takes the
    // ordinary division.
    if (op == "F_DIV") return FloatBits(Y == 0.0 ? 0.0f : static_cast<float>(X / Y));
    // With a NaN on either side F_NE gives 1 and the other five comparisons give 0, so F_GTE
    // cannot be derived by negating F_LT.
    const bool unordered = std::isnan(X) || std::isnan(Y);
    if (op == "F_LT") return !unordered && X < Y;
    if (op == "F_GT") return !unordered && X > Y;
    if (op == "F_LTE") return !unordered && X <= Y;
    if (op == "F_GTE") return !unordered && X >= Y;
    if (op == "F_NE") return unordered || X != Y;
    if (op == "F_EQ") return !unordered && X == Y;
    ADD_FAILURE() << op;
    return 0;
}

// x86 truncation: NaN and anything outside the int range give INT_MIN.
int32_t FtoiReference(float x) {
    // NaN has to leave first: both range tests below are false for it, and it would reach the
    // cast, which is undefined for NaN.
    if (std::isnan(x)) return INT32_MIN;
    const double t = std::trunc(static_cast<double>(x));
    // The limits are doubles because a float cannot hold 2147483647 and would round it up to 2^31.
    // Exactly -2^31 passes the test and converts normally.
    if (t < -2147483648.0 || t > 2147483647.0) return INT32_MIN;
    return static_cast<int32_t>(t);
}

// One instruction sequence with its answer. The expected word is raw, so float answers go through
// FloatBits first; the label is printed when the case fails.
struct Case {
    std::string code;  // instructions leaving one word
    int32_t expected;
    std::string what;
};

// Every case stores its word into its own global; one run computes them all.
void RunCases(const std::vector<Case>& cases) {
    // Globals are declared in case order, so case k owns slot k, named r plus k.
    std::string src = "GLOB {";
    for (size_t k = 0; k < cases.size(); ++k) src += " int r" + std::to_string(k);
    src += " }\nFUNC { main }\nMAIN main\nCODE {\nmain:\n";
    for (size_t k = 0; k < cases.size(); ++k) {
        // The destination page and index go below the case's own words, so ASSIGN finds its
        // address directly under the answer. A sequence leaving more or fewer than one word would
        // make ASSIGN take the wrong address. POP drops the value ASSIGN leaves, keeping the stack
        // level from case to case.
        src += "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(k) + "\n" + cases[k].code + "  ASSIGN\n  POP\n";
    }
    src += "  RETURN\n}\n";
    // Free run, then the step loop, which executes one instruction per turn
    // and never joins instructions: the same results either way.
    for (bool step : {false, true}) {
        // Each pass gets a new machine, so the step loop cannot pass on globals left by the free
        // run.
        MachineRun run(src);
        // Grows with the number of cases, since one program holds them all: 3600 integer cases
        // give 3600 * 12 / 32 + 100 = 1450.
        run.system.winMsg.answersTrue = static_cast<int>(cases.size()) * 12 / 32 + 100;
        ASSERT_TRUE(run.Init());
        if (step) run.vm->SetRunState(kStepLoop);
        ASSERT_TRUE(run.vm->Run());
        // The list must hold exactly this one entry, so any additional reported error fails the
        // pass before slots are compared.
        ASSERT_EQ(run.Errors(), std::vector<std::string>{MainEnded(0, 1)}) << (step ? "step loop" : "free run");
        for (size_t k = 0; k < cases.size(); ++k)
            EXPECT_EQ(run.Slot(0, static_cast<int32_t>(k)), cases[k].expected)
                << cases[k].what << (step ? " (step loop)" : "");
    }
}

// Writes the word as signed decimal. Float operands travel the same way as their bits, 1.0f being
// pushed as 1065353216.
std::string Push(int32_t v) { return "  PUSH " + std::to_string(v) + "\n"; }

TEST(MachineArithmetic, IntegerTableMatchesReference) {
    // 31, 32 and 33 straddle the point where shift counts wrap, and the extremes provoke overflow.
    // Fifteen values squared over sixteen ops make 3600 cases; a is pushed first and is the left
    // operand.
    const int32_t values[] = {0, 1, -1, 2, -2, 7, -7, 31, 32, 33, -8, 100, INT32_MAX, INT32_MIN, -2147483647};
    const char* ops[] = {"ADD", "SUB", "MUL", "DIV", "MOD", "AND", "OR", "XOR", "LSHIFT",
                         "RSHIFT", "LT", "GT", "LTE", "GTE", "NE", "EQ"};
    std::vector<Case> cases;
    for (const char* op : ops)
        for (int32_t a : values)
            for (int32_t b : values)
                cases.push_back({Push(a) + Push(b) + "  " + op + "\n", IntReference(op, a, b),
                                 std::string(op) + " " + std::to_string(a) + " " + std::to_string(b)});
    RunCases(cases);
}

TEST(MachineArithmetic, NamedIntegerEdgeCases) {
    // The answers are written out by hand, so a mistake shared by the machine and IntReference
    // would still show up here.
    RunCases({
        {Push(7) + Push(-2) + "  DIV\n", -3, "7 / -2"},
        {Push(7) + Push(-2) + "  MOD\n", 1, "7 % -2"},
        {Push(-7) + Push(2) + "  DIV\n", -3, "-7 / 2"},
        {Push(-7) + Push(2) + "  MOD\n", -1, "-7 % 2"},
        {Push(5) + Push(0) + "  DIV\n", 0, "/ 0"},
        {Push(5) + Push(0) + "  MOD\n", 0, "% 0"},
        {Push(INT32_MIN) + Push(-1) + "  DIV\n", INT32_MIN, "INT_MIN / -1"},
        {Push(INT32_MIN) + Push(-1) + "  MOD\n", 0, "INT_MIN % -1"},
        {Push(1) + Push(31) + "  LSHIFT\n", INT32_MIN, "1 << 31"},
        {Push(1) + Push(32) + "  LSHIFT\n", 1, "1 << 32"},
        {Push(1) + Push(33) + "  LSHIFT\n", 2, "1 << 33"},
        {Push(-8) + Push(1) + "  RSHIFT\n", -4, "-8 >> 1"},
        {Push(INT32_MIN) + Push(31) + "  RSHIFT\n", -1, "INT_MIN >> 31"},
        {Push(INT32_MIN) + Push(33) + "  RSHIFT\n", -1073741824, "INT_MIN >> 33"},
        {Push(INT32_MIN) + "  NEG\n", INT32_MIN, "-INT_MIN"},
        {Push(5) + "  NEG\n", -5, "-5"},
        {Push(0) + "  NOT\n", 1, "!0"},
        {Push(-3) + "  NOT\n", 0, "!-3"},
        {Push(0) + "  COMPL\n", -1, "~0"},
        {Push(-3) + "  ITOB\n", 1, "bool -3"},
        {Push(0) + "  ITOB\n", 0, "bool 0"},
        {Push(-5) + "  ITOLI\n", 0, "long -5"},
        {Push(9) + "  ITOLI\n", 9, "long 9"},
        {Push(INT32_MAX) + Push(1) + "  ADD\n", INT32_MIN, "INT_MAX + 1"},
        {Push(65536) + Push(65536) + "  MUL\n", 0, "2^16 * 2^16"},
        // The unsigned view: the words compare signed, whatever they mean unsigned.
        {Push(static_cast<int32_t>(0xFFFFFFFFu)) + Push(1) + "  LT\n", 1, "0xFFFFFFFF < 1 signed"},
    });
}

TEST(MachineArithmetic, FloatTableMatchesReference) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Both zeros are listed because their bits differ, 1e-40f is subnormal, and 16777216 is 2^24,
    // above which floats no longer hold every integer.
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 3.0f, 1e30f, -2.75f, 16777216.0f, 1e-40f, inf, -inf, nan};
    const char* ops[] = {"F_ADD", "F_SUB", "F_MUL", "F_DIV", "F_LT", "F_GT", "F_LTE", "F_GTE", "F_NE", "F_EQ"};
    std::vector<Case> cases;
    for (const char* op : ops)
        for (float x : values)
            for (float y : values)
                cases.push_back({Push(FloatBits(x)) + Push(FloatBits(y)) + "  " + op + "\n",
                                 FloatReference(op, x, y),
                                 std::string(op) + " " + std::to_string(x) + " " + std::to_string(y)});
    for (float x : values) {
        cases.push_back({Push(FloatBits(x)) + "  FTOI\n", FtoiReference(x), "FTOI " + std::to_string(x)});
        // Negation flips the sign bit, so 0.0 becomes -0.0; computing 0 - x instead would give
        // +0.0 and fail.
        cases.push_back({Push(FloatBits(x)) + "  F_NEG\n", FloatBits(-x), "F_NEG " + std::to_string(x)});
    }
    // 16777217 lies halfway between two floats and rounds to the even one, 16777216. INT32_MAX
    // rounds up to 2^31.
    for (int32_t a : {0, 1, -1, 16777217, -16777217, INT32_MAX, INT32_MIN, 123456789})
        cases.push_back({Push(a) + "  ITOF\n", FloatBits(static_cast<float>(static_cast<double>(a))),
                         "ITOF " + std::to_string(a)});
    RunCases(cases);
}

TEST(MachineArithmetic, NamedFloatEdgeCases) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Hand-written answers again: FTOI drops the fraction toward zero, so -2.7 gives -2 and not
    // -3.
    RunCases({
        {Push(FloatBits(1.0f)) + Push(FloatBits(0.0f)) + "  F_DIV\n", FloatBits(0.0f), "1 / 0.0"},
        {Push(FloatBits(1.0f)) + Push(FloatBits(-0.0f)) + "  F_DIV\n", FloatBits(0.0f), "1 / -0.0 is +0.0"},
        {Push(FloatBits(-2.7f)) + "  FTOI\n", -2, "FTOI -2.7"},
        {Push(FloatBits(2.7f)) + "  FTOI\n", 2, "FTOI 2.7"},
        {Push(FloatBits(nan)) + "  FTOI\n", INT32_MIN, "FTOI NaN"},
        {Push(FloatBits(3e9f)) + "  FTOI\n", INT32_MIN, "FTOI 3e9"},
        {Push(16777217) + "  ITOF\n", FloatBits(16777216.0f), "ITOF 16777217"},
        {Push(FloatBits(nan)) + Push(FloatBits(nan)) + "  F_NE\n", 1, "NaN != NaN"},
        {Push(FloatBits(nan)) + Push(FloatBits(1.0f)) + "  F_EQ\n", 0, "NaN == 1"},
        {Push(FloatBits(nan)) + Push(FloatBits(1.0f)) + "  F_LTE\n", 0, "NaN <= 1"},
        {Push(FloatBits(-0.0f)) + Push(FloatBits(0.0f)) + "  F_EQ\n", 1, "-0.0 == 0.0"},
        {Push(FloatBits(-0.0f)) + Push(FloatBits(0.0f)) + "  F_LT\n", 0, "-0.0 < 0.0"},
        {Push(FloatBits(0.0f)) + "  F_NEG\n", FloatBits(-0.0f), "-(0.0)"},
        {Push(FloatBits(0.1f)) + Push(FloatBits(0.2f)) + "  F_ADD\n", FloatBits(0.1f + 0.2f), "0.1 + 0.2 single"},
    });
}

TEST(MachineArithmetic, CompoundAssignmentsStoreAndPushTheNewValue) {
    // Global 1 receives the pushed value; global 0 is the operated slot.
    auto compound = [](int32_t start, int32_t v, const char* op) {
        // The caller has already pushed global 0's address, which the first ASSIGN uses to store
        // start. Global 1's address then goes below the operands, so the word the compound op
        // leaves is stored there by the caller's closing ASSIGN. For MINUSA with 5 and 3, global 0
        // becomes 2 and global 1 receives the pushed 2.
        return Push(start) + "  ASSIGN\n  POP\n  PUSH_GLOBAL_PAGE\n  PUSH 1\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n" + Push(v) + "  " +
               op + "\n";
    };
    const struct {
        const char* op;
        int32_t start, v, expected;
    } table[] = {
        {"PLUSA", 5, 3, 8},        {"MINUSA", 5, 3, 2},       {"MULA", 5, 3, 15},
        {"DIVA", 7, -2, -3},       {"DIVA", 7, 0, 0},         {"MODA", -7, 2, -1},
        {"MODA", 7, 0, 0},         {"ANDA", 6, 3, 2},         {"ORA", 6, 3, 7},
        {"XORA", 6, 3, 5},         {"LSHIFTA", 1, 33, 2},     {"RSHIFTA", -8, 1, -4},
        {"DIVA", INT32_MIN, -1, INT32_MIN}, {"PLUSA", INT32_MAX, 1, INT32_MIN},
    };
    for (const auto& t : table) {
        std::string src = "GLOB { int a int r }\nFUNC { main }\nMAIN main\nCODE {\nmain:\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n" +
                          compound(t.start, t.v, t.op) + "  ASSIGN\n  POP\n  RETURN\n}\n";
        MachineRun run(src);
        ASSERT_TRUE(run.InitAndRun());
        EXPECT_EQ(run.Slot(0, 0), t.expected) << t.op << " " << t.start << " " << t.v;
        EXPECT_EQ(run.Slot(0, 1), t.expected) << t.op << " pushed";
    }
    // The operands and results here are exact in binary, so comparing bits needs no tolerance.
    // F_ASSIGN ignores the start value, and its row shows 9.0 being replaced.
    const struct {
        const char* op;
        float start, v, expected;
    } ftable[] = {
        {"F_PLUSA", 1.5f, 2.25f, 3.75f}, {"F_MINUSA", 1.5f, 2.25f, -0.75f}, {"F_MULA", 1.5f, 2.0f, 3.0f},
        {"F_DIVA", 1.0f, 4.0f, 0.25f},   {"F_DIVA", 1.0f, 0.0f, 0.0f},     {"F_ASSIGN", 9.0f, -1.5f, -1.5f},
    };
    for (const auto& t : ftable) {
        std::string src = "GLOB { float a float r }\nFUNC { main }\nMAIN main\nCODE {\nmain:\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n" +
                          compound(FloatBits(t.start), FloatBits(t.v), t.op) + "  ASSIGN\n  POP\n  RETURN\n}\n";
        MachineRun run(src);
        ASSERT_TRUE(run.InitAndRun());
        EXPECT_EQ(run.Slot(0, 0), FloatBits(t.expected)) << t.op;
        EXPECT_EQ(run.Slot(0, 1), FloatBits(t.expected)) << t.op << " pushed";
    }
}

// Folding gives each word its own decimal digit, so a misplaced word changes the number. DUP2 on 1
// 2 leaves 1 2 1 2, folded as 21, 212, 2121. A reference is a page and an index, and with page -1
// on both sides R_EQ and R_NE can both be 0.
TEST(MachineArithmetic, StackWordsAndReferences) {
    // Each sequence leaves its answer as the top word; the words below are checked by folding them in.
    RunCases({
        {Push(1) + Push(2) + "  SWAP\n  SUB\n", 1, "SWAP"},
        {Push(1) + Push(2) + "  OVER\n  ADD\n  ADD\n", 4, "OVER"},
        {Push(3) + "  DUP\n  MUL\n", 9, "DUP"},
        // a b -> a b a b, folded top first: ((b * 10 + a) * 10 + b) * 10 + a
        {Push(1) + Push(2) + "  DUP2\n" + "  PUSH 10\n  MUL\n  ADD\n  PUSH 10\n  MUL\n  ADD\n  PUSH 10\n  MUL\n  ADD\n", 2121,
         "DUP2"},
        // a b c -> c a b c
        {Push(1) + Push(2) + Push(3) + "  DUP_UNDER2\n" +
             "  SWAP\n  PUSH 10\n  MUL\n  ADD\n  SWAP\n  PUSH 100\n  MUL\n  ADD\n  SWAP\n  PUSH 1000\n  MUL\n  ADD\n",
         3123, "DUP_UNDER2"},
        // a b c -> b c a b c
        {Push(1) + Push(2) + Push(3) + "  DUP2_UNDER\n" +
             "  SWAP\n  PUSH 10\n  MUL\n  ADD\n  SWAP\n  PUSH 100\n  MUL\n  ADD\n  SWAP\n  PUSH 1000\n  MUL\n  ADD\n"
             "  SWAP\n  PUSH 10000\n  MUL\n  ADD\n",
             23123, "DUP2_UNDER"},
        {Push(-1) + Push(3) + Push(-1) + Push(4) + "  R_NE\n", 0, "null refs never unequal"},
        {Push(-1) + Push(3) + Push(-1) + Push(4) + "  R_EQ\n", 0, "null refs of other indexes not equal"},
        {Push(2) + Push(3) + Push(2) + Push(3) + "  R_EQ\n", 1, "R_EQ"},
        {Push(2) + Push(3) + Push(2) + Push(4) + "  R_NE\n", 1, "R_NE"},
        {Push(-1) + Push(3) + Push(-1) + Push(3) + "  R_NE\n", 0, "R_NE null"},
    });
}

TEST(MachineArithmetic, ReferencePairsStoreAndRead) {
    // Globals r2 and r3 are the pair; the cases run in order.
    const std::string fold = "  SWAP\n  PUSH 100\n  MUL\n  ADD\n";  // p i -> p * 100 + i
    // Case k also stores into global k, so order matters. Case 1 writes 7 and 9 into r2 and r3;
    // case 2 reads them as 7 * 100 + 9 = 709 before its own ASSIGN overwrites r2. Case 3 gets back
    // page -1 and index 6, giving -94, and stores that in r3. The filler first case lines up these
    // numbers and brings the count to four, so that r3 exists.
    RunCases({
        {Push(0), 0, "unused"},
        {"  PUSH_GLOBAL_PAGE\n  PUSH 2\n  PUSH 7\n  PUSH 9\n  R_ASSIGN\n" + fold, 2, "R_ASSIGN pushes p i back"},
        {"  PUSH_GLOBAL_PAGE\n  PUSH 2\n  REFREF\n" + fold, 709, "REFREF reads the pair"},
        {"  PUSH -1\n  PUSH 6\n  PUSH 1\n  PUSH 1\n  R_ASSIGN\n" + fold, -94, "R_ASSIGN to page -1 stores nothing"},
    });
}

}  // namespace
}  // namespace orvanevm::testing
