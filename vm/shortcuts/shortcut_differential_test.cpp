// Each shortcut instruction against the sequence of ordinary instructions it
// stands for (the string family's own instructions in the string forms):
// both run on the same randomised machine state (ints, strings,
// structs, arrays in the local, this and global pages), and the machines must
// end equal: the whole tree of pages reachable from the global page, the
// words left for the epilogue, the branch taken, the live page count and the
// stack depth at the end of main.
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/machine_test_support.h"

namespace orvanevm::testing {
namespace {

// ---- the machine state
// Structs: G (0) four ints; C (1) four ints and a G; S (2) the this object.
// Globals and locals as below; the test body runs inside method `run` on obj.
const char* const kHeader = R"(
VERS 6
STR0 { "" "a" "ab" "b" }
STRT {
  G { int g0 int g1 int g2 int g3 }
  C { int c0 int c1 int c2 int c3 struct grand struct=G }
  S { int m0 int m1 int m2 int m3 int m4 int m5 struct child struct=C int_array arr string s0 string s1
      struct_array sarr struct=C string_array strs }
}
GLOB { struct obj struct=S int x1 int x2 int x3 int x4 int x5 int x6 int x7 string gs0 string gs1 int_array garr
       struct_array gsarr struct=C string_array gstrs int R0 int R1 int F
       int L0 int L1 int L2 int L3 int L4 int L5 struct gc struct=C string gls0 string gls1
       struct_array glsarr struct=C string_array glstrs }
FUNC {
  main
  run { int l0 int l1 int l2 int l3 int l4 int l5 struct lc struct=C string ls0 string ls1 int lr0 int lr1
        struct_array lsarr struct=C string_array lstrs }
  bumpS bumpC bumpG
  keep1 args=1 { int v }
  keep2 args=2 { int a int b }
}
MAIN main
CODE {
main:
  PUSH_GLOBAL_PAGE
  PUSH 0
  REF
  CALLMETHOD 1
  RETURN
bumpS:
  PUSH_THIS_PAGE
  PUSH 0
  INC
  RETURN
bumpC:
  PUSH_THIS_PAGE
  PUSH 1
  INC
  RETURN
bumpG:
  PUSH_THIS_PAGE
  PUSH 2
  INC
  RETURN
keep1:
  PUSH_GLOBAL_PAGE
  PUSH 13
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  ASSIGN
  POP
  RETURN
keep2:
  PUSH_GLOBAL_PAGE
  PUSH 13
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 14
  PUSH_LOCAL_PAGE
  PUSH 1
  REF
  ASSIGN
  POP
  RETURN
run:
  SH_LOCALCREATE 6 C
)";

// The draws return operand text ready to splice into a program. Their ranges follow the slot order
// declared in kHeader: a member added before `child` there would move the strings that MS() names
// at 8 and 9. G() starts at 1 because global slot 0 holds obj.
struct Rng {
    std::mt19937 gen;
    int In(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
    std::string V() { return std::to_string(In(-3, 3)); }   // values close enough to meet
    std::string L() { return std::to_string(In(0, 5)); }    // int locals
    std::string M() { return std::to_string(In(0, 5)); }    // int members
    std::string G() { return std::to_string(In(1, 7)); }    // int globals
    std::string I() { return std::to_string(In(0, 3)); }    // int slots of C and G
    std::string T() { return std::to_string(In(0, 3)); }    // program strings
    std::string LS() { return std::to_string(In(7, 8)); }   // string locals
    std::string MS() { return std::to_string(In(8, 9)); }   // string members
    std::string GS() { return std::to_string(In(8, 9)); }   // string globals
};

// `page` may be a whole sequence as long as it leaves a page number on the stack; PUSH_THIS_PAGE,
// PUSH 6, REF reaches the slots of child. The final POP drops the word ASSIGN leaves, so the stack
// ends as deep as it began.
std::string Set(const std::string& page, const std::string& k, const std::string& v) {
    return "  " + page + "\n  PUSH " + k + "\n  PUSH " + v + "\n  ASSIGN\n  POP\n";
}

// The random state: every int, string and array of the three pages.
std::string Prologue(Rng& r) {
    // The caller builds this text once for both programs. That makes the order of draws inside one
    // sum irrelevant to the comparison: C++ does not fix which operand of + is evaluated first.
    std::string s;
    for (int k = 0; k < 6; ++k) s += Set("PUSH_THIS_PAGE", std::to_string(k), r.V());
    for (int k = 0; k < 6; ++k) s += Set("PUSH_LOCAL_PAGE", std::to_string(k), r.V());
    for (int k = 1; k <= 7; ++k) s += Set("PUSH_GLOBAL_PAGE", std::to_string(k), r.V());
    for (int k = 0; k < 4; ++k) {
        s += Set("PUSH_THIS_PAGE\n  PUSH 6\n  REF", std::to_string(k), r.V());
        s += Set("PUSH_THIS_PAGE\n  PUSH 6\n  REF\n  PUSH 4\n  REF", std::to_string(k), r.V());
        s += Set("PUSH_LOCAL_PAGE\n  PUSH 6\n  REF", std::to_string(k), r.V());
    }
    auto text = [&](const std::string& page, int k) {
        return "  " + page + "\n  PUSH " + std::to_string(k) + "\n  REF\n  S_PUSH " + r.T() + "\n  S_ASSIGN\n  S_POP\n";
    };
    s += text("PUSH_THIS_PAGE", 8) + text("PUSH_THIS_PAGE", 9) + text("PUSH_GLOBAL_PAGE", 8) +
         text("PUSH_GLOBAL_PAGE", 9) + text("PUSH_LOCAL_PAGE", 7) + text("PUSH_LOCAL_PAGE", 8);
    // n is drawn once because it both sizes the array and bounds the writes: n = 2 allocates two
    // elements and sets 0 and 1, n = 0 asks for zero elements and writes none.
    auto ints = [&](const std::string& page, int k) {
        const int n = r.In(0, 3);
        std::string a = "  " + page + "\n  PUSH " + std::to_string(k) + "\n  PUSH " + std::to_string(n) + "\n  PUSH 1\n  A_ALLOC\n";
        for (int e = 0; e < n; ++e) a += Set(page + "\n  PUSH " + std::to_string(k) + "\n  REF", std::to_string(e), r.V());
        return a;
    };
    s += ints("PUSH_THIS_PAGE", 7) + ints("PUSH_GLOBAL_PAGE", 10);
    // With n = 0 no code is emitted and the array keeps the state it was created in, which gives
    // the emptiness and count cases their unallocated input.
    auto strs = [&](const std::string& page, int k) {
        std::string a;
        for (int n = r.In(0, 3); n > 0; --n) a += "  " + page + "\n  PUSH " + std::to_string(k) + "\n  S_PUSH " + r.T() + "\n  A_PUSHBACK\n";
        return a;
    };
    s += strs("PUSH_THIS_PAGE", 11) + strs("PUSH_GLOBAL_PAGE", 12) + strs("PUSH_LOCAL_PAGE", 12);
    // SR_REF2 pushes a copy of lc as struct type 1 (C), so slot 0 of lc is redrawn first to tell
    // the elements apart. Afterwards lc keeps the last value drawn, equally in both programs.
    auto structs = [&](const std::string& page, int k) {
        std::string a;
        for (int n = r.In(0, 2); n > 0; --n) {
            a += Set("PUSH_LOCAL_PAGE\n  PUSH 6\n  REF", "0", r.V());
            a += "  " + page + "\n  PUSH " + std::to_string(k) +
                 "\n  PUSH_LOCAL_PAGE\n  PUSH 6\n  REF\n  SR_REF2 1\n  A_PUSHBACK\n";
        }
        return a;
    };
    s += structs("PUSH_THIS_PAGE", 10) + structs("PUSH_GLOBAL_PAGE", 11) + structs("PUSH_LOCAL_PAGE", 11);
    // A reference pair naming an int global.
    s += "  PUSH_LOCAL_PAGE\n  PUSH 9\n  PUSH_GLOBAL_PAGE\n  ASSIGN\n  POP\n" + Set("PUSH_LOCAL_PAGE", "10", r.G());
    return s;
}

// Branch flag, results and the locals moved to globals where the machine state can be read.
std::string Epilogue(int pushes) {
    // The result words already lie on the stack, while ASSIGN wants page and slot beneath the
    // value. They are therefore passed as arguments: function 5, keep1, stores one in global 13;
    // function 6, keep2, stores the first pushed in 13 and the second in 14.
    std::string s = pushes == 1 ? "  CALLFUNC 5\n" : pushes == 2 ? "  CALLFUNC 6\n" : "";
    // Falling through stores 1 in global 15, a jump to `taken` stores 2. The labels are emitted
    // for forms without a branch too, where `taken` is simply not reached.
    s += Set("PUSH_GLOBAL_PAGE", "15", "1") + "  JUMP done\ntaken:\n" + Set("PUSH_GLOBAL_PAGE", "15", "2") + "done:\n";
    // RETURN ends the life of the local page, so its ints are copied to where Describe can reach
    // them: local 2 goes to global 18, for example.
    for (int k = 0; k < 6; ++k)
        s += "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(16 + k) + "\n  PUSH_LOCAL_PAGE\n  PUSH " + std::to_string(k) +
             "\n  REF\n  ASSIGN\n  POP\n";
    // These locals hold page numbers of strings, structs and arrays. Exchanging them with the
    // matching global slots hands the pages themselves over, so they hang from the global page
    // once `run` returns.
    auto swap = [](int g, int l, int ty) {
        return "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(g) + "\n  PUSH_LOCAL_PAGE\n  PUSH " + std::to_string(l) +
               "\n  PUSH " + std::to_string(ty) + "\n  OBJSWAP\n";
    };
    // The third argument is the type of the slot, in line with the declarations in GLOB: 13
    // struct, 12 string, 17 struct array, 16 string array. Locals 9 and 10, the reference pair,
    // stay behind; the forms only read them.
    s += swap(22, 6, 13) + swap(23, 7, 12) + swap(24, 8, 12) + swap(25, 11, 17) + swap(26, 12, 16);
    return s + "  RETURN\n}\n";
}

// `shortcut` and `longForm` both start from the stack `pre` leaves, must consume it and leave
// exactly `pushes` words. Conditional jumps have 0 here, since both of their paths must meet the
// epilogue with the same stack.
struct Forms {
    std::string pre;        // shared stack set-up
    std::string shortcut;
    std::string longForm;
    int pushes;             // words left for the epilogue
};
using Maker = std::function<Forms(Rng&)>;

// `name` has to be the exact mnemonic: it is looked up as an opcode, spliced into the source by
// the helper lambdas, and its fourth character goes into the seed.
struct Case {
    const char* name;
    Maker make;
};

// Leaves one word, the content of slot k. For a struct slot that is a page number, so another PUSH
// and REF can go one level deeper; for a string slot it is the page S_ASSIGN writes to.
std::string Ref(const std::string& page, const std::string& k) { return "  " + page + "\n  PUSH " + k + "\n  REF\n"; }
const std::string kL = "PUSH_LOCAL_PAGE", kM = "PUSH_THIS_PAGE", kG = "PUSH_GLOBAL_PAGE";

std::vector<Case> Cases() {
    std::vector<Case> c;
    // A maker that needs a draw in both forms stores it in a variable first, because the two must
    // name the same operand; a second r.L() in the long form could pick another slot.
    auto add = [&](const char* name, Maker m) { c.push_back({name, std::move(m)}); };
    // variables
    add("SH_PUSH_GLOBAL", [](Rng& r) { auto g = r.G(); return Forms{"", "  SH_PUSH_GLOBAL " + g + "\n", Ref(kG, g), 1}; });
    add("SH_PUSH_LOCAL", [](Rng& r) { auto l = r.L(); return Forms{"", "  SH_PUSH_LOCAL " + l + "\n", Ref(kL, l), 1}; });
    add("SH_PUSH_MEMBER", [](Rng& r) { auto m = r.M(); return Forms{"", "  SH_PUSH_MEMBER " + m + "\n", Ref(kM, m), 1}; });
    add("SH_LOCAL_INC", [](Rng& r) { auto l = r.L(); return Forms{"", "  SH_LOCAL_INC " + l + "\n", "  " + kL + "\n  PUSH " + l + "\n  INC\n", 0}; });
    add("SH_LOCAL_DEC", [](Rng& r) { auto l = r.L(); return Forms{"", "  SH_LOCAL_DEC " + l + "\n", "  " + kL + "\n  PUSH " + l + "\n  DEC\n", 0}; });
    add("SH_LOCAL_SET", [](Rng& r) { auto l = r.L(), v = r.V(); return Forms{"", "  SH_LOCAL_SET " + l + " " + v + "\n", Set(kL, l, v), 0}; });
    add("SH_LOCAL_SUB", [](Rng& r) {
        auto l = r.L(), v = r.V();
        return Forms{"", "  SH_LOCAL_SUB " + l + " " + v + "\n", "  " + kL + "\n  PUSH " + l + "\n  PUSH " + v + "\n  MINUSA\n  POP\n", 0};
    });
    // Name and operands give the destination before the source. A pointer such as &Rng::M fits the
    // std::function parameter: calling it with r runs r.M(). The inner lambda captures by value
    // because the makers outlive this function's locals.
    auto setVar = [&](const char* name, const std::string& dp, std::function<std::string(Rng&)> dk, const std::string& sp,
                      std::function<std::string(Rng&)> sk, bool asBool) {
        add(name, [=](Rng& r) {
            auto d = dk(r), s = sk(r);
            return Forms{"", std::string("  ") + name + " " + d + " " + s + "\n",
                         "  " + dp + "\n  PUSH " + d + "\n" + Ref(sp, s) + (asBool ? "  ITOB\n" : "") + "  ASSIGN\n  POP\n", 0};
        });
    };
    setVar("SH_MEMBER_SET_LOCAL", kM, &Rng::M, kL, &Rng::L, false);
    setVar("SH_GLOBAL_SET_LOCAL", kG, &Rng::G, kL, &Rng::L, false);
    setVar("SH_MEMBER_SET_BOOL", kM, &Rng::M, kL, &Rng::L, true);
    setVar("SH_LOCAL_SET_MEMBER", kL, &Rng::L, kM, &Rng::M, false);
    add("SH_MEMBER_SET", [](Rng& r) { auto m = r.M(), v = r.V(); return Forms{"", "  SH_MEMBER_SET " + m + " " + v + "\n", Set(kM, m, v), 0}; });
    add("SH_GLOBAL_SET", [](Rng& r) { auto g = r.G(), v = r.V(); return Forms{"", "  SH_GLOBAL_SET " + g + " " + v + "\n", Set(kG, g, v), 0}; });
    add("SH_LOCAL_SLOT_SET", [](Rng& r) {
        auto i = r.I(), v = r.V();
        return Forms{"", "  SH_LOCAL_SLOT_SET 6 " + i + " " + v + "\n", Set(kL + "\n  PUSH 6\n  REF", i, v), 0};
    });
    add("SH_PAGE_SLOT", [](Rng& r) { auto i = r.G(); return Forms{"  " + kG + "\n", "  SH_PAGE_SLOT " + i + "\n", "  PUSH " + i + "\n  REF\n", 1}; });
    add("SH_PAGE_SLOT2", [](Rng& r) {
        auto j = r.I();
        return Forms{"  " + kM + "\n", "  SH_PAGE_SLOT2 6 " + j + "\n", "  PUSH 6\n  REF\n  PUSH " + j + "\n  REF\n", 1};
    });
    add("SH_PUSH_MEMBER_SLOT", [](Rng& r) {
        auto i = r.I();
        return Forms{"", "  SH_PUSH_MEMBER_SLOT 6 " + i + "\n", Ref(kM, "6") + "  PUSH " + i + "\n  REF\n", 1};
    });
    add("SH_PUSH_MEMBER_SLOT2", [](Rng& r) {
        auto j = r.I();
        return Forms{"", "  SH_PUSH_MEMBER_SLOT2 6 4 " + j + "\n", Ref(kM, "6") + "  PUSH 4\n  REF\n  PUSH " + j + "\n  REF\n", 1};
    });
    // l stops at 9 so that l + 1 is still a slot. The two need not form a real reference: l = 6
    // pushes two page numbers, which keep2 stores as plain ints, so both programs must have handed
    // out the same numbers.
    add("SH_PUSH_LOCAL_REF", [](Rng& r) {
        auto l = std::to_string(r.In(0, 9));
        return Forms{"", "  SH_PUSH_LOCAL_REF " + l + "\n", "  " + kL + "\n  PUSH " + l + "\n  REFREF\n", 2};
    });
    add("SH_REF_SET_MEMBER", [](Rng& r) {
        auto m = r.M();
        return Forms{"", "  SH_REF_SET_MEMBER 9 " + m + "\n", "  " + kL + "\n  PUSH 9\n  REFREF\n" + Ref(kM, m) + "  ASSIGN\n  POP\n", 0};
    });
    // The operands are the member, then the local that starts the reference pair, then the slot
    // within the member's struct. SH_REF_SET_MEMBER takes the local first.
    add("SH_REF_SET_MEMBER_SLOT", [](Rng& r) {
        auto i = r.I();
        return Forms{"", "  SH_REF_SET_MEMBER_SLOT 6 9 " + i + "\n",
                     "  " + kL + "\n  PUSH 9\n  REFREF\n" + Ref(kM, "6") + "  PUSH " + i + "\n  REF\n  ASSIGN\n  POP\n", 0};
    });
    // conditions
    auto ifConst = [&](const char* name, const std::string& page, std::function<std::string(Rng&)> k, const char* cmp,
                       const char* jump) {
        add(name, [=](Rng& r) {
            auto s = k(r), v = r.V();
            return Forms{"", std::string("  ") + name + " " + s + " " + v + " taken\n",
                         Ref(page, s) + "  PUSH " + v + "\n  " + cmp + "\n  " + jump + " taken\n", 0};
        });
    };
    ifConst("SH_IF_LOCAL_LT", kL, &Rng::L, "LT", "JUMP_IF_NONZERO");
    ifConst("SH_IF_LOCAL_GTE", kL, &Rng::L, "GTE", "JUMP_IF_NONZERO");
    ifConst("SH_IF_LOCAL_GT", kL, &Rng::L, "GT", "JUMP_IF_NONZERO");
    ifConst("SH_IF_LOCAL_NE", kL, &Rng::L, "NE", "JUMP_IF_NONZERO");
    ifConst("SH_IF_MEMBER_GT", kM, &Rng::M, "GT", "JUMP_IF_NONZERO");
    ifConst("SH_IF_MEMBER_NE", kM, &Rng::M, "NE", "JUMP_IF_NONZERO");
    ifConst("SH_IF_MEMBER_EQ", kM, &Rng::M, "EQ", "JUMP_IF_NONZERO");
    add("SH_IF_MEMBER_NE_LOCAL", [](Rng& r) {
        auto m = r.M(), l = r.L();
        return Forms{"", "  SH_IF_MEMBER_NE_LOCAL " + m + " " + l + " taken\n", Ref(kM, m) + Ref(kL, l) + "  NE\n  JUMP_IF_NONZERO taken\n", 0};
    });
    add("SH_IF_MEMBER_ZERO", [](Rng& r) {
        auto m = r.M();
        return Forms{"", "  SH_IF_MEMBER_ZERO " + m + " taken\n", Ref(kM, m) + "  JUMP_IF_ZERO taken\n", 0};
    });
    // A_EMPTY yields nonzero for an empty array, so JUMP_IF_ZERO is what jumps on a filled one.
    // Members 7 and 11 are the int array and the string array.
    add("SH_IF_MEMBER_A_NOTEMPTY", [](Rng& r) {
        auto m = std::to_string(r.In(0, 1) ? 7 : 11);
        return Forms{"", "  SH_IF_MEMBER_A_NOTEMPTY " + m + " taken\n", "  " + kM + "\n  PUSH " + m + "\n  A_EMPTY\n  JUMP_IF_ZERO taken\n", 0};
    });
    add("SH_IF_S_NE_CONST", [](Rng& r) {
        auto s = r.T();
        return Forms{"  " + kL + "\n  PUSH " + r.LS() + "\n", "  SH_IF_S_NE_CONST " + s + " taken\n",
                     "  S_REF\n  S_PUSH " + s + "\n  S_NE\n  JUMP_IF_NONZERO taken\n", 0};
    });
    add("SH_MEMBER_GT", [](Rng& r) {
        auto m = r.M(), v = r.V();
        return Forms{"", "  SH_MEMBER_GT " + m + " " + v + "\n", Ref(kM, m) + "  PUSH " + v + "\n  GT\n", 1};
    });
    // lo and hi are drawn separately, so lo may exceed hi. With lo = 2 and hi = -1 every value
    // counts as outside, since it is below 2 or at least -1.
    add("SH_LOCAL_OUTSIDE", [](Rng& r) {
        auto l = r.L(), lo = r.V(), hi = r.V();
        return Forms{"", "  SH_LOCAL_OUTSIDE " + l + " " + lo + " " + hi + "\n",
                     Ref(kL, l) + "  PUSH " + lo + "\n  LT\n" + Ref(kL, l) + "  PUSH " + hi + "\n  GTE\n  OR\n", 1};
    });
    // method calls
    add("SH_THIS_CALLMETHOD", [](Rng&) { return Forms{"", "  SH_THIS_CALLMETHOD 2\n", "  " + kM + "\n  CALLMETHOD 2\n", 0}; });
    // Method numbers follow the FUNC list from main = 0: 2 is bumpS, 3 bumpC, 4 bumpG. They
    // increment slots 0, 1 and 2 of their own this page, so a call on the wrong object shows up
    // elsewhere in the tree.
    add("SH_MEMBER_CALLMETHOD", [](Rng&) { return Forms{"", "  SH_MEMBER_CALLMETHOD 6 3\n", Ref(kM, "6") + "  CALLMETHOD 3\n", 0}; });
    add("SH_MEMBER_SLOT_CALLMETHOD", [](Rng&) {
        return Forms{"", "  SH_MEMBER_SLOT_CALLMETHOD 6 4 4\n", Ref(kM, "6") + "  PUSH 4\n  REF\n  CALLMETHOD 4\n", 0};
    });
    // strings
    auto sref = [&](const char* name, const std::string& page, std::function<std::string(Rng&)> k) {
        // The word left is the number of a temporary string. keep1 stores it in R0 as an int, so
        // both forms must be given the same page number.
        add(name, [=](Rng& r) {
            auto s = k(r);
            return Forms{"", std::string("  ") + name + " " + s + "\n", "  " + page + "\n  PUSH " + s + "\n  S_REF\n", 1};
        });
    };
    sref("SH_LOCAL_S_REF", kL, &Rng::LS);
    sref("SH_MEMBER_S_REF", kM, &Rng::MS);
    sref("SH_GLOBAL_S_REF", kG, &Rng::GS);
    add("SH_PAGE_S_REF", [](Rng& r) {
        auto i = r.GS();
        return Forms{"  " + kG + "\n", "  SH_PAGE_S_REF " + i + "\n", "  PUSH " + i + "\n  S_REF\n", 1};
    });
    add("SH_S_ASSIGN_CONST", [](Rng& r) {
        auto s = r.T();
        return Forms{Ref(kL, r.LS()), "  SH_S_ASSIGN_CONST " + s + "\n", "  S_PUSH " + s + "\n  S_ASSIGN\n  S_POP\n", 0};
    });
    // The destination is gs0 or gs1, pushed by `pre` as a page number. For SH_S_ASSIGN_GLOBAL
    // source and destination can be the same slot, which puts assigning a string to itself among
    // the possible draws.
    auto sassign = [&](const char* name, const std::string& page, std::function<std::string(Rng&)> k) {
        add(name, [=](Rng& r) {
            auto s = k(r);
            return Forms{Ref(kG, r.GS()), std::string("  ") + name + " " + s + "\n",
                         "  " + page + "\n  PUSH " + s + "\n  S_REF\n  S_ASSIGN\n  S_POP\n", 0};
        });
    };
    sassign("SH_S_ASSIGN_LOCAL", kL, &Rng::LS);
    sassign("SH_S_ASSIGN_MEMBER", kM, &Rng::MS);
    sassign("SH_S_ASSIGN_GLOBAL", kG, &Rng::GS);
    add("SH_S_ASSIGN_VAR", [](Rng& r) {
        return Forms{Ref(kL, r.LS()) + "  " + kM + "\n  PUSH " + r.MS() + "\n", "  SH_S_ASSIGN_VAR\n",
                     "  S_REF\n  S_ASSIGN\n  S_POP\n", 0};
    });
    add("SH_LOCAL_S_ASSIGN_LOCAL", [](Rng& r) {
        auto k = r.LS(), l = r.LS();
        return Forms{"", "  SH_LOCAL_S_ASSIGN_LOCAL " + k + " " + l + "\n",
                     Ref(kL, k) + "  " + kL + "\n  PUSH " + l + "\n  S_REF\n  S_ASSIGN\n  S_POP\n", 0};
    });
    add("SH_MEMBER_S_ASSIGN_LOCAL", [](Rng& r) {
        auto m = r.MS(), l = r.LS();
        return Forms{"", "  SH_MEMBER_S_ASSIGN_LOCAL " + m + " " + l + "\n",
                     Ref(kM, m) + "  " + kL + "\n  PUSH " + l + "\n  S_REF\n  S_ASSIGN\n  S_POP\n", 0};
    });
    // Outside debug mode the name is always the empty text.
    add("SH_S_ASSIGN_FUNC_NAME", [](Rng& r) {
        // The long form drops the drawn call level: outside debug mode the result does not depend
        // on it, though the shortcut still has to pop it.
        return Forms{Ref(kL, r.LS()) + "  PUSH " + std::to_string(r.In(0, 3)) + "\n", "  SH_S_ASSIGN_FUNC_NAME\n",
                     "  POP\n  S_PUSH 0\n  S_ASSIGN\n  S_POP\n", 0};
    });
    auto seqLocal = [&](const char* name, const char* cmp) {
        add(name, [=](Rng& r) {
            auto m = r.MS(), l = r.LS();
            return Forms{"", std::string("  ") + name + " " + m + " " + l + "\n",
                         "  " + kM + "\n  PUSH " + m + "\n  S_REF\n  " + kL + "\n  PUSH " + l + "\n  S_REF\n  " + cmp + "\n", 1};
        });
    };
    seqLocal("SH_MEMBER_S_EQ_LOCAL", "S_EQ");
    seqLocal("SH_MEMBER_S_NE_LOCAL", "S_NE");
    auto sconst = [&](const char* name, const std::string& page, std::function<std::string(Rng&)> k, const char* cmp) {
        add(name, [=](Rng& r) {
            auto v = k(r), s = r.T();
            return Forms{"", std::string("  ") + name + " " + v + " " + s + "\n",
                         "  " + page + "\n  PUSH " + v + "\n  S_REF\n  S_PUSH " + s + "\n  " + cmp + "\n", 1};
        });
    };
    sconst("SH_LOCAL_S_EQ_CONST", kL, &Rng::LS, "S_EQ");
    sconst("SH_LOCAL_S_NE_CONST", kL, &Rng::LS, "S_NE");
    sconst("SH_MEMBER_S_NE_CONST", kM, &Rng::MS, "S_NE");
    sconst("SH_GLOBAL_S_NE_CONST", kG, &Rng::GS, "S_NE");
    auto sempty = [&](const char* name, const std::string& page, std::function<std::string(Rng&)> k) {
        add(name, [=](Rng& r) {
            auto v = k(r);
            return Forms{"", std::string("  ") + name + " " + v + "\n", "  " + page + "\n  PUSH " + v + "\n  S_REF\n  S_EMPTY\n", 1};
        });
    };
    sempty("SH_LOCAL_S_EMPTY", kL, &Rng::LS);
    sempty("SH_MEMBER_S_EMPTY", kM, &Rng::MS);
    sempty("SH_GLOBAL_S_EMPTY", kG, &Rng::GS);
    add("SH_S_EMPTY_VAR", [](Rng& r) {
        return Forms{"  " + kG + "\n  PUSH " + r.GS() + "\n", "  SH_S_EMPTY_VAR\n", "  S_REF\n  S_EMPTY\n", 1};
    });
    // structs and arrays
    add("SH_SR_ASSIGN", [](Rng&) {
        // `pre` pushes lc's page number, then page and slot of child. SR_ASSIGN leaves a word that
        // the long form pops, while the shortcut leaves none.
        return Forms{Ref(kL, "6") + "  " + kM + "\n  PUSH 6\n", "  SH_SR_ASSIGN\n", "  REF\n  SR_ASSIGN\n  POP\n", 0};
    });
    add("SH_MEMBER_SR_REF", [](Rng&) { return Forms{"", "  SH_MEMBER_SR_REF 6 1\n", Ref(kM, "6") + "  SR_REF2 1\n", 1}; });
    add("SH_GLOBAL_A_NUMOF", [](Rng&) { return Forms{"", "  SH_GLOBAL_A_NUMOF 10\n", "  " + kG + "\n  PUSH 10\n  PUSH 1\n  A_NUMOF\n", 1}; });
    add("SH_MEMBER_A_NUMOF", [](Rng& r) {
        auto m = std::to_string(r.In(0, 2) == 0 ? 7 : r.In(0, 1) ? 10 : 11);
        return Forms{"", "  SH_MEMBER_A_NUMOF " + m + "\n", "  " + kM + "\n  PUSH " + m + "\n  PUSH 1\n  A_NUMOF\n", 1};
    });
    // The element is a copy of local 6, lc. The variation comes from the prologue, which leaves
    // zero to two elements in the array beforehand.
    auto pushSr = [&](const char* name, const std::string& page, const char* k) {
        add(name, [=](Rng&) {
            return Forms{"", std::string("  ") + name + " " + k + " 6\n",
                         "  " + page + "\n  PUSH " + k + "\n" + Ref(kL, "6") + "  SR_REF2 1\n  A_PUSHBACK\n", 0};
        });
    };
    pushSr("SH_MEMBER_A_PUSHBACK_SR", kM, "10");
    pushSr("SH_GLOBAL_A_PUSHBACK_SR", kG, "11");
    pushSr("SH_LOCAL_A_PUSHBACK_SR", kL, "11");
    auto pushS = [&](const char* name, const std::string& page, const char* k) {
        add(name, [=](Rng& r) {
            auto l = r.LS();
            return Forms{"", std::string("  ") + name + " " + k + " " + l + "\n",
                         "  " + page + "\n  PUSH " + k + "\n  " + kL + "\n  PUSH " + l + "\n  S_REF\n  A_PUSHBACK\n", 0};
        });
    };
    pushS("SH_LOCAL_A_PUSHBACK_S", kL, "12");
    pushS("SH_GLOBAL_A_PUSHBACK_S", kG, "12");
    pushS("SH_MEMBER_A_PUSHBACK_S", kM, "11");
    // The draws reach past both ends: start may be negative or at or after end, and end may lie
    // beyond the three elements the prologue adds at most. With start = -2, end = 4 and two
    // elements, the search covers 0 and 1.
    add("SH_A_FIND_S", [](Rng& r) {
        auto start = std::to_string(r.In(-2, 2)), end = std::to_string(r.In(0, 4));
        auto l = r.LS();
        return Forms{"  " + kM + "\n  PUSH 11\n  PUSH " + start + "\n  PUSH " + end + "\n  " + kL + "\n  PUSH " + l + "\n",
                     "  SH_A_FIND_S\n", "  S_REF\n  PUSH 0\n  A_FIND\n", 1};
    });
    return c;
}

// The tree of pages reachable from page p, page numbers of owned pages replaced by their contents.
void Describe(const CMemoryFrameManager& m, int32_t p, int depth, std::string* out) {
    // The output is compared as text, so whatever is printed as a number must be equal in both
    // runs, while an owned page may carry another number as long as its content matches.
    const CMemoryFrame* page = m.GetPage(p);
    if (!page) {
        *out += "none(" + std::to_string(p) + ")";
        return;
    }
    // The layout in kHeader goes at most four levels below the global page: obj, sarr, its
    // element, that element's grand. The bound ends the walk should pages name each other in a
    // circle.
    if (depth > 8) {
        *out += "...";
        return;
    }
    if (page->kind == kStringPage) {
        *out += "\"" + std::string(page->Text()) + "\"";
        return;
    }
    // Level and the allocated mark are printed with the elements, so an unallocated array does not
    // compare equal to an allocated one with zero elements: [0-:] against [0+:].
    if (page->kind == kArrayPage) {
        *out += "[" + std::to_string(page->level) + (page->allocated ? "+" : "-") + ":";
        // Elements are page numbers when the array has further dimensions below it or holds
        // strings (16) or structs (17); otherwise they are plain values.
        const bool pages = page->level > 0 || page->arrayType == 16 || page->arrayType == 17;
        for (uint32_t k = 0; k < page->ElementCount(); ++k) {
            if (pages)
                Describe(m, page->Slots()[k], depth + 1, out);
            else
                *out += std::to_string(page->Slots()[k]);
            *out += ",";
        }
        *out += "]";
        return;
    }
    *out += "{";
    for (uint32_t k = 0; k < page->SlotCount(); ++k) {
        const int32_t t = page->MemberType(k);
        const int32_t w = page->Slots()[k];
        // References are printed as numbers and not followed, since following them could lead back
        // to a page already being walked. A slot of -1 is taken as naming no page.
        if (IsPageHoldingType(t) && !IsReferenceType(t) && w != -1)
            Describe(m, w, depth + 1, out);
        else
            *out += std::to_string(w);
        *out += ",";
    }
    *out += "}";
}

struct Outcome {
    std::string tree;
    std::vector<std::string> errors;
    // Covers pages the tree cannot show: a temporary string that one form fails to release hangs
    // from no slot but still makes this number differ.
    int32_t live = 0;
};

Outcome RunProgram(const std::string& source) {
    MachineRun run(source);
    Outcome o;
    if (!run.InitAndRun()) {
        o.tree = "<did not run>";
        return o;
    }
    Describe(run.vm->Pages(), run.vm->Pages().GlobalPageNumber() >= 0 ? run.vm->Pages().GlobalPageNumber() : 0, 0, &o.tree);
    o.errors = run.Errors();
    o.live = run.vm->Pages().CountLivePages();
    return o;
}

// The machine installs every instruction family itself, strings included.
using ShortcutDifferential = ::testing::Test;

TEST_F(ShortcutDifferential, EveryShortcutEqualsItsLongForm) {
    const std::vector<Case> cases = Cases();
    // The number matches the static_assert in InstallShortcutInstructions. A new shortcut needs an
    // entry there, a case here and both counts raised; the set below catches a case listed twice
    // in place of a missing one.
    ASSERT_EQ(cases.size(), 70u);
    std::set<std::string> names;
    for (const Case& k : cases) names.insert(k.name);
    EXPECT_EQ(names.size(), 70u);
    for (const Case& k : cases) {
        ASSERT_NE(FindOpcodeByName(k.name), nullptr) << k.name;
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::string(k.name) + " seed " + std::to_string(seed));
            // name[3] is the first letter after SH_, so cases sharing it also share the prologue
            // for a given seed: SH_LOCAL_INC and SH_LOCAL_DEC both add 76 ('L') and start from
            // 7919 + 76 = 7995 at seed 1.
            Rng a{std::mt19937(seed * 7919u + static_cast<uint32_t>(k.name[3]))};
            const std::string prologue = Prologue(a);
            const Forms f = k.make(a);
            const std::string shortSrc = kHeader + prologue + f.pre + f.shortcut + Epilogue(f.pushes);
            const std::string longSrc = kHeader + prologue + f.pre + f.longForm + Epilogue(f.pushes);
            const Outcome s = RunProgram(shortSrc);
            const Outcome l = RunProgram(longSrc);
            // The long form is the yardstick, so it must have run to the end with the final report
            // and nothing else. Without this, two programs failing alike could pass the
            // comparisons below.
            ASSERT_EQ(l.errors.size(), 1u) << ::testing::PrintToString(l.errors) << "\n" << longSrc;
            ASSERT_EQ(l.errors[0].rfind("main関数の処理が終わりました。", 0), 0u) << ::testing::PrintToString(l.errors);
            EXPECT_EQ(s.errors, l.errors) << f.shortcut;
            EXPECT_EQ(s.live, l.live);
            EXPECT_EQ(s.tree, l.tree) << f.shortcut << "\nlong form:\n" << f.longForm;
        }
    }
}

// The checks the shortcuts add: a slot outside its page or a slot naming no
// string or array page is a machine error naming the instruction, also on the
// dispatcher's own fast path.
TEST_F(ShortcutDifferential, ChecksReportMachineErrors) {
    struct Bad {
        const char* code;
        const char* message;
    };
    // %L and %T are filled in after the run, when the page numbers are known. The counts come from
    // the header: 13 locals, 27 globals, 12 members, so local 13 and member 12 are the first
    // indexes outside.
    const Bad cases[] = {
        {"  SH_PUSH_LOCAL 99\n", "【 SH_PUSH_LOCAL 】命令\n範囲外アクセスエラー\n(Page = %L, Index = 99)\n要素数 = 13"},
        {"  SH_LOCAL_INC -1\n", "【 SH_LOCAL_INC 】命令\n範囲外アクセスエラー\n(Page = %L, Index = -1)\n要素数 = 13"},
        {"  SH_IF_LOCAL_LT 13 0 done\n", "【 SH_IF_LOCAL_LT 】命令\n範囲外アクセスエラー\n(Page = %L, Index = 13)\n要素数 = 13"},
        {"  SH_GLOBAL_SET 99 1\n", "【 SH_GLOBAL_SET 】命令\n範囲外アクセスエラー\n(Page = 0, Index = 99)\n要素数 = 27"},
        {"  SH_PUSH_MEMBER 12\n", "【 SH_PUSH_MEMBER 】命令\n範囲外アクセスエラー\n(Page = %T, Index = 12)\n要素数 = 12"},
        {"  SH_LOCAL_S_EMPTY 0\n", "【 SH_LOCAL_S_EMPTY 】命令\n文字列ページ【 -3 】の取得に失敗しました"},
        {"  SH_MEMBER_A_NUMOF 0\n", "【 SH_MEMBER_A_NUMOF 】命令\n配列ページ【 -3 】の取得に失敗しました"},
        {"  SH_LOCAL_S_EQ_CONST 7 9\n", "【 SH_LOCAL_S_EQ_CONST 】命令\n文字列定数【 9 】が存在しません"},
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.code);
        // Slot 0 of the local and this pages gets -3, a number that names no page, for the string
        // and array cases to trip over. `done` must exist as a label because SH_IF_LOCAL_LT names
        // it.
        MachineRun run(kHeader + std::string("  SH_LOCAL_SET 0 -3\n  SH_MEMBER_SET 0 -3\n") + b.code + "done:\n  RETURN\n}\n");
        ASSERT_TRUE(run.InitAndRun());
        const auto errors = run.Errors();
        ASSERT_FALSE(errors.empty());
        std::string expected = b.message;
        // Page numbers of the method's local page and of the this object, as the machine made them.
        const int32_t thisPage = run.Slot(0, 0);
        for (auto [key, value] : {std::pair<std::string, int32_t>{"%T", thisPage}}) {
            const size_t at = expected.find(key);
            if (at != std::string::npos) expected.replace(at, key.size(), std::to_string(value));
        }
        const size_t at = expected.find("%L");
        if (at != std::string::npos) {
            // The local page: the number after "Page = " in the report, checked to be a live page's.
            const size_t p = errors[0].find("Page = ");
            ASSERT_NE(p, std::string::npos);
            // The 7 skips "Page = " and the comma ends the number, so "Page = 12, Index = 99"
            // yields "12".
            expected.replace(at, 2, errors[0].substr(p + 7, errors[0].find(',', p) - p - 7));
        }
        EXPECT_EQ(errors[0], expected);
    }
}

TEST_F(ShortcutDifferential, EdgeCases) {
    // Results end up in globals: the skipped SH_GLOBAL_SET 1 leaves x1 at 0, and two
    // SH_LOCAL_OUTSIDE words go through keep2 into 13 and 14. The first pair is copied on to 4 and
    // 5 because the second CALLFUNC 6 overwrites them.
    MachineRun run(kHeader + std::string(R"(
  SH_LOCAL_SET 0 3
  SH_IF_LOCAL_LT 0 5 jumped
  SH_GLOBAL_SET 1 -1
jumped:
  SH_LOCAL_SET 0 5
  SH_IF_LOCAL_LT 0 5 done
  SH_GLOBAL_SET 2 7
  SH_LOCAL_SET 1 -1
  SH_LOCAL_OUTSIDE 1 0 10
  SH_LOCAL_SET 1 0
  SH_LOCAL_OUTSIDE 1 0 10
  CALLFUNC 6
  PUSH_GLOBAL_PAGE
  PUSH 4
  SH_PUSH_GLOBAL 13
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 5
  SH_PUSH_GLOBAL 14
  ASSIGN
  POP
  SH_LOCAL_SET 1 9
  SH_LOCAL_OUTSIDE 1 0 10
  SH_LOCAL_SET 1 10
  SH_LOCAL_OUTSIDE 1 0 10
  CALLFUNC 6
  PUSH_GLOBAL_PAGE
  PUSH 8
  REF
  SH_S_ASSIGN_CONST 77
  SH_IF_MEMBER_A_NOTEMPTY 7 done
  SH_GLOBAL_SET 3 1
done:
  RETURN
}
)"));
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.Slot(0, 1), 0);  // the first jump was taken
    EXPECT_EQ(run.Slot(0, 2), 7);  // the second was not
    EXPECT_EQ(run.Slot(0, 4), 1);  // -1 lies outside, 0 and 9 inside, 10 outside
    EXPECT_EQ(run.Slot(0, 5), 0);
    EXPECT_EQ(run.Slot(0, 13), 0);
    EXPECT_EQ(run.Slot(0, 14), 1);
    // There is no program string 77. SH_S_ASSIGN_CONST then stores the text "(null)" and goes on,
    // unlike the comparisons with a constant, which report the missing string.
    EXPECT_EQ(run.vm->Pages().GetText(run.Slot(0, 8)), "(null)");
    EXPECT_EQ(run.Slot(0, 3), 1);  // an unallocated array does not jump
}

}  // namespace
}  // namespace orvanevm::testing
