// Long integers against a 64-bit reference, page counting through NEW,
// DELETE, SP_INC and SP_DEC, and the script assertion's OK/Cancel box.
#include <climits>
#include <sstream>

#include "vm/strings/string_instructions.h"
#include "tests/support/string_test_support.h"

namespace orvanevm::testing {
namespace {

// ---------------------------------------------------------------- reference

int32_t Clamp(int64_t x) { return x < 0 ? 0 : (x > INT32_MAX ? INT32_MAX : static_cast<int32_t>(x)); }

// Shifts one bit at a time in 64 bits, as a check on the machine's shifts.
int64_t ShiftLeft64(int64_t x, int count) {
    if (count >= 64) return 0;
    // The unsigned copy lets high bits drop off without undefined behaviour; the final cast brings
    // the sign back.
    uint64_t u = static_cast<uint64_t>(x);
    for (int k = 0; k < count; ++k) u <<= 1;
    return static_cast<int64_t>(u);
}
int64_t ShiftRight64(int64_t x, int count) {
    if (count >= 64) return x < 0 ? -1 : 0;
    // Halves rounding down, as an arithmetic shift does, without using >> itself. For x = -7, ~x
    // is 6, half of that is 3, and ~3 is -4; plain -7 / 2 would give -3.
    for (int k = 0; k < count; ++k) x = x < 0 ? ~((~x) / 2) : x / 2;
    return x;
}

// Computes the expected word from the opcode name without its LI_ prefix. INC and DEC ignore b. An
// unknown name fails the test, so a misspelt case cannot pass unnoticed as 0.
int32_t Reference(const std::string& op, int32_t a, int32_t b) {
    const int64_t x = a, y = b;
    if (op == "ADD" || op == "PLUSA") return Clamp(x + y);
    if (op == "SUB" || op == "MINUSA") return Clamp(x - y);
    if (op == "MUL" || op == "MULA") return Clamp(x * y);
    if (op == "DIV" || op == "DIVA") return y == 0 ? 0 : Clamp(x / y);
    if (op == "MOD" || op == "MODA") return y == 0 ? 0 : Clamp(x % y);
    if (op == "ANDA") return Clamp(static_cast<int32_t>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b)));
    if (op == "ORA") return Clamp(static_cast<int32_t>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b)));
    if (op == "XORA") return Clamp(static_cast<int32_t>(static_cast<uint32_t>(a) ^ static_cast<uint32_t>(b)));
    if (op == "LSHIFTA") return Clamp(ShiftLeft64(x, b & 0xFF));
    if (op == "RSHIFTA") return Clamp(ShiftRight64(x, b & 0xFF));
    if (op == "INC") return Clamp(x + 1);
    if (op == "DEC") return Clamp(x - 1);
    ADD_FAILURE() << op;
    return 0;
}

// One program computing many cases into consecutive int globals.
class LongProgram {
public:
    // A check put off until the program has run: the global's index, the value it must hold, and
    // the text to print if it does not.
    struct Expect {
        std::string what;
        int32_t slot;
        int32_t value;
    };
    // LI_op of two words; the result in one global.
    void Binary(const std::string& op, int32_t a, int32_t b) {
        // A fresh global for each result keeps the cases apart, so one run can check them all.
        const int32_t g = next_++;
        // The target's page and index are pushed first and wait under the operands. LI_op replaces
        // a and b with the result, ASSIGN stores it, and POP drops the value ASSIGN leaves.
        code_ << "  PUSH_GLOBAL_PAGE\n  PUSH " << g << "\n  PUSH " << a << "\n  PUSH " << b << "\n  LI_" << op
              << "\n  ASSIGN\n  POP\n";
        expect_.push_back({Describe(op, a, b), g, Reference(op, a, b)});
    }
    // LI_opA on a slot holding a: the slot and the pushed result each in a global.
    void Compound(const std::string& op, int32_t a, int32_t v) {
        const int32_t s = next_++;
        // Seeds the slot through plain ASSIGN, which keeps negative starting values; LI_ASSIGN
        // would turn them into 0.
        code_ << "  PUSH_GLOBAL_PAGE\n  PUSH " << s << "\n  PUSH " << a << "\n  ASSIGN\n  POP\n";
        const int32_t want = Reference(op, a, v);
        if (op == "INC" || op == "DEC") {
            // INC and DEC push nothing, so there is no POP here and only the slot is checked.
            code_ << "  PUSH_GLOBAL_PAGE\n  PUSH " << s << "\n  LI_" << op << "\n";
        } else {
            const int32_t r = next_++;
            // The address of r lies beneath the three operands of the compound form. What that
            // form pushes is then stored in r, which checks the pushed result separately from the
            // slot.
            code_ << "  PUSH_GLOBAL_PAGE\n  PUSH " << r << "\n  PUSH_GLOBAL_PAGE\n  PUSH " << s << "\n  PUSH " << v
                  << "\n  LI_" << op << "\n  ASSIGN\n  POP\n";
            expect_.push_back({"pushed " + Describe(op, a, v), r, want});
        }
        expect_.push_back({Describe(op, a, v), s, want});
    }
    // Builds one script with a global per reserved index, runs it once and compares the slots.
    // Globals are declared in index order, so g5 is slot 5 of page 0.
    void RunAndCheck() {
        std::ostringstream src;
        src << "GLOB {";
        for (int32_t k = 0; k < next_; ++k) src << " int g" << k;
        src << " }\nFUNC { main }\nMAIN main\nCODE {\nmain:\n" << code_.str() << "  CMP\n}\n";
        MachineRun run(src.str());
        ASSERT_TRUE(run.InitAndRun());
        // Reaching CMP leaves kStopped as the one message. Anything else means the script ended
        // early and its slots are not worth comparing, hence ASSERT.
        ASSERT_EQ(run.Errors(), std::vector<std::string>{kStopped});
        // An instruction that pushed or popped one word too many would show up here even if its
        // results were right.
        EXPECT_EQ(run.vm->StackDepth(), 0);
        for (const Expect& e : expect_) EXPECT_EQ(run.Slot(0, e.slot), e.value) << e.what;
    }

private:
    static std::string Describe(const std::string& op, int32_t a, int32_t b) {
        return "LI_" + op + " " + std::to_string(a) + " " + std::to_string(b);
    }
    std::ostringstream code_;
    std::vector<Expect> expect_;
    int32_t next_ = 0;
};

// Picked around the limits: 46341 is the smallest integer whose square exceeds INT32_MAX, 65536
// squared would wrap to 0 in 32 bits, and 1073741824 doubled is one past the maximum.
const int32_t kValues[] = {0, 1, -1, 2, 3, 5, -2, -3, 7, -7, 100, 65536, 46341, 1073741824, INT32_MAX, INT32_MIN};

// Runs each of the five operators on every ordered pair of the 16 values, 1280 cases in one
// script, including zero divisors and INT32_MIN / -1.
TEST(LongIntegers, ArithmeticMatchesA64BitReference) {
    LongProgram p;
    for (const char* op : {"ADD", "SUB", "MUL", "DIV", "MOD"})
        for (int32_t a : kValues)
            for (int32_t b : kValues) p.Binary(op, a, b);
    p.RunAndCheck();
}

TEST(LongIntegers, CompoundFormsMatchA64BitReference) {
    LongProgram p;
    for (const char* op : {"PLUSA", "MINUSA", "MULA", "DIVA", "MODA", "ANDA", "ORA", "XORA"})
        for (int32_t a : kValues)
            for (int32_t v : kValues) p.Compound(op, a, v);
    // The step forms take no second operand; the 0 only fills the parameter and shows up in the
    // failure text.
    for (const char* op : {"INC", "DEC"})
        for (int32_t a : kValues) p.Compound(op, a, 0);
    p.RunAndCheck();
}

TEST(LongIntegers, ShiftsUseTheLowEightBitsIn64Bits) {
    LongProgram p;
    const int32_t slots[] = {0, 1, 3, 1024, 0x40000000, INT32_MAX, -1, INT32_MIN, 0x12345};
    // 31 to 33 straddle the 32-bit width and 62 to 64 the 64-bit one. The rest test the mask: 256
    // and -256 become 0, 300 becomes 44, -1 becomes 255 and 0x7FFFFF1F becomes 31.
    const int32_t counts[] = {0, 1, 3, 30, 31, 32, 33, 44, 62, 63, 64, 70, 255, 256, 300, -1, -256, 0x7FFFFF1F};
    for (const char* op : {"LSHIFTA", "RSHIFTA"})
        for (int32_t a : slots)
            for (int32_t v : counts) p.Compound(op, a, v);
    p.RunAndCheck();
}

// Fixes the results by hand-written numbers, so that a mistake shared by the reference and the
// machine cannot hide.
TEST(LongIntegers, NamedEdgeCases) {
    struct Row {
        const char* op;
        int32_t a, b, expected;
    };
    const Row rows[] = {
        {"ADD", 2147483647, 1, 2147483647}, {"SUB", 3, 5, 0},         {"MUL", 65536, 65536, 2147483647},
        {"MUL", -3, -3, 9},                 {"DIV", 7, 0, 0},         {"DIV", -7, 2, 0},
        {"MOD", 7, -2, 1},                  {"DIV", INT32_MIN, -1, 2147483647},
        {"LSHIFTA", 1, 31, 2147483647},     {"LSHIFTA", 1, 30, 1073741824},
        {"LSHIFTA", 1, 300, 2147483647},    {"LSHIFTA", 1, 256, 1},   {"RSHIFTA", 1024, 3, 128},
        {"RSHIFTA", 1024, 70, 0},           {"DEC", 0, 0, 0},         {"INC", 2147483647, 0, 2147483647},
    };
    // The reference is checked against the table first; the machine is then held to the same
    // values through RunAndCheck.
    for (const Row& r : rows) EXPECT_EQ(Reference(r.op, r.a, r.b), r.expected) << r.op << " " << r.a << " " << r.b;
    LongProgram p;
    for (const Row& r : rows) {
        const std::string op = r.op;
        // These five names have a stack form. The remaining ones exist only as compound forms and
        // go through a slot.
        if (op == "ADD" || op == "SUB" || op == "MUL" || op == "DIV" || op == "MOD") p.Binary(op, r.a, r.b);
        else p.Compound(op, r.a, r.b);
    }
    p.RunAndCheck();
}

// Slot 2 starts at 9, so finding 0 there proves that LI_ASSIGN wrote it. The pushed value then has
// 1 added and goes to slot 1: 0 + 1 gives 1, where an unclamped -5 would give -4.
TEST(LongIntegers, AssignStoresAndPushesZeroForNegatives) {
    StringProgram p("\"\"", "  PUSH_GLOBAL_PAGE\n  PUSH 2\n  PUSH 9\n  ASSIGN\n  POP\n"
                            "  PUSH_GLOBAL_PAGE\n  PUSH 1\n  PUSH_GLOBAL_PAGE\n  PUSH 2\n  PUSH -5\n  LI_ASSIGN\n"
                            "  PUSH 1\n  ADD\n  ASSIGN\n  POP\n");
    ASSERT_TRUE(p.Run());
    EXPECT_EQ(p.Errors(), std::vector<std::string>{kStopped});
    EXPECT_EQ(p.M(), 0);
    EXPECT_EQ(p.N(), 1);
    EXPECT_EQ(p.StackDepth(), 0);
}

TEST(LongIntegers, AssignPastAnArrayNamesTheElementCount) {
    MachineRun run("GLOB { int n  lint_array a }\nFUNC { main }\nMAIN main\nCODE {\nmain:\n  PUSH_GLOBAL_PAGE\n  PUSH 1\n"
                   "  REF\n  PUSH 4\n  PUSH 7\n  LI_ASSIGN\n  CMP\n}\n");
    ASSERT_TRUE(run.Init());
    // The array variable's slot holds its page number, which the expected message must contain.
    const int32_t a = run.Slot(0, 1);
    ArrayDims dims = {4, 0, 0, 0};
    // The script does not size its array, so the test gives it four elements between Init and Run.
    // Index 4 is then the first one out of range.
    ASSERT_TRUE(run.vm->Pages().AllocArrayPage(a, dims, 1, false));
    ASSERT_TRUE(run.vm->Run());
    EXPECT_EQ(run.Errors(), std::vector<std::string>{"【 LI_ASSIGN 】命令\n配列への範囲外代入エラー\nData(Page : " +
                                                     std::to_string(a) + ", Index : 4) = 7\n要素数 = 4"});
}

struct LongErrorCase {
    const char* name;
    std::string body;
    std::string message;
};

class LongErrors : public ::testing::TestWithParam<LongErrorCase> {};

// The message must be the only one: the error stops the script before CMP can add kStopped. The
// stack ends empty because the handlers pop their operands before they check them.
TEST_P(LongErrors, Report) {
    StringProgram p("\"\"", GetParam().body);
    ASSERT_TRUE(p.Run());
    EXPECT_EQ(p.Errors(), std::vector<std::string>{GetParam().message});
    EXPECT_EQ(p.StackDepth(), 0);
}

// Each row fails one check. The script has three globals, so index 3 is just past the end, and -1
// fails through the unsigned comparison. A page of -1 has its own message in LI_ASSIGN but is an
// ordinary page error in the compound forms.
const LongErrorCase kLongErrors[] = {
    {"AssignNull", "  PUSH -1\n  PUSH 0\n  PUSH 1\n  LI_ASSIGN\n", "命令コード【 LI_ASSIGN 】\n無効な実体に代入しようとしました"},
    {"AssignNoPage", "  PUSH 500\n  PUSH 0\n  PUSH 1\n  LI_ASSIGN\n", "ページが存在しない500：命令コード【 LI_ASSIGN 】"},
    {"AssignPastVariables", "  PUSH_GLOBAL_PAGE\n  PUSH 3\n  PUSH -9\n  LI_ASSIGN\n",
     "【 LI_ASSIGN 】命令\n変数代入エラー\nData(Page : 0, Index : 3) = 0\nPageの最大インデックス = 3"},
    {"PlusNull", "  PUSH -1\n  PUSH 0\n  PUSH 1\n  LI_PLUSA\n", "ページエラー：命令コード【 LI_PLUSA 】"},
    {"ShiftPastVariables", "  PUSH_GLOBAL_PAGE\n  PUSH -1\n  PUSH 1\n  LI_LSHIFTA\n", "変数エラー：命令コード【 LI_LSHIFTA 】"},
    {"IncNoPage", "  PUSH 77\n  PUSH 0\n  LI_INC\n", "ページエラー：命令コード【 LI_INC 】"},
    {"DecPastVariables", "  PUSH_GLOBAL_PAGE\n  PUSH 3\n  LI_DEC\n", "変数エラー：命令コード【 LI_DEC 】"},
};

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Table, LongErrors, ::testing::ValuesIn(kLongErrors),
                         [](const ::testing::TestParamInfo<LongErrorCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- page counting

// A struct whose constructor and destructor count their runs in globals.
std::string CountedStruct(const std::string& ops) {
    // The script creates struct 0, keeps its page number in global 0 and then runs ops. Globals 1
    // and 2 count constructor and destructor runs. The ops must leave the stack as they found it,
    // since the tests check its depth.
    return "STRT { S ctor=S@0 dtor=S@1 { int x } }\nGLOB { int q  int made  int gone }\nFUNC { main  S@0  S@1 }\n"
           "MAIN main\nCODE {\nmain:\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 0\n  NEW\n  ASSIGN\n  POP\n" +
           ops + "  CMP\nS@0:\n  PUSH_GLOBAL_PAGE\n  PUSH 1\n  INC\n  RETURN\nS@1:\n  PUSH_GLOBAL_PAGE\n  PUSH 2\n  INC\n"
                 "  RETURN\n}\n";
}

struct CountCase {
    const char* name;
    std::string ops;
    int32_t refCount;  // 0: the page is gone
};

class PageCounting : public ::testing::TestWithParam<CountCase> {};

TEST_P(PageCounting, MovesTheReferenceCount) {
    MachineRun run(CountedStruct(GetParam().ops));
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.Errors(), std::vector<std::string>{kStopped});
    EXPECT_EQ(run.vm->StackDepth(), 0);
    // The global keeps the page number even after the page is freed, so it can still be used to
    // look the page up.
    const int32_t q = run.Slot(0, 0);
    EXPECT_EQ(run.Slot(0, 1), 1);  // the constructor ran once
    const CMemoryFrame* page = run.vm->Pages().GetPage(q);
    if (GetParam().refCount == 0) {
        EXPECT_EQ(page, nullptr);
        EXPECT_EQ(run.Slot(0, 2), 1);  // the destructor ran once
    } else {
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->kind, kStructPage);
        EXPECT_EQ(page->refCount, GetParam().refCount);
        // While a reference remains, the destructor must not have run, even when DELETE was among
        // the ops.
        EXPECT_EQ(run.Slot(0, 2), 0);
    }
}

// Pushes the page number kept in global 0. Being a string literal, it joins with the instruction
// written after it.
#define Q "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  REF\n"
// NEW starts the count at 1. Two SP_INC make 3; SP_INC then DELETE goes 1, 2, 1 and keeps the
// page; a lone SP_DEC or DELETE reaches 0 and frees it. The last row shows that SP_INC and DELETE
// on -1 leave the count alone.
const CountCase kCounts[] = {
    {"New", "", 1},
    {"IncTwice", Q "  SP_INC\n" Q "  SP_INC\n", 3},
    {"IncThenDec", Q "  SP_INC\n" Q "  SP_DEC\n", 1},
    {"DecLastFrees", Q "  SP_DEC\n", 0},
    {"IncThenDelete", Q "  SP_INC\n" Q "  DELETE\n", 1},
    {"DeleteFrees", Q "  DELETE\n", 0},
    {"NoneIsIgnored", "  PUSH -1\n  SP_INC\n  PUSH -1\n  DELETE\n", 1},
};
#undef Q

INSTANTIATE_TEST_SUITE_P(Table, PageCounting, ::testing::ValuesIn(kCounts),
                         [](const ::testing::TestParamInfo<CountCase>& i) { return std::string(i.param.name); });

// SP_DEC rejects -1 although SP_INC and DELETE ignore it; SP_INC still rejects other negative
// numbers such as -5. Struct 7 fails because the script declares only struct 0.
TEST(PageCountingErrors, Messages) {
    const std::pair<std::string, std::string> cases[] = {
        {"  PUSH -1\n  SP_DEC\n", "【 SP_DEC 】命令\nページ-1をデクリメントできません"},
        {"  PUSH -5\n  SP_INC\n", "命令コード【 SP_INC 】\nページ-5をインクリメントできません"},
        {"  PUSH 999\n  SP_INC\n", "命令コード【 SP_INC 】\nページ999をインクリメントできません"},
        {"  PUSH 999\n  DELETE\n", "【 DeletePage 】命令\nページ削除に失敗しました Page = 999"},
        {"  PUSH 7\n  NEW\n", "【 NEW 】命令\n構造体フレームの作成に失敗しました StructNum = 7"},
    };
    for (const auto& [ops, message] : cases) {
        MachineRun run(CountedStruct(ops));
        // A script error does not make InitAndRun return false; it is seen only in the list of
        // messages.
        ASSERT_TRUE(run.InitAndRun());
        EXPECT_EQ(run.Errors(), std::vector<std::string>{message}) << ops;
    }
}

// The constructor's SP_DEC on -1 stops the script, so page creation fails inside NEW. OpNew then
// finds the machine no longer executing and adds no message of its own.
TEST(PageCountingErrors, ConstructorThatStopsIsReportedOnce) {
    MachineRun run("STRT { S ctor=S@0 { int x } }\nFUNC { main  S@0 }\nMAIN main\nCODE {\nmain:\n  PUSH 0\n  NEW\n"
                   "  CMP\nS@0:\n  PUSH 1\n  PUSH -1\n  SP_DEC\n  RETURN\n}\n");
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.Errors(), std::vector<std::string>{"【 SP_DEC 】命令\nページ-1をデクリメントできません"});
}

// ---------------------------------------------------------------- assertion

std::string AssertProgram(int condition, const std::string& keyc = "") {
    // Pushes condition, expression text, file text and line number, the reverse of the order in
    // which ASSERT pops them. The assignment of 5 to global 0 comes after it, so that slot tells
    // whether the script went on. The optional keyc line must end with its own newline.
    return keyc + "encoding cp932\nSTR0 { \"main.jaf\" \"x > 0\" }\nGLOB { int n }\nFUNC { main }\nMAIN main\n"
                  "CODE {\nmain:\n  PUSH " +
           std::to_string(condition) +
           "\n  S_PUSH \"x > 0\"\n  S_PUSH \"main.jaf\"\n  PUSH 12\n  ASSERT\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 5\n"
           "  ASSIGN\n  POP\n  CMP\n}\n";
}

TEST(Assert, TrueConditionShowsNothingAndReleasesBothTexts) {
    MachineRun run(AssertProgram(1));
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_TRUE(run.Boxes().empty());
    EXPECT_EQ(run.Slot(0, 0), 5);
    // A text page that ASSERT failed to release would raise this count.
    EXPECT_EQ(run.vm->Pages().CountLivePages(), 2);  // the global page and main's
}

TEST(Assert, FalseConditionAsksAndOkGoesOn) {
    MachineRun run(AssertProgram(0));
    run.responder.Answer(platform::kBoxOk);
    ASSERT_TRUE(run.InitAndRun());
    // Outside debug mode the box shows only file and line; the expression text is left out.
    EXPECT_EQ(run.Boxes(), std::vector<std::string>{"【 main.jaf(12) 】\n\nＶＭを続行しますか？"});
    EXPECT_TRUE(run.responder.Records()[0].okCancel);
    EXPECT_EQ(run.Slot(0, 0), 5);
    EXPECT_EQ(run.Errors(), std::vector<std::string>{kStopped});
    EXPECT_EQ(run.vm->Pages().CountLivePages(), 2);
}

TEST(Assert, CancelStopsWithoutTheErrorDialog) {
    MachineRun run(AssertProgram(0));
    run.responder.Answer(platform::kBoxCancel);
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.Boxes().size(), 1u);
    // The assignment after ASSERT did not run, so the global still holds 0.
    EXPECT_EQ(run.Slot(0, 0), 0);
    // Cancel goes through StopScript, which reports nothing, and CMP is not reached, so kStopped
    // is missing too.
    EXPECT_TRUE(run.Errors().empty());
    EXPECT_FALSE(run.vm->IsExecuting());
}

TEST(Assert, DebugModeAddsTheSecondText) {
    MachineRun run(AssertProgram(0, "KEYC 0x1234\n"));
    // The length is passed explicitly because the data holds zero bytes, at the first of which a
    // plain C string would end.
    run.folder.Put("code.DebugA", std::string("VDBG\x03\x00\x00\x00KEYC\x34\x12\x00\x00", 16));
    ASSERT_TRUE(run.InitAndRun());
    // Checked before the box text, so that a debug file that was not accepted is not mistaken for
    // a fault in ASSERT.
    ASSERT_TRUE(run.vm->IsDebugMode());
    EXPECT_EQ(run.Boxes(), std::vector<std::string>{"【 main.jaf(12) 】\n\nx > 0\n\nＶＭを続行しますか？"});
}

// Neither page 50 nor page 60 exists. 60 was pushed later, so it is popped as the file text and
// checked first, and the message names it alone.
TEST(Assert, MissingTextPage) {
    MachineRun run("FUNC { main }\nMAIN main\nCODE {\nmain:\n  PUSH 0\n  PUSH 50\n  PUSH 60\n  PUSH 1\n  ASSERT\n  CMP\n}\n");
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.Errors(), std::vector<std::string>{"ページフレームの取得に失敗１:60：命令コード【 ASSERT 】"});
}

}  // namespace
}  // namespace orvanevm::testing

namespace orvanevm::testing {
namespace {

TEST(WriteSlotChecked, StoresOrNamesTheResumeSave) {
    MachineRun run("GLOB { int a  int b }\nFUNC { main }\nMAIN main\nCODE {\nmain:\n  CMP\n}\n");
    // Init alone is enough: the global page exists from then on, and WriteSlotChecked is called
    // directly, without running any script.
    ASSERT_TRUE(run.Init());
    EXPECT_TRUE(WriteSlotChecked(*run.vm, 0, 1, 5));
    EXPECT_EQ(run.Slot(0, 1), 5);
    // With two globals, index 2 is the first one past the end. The message gives the slot count,
    // also 2.
    EXPECT_FALSE(WriteSlotChecked(*run.vm, 0, 2, 6));
    EXPECT_FALSE(WriteSlotChecked(*run.vm, 400, 0, 7));
    // Both failures are listed in call order, so the first report does not suppress the second.
    EXPECT_EQ(run.Errors(), (std::vector<std::string>{
                                "【 system.ResumeSave 】命令\n変数設定エラー\nData(Page : 0, Index : 2) = 6\nPageの最大インデックス = 2",
                                "【 system.ResumeSave 】命令\nページが存在しません (Page : 400, Index : 0)"}));
}

}  // namespace
}  // namespace orvanevm::testing
