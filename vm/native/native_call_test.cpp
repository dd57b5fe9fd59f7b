/*
 * Runs the native-call instruction against a small library of C++ functions and checks what
 * reaches the callee, what lands on the value stack and which pages survive. A program text
 * declares the same functions, a registry binds each declaration to its descriptor, and the
 * fixture loads both into a FakeMachine. Tests then put argument words on the stack, call by
 * library and function number, and inspect the stack, the pages, the captured messages and the
 * global g_seen that the callees fill. The error and table tests edit a loaded function record in
 * place before calling. Later tests cover binding failures, an assembled program stepped through
 * instruction by instruction, and the absence of allocations over many calls.
 */
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vm/image/opcodes.h"
#include "vm/image/registry_adapter.h"
#include "tests/support/native_test_support.h"

// Counted by the replaced operator new of this test program.
long AllocationCount();

namespace orvanevm::testing {
namespace {

// ---------------------------------------------------------------- the "VMTest" library

struct Seen {
    // Filled by VT_26 with its arguments and by VT_Nothing with a single -1, so an empty vector
    // after a call to VT_Nothing proves that the function never ran.
    std::vector<int32_t> ints;
    float f = 0;
    // The tests compare stringRef, structRef and system by address. string, structure and array
    // come from by-value arguments, whose pages are released once the function has returned, so
    // nothing should be read through them after the call.
    IString* string = nullptr;
    IString* stringRef = nullptr;
    IVMStruct3* structure = nullptr;
    IVMStruct3* structRef = nullptr;
    IVMArray2* array = nullptr;
    IMainSystem* system = nullptr;
} g_seen;

int VT_Add(int a, int b) { return a + b; }
float VT_Half(float x) { return x / 2; }
bool VT_IsPositive(int v) { return v > 0; }
// Hands back the raw word under the bool return code, which a C++ bool could not do: this is how
// the & 0xFF in the result conversion becomes visible.
native::BoolWord VT_BoolWord(int v) { return {v}; }
// Passes negative values through unchanged, so the clamp to 0 seen in the results comes from the
// call instruction and not from the function.
native::LongInt VT_Long(int v) { return {v}; }
native::IntLike VT_IntLike(native::IntLike v) { return {v.value * 2}; }
// The result is the argument itself. This works because the instruction copies the text into a new
// page before it releases the by-value argument; with the two steps swapped, the text would be
// read from a released page.
IString* VT_Echo(IString* s) { return s; }
IString* VT_Null() { return nullptr; }
void VT_Nothing() { g_seen.ints.push_back(-1); }
void VT_Copy(native::StringRef to, IString* from) {
    g_seen.stringRef = to;
    g_seen.string = from;
    to->Set(from->Get());
}
void VT_SetValue(IString* s) { s->Set("changed"); }
// Each reference gets a different effect (+1, doubling, 1, 27, 55), so two swapped slots would
// show up in the values.
void VT_Refs(int* i, float* f, native::BoolRef b, native::IntLikeRef k, native::LongIntRef l) {
    *i += 1;
    *f *= 2;
    *b.value = 1;
    *k.value = 27;
    *l.value = 55;
}
int VT_Struct(IVMStruct3* s, native::StructRef r) {
    g_seen.structure = s;
    g_seen.structRef = r;
    return s->GetNumof() + r->GetNumof();
}
int VT_Sum(native::IntArray a) {
    g_seen.array = a;
    int sum = 0;
    for (int i = 0; i < a->GetNumof(); ++i) sum += *static_cast<int32_t*>(a->GetElement(i));
    return sum;
}
// Set takes the address of the element's value, hence &i. The array is resized to n whatever it
// held before.
void VT_Fill(native::IntArrayRef a, int n) {
    const int dims[] = {n};
    a->Alloc(dims, 1);
    for (int i = 0; i < n; ++i) a->Set(i, &i);
}
// The x == 7 result shows that the main-system parameter used up exactly one word: a shifted stack
// would give another x.
bool VT_System(IMainSystem* s, int x) {
    g_seen.system = s;
    return x == 7;
}
// Takes the largest parameter count the call accepts. The difference of the two end arguments has
// a sign, so reversed marshalling gives the opposite result, and g_seen.ints records the order in
// between.
int VT_26(int a0, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9, int a10, int a11, int a12,
          int a13, int a14, int a15, int a16, int a17, int a18, int a19, int a20, int a21, int a22, int a23, int a24,
          int a25) {
    g_seen.ints = {a0,  a1,  a2,  a3,  a4,  a5,  a6,  a7,  a8,  a9,  a10, a11, a12,
                   a13, a14, a15, a16, a17, a18, a19, a20, a21, a22, a23, a24, a25};
    return a0 - a25;
}
float VT_Mix(int a, float b, native::LongInt c, bool d) { return float(a) + b + float(c.value) + (d ? 0.5f : 0.0f); }

// The order here, in the Fn enum and in the VMTest block of kCallSource must stay the same: a Fn
// value indexes this table and is also the function number passed to vm.Call. Inserting an entry
// in one place only makes tests call a different function from the one they name.
const NativeFunction kVMTest[] = {
    MOORVALE_NATIVE(VT_Add),     MOORVALE_NATIVE(VT_Half),    MOORVALE_NATIVE(VT_IsPositive),
    MOORVALE_NATIVE(VT_BoolWord), MOORVALE_NATIVE(VT_Long),   MOORVALE_NATIVE(VT_IntLike),
    MOORVALE_NATIVE(VT_Echo),    MOORVALE_NATIVE(VT_Null),    MOORVALE_NATIVE(VT_Nothing),
    MOORVALE_NATIVE(VT_Copy),    MOORVALE_NATIVE(VT_SetValue), MOORVALE_NATIVE(VT_Refs),
    MOORVALE_NATIVE(VT_Struct),  MOORVALE_NATIVE(VT_Sum),     MOORVALE_NATIVE(VT_Fill),
    MOORVALE_NATIVE(VT_System),  MOORVALE_NATIVE(VT_26),      MOORVALE_NATIVE_NAMED("VT_Mixed", VT_Mix),
};

const NativeFunction* LookupVMTest(const char* name) {
    return FindNativeFunction(kVMTest, std::size(kVMTest), name);
}

// The registry as the program's would answer for one built-in table.
class TableRegistry : public ILibraryRegistry {
public:
    // The module name is stored even when the answer is false. The function lookup below depends
    // on it, since the binding is all it receives.
    bool IsBuiltInLibrary(const std::string& library, HLLBinding* binding) override {
        binding->moduleName = library;
        return library == "VMTest" || library == "Spare";  // Spare offers no function
    }
    // Null tells the loader that the function is absent, which it reports by name when a program
    // declares it.
    const NativeFunction* GetBuiltInLibraryFunction(const HLLBinding& b, const std::string& function) override {
        return b.moduleName == "VMTest" ? LookupVMTest(function.c_str()) : nullptr;
    }
};

// Yields " int a0 int a1 ... int a25", the parameter list of VT_26 in program text, which two
// programs splice in.
std::string Int26() {
    std::string s;
    for (int i = 0; i < 26; ++i) s += " int a" + std::to_string(i);
    return s;
}

// VMTest is the only library, so it has number 0, and its functions are numbered in the order
// written. Point has three members and therefore three slots, a number that several expectations
// rely on.
const std::string kCallSource = std::string(R"(
VERS 6
FUNC { main }
STRT { Point { int x  int y  string label } }
HLL0 { VMTest {
  VT_Add ret=int { int a  int b }
  VT_Half ret=float { float x }
  VT_IsPositive ret=bool { int v }
  VT_BoolWord ret=bool { int v }
  VT_Long ret=lint { int v }
  VT_IntLike ret=int27 { int27 v }
  VT_Echo ret=string { string s }
  VT_Null ret=string
  VT_Nothing
  VT_Copy { ref_string to  string from }
  VT_SetValue { string s }
  VT_Refs { ref_int i  ref_float f  ref_bool b  ref_int27 k  ref_lint l }
  VT_Struct ret=int { struct s  ref_struct r }
  VT_Sum ret=int { int_array a }
  VT_Fill { ref_int_array a  int n }
  VT_System ret=bool { mainsystem s  int x }
  VT_26 ret=int {)") + Int26() + R"( }
  VT_Mixed ret=float { int a  float b  lint c  bool d }
} }
CODE { main: RETURN }
)";

// Function numbers within kCallSource only. The assembled program further down declares its
// functions in another order, so these values do not apply there.
enum Fn {
    kAdd, kHalf, kIsPositive, kBoolWord, kLong, kIntLike, kEcho, kNull, kNothing, kCopy, kSetValue, kRefs,
    kStruct, kSum, kFill, kSystem, k26, kMixed,
};

int32_t Bits(float f) { return std::bit_cast<int32_t>(f); }
float Float(int32_t w) { return std::bit_cast<float>(w); }

class NativeCallTest : public ::testing::Test {
protected:
    // g_seen is global and would otherwise carry pointers and arguments over from the previous
    // test. Each test gets a newly loaded image, which is why tests may overwrite its function
    // records without restoring them.
    void SetUp() override {
        g_seen = Seen();
        ErrorRecorder boxes;
        ASSERT_TRUE(vm.Load(kCallSource, &registry));
        ASSERT_TRUE(boxes.Shown().empty());
    }
    // Pushes the words, calls, and answers the words left on the stack.
    std::vector<int32_t> Run(Fn f, std::vector<int32_t> words) {
        // Replaces the whole stack, so nothing is left over from an earlier call. The last element
        // is the top, and the instruction pops from the last parameter to the first, so the words
        // are listed in declaration order.
        vm.stack = std::move(words);
        // A fatal ASSERT needs a void function, so a failed call is only recorded here and the
        // caller still gets the stack back.
        EXPECT_TRUE(vm.Call(0, f)) << (vm.errors.empty() ? "" : vm.errors.back());
        return vm.stack;
    }
    // Declared before the machine, so it is destroyed after it and outlives the image that was
    // bound through it.
    TableRegistry registry;
    FakeMachine vm;
    MessageCapture messages;
};

// Checks the type codes that the descriptor macro derives from each C++ signature, with no machine
// involved. VT_Refs shows why the wrapper types exist: BoolRef, IntLikeRef and LongIntRef give 51,
// 31 and 59, codes that a plain int*, which gives 18, could not tell apart.
TEST(NativeDescriptor, SignaturesFollowTheCppTypes) {
    struct Case {
        const NativeFunction* f;
        int32_t ret;
        std::vector<int32_t> params;
    };
    const Case cases[] = {
        {&kVMTest[kAdd], 10, {10, 10}},
        {&kVMTest[kHalf], 11, {11}},
        {&kVMTest[kIsPositive], 47, {10}},
        {&kVMTest[kLong], 55, {10}},
        {&kVMTest[kIntLike], 27, {27}},
        {&kVMTest[kNull], 12, {}},
        {&kVMTest[kNothing], 0, {}},
        {&kVMTest[kCopy], 0, {20, 12}},
        {&kVMTest[kRefs], 0, {18, 19, 51, 31, 59}},
        {&kVMTest[kStruct], 10, {13, 21}},
        {&kVMTest[kFill], 0, {22, 10}},
        {&kVMTest[kSystem], 47, {26, 10}},
        {&kVMTest[k26], 10, std::vector<int32_t>(26, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f->name);
        EXPECT_EQ(c.f->returnType, c.ret);
        EXPECT_EQ(std::vector<int32_t>(c.f->paramTypes, c.f->paramTypes + c.f->paramCount), c.params);
    }
    // The named form of the macro sets the name that programs use, here different from the C++
    // function VT_Mix.
    EXPECT_STREQ(kVMTest[kMixed].name, "VT_Mixed");
    EXPECT_EQ(LookupVMTest("vt_add"), nullptr);  // exact names only
    EXPECT_EQ(LookupVMTest("VT_Add"), &kVMTest[kAdd]);
}

TEST_F(NativeCallTest, ResultsAreConvertedByReturnType) {
    struct Case {
        const char* what;
        Fn f;
        std::vector<int32_t> args;
        std::vector<int32_t> left;
    };
    // Two rows trace the conversions: 0x1FF keeps its low 8 bits and becomes 0xFF, not 1, and the
    // mixed row computes 1 + 0.25 - 3 + 0.5 = -1.25. The -3 there is a long-int parameter, which
    // is not clamped; only long-int results are.
    const Case cases[] = {
        {"int", kAdd, {-7, 2}, {-5}},
        {"int wraps", kAdd, {0x7FFFFFFF, 1}, {int32_t(0x80000000)}},
        {"float", kHalf, {Bits(3.0f)}, {Bits(1.5f)}},
        {"bool from a C++ bool", kIsPositive, {5}, {1}},
        {"bool is the low 8 bits", kBoolWord, {0x100}, {0}},
        {"bool 0x1FF", kBoolWord, {0x1FF}, {0xFF}},
        {"long int -5 is 0", kLong, {-5}, {0}},
        {"long int 0", kLong, {0}, {0}},
        {"long int 9", kLong, {9}, {9}},
        {"int27", kIntLike, {21}, {42}},
        {"void pushes nothing", kNothing, {}, {}},
        {"mixed", kMixed, {1, Bits(0.25f), -3, 1}, {Bits(-1.25f)}},
        {"words below the arguments stay", kAdd, {99, 1, 2}, {99, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.f, c.args), c.left);
    }
    EXPECT_TRUE(vm.errors.empty());
}

TEST_F(NativeCallTest, StringResultsBecomeNewTemporaries) {
    int32_t arg = vm.String("こんにちは", true);
    // Counted with the argument already made. The call adds the result page and removes the
    // argument page, so the total must come out equal.
    int32_t live = vm.pages.CountLivePages();
    auto left = Run(kEcho, {arg});
    ASSERT_EQ(left.size(), 1u);
    // The numbers must differ because the result page is created while the argument page is still
    // in use.
    EXPECT_NE(left[0], arg);
    EXPECT_EQ(vm.pages.GetText(left[0]), "こんにちは");
    EXPECT_TRUE(vm.pages.GetPage(left[0])->temporary);
    EXPECT_EQ(vm.pages.GetPage(arg), nullptr);  // the by-value argument was released
    EXPECT_EQ(vm.pages.CountLivePages(), live);

    // A null string result is not an error: it becomes a temporary page with empty text, so the
    // script still finds one word to pop.
    left = Run(kNull, {});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(vm.pages.GetText(left[0]), "");
    EXPECT_TRUE(vm.pages.GetPage(left[0])->temporary);
}

TEST_F(NativeCallTest, EveryParameterKindIsMarshalled) {
    // Strings: by value released and refused for Set, by reference kept and set.
    int32_t to = vm.String("old", false), from = vm.String("新しい", true);
    Run(kCopy, {to, from});
    // The callee got the very object that values hands out for this page, so its Set reached the
    // page itself and not a copy.
    EXPECT_EQ(g_seen.stringRef, vm.values.StringOf(to));
    EXPECT_EQ(vm.pages.GetText(to), "新しい");
    EXPECT_EQ(vm.pages.GetPage(from), nullptr);
    int32_t value = vm.String("value", true);
    // The refused Set shows a message but does not fail the call: Run still expects true.
    Run(kSetValue, {value});
    EXPECT_EQ(messages.texts(), std::vector<std::string>{
                                    "ＨＬＬからIString::Set()が呼ばれましたが、stringの実体は一時オブジェクトです"});

    // Scalar references: page below, slot index on top; each slot written in place.
    int32_t page = vm.Struct("Point");
    CMemoryFrame* f = vm.pages.GetPage(page);
    int32_t local = vm.pages.CreateStructPage(vm.image.FindStructNumber("Point"), false);
    CMemoryFrame* g = vm.pages.GetPage(local);
    // A scalar reference needs only an existing page and an index below its slot count, so an
    // array element serves as well as a struct member.
    int32_t words3 = vm.Array(kTypeLongIntArray, {3});
    f->Slots()[0] = 41;
    f->Slots()[1] = Bits(1.25f);
    // Five references take ten words. For each one the slot index is popped first and the page
    // number second, so a pair is written page, slot. Being a void function, the call leaves the
    // stack empty.
    EXPECT_TRUE(Run(kRefs, {page, 0, page, 1, local, 0, local, 1, words3, 2}).empty());
    EXPECT_EQ(f->Slots()[0], 42);
    EXPECT_EQ(Float(f->Slots()[1]), 2.5f);
    EXPECT_EQ(g->Slots()[0], 1);
    EXPECT_EQ(g->Slots()[1], 27);
    EXPECT_EQ(vm.pages.GetPage(words3)->Slots()[2], 55);  // an array element's slot

    // Structs: by value released (destructor-free here), by reference kept.
    int32_t s = vm.Struct("Point"), r = vm.Struct("Point");
    EXPECT_EQ(Run(kStruct, {s, r}), std::vector<int32_t>{6});
    EXPECT_EQ(g_seen.structRef, vm.values.StructOf(r));
    EXPECT_EQ(vm.pages.GetPage(s), nullptr);
    EXPECT_NE(vm.pages.GetPage(r), nullptr);

    // Arrays: by value released, by reference kept.
    int32_t a = vm.Array(kTypeIntArray, {3});
    // The elements are 10, 11 and 12, which sum to the 33 expected below.
    for (int i = 0; i < 3; ++i) vm.pages.GetPage(a)->Slots()[i] = i + 10;
    EXPECT_EQ(Run(kSum, {a}), std::vector<int32_t>{33});
    EXPECT_EQ(vm.pages.GetPage(a), nullptr);
    int32_t filled = vm.Array(kTypeIntArray);
    Run(kFill, {filled, 4});
    EXPECT_EQ(vm.pages.GetElementCount(filled), 4);
    EXPECT_EQ(vm.pages.GetPage(filled)->Slots()[3], 3);

    // The main-system parameter takes one word whatever it holds.
    EXPECT_EQ(Run(kSystem, {12345, 7}), std::vector<int32_t>{1});
    EXPECT_EQ(g_seen.system, &vm.system);

    // 26 parameters in declaration order.
    std::vector<int32_t> words;
    for (int i = 0; i < 26; ++i) words.push_back(100 + i);
    EXPECT_EQ(Run(k26, words), std::vector<int32_t>{100 - 125});
    EXPECT_EQ(g_seen.ints, words);
    EXPECT_TRUE(vm.errors.empty());
}

// Every code of the marshalling table through one raw descriptor that records
// the argument it receives.
NativeArg g_arg;
// Leaves the result untouched, so the zero set by DynaCall stands. Used with the void record of
// VT_Nothing, which pushes nothing.
void Record1(const NativeArg* a, NativeRet*) { g_arg = a[0]; }

TEST_F(NativeCallTest, MarshallingTableByTypeCode) {
    enum Pass { kWord, kStringArg, kStructArg, kArrayArg, kSlot, kSystemArg };
    struct Case {
        int32_t type;
        Pass pass;
        bool released;
    };
    const Case cases[] = {
        {10, kWord, false}, {11, kWord, false}, {27, kWord, false}, {47, kWord, false}, {55, kWord, false},
        {12, kStringArg, true}, {20, kStringArg, false}, {13, kStructArg, true}, {21, kStructArg, false},
        {14, kArrayArg, true}, {15, kArrayArg, true}, {16, kArrayArg, true}, {17, kArrayArg, true},
        {30, kArrayArg, true}, {50, kArrayArg, true}, {58, kArrayArg, true}, {22, kArrayArg, false},
        {23, kArrayArg, false}, {24, kArrayArg, false}, {25, kArrayArg, false}, {32, kArrayArg, false},
        {52, kArrayArg, false}, {18, kSlot, false}, {19, kSlot, false}, {31, kSlot, false}, {51, kSlot, false},
        {59, kSlot, false}, {26, kSystemArg, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The record points at this loop-local descriptor, so the function may be called only
        // within the same round; the next round installs its own.
        NativeFunction d{"raw", Record1, 0, 1, &c.type};
        HLLFunctionInfo& rec = vm.image.libraries[0].functions[kNothing];
        rec.paramTypes = {c.type};
        rec.entry = &d;
        int32_t p = -1;
        std::vector<int32_t> words;
        switch (c.pass) {
            case kWord: words = {-123}; break;
            case kStringArg: p = vm.String("x", true); words = {p}; break;
            case kStructArg: p = vm.Struct("Point"); words = {p}; break;
            // Reference codes are not array types for IsArrayType, so those rows pass an int array
            // page instead.
            case kArrayArg: p = vm.Array(IsArrayType(c.type) ? c.type : kTypeIntArray); words = {p}; break;
            case kSlot: p = vm.Struct("Point"); words = {p, 1}; break;
            case kSystemArg: words = {-9}; break;
        }
        EXPECT_TRUE(Run(kNothing, words).empty());
        switch (c.pass) {
            case kWord: EXPECT_EQ(g_arg.i, -123); break;
            case kStringArg:
                EXPECT_NE(g_arg.string, nullptr);
                // A released page can no longer be looked up, so by-value rows only check for
                // non-null, while reference rows compare against the page's own object.
                if (!c.released) {
                    EXPECT_EQ(g_arg.string, vm.values.StringOf(p));
                }
                break;
            case kStructArg:
                EXPECT_NE(g_arg.structure, nullptr);
                if (!c.released) {
                    EXPECT_EQ(g_arg.structure, vm.values.StructOf(p));
                }
                break;
            case kArrayArg:
                EXPECT_NE(g_arg.array, nullptr);
                if (!c.released) {
                    EXPECT_EQ(g_arg.array, vm.values.ArrayOf(p));
                }
                break;
            case kSlot: EXPECT_EQ(g_arg.slot, &vm.pages.GetPage(p)->Slots()[1]); break;
            case kSystemArg: EXPECT_EQ(g_arg.system, &vm.system); break;
        }
        // p stays -1 for plain words and the system row, and slot rows are left out, so this
        // checks the string, struct and array rows.
        if (p >= 0 && c.pass != kSlot) {
            EXPECT_EQ(vm.pages.GetPage(p) == nullptr, c.released);
        }
    }
    EXPECT_TRUE(vm.errors.empty());
}

TEST_F(NativeCallTest, MachineErrorsOfTheCall) {
    int32_t point = vm.Struct("Point");  // 3 slots
    int32_t str = vm.String("s", false);
    struct Case {
        const char* what;
        int32_t type;
        std::vector<int32_t> words;
        std::string error;
        size_t left;
    };
    // The left column counts the words still on the stack, as popped words are not put back. For
    // "slot 3 of 3" the 3 and the page are popped and the 7 stays. Slot -1 fails the same range
    // test, because as an unsigned number it is far above 3. Types 60 and 0 are refused before any
    // pop, so all their words remain.
    const Case cases[] = {
        {"missing string page", 12, {999}, "ページが見つからない：命令コード【 CALLHLL_STRING 】", 0},
        {"a struct page is no string", 20, {point}, "ページが見つからない：命令コード【 CALLHLL_STRING 】", 0},
        {"missing struct page", 13, {str}, "構造体フレームの取得に失敗：命令コード【 CALLHLL_STRUCT 】", 0},
        {"missing array page", 14, {-1}, "配列フレームの取得に失敗：命令コード【 CALLHLL_ARRAY 】", 0},
        {"missing array reference page", 22, {-1}, "配列フレームの取得に失敗：命令コード【 CALLHLL_ARRAY 】", 0},
        {"missing page of a reference", 18, {999, 0}, "ページが見つからない：命令コード【 CALLHLL 】", 0},
        {"slot 3 of 3", 18, {7, point, 3}, "Int参照変数が見つからない：命令コード【 CALLHLL 】", 1},
        {"negative slot", 59, {point, -1}, "Int参照変数が見つからない：命令コード【 CALLHLL 】", 0},
        {"type 60", 60, {1, 2}, "対応してない形式のＨＬＬ引数 60：命令コード【 CALLHLL 】", 2},
        {"type 0", 0, {1}, "対応してない形式のＨＬＬ引数 0：命令コード【 CALLHLL 】", 1},
        {"stack underflow", 10, {}, "underflow", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HLLFunctionInfo& rec = vm.image.libraries[0].functions[kNothing];
        // Only the parameter list changes. The entry still leads to VT_Nothing, so a call that
        // slipped through would leave its -1 in g_seen.ints.
        rec.paramTypes = {c.type};
        vm.stack = c.words;
        vm.errors.clear();
        g_seen.ints.clear();
        EXPECT_FALSE(vm.Call(0, kNothing));
        EXPECT_EQ(vm.errors, std::vector<std::string>{c.error});
        EXPECT_EQ(vm.stack.size(), c.left);
        EXPECT_TRUE(g_seen.ints.empty());  // never called
    }

    vm.errors.clear();
    // An index past the functions, one past the only library and a negative library all end in the
    // same message, before the stack is touched.
    EXPECT_FALSE(vm.Call(0, 99));
    EXPECT_FALSE(vm.Call(1, 0));
    EXPECT_FALSE(vm.Call(-1, 0));
    EXPECT_EQ(vm.errors, std::vector<std::string>(3, "HLL関数情報の取得に失敗：命令コード【 CALLHLL 】"));

    // Unbound: arguments popped, nothing released, tagged error.
    vm.errors.clear();
    // The entry is tested after the arguments are popped but before the release loops, so the
    // temporary loses its word on the stack while its page stays alive.
    vm.image.libraries[0].functions[kEcho].entry = nullptr;
    int32_t t = vm.String("t", true);
    vm.stack = {t};
    EXPECT_FALSE(vm.Call(0, kEcho));
    EXPECT_EQ(vm.errors, std::vector<std::string>{"[CALLHLL] HLL関数ポインタの取得に失敗しました"});
    EXPECT_TRUE(vm.stack.empty());
    EXPECT_NE(vm.pages.GetPage(t), nullptr);
}

TEST_F(NativeCallTest, UnsupportedReturnTypeIsReportedTwiceAndNotCalled) {
    HLLFunctionInfo& rec = vm.image.libraries[0].functions[kNothing];
    // DynaCall refuses code 13 and shows the message box. The instruction ignores that false and
    // goes on to its own switch over the return type, which reports the machine error and returns
    // before the release loops.
    rec.returnType = 13;
    int32_t s = vm.String("x", true);
    rec.paramTypes = {12};
    vm.stack = {s};
    EXPECT_FALSE(vm.Call(0, kNothing));
    EXPECT_TRUE(g_seen.ints.empty());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"CCallDLL::DynaCall() Couldn't receive result object type [13]"});
    EXPECT_EQ(vm.errors, std::vector<std::string>{"Hll関数戻り値の判定に失敗13：命令コード【 CALLHLL 】"});
    EXPECT_TRUE(vm.stack.empty());
    EXPECT_NE(vm.pages.GetPage(s), nullptr);  // nothing released
}

TEST_F(NativeCallTest, MoreThan26ParametersAreRefusedByTheCall) {
    // The loader never lets such a record through; the call refuses it on its own too.
    HLLFunctionInfo& rec = vm.image.libraries[0].functions[kAdd];
    // With 27 parameters the marshalling loop starts at -1 and pops nothing, so the 5 stays.
    // DynaCall then refuses, and the zero it left is pushed as the int result, with the
    // instruction still succeeding.
    rec.paramTypes.assign(27, 10);
    vm.stack = {5};
    EXPECT_TRUE(vm.Call(0, kAdd));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"CCallDLL::DynaCall() Couldn't receive number of args [27]"});
    EXPECT_EQ(vm.stack, (std::vector<int32_t>{5, 0}));  // skipped: the result is 0
}

TEST_F(NativeCallTest, TemporariesAreReleasedStringsThenStructsThenArraysLastParameterFirst) {
    // Released pages go onto the free-number stack, which shows the order.
    const int32_t types[] = {12, 13, 14, 12, 13, 14};
    NativeFunction d{"raw", Record1, 0, 6, types};
    HLLFunctionInfo& rec = vm.image.libraries[0].functions[kNothing];
    rec.paramTypes.assign(std::begin(types), std::end(types));
    rec.entry = &d;
    int32_t s1 = vm.String("a", true), t1 = vm.Struct("Point"), a1 = vm.Array(14);
    int32_t s2 = vm.String("b", true), t2 = vm.Struct("Point"), a2 = vm.Array(14);
    auto before = vm.pages.FreeNumbers();
    EXPECT_TRUE(Run(kNothing, {s1, t1, a1, s2, t2, a2}).empty());
    auto after = vm.pages.FreeNumbers();
    ASSERT_GE(after.size(), before.size());
    // The void call creates no pages, so the earlier free numbers stay in front and everything
    // behind them was freed by the call, in order.
    std::vector<int32_t> freed(after.begin() + long(before.size()), after.end());
    // Member pages of the structs are freed among them; only the arguments count here.
    std::vector<int32_t> order;
    for (int32_t p : freed)
        if (p == s1 || p == s2 || p == t1 || p == t2 || p == a1 || p == a2) order.push_back(p);
    // Marshalling runs from the last parameter down and notes each by-value page in one list per
    // kind, giving s2, s1, then t2, t1, then a2, a1. The three lists are released one after the
    // other.
    EXPECT_EQ(order, (std::vector<int32_t>{s2, s1, t2, t1, a2, a1}));
}

TEST_F(NativeCallTest, ReleaseFailureStopsTheRest) {
    const int32_t types[] = {12, 12};
    NativeFunction d{"raw", Record1, 0, 2, types};
    HLLFunctionInfo& rec = vm.image.libraries[0].functions[kNothing];
    rec.paramTypes.assign(std::begin(types), std::end(types));
    rec.entry = &d;
    int32_t s1 = vm.String("a", true), s2 = vm.String("b", true);
    vm.pages.GetPage(s2)->refCount = 0;  // a count the page manager refuses
    vm.stack = {s1, s2};
    // The native function has already run by now. s2 is first in the release list, as the last
    // parameter, so its failure ends the instruction before s1 is reached.
    EXPECT_FALSE(vm.Call(0, kNothing));
    EXPECT_EQ(vm.errors, std::vector<std::string>{
                             "存在しない文字列フレームを削除しようとしている：命令コード【 CALL_HELL_STRING 】"});
    EXPECT_NE(vm.pages.GetPage(s1), nullptr);  // not reached
    vm.pages.GetPage(s2)->refCount = 1;
}

TEST(NativeBinding, DeclarationsThatDifferFromTheFunctionFailTogether) {
    TableRegistry registry;
    ErrorRecorder boxes;
    FakeMachine vm;
    EXPECT_FALSE(vm.Load(R"(
VERS 6
HLL0 { VMTest {
  VT_Add ret=int { int a  float b }
  VT_Half ret=int { float x }
  VT_Refs { ref_int i  ref_float f  ref_bool b  ref_int27 k }
  VT_Echo ret=string { ref_string s }
  VT_Missing
  VT_Nothing
} }
)",
                         &registry));
    // All mismatches are gathered into one box. Each line gives the declared return type with its
    // parameters, then the function's; VT_Missing has no function to compare and appears by name
    // alone, and VT_Nothing matches and is not listed.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0],
              "以下のHLL関数アドレス取得に失敗しました\n\n"
              "VMTest.VT_Add() 型が一致しません 宣言 10(10,11) 関数 10(10,10)\n"
              "VMTest.VT_Half() 型が一致しません 宣言 10(11) 関数 11(11)\n"
              "VMTest.VT_Refs() 型が一致しません 宣言 0(18,19,51,31) 関数 0(18,19,51,31,59)\n"
              "VMTest.VT_Echo() 型が一致しません 宣言 12(20) 関数 12(12)\n"
              "VMTest.VT_Missing()\n");
}

// The start-up registry's two functions, as the shell has them.
bool FakeIsBuiltIn(const char* name, LibraryBinding* b) {
    b->name = name;
    b->module = nullptr;
    return std::strcmp(name, "VMTest") == 0;
}
const NativeFunction* FakeGetFunction(const LibraryBinding& b, const char* function) {
    return b.name == "VMTest" ? LookupVMTest(function) : nullptr;
}

TEST(NativeBinding, BindsThroughTheStartUpRegistryFunctions) {
    RegistryFunctions registry(&FakeIsBuiltIn, &FakeGetFunction);
    ErrorRecorder boxes;
    FakeMachine vm;
    ASSERT_TRUE(vm.Load("VERS 6\nHLL0 { VMTest { VT_Add ret=int { int a  int b } } }", &registry));
    // The bound entry is the descriptor in the table itself, so the table must live as long as the
    // image.
    EXPECT_EQ(vm.image.GetLibraryFunction(0, 0)->entry, &kVMTest[kAdd]);
    vm.stack = {20, 22};
    EXPECT_TRUE(vm.Call(0, 0));
    EXPECT_EQ(vm.stack, std::vector<int32_t>{42});
    FakeMachine other;
    // When the library itself is unknown, only its name is listed, without the functions declared
    // in it.
    EXPECT_FALSE(other.Load("VERS 6\nHLL0 { Other { F } }", &registry));
    EXPECT_EQ(boxes.Shown(), std::vector<std::string>{"以下のHLL関数アドレス取得に失敗しました\n\nOther\n"});
}

// Steps through assembled code for the few instructions these programs use:
// the stack pushes and the native call itself, with operands as encoded.
bool RunCode(FakeMachine& vm) {
    const std::vector<uint8_t>& code = vm.image.code;
    size_t ip = 0;
    // Operands follow a two-byte opcode and need not be aligned for an int32_t, so the word is
    // copied out bytewise.
    auto word = [&](size_t at) {
        int32_t w;
        std::memcpy(&w, &code[at], 4);
        return w;
    };
    while (ip + 2 <= code.size()) {
        const uint16_t op = uint16_t(code[ip] | code[ip + 1] << 8);
        const OpcodeInfo* info = FindOpcode(op);
        // The whole instruction must fit in the code before any operand is read; word() itself
        // does no range check.
        if (!info || !info->name || ip + size_t(InstructionSize(*info)) > code.size()) return false;
        const size_t at = ip + 2;
        ip += size_t(InstructionSize(*info));
        switch (op) {
            case OP_PUSH: case OP_F_PUSH: vm.PushValue(word(at)); break;
            case OP_PUSH_GLOBAL_PAGE: vm.PushValue(vm.pages.GlobalPageNumber()); break;
            case OP_S_PUSH: vm.PushValue(vm.pages.CreateTemporaryString(vm.image.GetStringConstant(word(at)))); break;
            case OP_CALLHLL:
                if (!vm.Call(word(at), word(at + 4))) return false;
                break;
            case OP_FUNC_MARK: case OP_ENDFUNC_MARK: break;
            case OP_RETURN: return true;
            default: return false;
        }
    }
    // Running off the end counts as failure: only RETURN ends a program successfully.
    return false;
}

TEST(NativeCallProgram, CallInstructionsOfAnAssembledProgram) {
    TableRegistry registry;
    FakeMachine vm;
    std::string pushes;
    // Pushes 0, 3, 6 and so on up to 75, so VT_26 returns 0 - 75.
    for (int i = 0; i < 26; ++i) pushes += "  PUSH " + std::to_string(i * 3) + "\n";
    // Spare takes number 0 here and VMTest number 1, so the numeric CALLHLL 1 3 means the fourth
    // function of VMTest, VT_Mixed. The other calls use names, which the assembler turns into the
    // same kind of numbers.
    ASSERT_TRUE(vm.Load(std::string(R"(
VERS 6
FUNC { main }
GLOB { int counter  float ratio  bool flag  int27 code  lint big }
STR0 { "ひらがな" }
HLL0 {
  Spare { }
  VMTest {
    VT_26 ret=int {)") + Int26() + R"( }
    VT_Echo ret=string { string s }
    VT_Refs { ref_int i  ref_float f  ref_bool b  ref_int27 k  ref_lint l }
    VT_Mixed ret=float { int a  float b  lint c  bool d }
    VT_System ret=bool { mainsystem s  int x }
  }
}
CODE {
main:
  FUNC_MARK main
)" + pushes + R"(
  CALLHLL VMTest VT_26
  S_PUSH "ひらがな"
  CALLHLL VMTest VT_Echo
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH_GLOBAL_PAGE
  PUSH 1
  PUSH_GLOBAL_PAGE
  PUSH 2
  PUSH_GLOBAL_PAGE
  PUSH 3
  PUSH_GLOBAL_PAGE
  PUSH 4
  CALLHLL VMTest VT_Refs
  PUSH 2
  F_PUSH 0.5
  PUSH -9
  PUSH 256
  CALLHLL 1 3
  PUSH 0
  PUSH 7
  CALLHLL VMTest VT_System
  RETURN
  ENDFUNC_MARK main
}
)", &registry));
    // The global page must exist with its slots built before the code runs, since PUSH_GLOBAL_PAGE
    // supplies it as the page of all five references.
    ASSERT_TRUE(vm.pages.CreateGlobalPage());
    ASSERT_TRUE(vm.pages.BuildGlobals(vm.pages.GlobalPageNumber()));
    CMemoryFrame* g = vm.pages.GetPage(vm.pages.GlobalPageNumber());
    g->Slots()[1] = Bits(-4.0f);
    g_seen = Seen();
    const int32_t live = vm.pages.CountLivePages();
    ASSERT_TRUE(RunCode(vm)) << (vm.errors.empty() ? "" : vm.errors.back());
    // Five calls leave four words, because VT_Refs returns nothing.
    ASSERT_EQ(vm.stack.size(), 4u);
    EXPECT_EQ(vm.stack[0], 0 - 75);
    EXPECT_EQ(vm.pages.GetText(vm.stack[1]), "ひらがな");
    EXPECT_EQ(Float(vm.stack[2]), -6.0f);  // 2 + 0.5 - 9 + 0.5: a long-int parameter passes as it is, bool 256 is true
    EXPECT_EQ(vm.stack[3], 1);
    EXPECT_EQ(g->Slots()[0], 1);
    EXPECT_EQ(Float(g->Slots()[1]), -8.0f);
    EXPECT_EQ(std::vector<int32_t>(g->Slots() + 2, g->Slots() + 5), (std::vector<int32_t>{1, 27, 55}));
    EXPECT_EQ(vm.pages.CountLivePages(), live + 1);  // the echoed text; the argument was released
    EXPECT_EQ(g_seen.ints.size(), 26u);
    EXPECT_EQ(g_seen.ints[25], 75);
}

TEST_F(NativeCallTest, TenThousandCallsLeaveThePagesAndAllocateNothing) {
    int32_t to = vm.String("", false);
    int32_t arr = vm.Array(kTypeIntArray, {4});
    // One round leaves the stack empty and no new pages behind: the instruction releases by-value
    // arguments, but the echoed string is a new temporary that the caller has to release.
    auto once = [&] {
        // What a script does: push a temporary string, call, take the result and drop it.
        int32_t arg = vm.pages.CreateTemporaryString("テキスト");
        vm.stack.push_back(arg);
        if (!vm.Call(0, kEcho)) return false;
        int32_t result = vm.stack.back();
        vm.stack.pop_back();
        if (!vm.pages.ReleasePage(result)) return false;
        vm.stack.push_back(to);
        vm.stack.push_back(vm.pages.CreateTemporaryString("x"));
        if (!vm.Call(0, kCopy)) return false;
        vm.stack.push_back(arr);
        vm.stack.push_back(2);
        if (!vm.Call(0, kFill)) return false;
        vm.stack.insert(vm.stack.end(), {1, 2});
        if (!vm.Call(0, kAdd)) return false;
        vm.stack.pop_back();
        return true;
    };
    ASSERT_TRUE(once());  // first wrappers and pooled pages are made here
    const int32_t live = vm.pages.CountLivePages();
    // Taken after the first round, by which time the stack vector has grown to the size it needs;
    // popping keeps that capacity, so later pushes do not allocate.
    const long allocations = AllocationCount();
    bool ok = true;
    for (int i = 0; i < 10000 && ok; ++i) ok = once();
    EXPECT_TRUE(ok);
    // The counter sees operator new only; a direct malloc would go unnoticed.
    EXPECT_EQ(AllocationCount() - allocations, 0);
    EXPECT_EQ(vm.pages.CountLivePages(), live);
    EXPECT_TRUE(vm.stack.empty());
    EXPECT_TRUE(vm.errors.empty());
}

}  // namespace
}  // namespace orvanevm::testing
