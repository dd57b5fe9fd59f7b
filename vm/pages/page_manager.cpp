/*
 * Implements numbered, reference-counted pages: a page number indexes table_, numbers come from a
 * stack of freed ones or from table growth, and page objects come from a small pool or the heap.
 * Creation takes a number, then an object, then fills the slots from the program's variable lists,
 * which can create nested pages in turn. Release runs the other way: the last count tears down the
 * members, then gives back object and number. A second family of release methods drops counts and
 * runs destructors but leaves the pages in the table, to be destroyed together later. Slots hold
 * plain words or page numbers, with -1 for no page.
 */
#include "vm/pages/page_manager.h"

#include <cassert>
#include <cstring>

#include "vm/pages/page_message.h"
#include "include/value_types.h"

namespace orvanevm {

CMemoryFrameManager::CMemoryFrameManager(const PageProgram* program, IPageRunner* runner)
    : program_(program), runner_(runner) {}

// DestroyAllPages just empties the number stack, so its storage is freed here, afterwards, because
// settling held pages can still push numbers onto it.
CMemoryFrameManager::~CMemoryFrameManager() {
    DestroyAllPages();
    freeNumbers_.Free();
}

// ---------------------------------------------------------------- numbers

int32_t CMemoryFrameManager::NewPageNumber() {
    // Held numbers are logically the top of the free stack, so they must be on it before its
    // length is tested or a number is popped.
    Settle();
    NoteLayoutChange();
    if (freeNumbers_.length == 0) {
        // The cap keeps the new index within int32_t. With 5 entries and no free numbers, the push
        // makes 6 and the result is 5.
        if (table_.size() >= 0x7FFFFFFFu) return -1;
        table_.push_back(nullptr);
        return static_cast<int32_t>(table_.size() - 1);
    }
    int32_t p = freeNumbers_.data[--freeNumbers_.length];
    // A popped number must name an empty entry. Handing out one in use would make two owners share
    // a page, so it is refused with a message and is not pushed back.
    if (static_cast<uint32_t>(p) < table_.size() && table_[p] == nullptr) return p;
    ShowPageError("ページNULLチェックエラー");
    return -1;
}

// Moves the held pages oldest first, so the last one freed ends on top of both stacks and is
// reused first. plainFrom_ stays put, which leaves the moved objects inside the plain range. No
// bound is tested because pool and held pages together stay within kPoolLimit.
void CMemoryFrameManager::SettleHeld() {
    for (uint32_t k = 0; k < held_; ++k) {
        pool_[poolSize_++] = heldPages_[k];
        freeNumbers_.PushBack(heldNumbers_[k]);
    }
    held_ = 0;
}

// Returns an object with count 1, owned by the caller, in which the fields of its last use are
// reset. It is not in the table yet; NewPage and CreatePageAt store it there.
CMemoryFrame* CMemoryFrameManager::TakeFromPool(int32_t kind) {
    Settle();
    NoteLayoutChange();
    CMemoryFrame* page;
    if (poolSize_ == 0) {
        page = new CMemoryFrame;
    } else {
        page = pool_[--poolSize_];
        // Taking the top object can shrink the pool below the start of the plain range; the clamp
        // keeps plainFrom_ at or below poolSize_. With poolSize_ 4 and plainFrom_ 4, both become
        // 3.
        if (plainFrom_ > poolSize_) plainFrom_ = poolSize_;
        // Dropping just the lengths keeps the buffers, so a recycled page can often be filled
        // without allocating.
        page->block.size = 0;
        page->memberTypes.length = 0;
        page->destructorRun = false;
        page->temporary = false;
    }
    page->kind = kind;
    page->refCount = 1;
    page->manager = this;
    page->owner = -1;
    page->level = -1;
    page->arrayType = -1;
    page->elementStruct = -1;
    page->rank = -1;
    page->allocated = false;
    page->thisPage = -1;
    // An empty string is a block of one zero byte, so a string page has its terminator from the
    // start.
    if (kind == kStringPage) {
        if (!page->block.SetLength(1)) {
            ReturnToPool(page);
            return nullptr;
        }
        page->block.data[0] = 0;
    }
    return page;
}

// Checks the fields that TakePlainLocalPage leaves alone when it reuses a plain page of the same
// function. The count must be 0, since the page was freed, and the capacity test mirrors that
// path's own limit: for n = 2 the size is 8 bytes and the capacity at least 9.
void CMemoryFrameManager::AssertPlainLocalPage(const CMemoryFrame& page, int32_t function, const int32_t* types,
                                               uint32_t n) const {
    assert(page.kind == kLocalPage && page.refCount == 0 && page.owner == function && page.manager == this);
    assert(page.block.size == n * 4 && page.block.capacity > n * 4);
    assert(page.memberTypes.length == n && page.memberTypes.capacity >= n);
    assert(!page.destructorRun && !page.temporary && !page.allocated);
    assert(page.level == -1 && page.arrayType == -1 && page.elementStruct == -1 && page.rank == -1);
    assert(page.thisPage == -1);
    for (uint32_t i = 0; i < n; ++i) assert(page.memberTypes.data[i] == types[i]);
    (void)page, (void)function, (void)types, (void)n;
}

// The page owns its wrappers, and pooling leaves them attached, so they are deleted here together
// with the object.
void CMemoryFrameManager::DestroyPage(CMemoryFrame* page) {
    for (PageWrapper*& w : page->wrappers) {
        delete w;
        w = nullptr;
    }
    page->memberTypes.Free();
    page->block.Free();
    delete page;
}

void CMemoryFrameManager::ReturnToPool(CMemoryFrame* page) {
    Settle();
    if (poolSize_ < kPoolLimit) {
        pool_[poolSize_++] = page;
        // Plain pages must form one unbroken run at the top of the pool. An ordinary page landing
        // on top ends that run, so the objects below it lose their plain status too.
        plainFrom_ = poolSize_;
    } else {
        DestroyPage(page);
    }
}

int32_t CMemoryFrameManager::NewPage(int32_t kind) {
    int32_t p = NewPageNumber();
    if (p < 0) return -1;
    CMemoryFrame* page = TakeFromPool(kind);
    if (!page) {
        // The number was popped, or added to the table, before the object failed; pushing it makes
        // it available again.
        freeNumbers_.PushBack(p);
        return -1;
    }
    table_[p] = page;
    return p;
}

CMemoryFrame* CMemoryFrameManager::CreatePageAt(int32_t p, int32_t kind) {
    if (p < 0) return nullptr;
    NoteLayoutChange();
    // Growth fills the gap with empty entries whose numbers are not on the free stack. Creating
    // page 6 in a table of 3 leaves 3, 4 and 5 empty but unavailable until RebuildFreeNumbers
    // runs.
    if (static_cast<size_t>(p) >= table_.size()) table_.resize(static_cast<size_t>(p) + 1, nullptr);
    if (table_[p]) return nullptr;
    CMemoryFrame* page = TakeFromPool(kind);
    if (!page) return nullptr;
    table_[p] = page;
    return page;
}

bool CMemoryFrameManager::CreateGlobalPage() {
    int32_t p = NewPage(kGlobalPage);
    if (p < 0) return false;
    globalPage_ = p;
    return true;
}

// The number is stored before the locals are built, so it is set even when building fails and the
// result is null. The page pointer stays usable while string and array pages are created, because
// table growth moves the entries and not the objects.
CMemoryFrame* CMemoryFrameManager::CreateLocalPage(int32_t function, int32_t* number) {
    const PageOwner* f = program_ ? program_->GetFunction(function) : nullptr;
    if (!f) return nullptr;
    int32_t p = NewPage(kLocalPage);
    if (p < 0) return nullptr;
    CMemoryFrame* page = table_[p];
    if (number) *number = p;
    if (!BuildLocals(page, function, static_cast<int32_t>(f->variables.size()), f->variables)) return nullptr;
    return page;
}

int32_t CMemoryFrameManager::CreateStringPage() { return NewPage(kStringPage); }

int32_t CMemoryFrameManager::CreateTemporaryString(std::string_view text) {
    int32_t p = NewPage(kStringPage);
    if (p < 0) return -1;
    if (!SetText(p, text)) return -1;
    // The mark stays until CopyArguments puts the string into a parameter slot, which then owns
    // it.
    table_[p]->temporary = true;
    return p;
}

int32_t CMemoryFrameManager::CopyToTemporaryString(int32_t page) {
    const CMemoryFrame* src = GetPage(page);
    if (!src) return -1;
    // The text is copied first: creating the page may grow the table, never move the source.
    std::string text(src->Text());
    return CreateTemporaryString(text);
}

int32_t CMemoryFrameManager::CreateArrayPage() { return NewPage(kArrayPage); }

// Function -1 means there is no constructor and counts as success. With a real function number, a
// missing runner is a failure.
bool CMemoryFrameManager::RunConstructor(int32_t p, int32_t function) {
    if (function == -1) return true;
    return runner_ && runner_->RunMethod(p, function);
}

int32_t CMemoryFrameManager::CreateStructPage(int32_t structNumber, bool runConstructors) {
    int32_t p = NewPage(kStructPage);
    if (p < 0) return -1;
    const PageOwner* def = program_ ? program_->GetStruct(structNumber) : nullptr;
    if (!def) return -1;
    // The owner index puts structs after FirstStructIndex: with a first index of 10, struct 2 gets
    // owner 12. GetStructDefinition later finds the destructor through this index. Members are
    // built before the constructor runs, so it sees complete slots.
    if (!BuildMembers(p, def->variables, program_->FirstStructIndex() + structNumber, runConstructors)) return -1;
    if (runConstructors && !RunConstructor(p, def->constructor)) return -1;
    return p;
}

int32_t CMemoryFrameManager::DuplicateStructPage(int32_t source, int32_t structNumber) {
    if (!GetPage(source)) return -1;
    // The copy is built without constructors, since its members are overwritten from the source at
    // once.
    int32_t p = CreateStructPage(structNumber, false);
    if (p < 0) return -1;
    if (!CopyStructMembers(p, source)) return -1;
    // CopyStructMembers stores the top-level reference words without counting them, so the counts
    // are added here. Nothing has to be released first, because the new page's reference slots
    // start at -1.
    if (!AddRefReferenceSlots(p)) return -1;
    return p;
}

// ---------------------------------------------------------------- counts

bool CMemoryFrameManager::AddRefPage(int32_t p) {
    CMemoryFrame* page = GetPage(p);
    if (!page) return false;
    ++page->refCount;
    return true;
}

// A count of exactly 1 goes through the full release. Any other count, zero and below included, is
// just lowered without a message.
bool CMemoryFrameManager::DropReference(int32_t p) {
    CMemoryFrame* page = GetPage(p);
    if (!page) return false;
    if (page->refCount != 1) {
        --page->refCount;
        return true;
    }
    return ReleasePage(p);
}

// Gives up one count, and with the last one tears the page down by kind before freeing it. Arrays
// and structs can run script destructors on the way, so the page is looked up again afterwards.
bool CMemoryFrameManager::ReleasePage(int32_t p) {
    CMemoryFrame* page = GetPage(p);
    if (!page) return false;
    if (page->refCount <= 0) {
        ShowPageError("ReleasePage(%d)で参照カウンタが【 %d 】です", p, page->refCount);
        return false;
    }
    if (page->refCount > 1) {
        --page->refCount;
        return true;
    }
    // The count stays 1 while the page is torn down, so script code run by a
    // destructor cannot free it underneath us.
    bool ok = true;
    switch (page->kind) {
        case kGlobalPage: ok = ReleaseGlobalPage(); break;
        case kLocalPage: ok = ReleaseMembers(p); break;
        case kStringPage: break;
        case kArrayPage: FreeArray(p); break;
        case kStructPage: ok = CallDestructor(p) && ReleaseMembers(p); break;
        default: break;
    }
    // A failed teardown leaves the page in the table with its count unchanged by this call.
    if (!ok) return false;
    page = GetPage(p);
    if (!page) return false;
    // A destructor may have stored a new reference to its own page. If the count rose from 1 to 2,
    // just the caller's share is dropped and the page survives with 1. For a struct, destructorRun
    // stays set, so a later last release is refused by CallDestructor.
    if (page->refCount == 1) {
        page->refCount = 0;
        return FreePage(p);
    }
    --page->refCount;
    return true;
}

// Returns object and number without looking at the slots, so whatever they hold must have been
// released before. The count must already be 0.
bool CMemoryFrameManager::FreePage(int32_t p) {
    Settle();
    CMemoryFrame* page = GetPage(p);
    if (!page) return false;
    if (page->refCount != 0) {
        ShowPageError("Page = %d, RefCounter = %d", p, page->refCount);
        return false;
    }
    // Kinds outside the known range are not recycled; their object is deleted, while the number is
    // still reused.
    if (page->kind >= kGlobalPage && page->kind <= kStructPage) {
        ReturnToPool(page);
    } else {
        DestroyPage(page);
    }
    table_[p] = nullptr;
    NoteLayoutChange();
    freeNumbers_.PushBack(p);
    return true;
}

// Setting globalPage_ to -1 makes a repeated call succeed without releasing the members twice. The
// global page itself stays in the table; ReleasePage frees it afterwards when the call came from
// there.
bool CMemoryFrameManager::ReleaseGlobalPage() {
    if (globalPage_ == -1) return true;
    if (!ReleaseMembersWithoutFree(globalPage_)) return false;
    globalPage_ = -1;
    return true;
}

// Lowers the count and at 0 runs the teardown, but keeps the page and its number. Other pages that
// still name it can therefore be read while later destructors run.
bool CMemoryFrameManager::ReleaseWithoutFree(int32_t p) {
    CMemoryFrame* page = GetPage(p);
    if (!page) return false;
    --page->refCount;
    if (page->refCount < 0) {
        ShowPageError("ReleasePage(%d)で参照カウンタが【 %d 】です", p, page->refCount);
        return false;
    }
    if (page->refCount > 0) return true;
    switch (page->kind) {
        case kLocalPage: return ReleaseMembersWithoutFree(p);
        case kStringPage: return true;
        case kArrayPage: return TeardownArrayWithoutFree(p, 0);
        case kStructPage: return CallDestructor(p) && ReleaseMembersWithoutFree(p);
        default: return false;
    }
}

// Shutdown teardown of an array whose count reached zero: element arrays are
// torn down in turn (their counts untouched), struct elements destructed.
bool CMemoryFrameManager::TeardownArrayWithoutFree(int32_t p, int depth) {
    const CMemoryFrame* page = GetPage(p);
    if (!page || !page->allocated) return true;
    // Nesting is at most kMaxArrayRank deep, so depths 0 to 3 are accepted and deeper recursion
    // fails.
    if (depth >= kMaxArrayRank) return false;
    const int32_t level = page->level;
    // Level 0 holds the elements themselves and higher levels hold sub-arrays. At level 0 just
    // struct elements have destructors to run.
    if (level < 0 || (level == 0 && page->arrayType != kTypeStructArray)) return true;
    for (int64_t i = int64_t{page->SlotCount()} - 1; i >= 0; --i) {
        page = GetPage(p);
        if (!page) return false;
        // A destructor may have shrunk the array since the loop began; indexes now past the end
        // are skipped.
        if (i >= page->SlotCount()) continue;
        int32_t e = page->Slots()[i];
        if (e == -1) continue;
        if (level > 0) {
            const CMemoryFrame* sub = GetPage(e);
            // A sub-array must have a lower level than its parent, so a damaged or circular table
            // entry ends in failure, not in endless descent.
            if (!sub || sub->kind != kArrayPage || sub->level >= level) return false;
            if (!TeardownArrayWithoutFree(e, depth + 1)) return false;
        } else {
            if (!CallDestructor(e) || !ReleaseMembersWithoutFree(e)) return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- slots

bool CMemoryFrameManager::ReadSlotPair(int32_t p, int32_t i, int32_t* w0, int32_t* w1) const {
    const CMemoryFrame* page = GetPage(p);
    if (!page || static_cast<uint32_t>(i) >= page->SlotCount()) return false;
    if (uint64_t{static_cast<uint32_t>(i)} + 1 >= page->SlotCount()) return false;
    *w0 = page->Slots()[i];
    *w1 = page->Slots()[i + 1];
    return true;
}

// The first word is stored before the second is checked: in a page of 5 slots, index 4 changes
// slot 4 and still returns false.
bool CMemoryFrameManager::WriteSlotPair(int32_t p, int32_t i, int32_t w0, int32_t w1) {
    CMemoryFrame* page = GetPage(p);
    if (!page || static_cast<uint32_t>(i) >= page->SlotCount()) return false;
    page->Slots()[i] = w0;
    if (uint64_t{static_cast<uint32_t>(i)} + 1 >= page->SlotCount()) return false;
    page->Slots()[i + 1] = w1;
    return true;
}

int32_t CMemoryFrameManager::CountLivePages() const {
    int32_t n = 0;
    for (const CMemoryFrame* page : table_) n += page != nullptr;
    return n;
}

int32_t CMemoryFrameManager::GetSlotCount(int32_t p) const {
    const CMemoryFrame* page = GetPage(p);
    return page ? static_cast<int32_t>(page->SlotCount()) : -1;
}

bool CMemoryFrameManager::IsArrayPage(int32_t p) const {
    const CMemoryFrame* page = GetPage(p);
    return page && page->kind == kArrayPage;
}

std::vector<int32_t> CMemoryFrameManager::FreeNumbers() const {
    std::vector<int32_t> numbers(freeNumbers_.data, freeNumbers_.data + freeNumbers_.length);
    // Held numbers go last because they are logically the top of the stack.
    numbers.insert(numbers.end(), heldNumbers_, heldNumbers_ + held_);
    return numbers;
}

// ---------------------------------------------------------------- saves and teardown

void CMemoryFrameManager::RebuildFreeNumbers() {
    Settle();
    freeNumbers_.length = 0;
    for (size_t p = 0; p < table_.size(); ++p) {
        if (!table_[p]) freeNumbers_.PushBack(static_cast<int32_t>(p));
    }
}

// Clears the reference slots of global, local and struct pages without releasing their targets,
// then sets every live page's count to 1. The variable index is the slot index. Counts are changed
// in a second pass, so a page with no valid owner makes the call fail with all counts as they
// were, though earlier slots may already be cleared.
bool CMemoryFrameManager::ResetReferences() {
    for (CMemoryFrame* page : table_) {
        if (!page) continue;
        if (page->kind != kGlobalPage && page->kind != kLocalPage && page->kind != kStructPage) continue;
        const PageOwner* owner = program_ && page->owner >= 0 ? program_->GetOwner(page->owner) : nullptr;
        if (!owner) return false;
        if (owner->kind < kOwnerFunction || owner->kind > kOwnerGlobals) return false;
        const std::vector<PageVariable>& vars = owner->variables;
        for (size_t i = 0; i < vars.size(); ++i) {
            if (!IsReferenceType(vars[i].type)) continue;
            if (i >= page->SlotCount()) return false;
            page->Slots()[i] = -1;
        }
    }
    for (CMemoryFrame* page : table_) {
        if (page) page->refCount = 1;
    }
    return true;
}

// Frees storage without running destructors or looking at counts. Settling first puts held pages
// into the pool, so the pool loop reaches them. Numbering starts again at 0 afterwards.
void CMemoryFrameManager::DestroyAllPages() {
    Settle();
    NoteLayoutChange();
    for (CMemoryFrame*& page : table_) {
        if (page) DestroyPage(page);
        page = nullptr;
    }
    table_.clear();
    for (uint32_t k = 0; k < poolSize_; ++k) DestroyPage(pool_[k]);
    poolSize_ = 0;
    plainFrom_ = 0;
    freeNumbers_.length = 0;
    globalPage_ = -1;
}

// ---------------------------------------------------------------- building pages

bool CMemoryFrameManager::SetSlotCount(CMemoryFrame* page, int64_t n) {
    NoteLayoutChange();
    if (n < 0) n = 0;
    if (!page->memberTypes.SetLength(static_cast<uint64_t>(n))) return false;
    if (!page->block.SetLength(static_cast<uint64_t>(n) * 4)) {
        page->memberTypes.length = 0;
        return false;
    }
    // A pooled object keeps old member types; start from plain words.
    if (n) std::memset(page->memberTypes.data, 0, static_cast<size_t>(n) * 4);
    return true;
}

// Gives value types 0 and page-holding or reference types -1, so release loops skip slots that
// were not filled yet. An unknown type fails the whole list.
bool CMemoryFrameManager::InitSlots(CMemoryFrame* page, std::span<const PageVariable> list) {
    if (list.size() > page->SlotCount()) return false;
    int32_t* slots = page->Slots();
    for (size_t i = 0; i < list.size(); ++i) {
        int32_t t = list[i].type;
        if (t > 60) return false;
        if (IsValueType(t)) {
            slots[i] = 0;
        } else if (t == kTypeString || t == kTypeStruct || (t >= kTypeIntArray && t <= kTypeRefStructArray) ||
                   t == kTypeIntLikeArray || t == kTypeRefIntLike || t == kTypeRefIntLikeArray || t == kTypeBoolArray ||
                   t == kTypeRefBool || t == kTypeRefBoolArray || t == kTypeLongIntArray || t == kTypeRefLongInt ||
                   t == kTypeRefLongIntArray) {
            slots[i] = -1;
        } else {
            return false;
        }
    }
    return true;
}

// Fills the slots of a global or struct page and creates the string, struct and array pages they
// own. Reference slots keep the -1 from InitSlots. Inner constructors may run between members,
// hence the fresh lookups by number.
bool CMemoryFrameManager::BuildMembers(int32_t p, std::span<const PageVariable> list, int32_t owner,
                                       bool runConstructors) {
    CMemoryFrame* page = GetPage(p);
    if (!page) return false;
    page->owner = owner;
    if (!SetSlotCount(page, static_cast<int64_t>(list.size()))) return false;
    if (!InitSlots(page, list)) return false;
    for (size_t i = 0; i < list.size(); ++i) {
        page = GetPage(p);
        if (!page || i >= page->SlotCount() || i >= page->memberTypes.length) return false;
        int32_t t = list[i].type;
        page->memberTypes.data[i] = t;
        int32_t made;
        if (t == kTypeString) {
            made = CreateStringPage();
        } else if (t == kTypeStruct) {
            // Inner constructors run here, before the outer one.
            made = CreateStructPage(list[i].structNumber, runConstructors);
        } else if (IsArrayType(t)) {
            made = CreateArrayPage();
            if (made >= 0) {
                // The element type and struct number are recorded while the array is still
                // unallocated, so a later allocation can read them from the page.
                table_[made]->arrayType = t;
                table_[made]->elementStruct = list[i].structNumber;
            }
        } else {
            continue;
        }
        if (made < 0) return false;
        page = GetPage(p);
        // An inner constructor may have released or resized the outer page, so it is checked again
        // before the new number is stored.
        if (!page || i >= page->SlotCount()) return false;
        page->Slots()[i] = made;
    }
    return true;
}

// Differs from BuildMembers in that struct locals get no page: their slot stays at -1. Strings and
// arrays get their own pages here, which CopyArguments later replaces for parameters.
bool CMemoryFrameManager::BuildLocals(CMemoryFrame* page, int32_t owner, int32_t n,
                                      std::span<const PageVariable> list) {
    page->owner = owner;
    if (n < 0 || static_cast<size_t>(n) > list.size()) return false;
    if (!SetSlotCount(page, n)) return false;
    for (int32_t i = 0; i < n; ++i) {
        int32_t t = list[i].type;
        page->memberTypes.data[i] = t;
        int32_t w;
        if (IsValueType(t)) {
            w = 0;
        } else if (t == kTypeString) {
            w = CreateStringPage();  // no script code runs: the page stays where it is
            if (w < 0) return false;
        } else if (t == kTypeStruct || IsReferenceType(t)) {
            w = -1;
        } else if (IsArrayType(t)) {
            w = CreateArrayPage();
            if (w < 0) return false;
            table_[w]->arrayType = t;
            table_[w]->elementStruct = list[i].structNumber;
        } else {
            return false;
        }
        page->Slots()[i] = w;
    }
    return true;
}

bool CMemoryFrameManager::BuildGlobals(int32_t p) {
    if (!program_) return false;
    return BuildMembers(p, program_->Globals().variables, program_->GlobalsIndex(), true);
}

// Works through the list in order. An entry that refers to another global reads that global's slot
// at that moment, so the slot must already hold its page number.
bool CMemoryFrameManager::ApplyInitialValues() {
    if (!program_) return false;
    const int32_t g = globalPage_;
    for (const PageInitialValue& v : program_->InitialValues()) {
        CMemoryFrame* page = GetPage(g);
        if (!page || static_cast<uint32_t>(v.slot) >= page->SlotCount()) return false;
        int32_t* slots = page->Slots();
        switch (v.type) {
            case kTypeInt: case kTypeIntLike: case kTypeBool: case kTypeLongInt:
                slots[v.slot] = v.intValue;
                break;
            case kTypeFloat:
                // A slot is an integer word, so the float's bits are copied without conversion.
                std::memcpy(&slots[v.slot], &v.floatValue, 4);
                break;
            case kTypeString:
                if (!SetText(slots[v.slot], v.text)) return false;
                break;
            case kTypeRefInt: case kTypeRefFloat: case kTypeRefBool: case kTypeRefLongInt:
                // These references take two slots: an intValue of 7 stores the words 0 and 7. Page
                // 0 then gains a count for the reference.
                if (!WriteSlotPair(g, v.slot, 0, v.intValue)) return false;
                if (!AddRefPage(0)) return false;
                break;
            case kTypeRefString: case kTypeRefStruct: case kTypeRefIntArray: case kTypeRefFloatArray:
            case kTypeRefStringArray: case kTypeRefStructArray: case kTypeRefIntLikeArray:
            case kTypeRefBoolArray: case kTypeRefLongIntArray: {
                int32_t w;
                // Here intValue is the slot of the target global. If slot 7 holds page 12, the
                // reference stores 12 and page 12 goes from count 1 to 2. A target of -1 is stored
                // without counting.
                if (!ReadSlot(g, v.intValue, &w)) return false;
                slots[v.slot] = w;
                if (w >= 0 && !AddRefPage(w)) return false;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

bool CMemoryFrameManager::CopyArguments(const int32_t* words, int32_t p, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
        // The words arrive last argument first: with n = 3, words[0] goes to slot 2 and words[2]
        // to slot 0.
        const int32_t i = n - 1 - k;
        const int32_t w = words[k];
        CMemoryFrame* page = GetPage(p);
        if (!page || static_cast<uint32_t>(i) >= page->SlotCount()) return false;
        int32_t t = page->MemberType(static_cast<uint32_t>(i));
        if (IsValueType(t) || t == kTypeStruct) {
            page->Slots()[i] = w;
        } else if (t == kTypeString || IsArrayType(t)) {
            int32_t old = page->Slots()[i];
            if (old != -1) {
                // The default page made for the parameter gives way to the argument. The slot is
                // emptied before the release, so code run by that release cannot find the old
                // number here.
                page->Slots()[i] = -1;
                if (!ReleasePage(old)) return false;
                page = GetPage(p);
                if (!page || static_cast<uint32_t>(i) >= page->SlotCount()) return false;
            }
            // String and array arguments hand over their existing count, so none is added.
            // Reference arguments below share the page and add one.
            page->Slots()[i] = w;
            if (t == kTypeString) {
                CMemoryFrame* s = GetPage(w);
                if (!s) return false;
                s->temporary = false;
            }
        } else if (IsReferenceType(t)) {
            if (w >= 0 && !AddRefPage(w)) return false;
            page->Slots()[i] = w;
        } else {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- references held by slots

bool CMemoryFrameManager::AddRefReferenceSlots(int32_t p) {
    CMemoryFrame* page = GetPage(p);
    if (!page) return false;
    const uint32_t n = page->SlotCount();
    for (uint32_t i = 0; i < n; ++i) {
        if (!IsReferenceType(page->MemberType(i))) continue;
        int32_t w = page->Slots()[i];
        if (w < 0) continue;
        // A reference to a page that no longer exists is skipped and does not make the call fail.
        if (CMemoryFrame* target = GetPage(w)) ++target->refCount;
    }
    return true;
}

// Drops the counts held by reference slots, last to first, and sets each to -1 before its release,
// as that may run a destructor. A failed drop does not stop the loop.
bool CMemoryFrameManager::ReleaseReferenceSlots(int32_t p) {
    CMemoryFrame* page = GetPage(p);
    if (!page) return false;
    for (int64_t i = int64_t{page->SlotCount()} - 1; i >= 0; --i) {
        page = GetPage(p);
        if (!page) return false;
        if (i >= page->SlotCount() || !IsReferenceType(page->MemberType(static_cast<uint32_t>(i)))) continue;
        int32_t w = page->Slots()[i];
        if (w == -1) continue;
        page->Slots()[i] = -1;
        DropReference(w);
    }
    return true;
}

// Releases what the slots hold, last to first, stopping at the first failure. Slots already
// handled are -1 by then, so a second pass does not release them again.
bool CMemoryFrameManager::ReleaseMembers(int32_t p) {
    CMemoryFrame* page = GetPage(p);
    if (!page) return false;
    for (int64_t i = int64_t{page->SlotCount()} - 1; i >= 0; --i) {
        page = GetPage(p);
        if (!page) return false;
        if (i >= page->SlotCount()) continue;
        int32_t t = page->MemberType(static_cast<uint32_t>(i));
        if (IsValueType(t)) continue;
        if (!IsPageHoldingType(t)) return false;
        int32_t w = page->Slots()[i];
        if (w == -1) continue;
        page->Slots()[i] = -1;
        if (!ReleasePage(w)) return false;
    }
    return true;
}

// Unlike ReleaseMembers, the slots keep their words, so each page must go through here once. A
// page that shrinks during the loop is a failure here, not a skip.
bool CMemoryFrameManager::ReleaseMembersWithoutFree(int32_t p) {
    const CMemoryFrame* page = GetPage(p);
    if (!page) return false;
    for (int64_t i = int64_t{page->SlotCount()} - 1; i >= 0; --i) {
        page = GetPage(p);
        if (!page || i >= page->SlotCount()) return false;
        int32_t t = page->MemberType(static_cast<uint32_t>(i));
        if (IsValueType(t)) continue;
        if (!IsPageHoldingType(t)) return false;
        int32_t w = page->Slots()[i];
        if (w == -1) continue;
        if (!ReleaseWithoutFree(w)) return false;
    }
    return true;
}

// ---------------------------------------------------------------- structs

const PageOwner* CMemoryFrameManager::GetStructDefinition(const CMemoryFrame* page) const {
    if (!page || !program_) return nullptr;
    const PageOwner* o = program_->GetOwner(page->owner);
    return o && o->kind == kOwnerStruct ? o : nullptr;
}

bool CMemoryFrameManager::CallDestructor(int32_t p) {
    CMemoryFrame* page = GetPage(p);
    const PageOwner* def = GetStructDefinition(page);
    if (!def) return false;
    if (page->destructorRun) {
        ShowPageError("デストラクタが２回以上呼び出されました。\nデストラクタ内から解放されるページの参照カウンタが変動しました");
        return false;
    }
    // The flag is set before the script runs, so a destructor that causes its own page to be torn
    // down again is stopped by the test above.
    page->destructorRun = true;
    if (def->destructor == -1) return true;
    return runner_ && runner_->RunMethod(p, def->destructor);
}

// Release, copy, then count. If both structs refer to page 9 with count 2, it falls to 1, the word
// is copied, and the count returns to 2.
bool CMemoryFrameManager::AssignStruct(int32_t d, int32_t s) {
    if (!GetPage(d) || !GetPage(s)) return false;
    // Releasing the destination's references first would lose them when it is the source.
    if (d == s) return true;
    if (!ReleaseReferenceSlots(d)) return false;
    if (!CopyStructMembers(d, s)) return false;
    return AddRefReferenceSlots(d);
}

bool CMemoryFrameManager::CopyStructMembers(int32_t d, int32_t s) {
    const CMemoryFrame* src = GetPage(s);
    if (!src || !program_ || src->owner < 0) return false;
    const PageOwner* owner = program_->GetOwner(src->owner);
    if (!owner) return false;
    const std::vector<PageVariable>& vars = owner->variables;
    // The source is looked up and its size read again each round, because copying a member can
    // release pages and run destructors. The source's own variable list decides how each slot is
    // copied.
    for (uint32_t i = 0;; ++i) {
        src = GetPage(s);
        if (!src) return false;
        if (i >= src->SlotCount()) break;
        if (i >= vars.size()) return false;
        if (!CopyMember(d, static_cast<int32_t>(i), src->Slots()[i], vars[i])) return false;
    }
    return true;
}

bool CMemoryFrameManager::CopyMember(int32_t d, int32_t i, int32_t word, const PageVariable& record) {
    const int32_t t = record.type;
    auto slotOf = [&](int32_t* out) {
        return ReadSlot(d, i, out);
    };
    if (IsValueType(t) || IsReferenceType(t)) {
        // int, float and references alike: the bits are stored.
        return WriteSlot(d, i, word);
    }
    if (t == kTypeString) {
        int32_t dst;
        if (!slotOf(&dst) || !GetPage(dst) || !GetPage(word)) return false;
        // The text goes into the destination's own string page, so the two structs do not share
        // one.
        return AssignText(dst, word);
    }
    if (t == kTypeStruct) {
        int32_t dst;
        if (!slotOf(&dst) || !GetPage(dst) || !GetPage(word)) return false;
        if (!ReleaseReferenceSlots(dst)) return false;
        if (!CopyStructMembers(dst, word)) return false;
        return AddRefReferenceSlots(dst);
    }
    if (IsArrayType(t)) {
        int32_t dst;
        if (!slotOf(&dst)) return false;
        CMemoryFrame* dpage = GetPage(dst);
        const CMemoryFrame* spage = GetPage(word);
        // Copying an array onto itself succeeds at once; going on would free the contents that are
        // to be copied.
        if (!dpage || !spage || dst == word) return dpage && spage;
        if (dpage->allocated && !FreeArray(dst)) return false;
        // Freeing the old elements may have run destructors, so the source is looked up again. An
        // unallocated source is a valid empty array and leaves the destination unallocated.
        spage = GetPage(word);
        if (!spage || !spage->allocated) return spage != nullptr;
        ArrayDims dims = {0, 0, 0, 0};
        if (!GetDimensions(word, dims)) return false;
        const int32_t rank = GetPage(word)->rank;
        dpage = GetPage(dst);
        if (!dpage) return false;
        dpage->arrayType = t;
        dpage->elementStruct = record.structNumber;
        // Constructors are not run because CopyArrayContents overwrites the new elements next. The
        // destination gets the source's rank and its counts by level.
        if (!AllocArray(dst, rank, dims, false)) return false;
        return CopyArrayContents(dst, word);
    }
    return false;
}

}  // namespace orvanevm
