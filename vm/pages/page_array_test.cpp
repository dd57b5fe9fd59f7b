#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "vm/pages/page_manager.h"
#include "vm/pages/page_test_support.h"

namespace orvanevm {
namespace {

using testing::FakeRunner;
using testing::MessageCapture;

PageVariable V(int32_t type, int32_t s = -1) { return PageVariable{type, s}; }

struct PageArrays : ::testing::Test {
    PageArrays() {
        program.AddFunction({});
        program.AddFunction({});
        program.AddStruct(0, 1, {V(10), V(12)});  // struct 0: ctor f0, dtor f1
        m.SetProgram(&program);
        m.SetRunner(&runner);
    }
    int32_t NewArray(int32_t type, int32_t elementStruct = -1) {
        int32_t p = m.CreateArrayPage();
        m.GetPage(p)->arrayType = type;
        m.GetPage(p)->elementStruct = elementStruct;
        return p;
    }
    int32_t NewInts(std::vector<int32_t> values, int32_t type = 14) {
        int32_t p = NewArray(type);
        ArrayDims dims = {static_cast<int32_t>(values.size()), 0, 0, 0};
        EXPECT_TRUE(m.AllocArray(p, 1, dims, false));
        for (size_t k = 0; k < values.size(); ++k) m.WriteSlot(p, static_cast<int32_t>(k), values[k]);
        return p;
    }
    int32_t NewStrings(std::vector<std::string> values) {
        int32_t p = NewArray(16);
        ArrayDims dims = {static_cast<int32_t>(values.size()), 0, 0, 0};
        EXPECT_TRUE(m.AllocArray(p, 1, dims, false));
        for (size_t k = 0; k < values.size(); ++k) {
            int32_t e = -1;
            EXPECT_TRUE(m.ReadSlot(p, static_cast<int32_t>(k), &e));
            m.SetText(e, values[k]);
        }
        return p;
    }
    std::vector<int32_t> Words(int32_t p) {
        const CMemoryFrame* page = m.GetPage(p);
        return std::vector<int32_t>(page->Slots(), page->Slots() + page->ElementCount());
    }
    std::vector<std::string> Texts(int32_t p) {
        std::vector<std::string> out;
        for (int32_t e : Words(p)) out.push_back(m.GetText(e));
        return out;
    }
    PageProgram program;
    FakeRunner runner;
    CMemoryFrameManager m;
};

TEST_F(PageArrays, OneToFourDimensions) {
    struct Case {
        std::vector<int32_t> byLevel;  // entry k = count at level k
        int32_t type;
    } cases[] = {
        {{5}, 14}, {{3, 2}, 15}, {{2, 3, 4}, 16}, {{2, 1, 3, 2}, 17}, {{4, 3, 2, 2}, 58},
    };
    for (const Case& c : cases) {
        const int32_t rank = static_cast<int32_t>(c.byLevel.size());
        const int32_t before = m.CountLivePages();
        runner.calls.clear();
        int32_t p = NewArray(c.type, c.type == 17 ? 0 : -1);
        ArrayDims dims = {0, 0, 0, 0};
        std::copy(c.byLevel.begin(), c.byLevel.end(), dims);
        ASSERT_TRUE(m.AllocArray(p, rank, dims, true)) << rank;
        const CMemoryFrame* page = m.GetPage(p);
        EXPECT_EQ(page->level, rank - 1);
        EXPECT_EQ(page->rank, rank);
        EXPECT_EQ(m.GetElementCount(p), c.byLevel[rank - 1]);
        EXPECT_EQ(m.GetElementType(p), rank > 1 ? c.type : ArrayElementType(c.type));
        ArrayDims got = {-9, -9, -9, -9};
        ASSERT_TRUE(m.GetDimensions(p, got));
        for (int32_t k = 0; k < rank; ++k) EXPECT_EQ(got[k], c.byLevel[k]);
        for (int32_t d = 1; d <= rank; ++d) {
            int32_t n = -1;
            ASSERT_TRUE(m.GetDimensionCount(p, d, &n));
            EXPECT_EQ(n, c.byLevel[rank - d]) << "d=" << d;  // d = 1 is the first index
        }
        int32_t n;
        if (rank > 1) {
            EXPECT_FALSE(m.GetDimensionCount(p, rank + 1, &n));
        }
        // Pages: one per sub-array, plus element pages for strings and structs
        // (each struct holding one string).
        int64_t arrays = 1, leaves = 1;
        for (int32_t k = rank - 1; k >= 0; --k) {
            if (k > 0) arrays += leaves * c.byLevel[k];
            leaves *= c.byLevel[k];
        }
        int64_t elementPages = c.type == 16 ? leaves : c.type == 17 ? 2 * leaves : 0;
        EXPECT_EQ(m.CountLivePages() - before, arrays + elementPages);
        if (c.type == 17) {
            EXPECT_EQ(runner.CallsOf(0), leaves);
        }
        ASSERT_TRUE(m.FreeArray(p));
        EXPECT_FALSE(m.GetPage(p)->allocated);
        EXPECT_EQ(m.GetElementCount(p), 0);
        EXPECT_EQ(m.GetPage(p)->arrayType, c.type);
        EXPECT_EQ(m.CountLivePages() - before, 1);
        if (c.type == 17) {
            EXPECT_EQ(runner.CallsOf(1), leaves);
        }
    }
    int32_t p = NewArray(14);
    ArrayDims five = {1, 1, 1, 1};
    EXPECT_FALSE(m.AllocArray(p, 5, five, false));
}

TEST_F(PageArrays, SizesBeyondTheCapAreRefusedBeforeAllocating) {
    int32_t p = NewArray(14);
    ArrayDims huge = {0x7FFFFFFF, 0, 0, 0};
    EXPECT_FALSE(m.AllocArray(p, 1, huge, false));
    EXPECT_FALSE(m.GetPage(p)->allocated);
    EXPECT_LT(m.GetPage(p)->block.capacity, 16u);
    ArrayDims fits = {3, 0, 0, 0};
    EXPECT_TRUE(m.AllocArray(p, 1, fits, false));  // the page is still usable
    EXPECT_FALSE(m.SetSlotCount(m.GetPage(p), int64_t{1} << 40));
    EXPECT_FALSE(m.GrowArray(p, 3, 0x7FFFFFFF));
    EXPECT_EQ(m.GetElementCount(p), 3);
}

TEST_F(PageArrays, RankTwoThreeByTwo) {
    int32_t p = NewArray(14);
    ArrayDims dims = {3, 2, 0, 0};
    ASSERT_TRUE(m.AllocArray(p, 2, dims, false));
    EXPECT_EQ(m.GetElementCount(p), 2);
    int32_t sub;
    ASSERT_TRUE(m.ReadSlot(p, 1, &sub));
    EXPECT_EQ(m.GetElementCount(sub), 3);
    EXPECT_EQ(m.GetPage(sub)->level, 0);
    int32_t n;
    ASSERT_TRUE(m.GetDimensionCount(p, 1, &n));
    EXPECT_EQ(n, 2);
    ASSERT_TRUE(m.GetDimensionCount(p, 2, &n));
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(m.GetDimensionCount(p, 3, &n));
    EXPECT_FALSE(m.GetDimensionCount(p, 0, &n));
    ASSERT_TRUE(m.GetDimensionCount(sub, 7, &n));  // one level: d is not looked at
    EXPECT_EQ(n, 3);
}

TEST_F(PageArrays, TheThreeDimensionOrdersGiveTheSameShape) {
    // The script writes sizes 4, 3, 2 (outermost first).
    const int32_t outermostFirst[] = {4, 3, 2};
    const int32_t popped[] = {2, 3, 4};  // the instruction pops the innermost first
    ArrayDims fromNative, fromStack;
    ASSERT_TRUE(DimsFromOutermostFirst(outermostFirst, fromNative));
    ASSERT_TRUE(DimsFromInnermostFirst(popped, fromStack));
    const int32_t byLevel[4] = {2, 3, 4, 0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(fromNative[k], byLevel[k]);
        EXPECT_EQ(fromStack[k], byLevel[k]);
    }
    int32_t p = NewArray(14);
    ASSERT_TRUE(m.AllocArray(p, 3, fromNative, false));
    int32_t n;
    for (int d = 1; d <= 3; ++d) {
        ASSERT_TRUE(m.GetDimensionCount(p, d, &n));
        EXPECT_EQ(n, outermostFirst[d - 1]);
    }
    const int32_t tooMany[] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(DimsFromOutermostFirst(tooMany, fromNative));
    EXPECT_FALSE(DimsFromInnermostFirst({}, fromNative));
}

TEST_F(PageArrays, TopLevelOfZeroLeavesTheArrayUnallocated) {
    int32_t p = NewArray(14);
    ArrayDims dims = {3, 0, 0, 0};
    ASSERT_TRUE(m.AllocArray(p, 2, dims, false));
    EXPECT_FALSE(m.GetPage(p)->allocated);
    EXPECT_EQ(m.GetPage(p)->level, 1);
    EXPECT_EQ(m.GetElementCount(p), 0);
    ASSERT_TRUE(m.AllocArray(p, 0, dims, false));
    EXPECT_EQ(m.GetPage(p)->level, -1);
    int32_t q = NewInts({1});
    EXPECT_FALSE(m.AllocArray(q, 1, dims, false));  // already allocated
}

TEST_F(PageArrays, StructElementsWithAndWithoutConstructors) {
    int32_t p = NewArray(17, 0);
    ArrayDims dims = {3, 0, 0, 0};
    ASSERT_TRUE(m.AllocArray(p, 1, dims, false));
    EXPECT_EQ(runner.CallsOf(0), 0);
    int32_t q = NewArray(17, 0);
    ASSERT_TRUE(m.AllocArray(q, 1, dims, true));
    EXPECT_EQ(runner.CallsOf(0), 3);
    std::vector<int32_t> order;
    for (auto& c : runner.calls) order.push_back(c.second);
    EXPECT_EQ(order, Words(q));
}

TEST_F(PageArrays, ConstructorThatGrowsTheSameArrayDoesNotCorruptIt) {
    int32_t p = NewArray(17, 0);
    CMemoryFrameManager* mm = &m;
    int calls = 0;
    runner.actions[0] = [&, mm](int32_t) {
        // Script code in the constructor moves the array's block elsewhere.
        if (++calls == 1) {
            CMemoryFrame* page = mm->GetPage(p);
            const uint32_t n = page->SlotCount();
            EXPECT_TRUE(mm->ResizeBytes(page, 4096));
            EXPECT_TRUE(mm->ResizeBytes(page, uint64_t{n} * 4));
        }
        return true;
    };
    ArrayDims dims = {4, 0, 0, 0};
    ASSERT_TRUE(m.AllocArray(p, 1, dims, true));
    for (int32_t e : Words(p)) EXPECT_EQ(m.GetPage(e)->kind, kStructPage);
}

TEST_F(PageArrays, CopyRangeExamples) {
    int32_t a = NewInts({1, 2, 3, 4});
    int32_t copied;
    ASSERT_TRUE(m.CopyRange(a, 1, a, 0, 3, &copied));  // overlapping: copied backwards
    EXPECT_EQ(copied, 3);
    EXPECT_EQ(Words(a), (std::vector<int32_t>{1, 1, 2, 3}));

    int32_t s = NewInts({10, 11, 12, 13, 14});
    int32_t d = NewInts({0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(m.CopyRange(d, 1, s, -2, 5, &copied));
    EXPECT_EQ(copied, 3);
    EXPECT_EQ(Words(d), (std::vector<int32_t>{0, 0, 0, 10, 11, 12, 0}));

    ASSERT_TRUE(m.CopyRange(d, 0, s, 0, 0, &copied));
    EXPECT_EQ(copied, 0);
    ASSERT_TRUE(m.CopyRange(d, 9, s, 0, 4, &copied));
    EXPECT_EQ(copied, 0);
    ASSERT_TRUE(m.CopyRange(d, 0x7FFFFFFF, s, -0x7FFFFFFF - 1, 0x7FFFFFFF, &copied));
    EXPECT_EQ(copied, 0);

    int32_t strings = NewStrings({"a", "b", "c"});
    EXPECT_FALSE(m.CopyRange(strings, 0, 777, 0, 1, &copied));
    int32_t grid = NewArray(14);
    ArrayDims dims = {2, 2, 0, 0};
    ASSERT_TRUE(m.AllocArray(grid, 2, dims, false));
    EXPECT_FALSE(m.CopyRange(grid, 0, grid, 1, 1, &copied));  // sub-arrays are not words
}

// Clipping as the operation defines it, then the C library's memmove as the
// reference for the element moves.
struct Clip {
    int64_t di, sj, n;
};
Clip ClipRange(int64_t di, int64_t sj, int64_t n, int64_t dcount, int64_t scount) {
    while (sj < 0 || di < 0) {
        if (sj < 0) { n += sj; di -= sj; sj = 0; }
        if (di < 0) { n += di; sj -= di; di = 0; }
    }
    n = std::min({n, scount - sj, dcount - di});
    return {di, sj, n};
}

TEST_F(PageArrays, CopyRangeMatchesMemmoveOnRandomOverlaps) {
    std::mt19937 rng(12345);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 300; ++round) {
        const bool same = round % 2 == 0;
        const bool text = round % 3 == 0;
        const int dn = pick(0, 12), sn = same ? dn : pick(0, 12);
        std::vector<int32_t> dv(dn), sv(sn);
        for (auto& x : dv) x = pick(0, 999);
        for (auto& x : sv) x = pick(1000, 1999);
        if (same) sv = dv;
        std::vector<std::string> dt, st;
        for (int32_t x : dv) dt.push_back(std::to_string(x));
        for (int32_t x : sv) st.push_back(std::to_string(x));
        int32_t d = text ? NewStrings(dt) : NewInts(dv);
        int32_t s = same ? d : text ? NewStrings(st) : NewInts(sv);
        const int32_t i = pick(-6, 14), j = pick(-6, 14), n = pick(-4, 16);

        std::vector<int32_t> expected = dv;
        Clip c = ClipRange(i, j, n, dn, sn);
        if (c.n > 0) {
            std::vector<int32_t>& src = same ? expected : sv;
            std::memmove(expected.data() + c.di, src.data() + c.sj, static_cast<size_t>(c.n) * 4);
        }
        int32_t copied = -1;
        ASSERT_TRUE(m.CopyRange(d, i, s, j, n, &copied));
        EXPECT_EQ(copied, std::max<int64_t>(c.n, 0));
        if (text) {
            std::vector<std::string> want;
            for (int32_t x : expected) want.push_back(std::to_string(x));
            EXPECT_EQ(Texts(d), want) << "i=" << i << " j=" << j << " n=" << n << " same=" << same;
        } else {
            EXPECT_EQ(Words(d), expected) << "i=" << i << " j=" << j << " n=" << n << " same=" << same;
        }
        m.ReleasePage(d);
        if (!same) m.ReleasePage(s);
    }
    EXPECT_EQ(m.CountLivePages(), 0);
}

TEST_F(PageArrays, FillRangeWithANegativeStart) {
    int32_t a = NewInts({0, 0, 0, 0});
    int32_t filled;
    ASSERT_TRUE(m.FillRange(a, -1, 3, 9, &filled));
    EXPECT_EQ(filled, 2);
    EXPECT_EQ(Words(a), (std::vector<int32_t>{9, 9, 0, 0}));
    ASSERT_TRUE(m.FillRange(a, 3, 10, 5, &filled));
    EXPECT_EQ(filled, 1);
    ASSERT_TRUE(m.FillRange(a, 4, 1, 5, &filled));
    EXPECT_EQ(filled, 0);
    ASSERT_TRUE(m.FillRange(a, -5, 3, 5, &filled));
    EXPECT_EQ(filled, 0);
    EXPECT_EQ(Words(a), (std::vector<int32_t>{9, 9, 0, 5}));

    int32_t s = NewStrings({"a", "b", "c"});
    int32_t v = m.CreateTemporaryString("zz");
    ASSERT_TRUE(m.FillRange(s, -1, 3, v, &filled));
    EXPECT_EQ(filled, 2);
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"zz", "zz", "c"}));
    EXPECT_FALSE(m.FillRange(s, 0, 1, 12345, &filled));
}

TEST_F(PageArrays, ReallocGrowsAndShrinksReleasingDroppedPages) {
    int32_t s = NewStrings({"a", "b", "c"});
    const int32_t live = m.CountLivePages();
    ASSERT_TRUE(m.ReallocArrayPage(s, 5));
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"a", "b", "c", "", ""}));
    EXPECT_EQ(m.CountLivePages(), live + 2);
    ASSERT_TRUE(m.ReallocArrayPage(s, 1));
    EXPECT_EQ(Texts(s), std::vector<std::string>{"a"});
    EXPECT_EQ(m.CountLivePages(), live - 2);
    ASSERT_TRUE(m.ReallocArrayPage(s, 1));

    int32_t st = NewArray(17, 0);
    ArrayDims one = {1, 0, 0, 0};
    ASSERT_TRUE(m.AllocArray(st, 1, one, true));
    ASSERT_TRUE(m.ReallocArrayPage(st, 3));
    EXPECT_EQ(runner.CallsOf(0), 3);
    ASSERT_TRUE(m.ReallocArrayPage(st, 2));
    EXPECT_EQ(runner.CallsOf(1), 1);

    int32_t ints = NewInts({7});
    ASSERT_TRUE(m.ReallocArrayPage(ints, 3));
    EXPECT_EQ(Words(ints), (std::vector<int32_t>{7, 0, 0}));
    EXPECT_FALSE(m.ShrinkArray(ints, 3, 0));
    EXPECT_FALSE(m.GrowArray(ints, 0, 0));
}

TEST_F(PageArrays, PushBackStringsAndStructs) {
    int32_t s = NewArray(16);
    int32_t src = m.CreateTemporaryString("一");
    ASSERT_TRUE(m.PushBackString(s, src));
    ASSERT_TRUE(m.SetText(src, "二"));
    ASSERT_TRUE(m.PushBackString(s, src));
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"一", "二"}));
    EXPECT_FALSE(m.PushBackString(s, 999));

    int32_t st = NewArray(17, 0);
    int32_t one = m.CreateStructPage(0, false);
    ASSERT_TRUE(m.WriteSlot(one, 0, 31));
    ASSERT_TRUE(m.PushBackStruct(st, one));
    ASSERT_TRUE(m.PushBackStruct(st, one));
    EXPECT_EQ(m.GetElementCount(st), 2);
    EXPECT_EQ(runner.CallsOf(0), 2);  // each new element constructed
    int32_t e, w;
    ASSERT_TRUE(m.ReadSlot(st, 1, &e));
    ASSERT_TRUE(m.ReadSlot(e, 0, &w));
    EXPECT_EQ(w, 31);
}

TEST_F(PageArrays, OneElementAndElementTypes) {
    struct Case {
        int32_t type, elementType;
    } cases[] = {{14, 10}, {15, 11}, {16, 12}, {17, 13}, {30, 27}, {50, 47}, {58, 55}, {22, 10}, {60, 55}, {13, -1}};
    for (const Case& c : cases) {
        int32_t p = NewArray(c.type, 0);
        EXPECT_EQ(m.GetElementType(p), c.elementType) << c.type;
    }
    int32_t s = NewArray(17, 0);
    ASSERT_TRUE(m.AllocOneElement(s));
    EXPECT_EQ(runner.CallsOf(0), 1);
    EXPECT_EQ(m.GetElementCount(s), 1);
    EXPECT_FALSE(m.AllocOneElement(s));
    int32_t i = NewArray(50);
    ASSERT_TRUE(m.AllocOneElement(i));
    EXPECT_EQ(Words(i), std::vector<int32_t>{0});
    int32_t grid = NewArray(14);
    ArrayDims dims = {2, 2, 0, 0};
    ASSERT_TRUE(m.AllocArray(grid, 2, dims, false));
    EXPECT_EQ(m.GetElementType(grid), 14);  // elements are arrays
}

TEST_F(PageArrays, ReleaseElementOnlyForPageElements) {
    int32_t s = NewStrings({"a", "b"});
    int32_t e;
    ASSERT_TRUE(m.ReadSlot(s, 0, &e));
    ASSERT_TRUE(m.ReleaseElement(s, 0));
    EXPECT_EQ(m.GetPage(e), nullptr);
    ASSERT_TRUE(m.ReadSlot(s, 0, &e));
    EXPECT_EQ(e, -1);
    EXPECT_FALSE(m.ReleaseElement(s, 2));
    int32_t ints = NewInts({1});
    EXPECT_TRUE(m.ReleaseElement(ints, 5));
    ASSERT_TRUE(m.FreeArray(s));  // the released element is skipped
}

TEST_F(PageArrays, DuplicateAndCopyContents) {
    int32_t g = NewArray(16);
    ArrayDims dims = {2, 3, 0, 0};
    ASSERT_TRUE(m.AllocArray(g, 2, dims, false));
    int32_t row, cell;
    ASSERT_TRUE(m.ReadSlot(g, 2, &row));
    ASSERT_TRUE(m.ReadSlot(row, 1, &cell));
    ASSERT_TRUE(m.SetText(cell, "セル"));
    int32_t dup = m.DuplicateArrayPage(g);
    ASSERT_GE(dup, 0);
    ArrayDims got = {0, 0, 0, 0};
    ASSERT_TRUE(m.GetDimensions(dup, got));
    EXPECT_EQ(got[0], 2);
    EXPECT_EQ(got[1], 3);
    int32_t drow, dcell;
    ASSERT_TRUE(m.ReadSlot(dup, 2, &drow));
    ASSERT_TRUE(m.ReadSlot(drow, 1, &dcell));
    EXPECT_NE(dcell, cell);
    EXPECT_EQ(m.GetText(dcell), "セル");

    int32_t a = NewInts({1, 2, 3}, 30);
    int32_t b = NewInts({0, 0, 0}, 30);
    ASSERT_TRUE(m.CopyArrayContents(b, a));
    EXPECT_EQ(Words(b), (std::vector<int32_t>{1, 2, 3}));
    int32_t c = NewInts({0, 0}, 30);
    EXPECT_FALSE(m.CopyArrayContents(c, a));

    int32_t empty = NewArray(14);
    int32_t edup = m.DuplicateArrayPage(empty);
    ASSERT_GE(edup, 0);
    EXPECT_FALSE(m.GetPage(edup)->allocated);
}

TEST_F(PageArrays, SwapsExchangeContentsAndDescriptions) {
    int32_t a = NewInts({1, 2, 3});
    int32_t b = NewArray(15);
    ASSERT_TRUE(m.SwapArrayPages(a, b));
    EXPECT_FALSE(m.GetPage(a)->allocated);
    EXPECT_EQ(m.GetPage(a)->arrayType, 15);
    EXPECT_EQ(m.GetElementCount(a), 0);
    EXPECT_EQ(Words(b), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(m.GetPage(b)->arrayType, 14);

    int32_t s = m.CreateTemporaryString("左");
    int32_t t = m.CreateTemporaryString("右右");
    ASSERT_TRUE(m.SwapPageData(s, t));
    EXPECT_EQ(m.GetText(s), "右右");
    EXPECT_EQ(m.GetText(t), "左");

    int32_t x = m.CreateStructPage(0, false);
    int32_t y = m.CreateStructPage(0, false);
    m.GetPage(x)->destructorRun = true;
    ASSERT_TRUE(m.SwapStructPages(x, y));
    EXPECT_FALSE(m.GetPage(x)->destructorRun);
    EXPECT_TRUE(m.GetPage(y)->destructorRun);
    EXPECT_FALSE(m.SwapPageData(x, 4444));
}

TEST_F(PageArrays, StructMembersOfArrayTypeAreCopiedDeep) {
    program.AddStruct(-1, -1, {V(14), V(16)});  // struct 1
    int32_t a = m.CreateStructPage(1, false);
    int32_t b = m.CreateStructPage(1, false);
    int32_t ia, sa;
    ASSERT_TRUE(m.ReadSlot(a, 0, &ia));
    ASSERT_TRUE(m.ReadSlot(a, 1, &sa));
    ArrayDims dims = {2, 0, 0, 0};
    ASSERT_TRUE(m.AllocArray(ia, 1, dims, false));
    ASSERT_TRUE(m.WriteSlot(ia, 1, 55));
    ASSERT_TRUE(m.AllocArray(sa, 1, dims, false));
    ASSERT_TRUE(m.AssignStruct(b, a));
    int32_t ib, sb;
    ASSERT_TRUE(m.ReadSlot(b, 0, &ib));
    ASSERT_TRUE(m.ReadSlot(b, 1, &sb));
    EXPECT_EQ(Words(ib), (std::vector<int32_t>{0, 55}));
    EXPECT_EQ(m.GetElementCount(sb), 2);
    EXPECT_NE(Words(sb), Words(sa));
    // An unallocated source leaves the destination empty.
    ASSERT_TRUE(m.FreeArray(ia));
    ASSERT_TRUE(m.AssignStruct(b, a));
    EXPECT_FALSE(m.GetPage(ib)->allocated);
}

TEST_F(PageArrays, ShutdownWithoutFreeCallsEachStructDestructorOnce) {
    int32_t grid = NewArray(17, 0);
    ArrayDims dims = {2, 3, 0, 0};
    ASSERT_TRUE(m.AllocArray(grid, 2, dims, true));
    runner.calls.clear();
    MessageCapture msgs;
    ASSERT_TRUE(m.ReleaseWithoutFree(grid));
    EXPECT_EQ(runner.CallsOf(1), 6);
    EXPECT_TRUE(msgs.texts().empty());
    EXPECT_NE(m.GetPage(grid), nullptr);  // reclaimed only when the manager ends
}

}  // namespace
}  // namespace orvanevm
