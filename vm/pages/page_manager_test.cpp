#include <algorithm>
#include "vm/pages/page_manager.h"

#include <gtest/gtest.h>

#include <cstring>

#include "vm/pages/page_test_support.h"
#include "tests/support/responder_access.h"

namespace orvanevm {
namespace {

using testing::FakeRunner;
using testing::MessageCapture;

PageVariable V(int32_t type, int32_t s = -1) { return PageVariable{type, s}; }

TEST(PageBuffers, GrowByTheRequestAndCapAt32BitSafeSize) {
    VMByteBuffer b;
    ASSERT_TRUE(b.SetLength(1));
    EXPECT_EQ(b.size, 1u);
    EXPECT_EQ(b.capacity, 1u);
    ASSERT_TRUE(b.SetLength(1));  // a request equal to the capacity grows it
    EXPECT_EQ(b.capacity, 2u);
    ASSERT_TRUE(b.SetLength(1));
    EXPECT_EQ(b.capacity, 2u);
    ASSERT_TRUE(b.SetLength(10));
    EXPECT_EQ(b.capacity, 12u);
    ASSERT_TRUE(b.SetLength(0));
    EXPECT_EQ(b.capacity, 12u);  // never shrinks
    // 0x40000000 + 0x40000000 would not fit a 32-bit size in the original
    // arithmetic either; here the request is refused before allocating.
    EXPECT_FALSE(b.SetLength(kMaxBlockBytes + 1));
    EXPECT_FALSE(b.SetLength(uint64_t{0xFFFFFFFF} * 4));
    EXPECT_EQ(b.size, 0u);
    b.Free();

    VMWordBuffer w;
    ASSERT_TRUE(w.PushBack(7));
    ASSERT_TRUE(w.PushBack(8));
    EXPECT_EQ(w.length, 2u);
    EXPECT_EQ(w.capacity, 3u);  // 1, then 1 + 2
    EXPECT_EQ(w.data[1], 8);
    w.Free();
}

TEST(PageNumbers, FirstIsZeroThenNextIndexAndFreedNumbersLastInFirstOut) {
    CMemoryFrameManager m;
    ASSERT_TRUE(m.CreateGlobalPage());
    EXPECT_EQ(m.GlobalPageNumber(), 0);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(m.CreateStringPage(), k);
    ASSERT_TRUE(m.ReleasePage(5));
    ASSERT_TRUE(m.ReleasePage(7));
    EXPECT_EQ(m.GetPage(5), nullptr);
    EXPECT_EQ(m.CreateStringPage(), 7);
    EXPECT_EQ(m.CreateStringPage(), 5);
    EXPECT_EQ(m.CreateStringPage(), 10);
    EXPECT_EQ(m.CountLivePages(), 11);
}

TEST(PageNumbers, RebuildPushesFreeNumbersAscendingSoTheHighestComesFirst) {
    CMemoryFrameManager m;
    for (int k = 0; k < 12; ++k) m.CreateStringPage();
    ASSERT_TRUE(m.ReleasePage(9));
    ASSERT_TRUE(m.ReleasePage(2));
    m.RebuildFreeNumbers();
    EXPECT_EQ(m.FreeNumbers(), (std::vector<int32_t>{2, 9}));
    EXPECT_EQ(m.CreateStringPage(), 9);
    EXPECT_EQ(m.CreateStringPage(), 2);
    EXPECT_EQ(m.CreateStringPage(), 12);
}

TEST(PageNumbers, AFreeNumberWhoseEntryIsInUseIsRefused) {
    MessageCapture msgs;
    CMemoryFrameManager m;
    for (int k = 0; k < 4; ++k) m.CreateStringPage();
    ASSERT_TRUE(m.ReleasePage(3));
    ASSERT_NE(m.CreatePageAt(3, kStringPage), nullptr);  // as a loader would
    EXPECT_EQ(m.CreatePageAt(3, kStringPage), nullptr);
    EXPECT_EQ(m.CreateStringPage(), -1);
    ASSERT_EQ(msgs.texts().size(), 1u);
    EXPECT_EQ(msgs.texts()[0], "ページNULLチェックエラー");
    EXPECT_EQ(m.CreateStringPage(), 4);  // the number stayed consumed
    ASSERT_NE(m.CreatePageAt(9, kArrayPage), nullptr);
    m.RebuildFreeNumbers();
    EXPECT_EQ(m.FreeNumbers(), (std::vector<int32_t>{5, 6, 7, 8}));
    EXPECT_EQ(m.CreatePageAt(-1, kStringPage), nullptr);
}

TEST(PagePool, KeepsThirtyTwoObjectsWithTheirStorage) {
    CMemoryFrameManager m;
    std::vector<int32_t> pages;
    for (int k = 0; k < 40; ++k) pages.push_back(m.CreateStringPage());
    ASSERT_TRUE(m.SetText(pages.back(), std::string(300, 'x')));
    const CMemoryFrame* longPage = m.GetPage(pages.back());
    const uint32_t capacity = longPage->block.capacity;
    for (auto it = pages.rbegin(); it != pages.rend(); ++it) ASSERT_TRUE(m.ReleasePage(*it));
    EXPECT_EQ(m.PoolSize(), 32u);  // the 33rd to 40th freed objects were destroyed
    EXPECT_EQ(m.CountLivePages(), 0);
    // The long page was freed first and sits at the bottom of the pool:
    // drain it until that object comes back.
    std::vector<int32_t> again;
    const CMemoryFrame* found = nullptr;
    for (int k = 0; k < 32; ++k) {
        int32_t p = m.CreateStringPage();
        again.push_back(p);
        if (m.GetPage(p) == longPage) found = m.GetPage(p);
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->block.size, 1u);
    EXPECT_EQ(found->block.capacity, capacity);
    EXPECT_EQ(m.GetText(again.back()), "");
    EXPECT_EQ(m.PoolSize(), 0u);
}

// Every field of a plain local page of function f with the given types and slot words.
void ExpectPlainLocalPage(const CMemoryFrameManager& m, const CMemoryFrame* page, int32_t f,
                          const std::vector<int32_t>& types, const std::vector<int32_t>& slots) {
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->kind, kLocalPage);
    EXPECT_EQ(page->refCount, 1);
    EXPECT_EQ(page->owner, f);
    EXPECT_EQ(page->manager, &m);
    EXPECT_EQ(std::vector<int32_t>(page->memberTypes.data, page->memberTypes.data + page->memberTypes.length), types);
    EXPECT_EQ(std::vector<int32_t>(page->Slots(), page->Slots() + page->SlotCount()), slots);
    EXPECT_FALSE(page->destructorRun);
    EXPECT_FALSE(page->temporary);
    EXPECT_FALSE(page->allocated);
    EXPECT_EQ(page->level, -1);
    EXPECT_EQ(page->arrayType, -1);
    EXPECT_EQ(page->elementStruct, -1);
    EXPECT_EQ(page->rank, -1);
    EXPECT_EQ(page->thisPage, -1);
}

// A pooled object that came back from a plain page of the same function is
// taken without its fields being set again; any other way back into the
// pool (a page changed while it lived, another kind of page on the way, a
// new variable list) gets every field set.
TEST(PagePool, PlainLocalPagesComeBackAsAFullTakeWouldMakeThem) {
    PageProgram program;
    program.AddFunction({V(10), V(10), V(10)});
    CMemoryFrameManager m(&program);
    int32_t p = -1;
    ASSERT_NE(m.CreateLocalPage(0, &p), nullptr);
    const CMemoryFrame* object = m.GetPage(p);
    ASSERT_TRUE(m.ReleasePage(p));  // one pooled object, room for two slots
    const int32_t one[] = {10};
    const int32_t two[] = {10, 11};
    const int32_t args[] = {5, 6};

    // Changed while it lived, then freed as any plain page held once.
    CMemoryFrame* page = m.CreatePlainLocalPage(1, one, 1, 7, &p);
    ASSERT_EQ(page, object);
    page->thisPage = 9;
    page->temporary = true;
    page->level = 2;
    m.FreeHeldOncePage(p, page);
    page = m.CreatePlainLocalPage(1, one, 1, 8, &p);
    ExpectPlainLocalPage(m, page, 1, {10}, {8});

    // Back untouched, then taken by another function.
    m.FreePlainLocalPage(p, page);
    page = m.CreatePlainLocalPage(2, two, 2, args, 1, &p);
    ExpectPlainLocalPage(m, page, 2, {10, 11}, {5, 0});

    // Back untouched, then a string page on the way.
    m.FreePlainLocalPage(p, page);
    const int32_t text = m.CreateStringPage();
    ASSERT_EQ(m.GetPage(text), object);
    ASSERT_TRUE(m.SetText(text, "abc"));
    ASSERT_TRUE(m.ReleasePage(text));
    page = m.CreatePlainLocalPage(2, two, 2, args, 2, &p);
    ExpectPlainLocalPage(m, page, 2, {10, 11}, {5, 6});

    // Back untouched, but the functions' lists were made anew.
    m.FreePlainLocalPage(p, page);
    m.ForgetPlainPages();
    const int32_t changed[] = {11, 10};
    page = m.CreatePlainLocalPage(2, changed, 2, args, 0, &p);
    ExpectPlainLocalPage(m, page, 2, {11, 10}, {0, 0});

    // Back untouched and taken by its own function: the same object and fields.
    m.FreePlainLocalPage(p, page);
    EXPECT_EQ(m.FreeNumbers(), (std::vector<int32_t>{p}));
    EXPECT_EQ(m.PoolSize(), 1u);
    const int32_t freed = p;
    page = m.CreatePlainLocalPage(2, changed, 2, 3, &p);
    EXPECT_EQ(p, freed);
    EXPECT_EQ(page, object);
    ExpectPlainLocalPage(m, page, 2, {11, 10}, {3, 0});
    EXPECT_EQ(m.GetPage(p), page);
    EXPECT_EQ(m.PoolSize(), 0u);
    EXPECT_TRUE(m.FreeNumbers().empty());
}

// Plain frees in a row, between ordinary frees and takes: the numbers and
// objects come back last-freed first, as from one pair of stacks.
TEST(PagePool, PlainFreesKeepTheStackOrderAmongOtherFrees) {
    PageProgram program;
    program.AddFunction({V(10), V(10), V(10)});  // objects with room for a plain page of one slot
    CMemoryFrameManager m(&program);
    const int32_t one[] = {10};
    int32_t a = -1, b = -1, c = -1;
    ASSERT_NE(m.CreateLocalPage(0, &a), nullptr);
    ASSERT_NE(m.CreateLocalPage(0, &b), nullptr);
    ASSERT_NE(m.CreateLocalPage(0, &c), nullptr);
    CMemoryFrame* pa = m.GetPage(a);
    CMemoryFrame* pb = m.GetPage(b);
    CMemoryFrame* pc = m.GetPage(c);
    m.FreeHeldOncePage(a, pa);
    m.FreeHeldOncePage(b, pb);
    m.FreeHeldOncePage(c, pc);  // free numbers a b c, pool a b c
    int32_t p = -1, q = -1;
    CMemoryFrame* pp = m.CreatePlainLocalPage(1, one, 1, 1, &p);
    CMemoryFrame* pq = m.CreatePlainLocalPage(1, one, 1, 2, &q);
    EXPECT_EQ(p, c);
    EXPECT_EQ(q, b);
    m.FreePlainLocalPage(q, pq);
    m.FreePlainLocalPage(p, pp);  // plain, then plain on top
    EXPECT_EQ(m.FreeNumbers(), (std::vector<int32_t>{a, b, c}));
    EXPECT_EQ(m.PoolSize(), 3u);
    // An ordinary page takes the top of both; a plain page the next.
    const int32_t text = m.CreateStringPage();
    EXPECT_EQ(text, c);
    EXPECT_EQ(m.GetPage(text), pc);
    CMemoryFrame* pr = m.CreatePlainLocalPage(1, one, 1, 3, &p);
    EXPECT_EQ(p, b);
    EXPECT_EQ(pr, pb);
    ExpectPlainLocalPage(m, pr, 1, {10}, {3});
    // A plain free and then an ordinary free: the ordinary one is on top.
    m.FreePlainLocalPage(p, pr);
    ASSERT_TRUE(m.ReleasePage(text));
    EXPECT_EQ(m.FreeNumbers(), (std::vector<int32_t>{a, b, c}));
    EXPECT_EQ(m.PoolSize(), 3u);
    EXPECT_EQ(m.NewPageNumber(), c);
}

// Long runs of plain frees, with the pool filling up to its limit on the
// way, leave the numbers and objects exactly as the same frees of pages held
// once do: the same free-number stack, the same pool, the same takes after.
TEST(PagePool, LongRunsOfPlainFreesMatchOrdinaryFrees) {
    struct Outcome {
        std::vector<int32_t> freeNumbers;
        size_t pool = 0;
        std::vector<int32_t> taken;   // numbers of the takes that follow
        std::vector<int32_t> objects; // and the objects, by the order they were first taken
    };
    auto run = [](bool plain) {
        PageProgram program;
        program.AddFunction({V(10), V(10), V(10)});
        CMemoryFrameManager m(&program);
        const int32_t one[] = {10};
        std::vector<std::pair<int32_t, CMemoryFrame*>> live;
        for (int k = 0; k < 40; ++k) {
            int32_t p = -1;
            CMemoryFrame* page = m.CreateLocalPage(0, &p);
            EXPECT_NE(page, nullptr);
            live.push_back({p, page});
        }
        for (auto it = live.rbegin(); it != live.rend(); ++it) m.FreeHeldOncePage(it->first, it->second);
        EXPECT_EQ(m.PoolSize(), 32u);
        std::vector<std::pair<int32_t, CMemoryFrame*>> pages;
        std::vector<CMemoryFrame*> known;
        for (int k = 0; k < 32; ++k) {
            int32_t p = -1;
            CMemoryFrame* page = m.CreatePlainLocalPage(1, one, 1, k, &p);
            EXPECT_NE(page, nullptr);
            pages.push_back({p, page});
            known.push_back(page);
        }
        int32_t none = -1;
        EXPECT_EQ(m.CreatePlainLocalPage(1, one, 1, 0, &none), nullptr);  // the pool is empty
        // Three new objects go into the pool, so that the last plain frees meet its limit.
        std::vector<int32_t> texts;
        for (int k = 0; k < 3; ++k) texts.push_back(m.CreateStringPage());
        for (int32_t t : texts) EXPECT_TRUE(m.ReleasePage(t));
        auto release = [&](size_t k) {
            if (plain)
                m.FreePlainLocalPage(pages[k].first, pages[k].second);
            else
                m.FreeHeldOncePage(pages[k].first, pages[k].second);
        };
        // Twelve frees in a row, three takes, then the rest in a row.
        for (size_t k = 0; k < 12; ++k) release(k);
        for (int k = 0; k < 3; ++k) {
            int32_t p = -1;
            CMemoryFrame* page = m.CreatePlainLocalPage(1, one, 1, 100 + k, &p);
            EXPECT_NE(page, nullptr);
            ExpectPlainLocalPage(m, page, 1, {10}, {100 + k});
            pages.push_back({p, page});
        }
        for (size_t k = 12; k < pages.size(); ++k) release(k);
        Outcome out;
        out.freeNumbers = m.FreeNumbers();
        out.pool = m.PoolSize();
        for (;;) {
            int32_t p = -1;
            CMemoryFrame* page = m.CreatePlainLocalPage(1, one, 1, 7, &p);
            if (!page) break;
            ExpectPlainLocalPage(m, page, 1, {10}, {7});
            out.taken.push_back(p);
            auto at = std::find(known.begin(), known.end(), page);
            out.objects.push_back(at == known.end() ? -1 : static_cast<int32_t>(at - known.begin()));
        }
        return out;
    };
    const Outcome plain = run(true), ordinary = run(false);
    EXPECT_EQ(plain.pool, 32u);
    EXPECT_EQ(plain.freeNumbers, ordinary.freeNumbers);
    EXPECT_EQ(plain.pool, ordinary.pool);
    EXPECT_EQ(plain.taken, ordinary.taken);
    EXPECT_EQ(plain.objects, ordinary.objects);
    EXPECT_GE(plain.taken.size(), 20u);
}

TEST(PageRelease, AtCountThreeOneAndZero) {
    MessageCapture msgs;
    CMemoryFrameManager m;
    int32_t p = m.CreateStringPage();
    m.AddRefPage(p);
    m.AddRefPage(p);
    ASSERT_EQ(m.GetPage(p)->refCount, 3);
    EXPECT_TRUE(m.ReleasePage(p));
    EXPECT_EQ(m.GetPage(p)->refCount, 2);
    EXPECT_TRUE(m.ReleasePage(p));
    EXPECT_TRUE(m.ReleasePage(p));  // count 1: torn down and freed
    EXPECT_EQ(m.GetPage(p), nullptr);
    EXPECT_EQ(m.FreeNumbers(), std::vector<int32_t>{p});
    EXPECT_TRUE(msgs.texts().empty());

    int32_t q = m.CreateStringPage();
    ASSERT_TRUE(m.ReleaseWithoutFree(q));  // count 0, still in the table
    ASSERT_NE(m.GetPage(q), nullptr);
    EXPECT_FALSE(m.ReleasePage(q));
    ASSERT_EQ(msgs.texts().size(), 1u);
    EXPECT_EQ(msgs.texts()[0], "ReleasePage(" + std::to_string(q) + ")で参照カウンタが【 0 】です");
    EXPECT_FALSE(m.ReleasePage(-1));
    EXPECT_FALSE(m.ReleasePage(999));
    EXPECT_EQ(msgs.texts().size(), 1u);
}

TEST(PageRelease, WithoutFreeBelowZeroShowsTheNewCount) {
    MessageCapture msgs;
    CMemoryFrameManager m;
    int32_t p = m.CreateStringPage();
    ASSERT_TRUE(m.ReleaseWithoutFree(p));
    EXPECT_FALSE(m.ReleaseWithoutFree(p));
    ASSERT_EQ(msgs.texts().size(), 1u);
    EXPECT_EQ(msgs.texts()[0], "ReleasePage(0)で参照カウンタが【 -1 】です");
    EXPECT_FALSE(m.ReleaseWithoutFree(-1));
}

TEST(PageRelease, MessagesGoToTheErrorBox) {
    ResponderScope responder;
    CMemoryFrameManager m;
    int32_t p = m.CreateStringPage();
    m.AddRefPage(p);
    EXPECT_FALSE(m.FreePage(p));
    EXPECT_EQ(responder.BoxTexts(), std::vector<std::string>{"Page = 0, RefCounter = 2"});
}

TEST(PageRelease, FreePageRefusesALiveCount) {
    MessageCapture msgs;
    CMemoryFrameManager m;
    int32_t p = m.CreateStringPage();
    m.AddRefPage(p);
    EXPECT_FALSE(m.FreePage(p));
    ASSERT_EQ(msgs.texts().size(), 1u);
    EXPECT_EQ(msgs.texts()[0], "Page = 0, RefCounter = 2");
    EXPECT_NE(m.GetPage(p), nullptr);
}

TEST(PageRelease, DropReferenceGoesBelowZeroSilentlyAndRefusesMinusOne) {
    MessageCapture msgs;
    CMemoryFrameManager m;
    int32_t p = m.CreateStringPage();
    ASSERT_TRUE(m.ReleaseWithoutFree(p));
    EXPECT_TRUE(m.DropReference(p));
    EXPECT_EQ(m.GetPage(p)->refCount, -1);
    EXPECT_FALSE(m.DropReference(-1));
    EXPECT_TRUE(msgs.texts().empty());
    int32_t q = m.CreateStringPage();
    EXPECT_TRUE(m.DropReference(q));  // count 1 goes through ReleasePage
    EXPECT_EQ(m.GetPage(q), nullptr);
}

TEST(PageSlots, SetSlotCountZeroAndSlotPairs) {
    CMemoryFrameManager m;
    ASSERT_TRUE(m.CreateGlobalPage());
    CMemoryFrame* g = m.GetPage(0);
    ASSERT_TRUE(m.SetSlotCount(g, 0));
    EXPECT_EQ(m.GetSlotCount(0), 0);
    EXPECT_EQ(g->memberTypes.length, 0u);
    ASSERT_TRUE(m.SetSlotCount(g, 3));
    EXPECT_TRUE(m.WriteSlotPair(0, 1, 4, 5));
    int32_t a, b;
    EXPECT_TRUE(m.ReadSlotPair(0, 1, &a, &b));
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 5);
    EXPECT_FALSE(m.ReadSlotPair(0, 2, &a, &b));
    EXPECT_FALSE(m.WriteSlotPair(0, 2, 8, 9));  // slot 2 written, slot 3 missing
    EXPECT_TRUE(m.ReadSlot(0, 2, &a));
    EXPECT_EQ(a, 8);
    EXPECT_FALSE(m.ReadSlot(0, 3, &a));
    EXPECT_FALSE(m.ReadSlot(0, -1, &a));
    EXPECT_FALSE(m.WriteSlot(1, 0, 0));
    EXPECT_EQ(m.GetSlotCount(7), -1);
}

// Struct layouts shared by the struct tests:
//   0 Inner {int}            ctor f1, dtor f2
//   1 Outer {Inner, Inner, string, int[]}   ctor f3, dtor f4
//   2 Plain {int, string}    no ctor, no dtor
//   3 Holder {ref struct, int, Inner[]}  dtor f5
struct PageStructs : ::testing::Test {
    PageStructs() {
        for (int f = 0; f < 6; ++f) program.AddFunction({});
        program.AddStruct(1, 2, {V(10)});
        program.AddStruct(3, 4, {V(13, 0), V(13, 0), V(12), V(14)});
        program.AddStruct(-1, -1, {V(10), V(12)});
        program.AddStruct(-1, 5, {V(21, 0), V(10), V(17, 0)});
        m.SetProgram(&program);
        m.SetRunner(&runner);
    }
    PageProgram program;
    FakeRunner runner;
    CMemoryFrameManager m;
};

TEST_F(PageStructs, NestedConstructorsRunBeforeTheParents) {
    int32_t p = m.CreateStructPage(1, true);
    ASSERT_GE(p, 0);
    int32_t a, b;
    ASSERT_TRUE(m.ReadSlot(p, 0, &a));
    ASSERT_TRUE(m.ReadSlot(p, 1, &b));
    std::vector<std::pair<int32_t, int32_t>> expected = {{1, a}, {1, b}, {3, p}};
    EXPECT_EQ(runner.calls, expected);
    EXPECT_EQ(m.GetPage(p)->owner, program.FirstStructIndex() + 1);
    int32_t s, arr;
    ASSERT_TRUE(m.ReadSlot(p, 2, &s));
    ASSERT_TRUE(m.ReadSlot(p, 3, &arr));
    EXPECT_EQ(m.GetPage(s)->kind, kStringPage);
    EXPECT_EQ(m.GetPage(arr)->kind, kArrayPage);
    EXPECT_EQ(m.GetPage(arr)->arrayType, 14);
    EXPECT_FALSE(m.GetPage(arr)->allocated);

    runner.calls.clear();
    ASSERT_GE(m.CreateStructPage(1, false), 0);
    EXPECT_TRUE(runner.calls.empty());
    ASSERT_GE(m.CreateStructPage(2, true), 0);  // constructor -1: no nested call
    EXPECT_TRUE(runner.calls.empty());
}

TEST_F(PageStructs, FailingConstructorFailsTheCreation) {
    runner.actions[3] = [](int32_t) { return false; };
    EXPECT_EQ(m.CreateStructPage(1, true), -1);
    EXPECT_EQ(m.CreateStructPage(99, true), -1);
}

TEST_F(PageStructs, DestructorRunsOnceThenMembersAreReleased) {
    int32_t p = m.CreateStructPage(1, true);
    const int32_t live = m.CountLivePages();
    EXPECT_EQ(live, 5);  // outer, two inners, string, array
    runner.calls.clear();
    ASSERT_TRUE(m.ReleasePage(p));
    EXPECT_EQ(runner.CallsOf(4), 1);
    EXPECT_EQ(runner.CallsOf(2), 2);
    EXPECT_EQ(runner.calls.front(), std::make_pair(4, p));  // the outer destructor first
    EXPECT_EQ(m.CountLivePages(), 0);
}

TEST_F(PageStructs, DestructorReleasingItsOwnPageIsRefusedOnce) {
    MessageCapture msgs;
    CMemoryFrameManager* mm = &m;
    runner.actions[4] = [mm](int32_t self) {
        EXPECT_FALSE(mm->ReleasePage(self));
        return true;
    };
    int32_t p = m.CreateStructPage(1, true);
    EXPECT_TRUE(m.ReleasePage(p));
    ASSERT_EQ(msgs.texts().size(), 1u);
    EXPECT_EQ(msgs.texts()[0],
              "デストラクタが２回以上呼び出されました。\nデストラクタ内から解放されるページの参照カウンタが変動しました");
    EXPECT_EQ(runner.CallsOf(4), 1);
    EXPECT_EQ(m.GetPage(p), nullptr);
}

TEST_F(PageStructs, DestructorTakingAReferenceKeepsThePage) {
    CMemoryFrameManager* mm = &m;
    runner.actions[4] = [mm](int32_t self) { return mm->AddRefPage(self); };
    int32_t p = m.CreateStructPage(1, true);
    EXPECT_TRUE(m.ReleasePage(p));
    ASSERT_NE(m.GetPage(p), nullptr);
    EXPECT_EQ(m.GetPage(p)->refCount, 1);
    EXPECT_TRUE(m.GetPage(p)->destructorRun);
    int32_t w;
    ASSERT_TRUE(m.ReadSlot(p, 0, &w));
    EXPECT_EQ(w, -1);  // members were released
    EXPECT_EQ(m.CountLivePages(), 1);
}

TEST_F(PageStructs, DestructorsThatGrowTheTableDuringATeardown) {
    CMemoryFrameManager* mm = &m;
    std::vector<int32_t> made;
    runner.actions[2] = [mm, &made](int32_t) {
        // Script code in the destructor: new pages move the table's storage.
        for (int k = 0; k < 200; ++k) made.push_back(mm->CreateStringPage());
        for (int k = 0; k < 150; ++k) {
            EXPECT_TRUE(mm->ReleasePage(made.back()));
            made.pop_back();
        }
        return true;
    };
    int32_t p = m.CreateStructPage(1, true);
    ASSERT_TRUE(m.ReleasePage(p));
    EXPECT_EQ(runner.CallsOf(2), 2);
    EXPECT_EQ(m.CountLivePages(), 100);
    for (int32_t q : made) ASSERT_TRUE(m.ReleasePage(q));
    EXPECT_EQ(m.CountLivePages(), 0);
}

TEST_F(PageStructs, ResetReferencesNeedsAnOwner) {
    int32_t p = m.CreateStructPage(2, false);
    EXPECT_TRUE(m.ResetReferences());
    m.GetPage(p)->owner = 9999;
    EXPECT_FALSE(m.ResetReferences());
}

TEST_F(PageStructs, FailingDestructorLeavesThePage) {
    runner.actions[2] = [](int32_t) { return false; };
    int32_t p = m.CreateStructPage(0, true);
    EXPECT_FALSE(m.ReleasePage(p));
    ASSERT_NE(m.GetPage(p), nullptr);
    EXPECT_EQ(m.GetPage(p)->refCount, 1);
}

TEST_F(PageStructs, AssignCopiesMembersAndMovesReferenceCounts) {
    int32_t target = m.CreateStructPage(2, false);
    int32_t other = m.CreateStructPage(2, false);
    int32_t a = m.CreateStructPage(3, false);
    int32_t b = m.CreateStructPage(3, false);
    ASSERT_TRUE(m.WriteSlot(a, 0, target));
    m.AddRefPage(target);
    ASSERT_TRUE(m.WriteSlot(a, 1, 77));
    ASSERT_TRUE(m.WriteSlot(b, 0, other));
    m.AddRefPage(other);
    int32_t arr;
    ASSERT_TRUE(m.ReadSlot(a, 2, &arr));
    ArrayDims dims = {2, 0, 0, 0};
    ASSERT_TRUE(m.AllocArray(arr, 1, dims, true));

    ASSERT_TRUE(m.AssignStruct(b, a));
    int32_t w;
    ASSERT_TRUE(m.ReadSlot(b, 0, &w));
    EXPECT_EQ(w, target);
    EXPECT_EQ(m.GetPage(target)->refCount, 3);
    EXPECT_EQ(m.GetPage(other)->refCount, 1);
    ASSERT_TRUE(m.ReadSlot(b, 1, &w));
    EXPECT_EQ(w, 77);
    int32_t barr;
    ASSERT_TRUE(m.ReadSlot(b, 2, &barr));
    EXPECT_NE(barr, arr);
    EXPECT_EQ(m.GetElementCount(barr), 2);

    // Assigning a struct to itself keeps its references.
    ASSERT_TRUE(m.AssignStruct(a, a));
    ASSERT_TRUE(m.ReadSlot(a, 0, &w));
    EXPECT_EQ(w, target);
    EXPECT_EQ(m.GetPage(target)->refCount, 3);

    int32_t dup = m.DuplicateStructPage(a, 3);
    ASSERT_GE(dup, 0);
    EXPECT_EQ(m.GetPage(target)->refCount, 4);
}

TEST_F(PageStructs, StructTextMembersAreCopiedNotShared) {
    int32_t a = m.CreateStructPage(2, false);
    int32_t b = m.CreateStructPage(2, false);
    int32_t sa, sb;
    ASSERT_TRUE(m.ReadSlot(a, 1, &sa));
    ASSERT_TRUE(m.SetText(sa, "はい"));
    ASSERT_TRUE(m.AssignStruct(b, a));
    ASSERT_TRUE(m.ReadSlot(b, 1, &sb));
    EXPECT_NE(sa, sb);
    EXPECT_EQ(m.GetText(sb), "はい");
}

// Globals: 0 Outer, 1 Inner[2], 2 ref Inner -> the first element, 3 Inner[2][2],
// 4 string, 5 int, 6 Holder.
TEST_F(PageStructs, ShutdownRunsEveryReachableDestructorExactlyOnce) {
    program.SetGlobals({V(13, 1), V(17, 0), V(21, 0), V(17, 0), V(12), V(10), V(13, 3)});
    ASSERT_TRUE(m.CreateGlobalPage());
    ASSERT_TRUE(m.BuildGlobals(0));
    int32_t arr, arr2, holder;
    ASSERT_TRUE(m.ReadSlot(0, 1, &arr));
    ArrayDims one = {2, 0, 0, 0};
    ASSERT_TRUE(m.AllocArray(arr, 1, one, true));
    int32_t first;
    ASSERT_TRUE(m.ReadSlot(arr, 0, &first));
    ASSERT_TRUE(m.WriteSlot(0, 2, first));
    m.AddRefPage(first);
    ASSERT_TRUE(m.ReadSlot(0, 3, &arr2));
    ArrayDims two = {2, 2, 0, 0};
    ASSERT_TRUE(m.AllocArray(arr2, 2, two, true));
    ASSERT_TRUE(m.ReadSlot(0, 6, &holder));
    ASSERT_TRUE(m.WriteSlot(holder, 0, first));
    m.AddRefPage(first);

    // 2 inners of Outer + 2 + 4 array elements.
    EXPECT_EQ(runner.CallsOf(1), 8);
    runner.calls.clear();
    MessageCapture msgs;
    ASSERT_TRUE(m.ReleaseGlobalPage());
    EXPECT_EQ(m.GlobalPageNumber(), -1);
    EXPECT_TRUE(msgs.texts().empty());
    EXPECT_EQ(runner.CallsOf(4), 1);
    EXPECT_EQ(runner.CallsOf(5), 1);
    EXPECT_EQ(runner.CallsOf(2), 8);
    std::map<int32_t, int> perPage;
    for (auto& c : runner.calls) ++perPage[c.second];
    for (auto& [page, n] : perPage) EXPECT_EQ(n, 1) << "page " << page;
    // Globals are walked last to first: the holder's destructor comes first.
    EXPECT_EQ(runner.calls.front(), std::make_pair(5, holder));
    m.DestroyAllPages();
    EXPECT_EQ(m.CountLivePages(), 0);
    EXPECT_EQ(m.TableSize(), 0u);
}

TEST_F(PageStructs, ReleasingTheGlobalPageOnItsCountAlsoRunsDestructors) {
    program.SetGlobals({V(13, 0)});
    ASSERT_TRUE(m.CreateGlobalPage());
    ASSERT_TRUE(m.BuildGlobals(0));
    runner.calls.clear();
    EXPECT_TRUE(m.ReleasePage(0));
    EXPECT_EQ(runner.CallsOf(2), 1);
    EXPECT_EQ(m.GetPage(0), nullptr);
}

TEST(PageLocals, BuildLocalsAndCopyArguments) {
    PageProgram program;
    // f0 (string s, int n, int[] a, ref int r + its slot, struct t)
    program.AddFunction({V(12), V(10), V(14), V(18), V(0), V(13, 0)});
    program.AddStruct(-1, -1, {V(10)});
    CMemoryFrameManager m(&program);
    ASSERT_TRUE(m.CreateGlobalPage());
    int32_t number = -1;
    CMemoryFrame* local = m.CreateLocalPage(0, &number);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->kind, kLocalPage);
    EXPECT_EQ(local->owner, 0);
    ASSERT_EQ(local->SlotCount(), 6u);
    const int32_t oldString = local->Slots()[0];
    EXPECT_EQ(m.GetPage(oldString)->kind, kStringPage);
    EXPECT_EQ(m.GetPage(local->Slots()[2])->arrayType, 14);
    EXPECT_EQ(local->Slots()[3], -1);
    EXPECT_EQ(local->Slots()[5], -1);
    EXPECT_EQ(m.CreateLocalPage(9, &number), nullptr);

    int32_t arg = m.CreateTemporaryString("引数");
    ASSERT_TRUE(m.GetPage(arg)->temporary);
    const int32_t oldArray = local->Slots()[2];
    int32_t array = m.CreateArrayPage();
    // Popped order: the first word is the last argument (slot 3 here).
    int32_t words[4] = {0, array, 42, arg};
    ASSERT_TRUE(m.CopyArguments(words, number, 4));
    EXPECT_EQ(local->Slots()[0], arg);
    EXPECT_FALSE(m.GetPage(arg)->temporary);
    EXPECT_EQ(m.GetPage(oldString), nullptr);  // the slot's own pages were released
    EXPECT_EQ(m.GetPage(oldArray), nullptr);
    EXPECT_EQ(local->Slots()[2], array);
    EXPECT_EQ(local->Slots()[1], 42);
    EXPECT_EQ(m.GetPage(0)->refCount, 2);  // reference argument to page 0
    int32_t tooMany[7] = {};
    EXPECT_FALSE(m.CopyArguments(tooMany, number, 7));

    const int32_t live = m.CountLivePages();
    ASSERT_TRUE(m.ReleasePage(number));
    EXPECT_EQ(m.CountLivePages(), live - 3);  // local page, string, array
    EXPECT_EQ(m.GetPage(0)->refCount, 1);
}

TEST(PageGlobals, InitialValuesAndResetReferences) {
    PageProgram program;
    program.SetGlobals({V(10), V(11), V(12), V(18), V(0), V(14), V(22)});
    program.AddInitialValue({0, 10, 5, 0, ""});
    program.AddInitialValue({1, 11, 0, 2.5f, ""});
    program.AddInitialValue({2, 12, 0, 0, "初期値"});
    program.AddInitialValue({3, 18, 1, 0, ""});
    program.AddInitialValue({6, 22, 5, 0, ""});
    CMemoryFrameManager m(&program);
    ASSERT_TRUE(m.CreateGlobalPage());
    ASSERT_TRUE(m.BuildGlobals(0));
    ASSERT_TRUE(m.ApplyInitialValues());
    const int32_t* g = m.GetPage(0)->Slots();
    EXPECT_EQ(g[0], 5);
    float f;
    std::memcpy(&f, &g[1], 4);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(m.GetText(g[2]), "初期値");
    EXPECT_EQ(g[3], 0);
    EXPECT_EQ(g[4], 1);
    EXPECT_EQ(g[6], g[5]);
    EXPECT_EQ(m.GetPage(0)->refCount, 2);
    EXPECT_EQ(m.GetPage(g[5])->refCount, 2);

    ASSERT_TRUE(m.ResetReferences());
    EXPECT_EQ(g[3], -1);
    EXPECT_EQ(g[4], 1);  // the slot half of the pair is not a reference
    EXPECT_EQ(g[6], -1);
    EXPECT_EQ(m.GetPage(0)->refCount, 1);
    EXPECT_EQ(m.GetPage(g[5])->refCount, 1);

    PageProgram bad;
    bad.SetGlobals({V(10)});
    bad.AddInitialValue({4, 10, 1, 0, ""});
    CMemoryFrameManager m2(&bad);
    ASSERT_TRUE(m2.CreateGlobalPage());
    ASSERT_TRUE(m2.BuildGlobals(0));
    EXPECT_FALSE(m2.ApplyInitialValues());
}

TEST(PageBuild, UnknownTypeCodesFail) {
    for (int32_t type : {26, 61, 33, -5}) {
        PageProgram program;
        program.SetGlobals({V(type)});
        program.AddFunction({V(type)});
        CMemoryFrameManager m(&program);
        ASSERT_TRUE(m.CreateGlobalPage());
        EXPECT_FALSE(m.BuildGlobals(0)) << type;
        int32_t n;
        EXPECT_EQ(m.CreateLocalPage(0, &n), nullptr) << type;
    }
}

}  // namespace
}  // namespace orvanevm
