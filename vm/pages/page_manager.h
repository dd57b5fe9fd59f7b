#pragma once
// The page manager: hands out page numbers, creates the five kinds of page,
// counts references, runs struct destructors once and tears pages down,
// recycles page objects and numbers, and works on page contents.
//
// Constructors and destructors run script code (through IPageRunner) from
// inside these operations; that code may create and release pages, so the
// operations hold page numbers, never table positions or slot pointers,
// across anything that can run it. Page objects themselves never move.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vm/pages/memory_frame.h"
#include "vm/pages/page_program.h"
#include "vm/pages/page_types.h"

namespace orvanevm {

// Dimension counts by level (entry k = element count at level k).
inline constexpr int kMaxArrayRank = 4;
using ArrayDims = int32_t[kMaxArrayRank];

class CMemoryFrameManager {
public:
    static constexpr size_t kPoolLimit = 32;

    explicit CMemoryFrameManager(const PageProgram* program = nullptr, IPageRunner* runner = nullptr);
    virtual ~CMemoryFrameManager();
    CMemoryFrameManager(const CMemoryFrameManager&) = delete;
    CMemoryFrameManager& operator=(const CMemoryFrameManager&) = delete;

    void SetProgram(const PageProgram* program) { program_ = program; }
    void SetRunner(IPageRunner* runner) { runner_ = runner; }
    const PageProgram* Program() const { return program_; }

    // ---- numbers and pages ----
    int32_t NewPageNumber();
    CMemoryFrame* GetPage(int32_t p) const {
        return static_cast<uint32_t>(p) < table_.size() ? table_[static_cast<uint32_t>(p)] : nullptr;
    }
    // The table itself, for the dispatcher's page lookups; valid until a page is created.
    CMemoryFrame* const* TableData() const { return table_.data(); }
    // Counts the changes after which what the dispatcher derived from the
    // table and the page registers may be stale: the table grown, cleared or
    // an entry set or emptied, a page's block resized or freed, a page
    // register moved, a run started. The dispatcher's own call and return
    // paths do not count: they run only inside a run, whose start counts.
    // While it stays the same across a native call, the dispatcher keeps the
    // table and slot blocks it read before.
    uint64_t LayoutChanges() const { return layoutChanges_; }
    void NoteLayoutChange() { ++layoutChanges_; }
    int32_t GlobalPageNumber() const { return globalPage_; }
    void SetGlobalPageNumber(int32_t p) { globalPage_ = p; }  // save loaders
    // A fresh page object of the kind at number p, for loaders that restore a
    // whole page table (then RebuildFreeNumbers); null when p is negative,
    // beyond the table cap or in use.
    CMemoryFrame* CreatePageAt(int32_t p, int32_t kind);
    bool CreateGlobalPage();
    // Local page of function f (owner index f); null on failure.
    CMemoryFrame* CreateLocalPage(int32_t function, int32_t* number);
    // The call path's short form of CreateLocalPage for a function whose n
    // variables all hold plain words (types as given): the same free number,
    // the same pooled object and the same fields; the first `nargs` slots
    // take the words at args, the others 0. Null, with nothing changed,
    // whenever the general path could do anything else (no free number or
    // pooled object, a block that would have to grow). n is at most 0xFFFF.
    [[gnu::always_inline]] CMemoryFrame* CreatePlainLocalPage(int32_t function, const int32_t* types, uint32_t n,
                                                              const int32_t* args, uint32_t nargs, int32_t* number) {
        return TakePlainLocalPage(function, types, n, number,
                                  [&](int32_t* slots) { FillPlainSlots(slots, n, args, nargs); });
    }
    // The slots of a plain local page as a call sets them: the first nargs
    // from args, the others 0.
    [[gnu::always_inline]] static void FillPlainSlots(int32_t* slots, uint32_t n, const int32_t* args, uint32_t nargs) {
        if (n == 1) {  // the commonest small function, without a loop
            slots[0] = nargs ? args[0] : 0;
        } else {
            for (uint32_t i = 0; i < n; ++i) slots[i] = i < nargs ? args[i] : 0;
        }
    }
    // The same with one argument word (n at least 1).
    [[gnu::always_inline]] static void FillPlainSlots(int32_t* slots, uint32_t n, int32_t word) {
        slots[0] = word;
        for (uint32_t i = 1; i < n; ++i) slots[i] = 0;
    }
    // The same with one argument word (n at least 1).
    [[gnu::always_inline]] CMemoryFrame* CreatePlainLocalPage(int32_t function, const int32_t* types, uint32_t n,
                                                              int32_t word, int32_t* number) {
        // The word by value: a capture by reference would make it live in memory.
        return TakePlainLocalPage(function, types, n, number,
                                  [word, n](int32_t* slots) { FillPlainSlots(slots, n, word); });
    }
    // Nothing in the page to release, judged from its own member types (a
    // page restored or changed after it was made need not have the types its
    // function declares).
    static bool HoldsOnlyPlainWords(const CMemoryFrame& page) {
        const uint32_t n = page.SlotCount();
        if (page.memberTypes.length < n) return false;
        const int32_t* types = page.memberTypes.data;
        if (n == 1) return IsValueType(types[0]);
        for (uint32_t i = 0; i < n; ++i)
            if (!IsValueType(types[i])) return false;
        return true;
    }
    // FreePage of a page held once that holds nothing to release: its number
    // and object go back as a release would send them.
    [[gnu::always_inline]] void FreeHeldOncePage(int32_t p, CMemoryFrame* page) {
        Settle();
        page->refCount = 0;
        if (poolSize_ < kPoolLimit) {
            pool_[poolSize_++] = page;
            plainFrom_ = poolSize_;
        } else {
            DestroyPage(page);
        }
        table_[static_cast<uint32_t>(p)] = nullptr;
        freeNumbers_.PushBack(p);
    }
    // The same for a page that CreatePlainLocalPage made and nothing has
    // touched since but its slot values (the caller vouches for that): it
    // goes back as FreeHeldOncePage sends it, and a later plain page of the
    // same function takes the object without setting its fields again.
    [[gnu::always_inline]] void FreePlainLocalPage(int32_t p, CMemoryFrame* page) {
        page->refCount = 0;
        table_[static_cast<uint32_t>(p)] = nullptr;
        // On top of the pool and of the free numbers, held apart (see heldPages_).
        const uint32_t h = held_;
        if (__builtin_expect(!!(h < kHeldLimit && poolSize_ + h < kPoolLimit), 1)) {
            heldPages_[h] = page;
            heldNumbers_[h] = p;
            held_ = h + 1;
            return;
        }
        Settle();
        if (poolSize_ < kPoolLimit) {
            heldPages_[0] = page;
            heldNumbers_[0] = p;
            held_ = 1;
        } else {
            DestroyPage(page);
            freeNumbers_.PushBack(p);
        }
    }
    // Pooled objects are no longer taken as plain pages of the function they
    // last served (the functions' variable lists may change).
    void ForgetPlainPages() {
        Settle();
        plainFrom_ = poolSize_;
    }
    int32_t CreateStringPage();
    int32_t CreateTemporaryString(std::string_view text);
    int32_t CopyToTemporaryString(int32_t page);
    int32_t CreateArrayPage();
    int32_t CreateStructPage(int32_t structNumber, bool runConstructors);
    int32_t DuplicateStructPage(int32_t source, int32_t structNumber);

    bool AddRefPage(int32_t p);
    bool DropReference(int32_t p);
    bool ReleasePage(int32_t p);
    bool ReleaseWithoutFree(int32_t p);
    bool FreePage(int32_t p);
    bool ReleaseGlobalPage();

    bool ReadSlot(int32_t p, int32_t i, int32_t* w) const {
        const CMemoryFrame* page = GetPage(p);
        if (!page || static_cast<uint32_t>(i) >= page->SlotCount()) return false;
        *w = page->Slots()[i];
        return true;
    }
    bool WriteSlot(int32_t p, int32_t i, int32_t w) {
        CMemoryFrame* page = GetPage(p);
        if (!page || static_cast<uint32_t>(i) >= page->SlotCount()) return false;
        page->Slots()[i] = w;
        return true;
    }
    bool ReadSlotPair(int32_t p, int32_t i, int32_t* w0, int32_t* w1) const;
    bool WriteSlotPair(int32_t p, int32_t i, int32_t w0, int32_t w1);

    int32_t CountLivePages() const;
    int32_t GetSlotCount(int32_t p) const;
    bool IsArrayPage(int32_t p) const;
    size_t TableSize() const { return table_.size(); }
    size_t PoolSize() const { return poolSize_ + held_; }
    std::vector<int32_t> FreeNumbers() const;  // bottom to top

    void RebuildFreeNumbers();
    bool ResetReferences();
    void DestroyAllPages();

    // ---- page contents ----
    bool SetSlotCount(CMemoryFrame* page, int64_t n);
    bool InitSlots(CMemoryFrame* page, std::span<const PageVariable> list);
    bool BuildMembers(int32_t p, std::span<const PageVariable> list, int32_t owner, bool runConstructors);
    bool BuildLocals(CMemoryFrame* page, int32_t owner, int32_t n, std::span<const PageVariable> list);
    bool BuildGlobals(int32_t p);
    bool ApplyInitialValues();
    // words[0] is the last argument.
    bool CopyArguments(const int32_t* words, int32_t p, int32_t n);

    bool AddRefReferenceSlots(int32_t p);
    bool ReleaseReferenceSlots(int32_t p);
    bool ReleaseMembers(int32_t p);
    bool ReleaseMembersWithoutFree(int32_t p);
    const PageOwner* GetStructDefinition(const CMemoryFrame* page) const;
    bool CallDestructor(int32_t p);
    bool CopyStructMembers(int32_t d, int32_t s);
    bool CopyMember(int32_t d, int32_t i, int32_t word, const PageVariable& record);
    bool AssignStruct(int32_t d, int32_t s);

    // ---- text of string pages ----
    std::string GetText(int32_t p) const;
    bool SetText(int32_t p, std::string_view text);
    bool AssignText(int32_t d, int32_t s);
    bool AppendText(int32_t d, int32_t s);
    int32_t TextEquals(std::string_view text, int32_t p) const;
    bool EraseChar(int32_t p, int32_t k);
    bool SetCharCode(int32_t p, int32_t k, int32_t code);

    // ---- slots and sizes ----
    bool GetWord(int32_t p, int32_t i, int32_t* w) const { return ReadSlot(p, i, w); }
    bool SetWord(int32_t p, int32_t i, int32_t w) { return WriteSlot(p, i, w); }
    bool ResizeBytes(CMemoryFrame* page, uint64_t n) {
        NoteLayoutChange();
        return page->block.SetLength(n);
    }
    bool SetWordCount(CMemoryFrame* page, int64_t n);

    // ---- arrays ----
    int32_t GetElementType(int32_t p) const;
    int32_t GetElementCount(int32_t p) const;
    // dims by level: dims[rank - 1] is the top level's count.
    bool AllocArray(int32_t p, int32_t rank, const ArrayDims dims, bool runConstructors);
    bool AllocOneElement(int32_t p);
    bool GetDimensions(int32_t p, ArrayDims dims) const;
    bool FreeArray(int32_t p);
    bool GrowArray(int32_t p, int32_t from, int32_t to);
    bool ShrinkArray(int32_t p, int32_t from, int32_t to);
    bool ReleaseElement(int32_t p, int32_t k);
    bool PushBackString(int32_t p, int32_t source);
    bool PushBackStruct(int32_t p, int32_t source);
    bool GetDimensionCount(int32_t p, int32_t d, int32_t* count) const;
    bool CopyArrayContents(int32_t d, int32_t s);
    int32_t DuplicateArrayPage(int32_t s);
    bool CopyRange(int32_t d, int32_t i, int32_t s, int32_t j, int32_t n, int32_t* copied);
    bool FillRange(int32_t p, int32_t k, int32_t n, int32_t v, int32_t* filled);
    bool AllocArrayPage(int32_t p, const ArrayDims dims, int32_t rank, bool runConstructors);
    bool FreeArrayPage(int32_t p);
    bool ReallocArrayPage(int32_t p, int32_t n);
    bool SwapPageData(int32_t p, int32_t q);
    bool SwapStructPages(int32_t p, int32_t q);
    bool SwapArrayPages(int32_t p, int32_t q);

private:
    template <class Fill>
    [[gnu::always_inline]] CMemoryFrame* TakePlainLocalPage(int32_t function, const int32_t* types, uint32_t n,
                                                            int32_t* number, Fill fill) {
        if (const uint32_t h = held_; h != 0 && heldPages_[h - 1]->owner == function) {
            // The page freed last, by FreePlainLocalPage, and its number: the tops
            // of both stacks, taken as the pooled path below takes them.
            CMemoryFrame* const page = heldPages_[h - 1];
#ifndef NDEBUG
            AssertPlainLocalPage(*page, function, types, n);
#endif
            const uint32_t p = static_cast<uint32_t>(heldNumbers_[h - 1]);
            held_ = h - 1;
            page->refCount = 1;
            fill(page->Slots());
            table_[p] = page;
            *number = static_cast<int32_t>(p);
            return page;
        }
        Settle();
        const uint32_t free = freeNumbers_.length;
        if (free == 0 || poolSize_ == 0) return nullptr;
        const uint32_t p = static_cast<uint32_t>(freeNumbers_.data[free - 1]);
        if (p >= table_.size() || table_[p]) return nullptr;
        const uint32_t top = poolSize_ - 1;
        CMemoryFrame* page = pool_[top];
        if (top >= plainFrom_ && page->owner == function) {
            // Left by FreePlainLocalPage from a plain page of this function:
            // every field but the count is already what the steps below set.
#ifndef NDEBUG
            AssertPlainLocalPage(*page, function, types, n);
#endif
            freeNumbers_.length = free - 1;
            poolSize_ = top;
            page->refCount = 1;
            fill(page->Slots());
            table_[p] = page;
            *number = static_cast<int32_t>(p);
            return page;
        }
        if (page->memberTypes.capacity < n || page->block.capacity <= n * 4) return nullptr;
        freeNumbers_.length = free - 1;
        poolSize_ = top;
        if (plainFrom_ > top) plainFrom_ = top;
        page->block.size = n * 4;
        page->memberTypes.length = n;
        page->destructorRun = false;
        page->temporary = false;
        page->kind = kLocalPage;
        page->refCount = 1;
        page->manager = this;
        page->owner = function;
        page->level = -1;
        page->arrayType = -1;
        page->elementStruct = -1;
        page->rank = -1;
        page->allocated = false;
        page->thisPage = -1;
        int32_t* memberTypes = page->memberTypes.data;
        if (n == 1) {
            memberTypes[0] = types[0];
        } else {
            for (uint32_t i = 0; i < n; ++i) memberTypes[i] = types[i];
        }
        fill(page->Slots());
        table_[p] = page;
        *number = static_cast<int32_t>(p);
        return page;
    }
    // Checks (in builds with assertions) that a pooled object taken as a
    // plain page of `function` holds what a full take would set.
    void AssertPlainLocalPage(const CMemoryFrame& page, int32_t function, const int32_t* types, uint32_t n) const;
    // Puts the pages held apart, and their numbers, on their stacks; every
    // operation on the stacks but the plain-page pair does this first.
    [[gnu::always_inline]] void Settle() {
        if (held_) SettleHeld();
    }
    void SettleHeld();
    CMemoryFrame* TakeFromPool(int32_t kind);
    void ReturnToPool(CMemoryFrame* page);
    static void DestroyPage(CMemoryFrame* page);
    // A number and a fresh page object of the kind, stored in the table; -1 on failure.
    int32_t NewPage(int32_t kind);
    bool RunConstructor(int32_t p, int32_t function);
    bool TeardownArrayWithoutFree(int32_t p, int depth);
    bool CopyArrayContentsAt(int32_t d, int32_t s, int depth);

    const PageProgram* program_;
    IPageRunner* runner_;
    std::vector<CMemoryFrame*> table_;
    uint64_t layoutChanges_ = 0;
    int32_t globalPage_ = -1;
    // Freed page objects kept for reuse, the last freed on top.
    CMemoryFrame* pool_[kPoolLimit] = {};
    uint32_t poolSize_ = 0;
    // The pooled objects from this index up (never above poolSize_) came back
    // through FreePlainLocalPage: plain local pages of their owner function,
    // with every field as CreatePlainLocalPage set it.
    uint32_t plainFrom_ = 0;
    VMWordBuffer freeNumbers_;
    // Plain local pages that FreePlainLocalPage returned, with their numbers,
    // the last on top: logically the top of the pool (at or above plainFrom_)
    // and of the free numbers, in this order, kept apart so that calls and
    // returns in turn, and a few returns in a row, move neither stack. The
    // pool and these together never hold more than kPoolLimit objects.
    static constexpr uint32_t kHeldLimit = 8;
    CMemoryFrame* heldPages_[kHeldLimit] = {};
    int32_t heldNumbers_[kHeldLimit] = {};
    uint32_t held_ = 0;
};

// Dimension lists as callers hold them, turned into lists by level. Both
// refuse counts outside 1 to 4 and clear the unused entries.
// Outermost first: native code's array allocation (sizes[0] is the first index).
bool DimsFromOutermostFirst(std::span<const int32_t> sizes, ArrayDims dims);
// Innermost first: sizes in the order the allocation instruction pops them
// (the last popped is the outermost), and the order global saves store them.
bool DimsFromInnermostFirst(std::span<const int32_t> sizes, ArrayDims dims);

// Shift-JIS character positions over a text (no NUL inside the view). A lead
// byte as the last byte is a character of its own and ends the text.
int32_t CharCount(std::string_view text);
std::string_view Substring(std::string_view text, int32_t k, int32_t n);
int32_t GetCharCode(std::string_view text, int32_t k);

}  // namespace orvanevm
