// Struct and array instructions through whole programs: every element type
// with one to four dimensions, sort and find with script comparators, the
// ownership rules of push-back, and the edge cases of the instruction set.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/machine_test_support.h"

namespace orvanevm::testing {
namespace {

// The machine installs every instruction family itself.
using ArrayInstructions = ::testing::Test;

// A finished program leaves one entry in the error list, the notice that main has ended, so a good
// run has exactly that entry and not an empty list. rfind with position 0 tests for the prefix.
bool EndedCleanly(const MachineRun& run) {
    const auto errors = run.Errors();
    return errors.size() == 1 && errors[0].rfind("main関数の処理が終わりました。", 0) == 0;
}

// The flags decide which steps Program emits and which the model repeats. They must agree with the
// types OpSort and OpFind accept: bools can be searched but not sorted, and int27_array can be
// neither, so those steps would end in an error.
struct ElementType {
    int32_t code;
    const char* name;
    bool sortable;
    bool findable;
};
const ElementType kTypes[] = {
    {14, "int_array", true, true},     {15, "float_array", true, true}, {16, "string_array", true, true},
    {17, "struct_array", true, true},  {30, "int27_array", false, false}, {50, "bool_array", false, true},
    {58, "lint_array", true, true},
};

// The source of value k of an element type, left on the stack.
std::string Value(int32_t type, int k) {
    // k is a small label that each type turns into a value of its own: 3 becomes 3.5 as a float,
    // "s3" as a string and x = 3 in a struct. Strings must be listed in the program's STR0 table.
    const std::string n = std::to_string(k);
    switch (type) {
        case 15: return "  F_PUSH " + n + ".5\n";
        case 16: return "  S_PUSH \"s" + n + "\"\n";
        case 17:  // a fresh copy of the local struct with x = k
            return "  PUSH_LOCAL_PAGE\n  PUSH 0\n  REF\n  PUSH 0\n  PUSH " + n +
                   "\n  ASSIGN\n  POP\n  PUSH_LOCAL_PAGE\n  PUSH 0\n  REF\n  SR_REF2 S\n";
        // Every nonzero k becomes 1, so the labels 1, 2, 3 and 7 cannot be told apart in a bool
        // array.
        case 50: return "  PUSH " + std::to_string(k != 0) + "\n";
        default: return "  PUSH " + n + "\n";
    }
}
// How an element reads back, by the same rule.
std::string Repr(int32_t type, int k) {
    // k = 0 also describes an element that was just allocated, which is why a float gives "0" and
    // not "0.5", and a string gives the empty text.
    switch (type) {
        case 15: return k ? std::to_string(k) + ".5" : "0";
        case 16: return k ? "s" + std::to_string(k) : "";
        case 17: return "x=" + std::to_string(k);
        case 50: return std::to_string(k != 0);
        default: return std::to_string(k);
    }
}
std::string ReadElement(const MachineRun& run, int32_t type, int32_t a, int32_t k) {
    const int32_t w = run.Slot(a, k);
    char buf[64];
    switch (type) {
        case 15: {
            float f;
            // The slot holds the float's bits, so they are copied over rather than converted. %g
            // then prints 3.5 as "3.5" and 0 as "0", the spelling Repr uses.
            std::memcpy(&f, &w, 4);
            std::snprintf(buf, sizeof buf, "%g", f);
            return buf;
        }
        case 16: return std::string(run.vm->Pages().GetText(w));
        // A struct element is a page number, and its member x is slot 0 of that page.
        case 17: return "x=" + std::to_string(run.Slot(w, 0));
        default: return std::to_string(w);
    }
}
std::vector<std::string> ReadLeaf(const MachineRun& run, int32_t type, int32_t a) {
    std::vector<std::string> out;
    const CMemoryFrame* page = run.vm->Pages().GetPage(a);
    // A missing page yields a made-up entry, so the comparison fails with a readable difference
    // instead of following a null pointer.
    if (!page) return {"<no page>"};
    for (uint32_t k = 0; k < page->ElementCount(); ++k) out.push_back(ReadElement(run, type, a, static_cast<int32_t>(k)));
    return out;
}

// Row rank - 1 lists the sizes from the outermost in. The innermost size is 2 in each row, and the
// model in the test relies on that by starting with two elements.
const int32_t kSizes[4][4] = {{2}, {3, 2}, {2, 3, 2}, {2, 2, 3, 2}};

// Globals: a (0), b (1), results r0.. (2..). Main's local 0 is a struct S
// used to make struct values; cmp orders by x, eq matches equal x.
std::string Program(const ElementType& t, int rank) {
    const std::string extra = t.code == 17 ? " struct=S" : "";
    std::string src = "VERS 6\nSTR0 { \"s1\" \"s2\" \"s3\" \"s7\" }\nSTRT { S { int x } }\nGLOB { " +
                      std::string(t.name) + " a rank=" + std::to_string(rank) + extra + "  " + t.name + " b rank=" +
                      std::to_string(rank) + extra;
    // The results follow a and b, so r0 is global slot 2 and rk is slot 2 + k. The count must
    // cover r12, the highest one stored.
    for (int k = 0; k < 14; ++k) src += "  int r" + std::to_string(k);
    src += " }\nFUNC { main { struct tmp struct=S }  cmp args=2 ret=int { ref_struct p struct=S  ref_struct q struct=S }"
           "  eq args=2 ret=int { ref_struct p struct=S  ref_struct q struct=S } }\nMAIN main\nCODE {\nmain:\n"
           "  SH_LOCALCREATE 0 S\n";
    // Sizes are pushed from the outermost in, followed by the rank, which is the order A_ALLOC
    // takes them off again.
    auto alloc = [&](int g) {
        std::string s = "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(g) + "\n";
        for (int d = 0; d < rank; ++d) s += "  PUSH " + std::to_string(kSizes[rank - 1][d]) + "\n";
        return s + "  PUSH " + std::to_string(rank) + "\n  A_ALLOC\n";
    };
    auto store = [&](int r, const std::string& expr) {  // r_k = expr
        return "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(2 + r) + "\n" + expr + "  ASSIGN\n  POP\n";
    };
    // Leaves the page and slot of the first leaf array on the stack. Each REF swaps the pair for
    // the sub-array's number and the 0 after it picks its first slot, so rank 1 needs no REF and
    // rank 4 needs three.
    std::string leaf = "  PUSH_GLOBAL_PAGE\n  PUSH 0\n";
    for (int d = 1; d < rank; ++d) leaf += "  REF\n  PUSH 0\n";
    src += alloc(0) + alloc(1);
    // The duplicate is made before the leaf is changed, so its dimensions can later be checked
    // against the sizes first allocated. It lands in r12, which is global slot 14.
    src += store(12, "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  REF\n  A_DUP\n");
    for (int d = 1; d <= rank; ++d)
        src += store(d - 1, "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH " + std::to_string(d) + "\n  A_NUMOF\n");
    src += store(4, "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  A_EMPTY\n");
    src += leaf + Value(t.code, 3) + "  A_PUSHBACK\n";
    src += leaf + Value(t.code, 1) + "  A_PUSHBACK\n";
    src += leaf + "  PUSH 0\n" + Value(t.code, 2) + "  A_INSERT\n";
    src += leaf + "  A_POPBACK\n";
    src += store(5, leaf + "  PUSH 1\n  A_ERASE\n");
    src += store(6, leaf + "  PUSH 99\n  A_ERASE\n");
    // The struct search names function 2, eq, and the struct sort below names function 1, cmp, by
    // their places in the FUNC list after main. The other types pass 0 for the built-in
    // comparison.
    if (t.findable)
        src += store(7, leaf + "  PUSH 0\n  PUSH 100\n" + Value(t.code, 3) + "  PUSH " + (t.code == 17 ? "2" : "0") +
                            "\n  A_FIND\n");
    if (t.sortable) src += leaf + "  PUSH " + (t.code == 17 ? "1" : "0") + "\n  A_SORT\n";
    src += leaf + "  A_REVERSE\n";
    // The source is a duplicate of the leaf, so copying elements 0 and 1 onto 1 and 2 cannot read
    // an element it has already overwritten.
    src += store(8, leaf + "  PUSH 1\n" + leaf + "  REF\n  A_DUP\n  PUSH 0\n  PUSH 2\n  A_COPY\n");
    // Asks for 5 elements from index 2 of a leaf that has three by then, so the fill has to be
    // clipped to one.
    src += store(9, leaf + "  PUSH 2\n  PUSH 5\n" + Value(t.code, 7) + "  A_FILL\n");
    src += leaf + "  PUSH 4\n  PUSH 1\n  A_REALLOC\n";
    src += "  PUSH_GLOBAL_PAGE\n  PUSH 1\n  A_FREE\n";
    src += store(10, "  PUSH_GLOBAL_PAGE\n  PUSH 1\n  A_EMPTY\n");
    // A duplicate of the whole tree loses its first outermost element (its sub-arrays released).
    if (rank > 1) src += store(11, "  PUSH_GLOBAL_PAGE\n  PUSH 14\n  PUSH 0\n  A_ERASE\n");
    src += "  RETURN\n";
    // cmp(p, q) = p.x > q.x; eq(p, q) = p.x == q.x
    for (const char* f : {"cmp", "eq"}) {
        src += std::string(f) + ":\n  PUSH_LOCAL_PAGE\n  PUSH 0\n  REF\n  PUSH 0\n  REF\n  PUSH_LOCAL_PAGE\n  PUSH 1\n"
                                "  REF\n  PUSH 0\n  REF\n  " +
               (std::string(f) == "cmp" ? "GT" : "EQ") + "\n  RETURN\n";
    }
    return src + "}\n";
}

TEST_F(ArrayInstructions, EveryInstructionOnEveryElementTypeAndRank) {
    for (const ElementType& t : kTypes) {
        for (int rank = 1; rank <= 4; ++rank) {
            SCOPED_TRACE(std::string(t.name) + " rank " + std::to_string(rank));
            MachineRun run(Program(t, rank));
            ASSERT_TRUE(run.InitAndRun());
            // Checked before the contents, because a program that stopped on an error would leave
            // later results unset and bury the cause under failed comparisons.
            ASSERT_TRUE(EndedCleanly(run)) << ::testing::PrintToString(run.Errors());
            for (int d = 1; d <= rank; ++d) EXPECT_EQ(run.Slot(0, 2 + d - 1), kSizes[rank - 1][d - 1]) << "dim " << d;
            EXPECT_EQ(run.Slot(0, 2 + 4), 0);  // A_EMPTY of the allocated array

            // The same steps on a model of the leaf.
            std::vector<std::string> m = {Repr(t.code, 0), Repr(t.code, 0)};
            // In labels, the leaf goes from 0, 0 to 0, 0, 3, 1 with the two pushes, then 2, 0, 0,
            // 3, 1 with the insert, 2, 0, 0, 3 with the pop and 2, 0, 3 with the erase at index 1.
            m.push_back(Repr(t.code, 3));
            m.push_back(Repr(t.code, 1));
            m.insert(m.begin(), Repr(t.code, 2));
            m.pop_back();
            m.erase(m.begin() + 1);
            EXPECT_EQ(run.Slot(0, 2 + 5), 1);
            // The erase at index 99 finds no element and must answer 0.
            EXPECT_EQ(run.Slot(0, 2 + 6), 0);
            if (t.findable) {
                // The expected index comes from the model and not from a constant because it
                // differs by type: 3 is at index 2 in 2, 0, 3, but for bools 2 and 3 read the
                // same, so the first match is at 0.
                auto it = std::find(m.begin(), m.end(), Repr(t.code, 3));
                EXPECT_EQ(run.Slot(0, 2 + 7), it == m.end() ? -1 : static_cast<int32_t>(it - m.begin()));
            }
            // Comparing the printed forms gives the same order as the values, since the labels
            // have one digit. A sortable leaf becomes 0, 2, 3 here and 3, 2, 0 after the reverse.
            if (t.sortable) std::stable_sort(m.begin(), m.end());
            std::reverse(m.begin(), m.end());
            // For a sortable type the copy turns 3, 2, 0 into 3, 3, 2, the fill makes the last one
            // 7, and the resize to 4 adds a fresh 0: 3, 3, 7, 0.
            std::vector<std::string> copy = m;
            m[1] = copy[0];
            m[2] = copy[1];
            EXPECT_EQ(run.Slot(0, 2 + 8), 2);
            m[2] = Repr(t.code, 7);
            EXPECT_EQ(run.Slot(0, 2 + 9), 1);
            m.push_back(Repr(t.code, 0));

            int32_t leaf = run.Slot(0, 0);
            // Follows slot 0 down to the leaf, one step for each rank above 1, along the path the
            // program's own REF chain took.
            for (int d = 1; d < rank; ++d) leaf = run.Slot(leaf, 0);
            EXPECT_EQ(ReadLeaf(run, t.code, leaf), m);
            ArrayDims dup = {0, 0, 0, 0};
            ASSERT_TRUE(run.vm->Pages().GetDimensions(run.Slot(0, 2 + 12), dup));
            for (int d = 0; d < rank; ++d)
                EXPECT_EQ(dup[rank - 1 - d], kSizes[rank - 1][d] - (d == 0 && rank > 1 ? 1 : 0)) << "dim " << d;
            if (rank > 1) {
                EXPECT_EQ(run.Slot(0, 2 + 11), 1);
            }
            // A sibling leaf keeps its size.
            if (rank > 1) {
                int32_t parent = run.Slot(0, 0);
                // Stops one level above the leaf, at the array that holds it. Slot 1 there is the
                // leaf's neighbour, which must still have its two elements after all the changes
                // next to it.
                for (int d = 2; d < rank; ++d) parent = run.Slot(parent, 0);
                EXPECT_EQ(run.vm->Pages().GetElementCount(run.Slot(parent, 1)), 2);
            }
            EXPECT_EQ(run.Slot(0, 2 + 10), 1);  // b freed
            // Freeing b must keep its page, so the slot still leads to one, now marked as
            // unallocated.
            EXPECT_FALSE(run.vm->Pages().GetPage(run.Slot(0, 1))->allocated);
        }
    }
}

// ---------------------------------------------------------------- sort and find with script comparators

// A comparator that logs each call (pred * 10 + element) into the int array g1.
const char* const kLoggedSort = R"(
VERS 6
GLOB { int_array a  int_array log }
FUNC { main  cmp args=2 ret=int { int p int q } }
MAIN main
CODE {
main:
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH 5
  PUSH 1
  A_ALLOC
  PUSH_GLOBAL_PAGE
  PUSH 0
  REF
  PUSH 0
  PUSH 3
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 0
  REF
  PUSH 1
  PUSH 1
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 0
  REF
  PUSH 2
  PUSH 2
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 0
  REF
  PUSH 3
  PUSH 1
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 0
  REF
  PUSH 4
  PUSH 0
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH 1
  A_SORT
  RETURN
cmp:
  PUSH_GLOBAL_PAGE
  PUSH 1
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH 10
  MUL
  PUSH_LOCAL_PAGE
  PUSH 1
  REF
  ADD
  A_PUSHBACK
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH_LOCAL_PAGE
  PUSH 1
  REF
  SUB
  RETURN
}
)";

// The comparator pushes to a second array while the sort is running, so this also checks that the
// sort copes with script code that allocates. The order of the calls is part of what is tested,
// since a script can observe it.
TEST_F(ArrayInstructions, SortCallsTheComparatorWithPredecessorFirstInInsertionOrder) {
    MachineRun run(kLoggedSort);
    ASSERT_TRUE(run.InitAndRun());
    ASSERT_TRUE(EndedCleanly(run)) << ::testing::PrintToString(run.Errors());
    // The reference: the same insertion sort, logging its comparisons.
    std::vector<int> v = {3, 1, 2, 1, 0}, log;
    for (size_t j = 1; j < v.size(); ++j) {
        const int x = v[j];
        size_t k = j;
        while (k > 0) {
            // For 3, 1, 2, 1, 0 this gives 31, then 32, 12, then 31, 21, 11, then 30, 20, 10, 10:
            // ten calls in all.
            log.push_back(v[k - 1] * 10 + x);
            // The script answers p - q, so 0 or less means the element has found its place. An
            // equal predecessor is not passed.
            if (v[k - 1] - x <= 0) break;
            v[k] = v[k - 1];
            --k;
        }
        v[k] = x;
    }
    std::vector<int> sorted, calls;
    for (int k = 0; k < 5; ++k) sorted.push_back(run.Slot(run.Slot(0, 0), k));
    // The log array is allocated by the comparator's first push, so its length is the number of
    // calls made. A call too many or too few fails the comparison just as a wrong pair does.
    for (int k = 0; k < run.vm->Pages().GetElementCount(run.Slot(0, 1)); ++k) calls.push_back(run.Slot(run.Slot(0, 1), k));
    EXPECT_EQ(sorted, v);
    EXPECT_EQ(calls, log);
}

// Struct elements (key, id): sorting by key with a comparator and by member keeps equal keys in order.
std::string StructSortProgram(const std::string& sortCode) {
    std::string src = R"(
VERS 6
STRT { P { int key int id } }
GLOB { struct_array a struct=P }
FUNC { main { struct t struct=P }  cmp args=2 ret=int { ref_struct p struct=P  ref_struct q struct=P } }
MAIN main
CODE {
main:
  SH_LOCALCREATE 0 P
)";
    // The keys repeat so that stability can be seen: the id records the position each element was
    // pushed at, and equal keys must come out with rising ids.
    const int keys[] = {2, 1, 2, 0, 1};
    for (int k = 0; k < 5; ++k) {
        // One local struct is refilled for each element, member 0 with the key and member 1 with
        // the id. This works because SR_REF2 pushes a fresh copy each time round.
        for (int m = 0; m < 2; ++m)
            src += "  PUSH_LOCAL_PAGE\n  PUSH 0\n  REF\n  PUSH " + std::to_string(m) + "\n  PUSH " +
                   std::to_string(m == 0 ? keys[k] : k) + "\n  ASSIGN\n  POP\n";
        src += "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH_LOCAL_PAGE\n  PUSH 0\n  REF\n  SR_REF2 P\n  A_PUSHBACK\n";
    }
    src += sortCode + R"(  RETURN
cmp:
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH 0
  REF
  PUSH_LOCAL_PAGE
  PUSH 1
  REF
  PUSH 0
  REF
  SUB
  RETURN
}
)";
    return src;
}

TEST_F(ArrayInstructions, StructSortsAreStable) {
    // The first snippet sorts through cmp, function 1; the second sorts by member 0, the key,
    // without running script code. Both must give the same order.
    for (const std::string code : {"  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 1\n  A_SORT\n",
                                   "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 0\n  A_SORT_MEM\n"}) {
        SCOPED_TRACE(code);
        MachineRun run(StructSortProgram(code));
        ASSERT_TRUE(run.InitAndRun());
        ASSERT_TRUE(EndedCleanly(run)) << ::testing::PrintToString(run.Errors());
        const int32_t a = run.Slot(0, 0);
        std::vector<std::pair<int, int>> got;
        // An element is a struct page number, so the inner Slot finds the struct and the outer one
        // reads its member.
        for (int k = 0; k < 5; ++k) got.emplace_back(run.Slot(run.Slot(a, k), 0), run.Slot(run.Slot(a, k), 1));
        // Keys 2, 1, 2, 0, 1 were pushed with ids 0 to 4, so the two 1s come out as ids 1 and 4,
        // and the two 2s as ids 0 and 2.
        EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 3}, {1, 1}, {1, 4}, {2, 0}, {2, 2}}));
    }
}

TEST_F(ArrayInstructions, StringSortWithComparatorGetsTextCopiesAndFindSearchesFromStartToCount) {
    MachineRun run(R"(
VERS 6
STR0 { "b" "c" "a" "c" }
GLOB { string_array a  int r  int q  int n }
FUNC { main  desc args=2 ret=int { string x string y } }
MAIN main
CODE {
main:
  PUSH_GLOBAL_PAGE
  PUSH 0
  S_PUSH "b"
  A_PUSHBACK
  PUSH_GLOBAL_PAGE
  PUSH 0
  S_PUSH "c"
  A_PUSHBACK
  PUSH_GLOBAL_PAGE
  PUSH 0
  S_PUSH "a"
  A_PUSHBACK
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH 1
  A_SORT
  PUSH_GLOBAL_PAGE
  PUSH 1
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH 1
  PUSH 100
  S_PUSH "c"
  PUSH 0
  A_FIND
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 2
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH -5
  PUSH 1
  S_PUSH "c"
  PUSH 0
  A_FIND
  ASSIGN
  POP
  RETURN
desc:
  PUSH_GLOBAL_PAGE
  PUSH 3
  INC
  PUSH_LOCAL_PAGE
  PUSH 0
  S_REF
  PUSH_LOCAL_PAGE
  PUSH 1
  S_REF
  S_GT
  RETURN
}
)");
    // The comparator answers x > y on copies of the texts it is given: the element moves
    // left while its predecessor is greater.
    ASSERT_TRUE(run.InitAndRun());
    ASSERT_TRUE(EndedCleanly(run)) << ::testing::PrintToString(run.Errors());
    const int32_t a = run.Slot(0, 0);
    std::vector<std::string> got;
    for (int k = 0; k < 3; ++k) got.push_back(run.vm->Pages().GetText(run.Slot(a, k)));
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(run.Slot(0, 3), 3);  // one call placing "c", two placing "a"
    // The search runs on the sorted array a, b, c from index 1. Its end of 100 is cut to the
    // count, so "c" is found at 2.
    EXPECT_EQ(run.Slot(0, 1), 2);
    EXPECT_EQ(run.Slot(0, 2), -1);  // end 1: only position 0 is searched
}

// ---------------------------------------------------------------- ownership

TEST_F(ArrayInstructions, StringPushBackAdoptsTheTemporaryAndStructPushBackCopiesThenReleases) {
    MachineRun run(R"(
VERS 6
STR0 { "hello" }
STRT { S { int x } }
GLOB { string_array a  struct_array b struct=S  int t  int u }
FUNC { main { struct s struct=S } }
MAIN main
CODE {
main:
  SH_LOCALCREATE 0 S
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH_GLOBAL_PAGE
  PUSH 2
  S_PUSH "hello"
  ASSIGN
  A_PUSHBACK
  PUSH_GLOBAL_PAGE
  PUSH 1
  PUSH_GLOBAL_PAGE
  PUSH 3
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  SR_REF2 S
  ASSIGN
  A_PUSHBACK
  RETURN
}
)");
    ASSERT_TRUE(run.InitAndRun());
    ASSERT_TRUE(EndedCleanly(run)) << ::testing::PrintToString(run.Errors());
    // The program stored both numbers with ASSIGN before pushing. ASSIGN leaves the value on the
    // stack, so A_PUSHBACK received the very pages that t and u name.
    const int32_t t = run.Slot(0, 2), u = run.Slot(0, 3);
    const CMemoryFrame* text = run.vm->Pages().GetPage(run.Slot(run.Slot(0, 0), 0));
    // The same page number in the array and in t shows that the text was taken over and not
    // copied.
    EXPECT_EQ(run.Slot(run.Slot(0, 0), 0), t);
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->temporary);
    EXPECT_EQ(text->Text(), "hello");
    // The struct array must hold a page of its own, since the one in u was only the source of a
    // copy.
    EXPECT_NE(run.Slot(run.Slot(0, 1), 0), u);
    EXPECT_EQ(run.vm->Pages().GetPage(u), nullptr);  // released: its number is free again
}

// ---------------------------------------------------------------- edge cases

struct EdgeCase {
    // Shown in the trace, so a failed expectation names its case.
    const char* name;
    std::string code;  // int_array a, int_array c, struct S s, string s1 s2, ints r0..r3 (slots 5..8)
    std::vector<int32_t> expectR;
    // The marker means an array whose one element is -1 cannot be expected here, as it would be
    // read as unallocated.
    std::vector<int32_t> expectA;  // elements of a, or {-1} for unallocated
};

// Globals take slots in the order of the GLOB line: a at 0, c at 1, s at 2, the strings at 3 and
// 4, and r0 at 5. RETURN is added here, so a case holds just its own steps.
std::string EdgeProgram(const EdgeCase& e) {
    return std::string(R"(
VERS 6
STR0 { "one" "two" }
STRT { S { int x } }
GLOB { int_array a  int_array c  struct s struct=S  string s1  string s2  int r0 int r1 int r2 int r3 }
FUNC { main }
MAIN main
CODE {
main:
)") + e.code + "  RETURN\n}\n";
}

// Allocates a with three elements and sets them to 5, 6, 7, values distinct enough for a case to
// show which element moved or vanished.
const char* const kFill3 = "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 3\n  PUSH 1\n  A_ALLOC\n"
                           "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  REF\n  PUSH 0\n  PUSH 5\n  ASSIGN\n  POP\n"
                           "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  REF\n  PUSH 1\n  PUSH 6\n  ASSIGN\n  POP\n"
                           "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  REF\n  PUSH 2\n  PUSH 7\n  ASSIGN\n  POP\n";

TEST_F(ArrayInstructions, EdgeCases) {
    const std::string fill3 = kFill3;
    const EdgeCase cases[] = {
        {"outermost size 0 leaves the array unallocated",
         "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 0\n  PUSH 2\n  PUSH 2\n  A_ALLOC\n"
         "  PUSH_GLOBAL_PAGE\n  PUSH 5\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n  A_EMPTY\n  ASSIGN\n  POP\n"
         "  PUSH_GLOBAL_PAGE\n  PUSH 6\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 1\n  A_NUMOF\n  ASSIGN\n  POP\n",
         {1, 0}, {-1}},
        {"realloc to 0 frees", (fill3 + "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 0\n  PUSH 1\n  A_REALLOC\n") , {},
         {-1}},
        {"erase at -1 and at the count changes nothing",
         (fill3 + "  PUSH_GLOBAL_PAGE\n  PUSH 5\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH -1\n  A_ERASE\n  ASSIGN\n  POP\n"
                  "  PUSH_GLOBAL_PAGE\n  PUSH 6\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 3\n  A_ERASE\n  ASSIGN\n  POP\n")
             ,
         {0, 0}, {5, 6, 7}},
        {"insert at 99 goes before the last element",
         (fill3 + "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 99\n  PUSH 9\n  A_INSERT\n") , {}, {5, 6, 9, 7}},
        {"insert into an unallocated array makes it the first element",
         "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 4\n  PUSH 9\n  A_INSERT\n", {}, {9}},
        {"find from 2 to 100 searches 2 to the count",
         (fill3 + "  PUSH_GLOBAL_PAGE\n  PUSH 5\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 2\n  PUSH 100\n  PUSH 6\n  PUSH 0\n"
                  "  A_FIND\n  ASSIGN\n  POP\n"
                  "  PUSH_GLOBAL_PAGE\n  PUSH 6\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 2\n  PUSH 100\n  PUSH 7\n  PUSH 0\n"
                  "  A_FIND\n  ASSIGN\n  POP\n"
                  "  PUSH_GLOBAL_PAGE\n  PUSH 7\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 0\n  PUSH 100\n  PUSH 7\n  PUSH 3\n"
                  "  A_FIND\n  ASSIGN\n  POP\n")
             ,
         {-1, 2, -1}, {5, 6, 7}},
        {"popback of one element frees",
         "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 1\n  PUSH 1\n  A_ALLOC\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n  A_POPBACK\n", {},
         {-1}},
        {"erase of the only element keeps the array allocated and empty",
         "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 1\n  PUSH 1\n  A_ALLOC\n"
         "  PUSH_GLOBAL_PAGE\n  PUSH 5\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 0\n  A_ERASE\n  ASSIGN\n  POP\n"
         "  PUSH_GLOBAL_PAGE\n  PUSH 6\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n  A_EMPTY\n  ASSIGN\n  POP\n",
         {1, 1}, {}},
        {"copy clips to both arrays",
         (fill3 + "  PUSH_GLOBAL_PAGE\n  PUSH 1\n  PUSH 2\n  PUSH 1\n  A_ALLOC\n"
                  "  PUSH_GLOBAL_PAGE\n  PUSH 5\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 2\n  PUSH_GLOBAL_PAGE\n  PUSH 1\n"
                  "  REF\n  PUSH 0\n  PUSH 9\n  A_COPY\n  ASSIGN\n  POP\n")
             ,
         {1}, {5, 6, 0}},
        {"objswap of ints exchanges the words",
         "  PUSH_GLOBAL_PAGE\n  PUSH 5\n  PUSH 1\n  ASSIGN\n  POP\n  PUSH_GLOBAL_PAGE\n  PUSH 6\n  PUSH 2\n  ASSIGN\n  POP\n"
         "  PUSH_GLOBAL_PAGE\n  PUSH 5\n  PUSH_GLOBAL_PAGE\n  PUSH 6\n  PUSH 10\n  OBJSWAP\n",
         {2, 1}, {-1}},
    };
    for (const EdgeCase& e : cases) {
        SCOPED_TRACE(e.name);
        MachineRun run(EdgeProgram(e));
        ASSERT_TRUE(run.InitAndRun());
        ASSERT_TRUE(EndedCleanly(run)) << ::testing::PrintToString(run.Errors());
        // Just the listed results are checked, so a case with an empty list makes no claim about
        // r0 to r3.
        for (size_t k = 0; k < e.expectR.size(); ++k) EXPECT_EQ(run.Slot(0, 5 + static_cast<int32_t>(k)), e.expectR[k]);
        const CMemoryFrame* a = run.vm->Pages().GetPage(run.Slot(0, 0));
        ASSERT_NE(a, nullptr);
        // Tells an unallocated array from one that is allocated with no elements. Popping the last
        // element gives the first, erasing it gives the second, and both answer 1 to A_EMPTY.
        if (e.expectA == std::vector<int32_t>{-1}) {
            EXPECT_FALSE(a->allocated);
        } else {
            EXPECT_TRUE(a->allocated);
            std::vector<int32_t> got(a->Slots(), a->Slots() + a->ElementCount());
            EXPECT_EQ(got, e.expectA);
        }
    }
}

TEST_F(ArrayInstructions, ObjSwapOfStringsExchangesTextsAndKeepsPageNumbers) {
    MachineRun run(R"(
VERS 6
GLOB { string a  string b }
GSET { a string "left"  b string "right" }
FUNC { main }
MAIN main
CODE {
main:
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH_GLOBAL_PAGE
  PUSH 1
  PUSH 12
  OBJSWAP
  RETURN
}
)");
    ASSERT_TRUE(run.Init());
    // Init and Run are called apart here so the page numbers can be noted after the globals are
    // set up and before the swap takes place.
    const int32_t a = run.Slot(0, 0), b = run.Slot(0, 1);
    run.vm->Run();
    ASSERT_TRUE(EndedCleanly(run)) << ::testing::PrintToString(run.Errors());
    // The slots must be unchanged while the texts have crossed over: a swap of the two slots would
    // read the same through the variables but would fail here.
    EXPECT_EQ(run.Slot(0, 0), a);
    EXPECT_EQ(run.Slot(0, 1), b);
    EXPECT_EQ(run.vm->Pages().GetText(a), "right");
    EXPECT_EQ(run.vm->Pages().GetText(b), "left");
}

TEST_F(ArrayInstructions, LocalCreateRunsTheConstructorAndLocalDeleteTheDestructorOnce) {
    MachineRun run(R"(
VERS 6
STRT { S ctor=made dtor=gone { int x } }
GLOB { int made  int gone  int slot }
FUNC { main { struct s struct=S }  made  gone }
MAIN main
CODE {
main:
  SH_LOCALCREATE 0 S
  SH_LOCALDELETE 0
  SH_LOCALDELETE 0
  PUSH_GLOBAL_PAGE
  PUSH 2
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  ASSIGN
  POP
  RETURN
made:
  PUSH_GLOBAL_PAGE
  PUSH 0
  INC
  RETURN
gone:
  PUSH_GLOBAL_PAGE
  PUSH 1
  INC
  RETURN
}
)");
    ASSERT_TRUE(run.InitAndRun());
    ASSERT_TRUE(EndedCleanly(run)) << ::testing::PrintToString(run.Errors());
    // One construction and one destruction are expected although SH_LOCALDELETE runs twice: the
    // first leaves -1 in the slot and the second then has nothing to release. The program copied
    // that slot into the third global before returning.
    EXPECT_EQ(run.Slot(0, 0), 1);
    EXPECT_EQ(run.Slot(0, 1), 1);
    EXPECT_EQ(run.Slot(0, 2), -1);
}

struct ErrorCase {
    // A few instructions placed in main ahead of RETURN. The message is compared in full,
    // including the instruction tag and the numbers filled in.
    const char* code;
    const char* message;
};

TEST_F(ArrayInstructions, ErrorsNameTheInstruction) {
    const ErrorCase cases[] = {
        {"  PUSH -1\n  PUSH -1\n  SR_ASSIGN\n", "構造体代入先が存在しません"},
        {"  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 1\n  PUSH 2\n  PUSH 2\n  A_REALLOC\n",
         "この命令は一次元のみ使用可能です【 A_REALLOC 】"},
        {"  PUSH_GLOBAL_PAGE\n  PUSH 5\n  PUSH 0\n  A_NUMOF\n", "【 A_NUMOF 】命令\n配列ページの取得に失敗しました"},
        {"  PUSH 1\n  PUSH 1\n  PUSH 1\n  PUSH 1\n  PUSH 99\n  OBJSWAP\n",
         "【 OBJSWAP 】命令\nデータ取得に失敗しました\nPage = 1, Index = 1"},
        {"  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH_GLOBAL_PAGE\n  PUSH 1\n  PUSH 99\n  OBJSWAP\n", "【 OBJSWAP 】命令\n未対応の型です"},
        {"  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 0\n  A_SORT_MEM\n", "配列メンバソート出来ない型【 14 】です"},
        {"  PUSH 77\n  A_DUP\n", "配列一時オブジェクトの作成に失敗しました"},
        {"  PUSH_GLOBAL_PAGE\n  PUSH 2\n  PUSH 0\n  PUSH 1\n  PUSH 0\n  PUSH 0\n  A_FIND\n",
         "配列検索出来ない型【 30 】です"},
        {"  PUSH_GLOBAL_PAGE\n  PUSH 3\n  PUSH 0\n  A_SORT\n", "配列ソート出来ない型【 50 】です"},
        {"  PUSH 99\n  PUSH 0\n  PUSH 5\n  A_PUSHBACK\n", "ページフレームの取得に失敗：命令コード【 A_PUSHBACK 】"},
        {"  SH_LOCALDELETE 0\n", "【 SH_LOCALDELETE 】命令\n範囲外アクセスエラー (Index = 0)"},
        {"  PUSH 1\n  PUSH_GLOBAL_PAGE\n  PUSH 9\n  SH_SR_ASSIGN\n",
         "構造体ページ番号の取得に失敗：命令コード【 SH_SR_ASSIGN 】"},
        {"  PUSH 5\n  PUSH -1\n  PUSH 0\n  SH_S_ASSIGN_VAR\n", "文字列ページの取得に失敗しました\nページ = -1, インデックス = 0"},
    };
    for (const ErrorCase& e : cases) {
        SCOPED_TRACE(e.code);
        // The globals fill slots 0 to 3, so a case that names slot 5 or 9 is out of range, while
        // slots 2 and 3 give arrays whose types cannot be searched or sorted.
        MachineRun run(std::string("VERS 6\nGLOB { int_array a  int_array b  int27_array c  bool_array d  }\n"
                                   "FUNC { main }\nMAIN main\nCODE {\nmain:\n") +
                       e.code + "  RETURN\n}\n");
        ASSERT_TRUE(run.InitAndRun());
        const auto errors = run.Errors();
        ASSERT_FALSE(errors.empty());
        // The first entry is the one the faulty instruction caused. What is logged after it is not
        // compared.
        EXPECT_EQ(errors[0], e.message);
    }
}

}  // namespace
}  // namespace orvanevm::testing
