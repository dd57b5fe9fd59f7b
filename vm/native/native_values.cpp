/*
 * Gives native code access to VM pages through wrappers, and turns arrays and structs into byte
 * records and back. NativeValues finds a page by number, checks its kind and returns the wrapper
 * cached in the page object, bound afresh to that number. Page operations then go through Live(),
 * which yields null once the number no longer names that page. Strings, structs and inner arrays
 * sit in pages of their own: the parent's slot holds a page number, and reading it leads back
 * through NativeValues to another wrapper. Save and Load follow the same links, nesting each
 * child's record as a size and its bytes.
 */
#include "vm/native/native_values.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "include/bytereader.h"
#include "vm/image/vdbfile.h"
#include "vm/pages/page_message.h"
#include "vm/pages/page_types.h"

namespace orvanevm {

namespace {

constexpr char kArrayRange[] = "データー範囲外のアクセス【IVMArray】";
constexpr char kArrayNoSet[] = "このメンバには設定できない【IVMArray】";
constexpr char kStructRange[] = "データ範囲外のアクセス【 IVMStruct 】";
constexpr char kStructRange2[] = "データー範囲外のアクセス【IVMStruct】";
constexpr char kStructNoSet[] = "このメンバには設定できない【IVMStruct】";
constexpr char kGlobalRange[] = "データー範囲外のアクセス【IVMGlobal】";
constexpr char kGlobalRangeGet[] = "データ範囲外のアクセス【IVMGlobal】";
constexpr char kGlobalNoSet[] = "このメンバには設定できない【IVMGlobal】";
constexpr char kTemporarySet[] =
    "ＨＬＬからIString::Set()が呼ばれましたが、stringの実体は一時オブジェクトです";
constexpr char kArrayLoadError[] = "CmemoryFrameArray::Load()\nError";
constexpr char kStructLoadError[] = "IVMStruct3::Load()\nError";
constexpr char kStructMemberType[] = "メンバに未対応の型が現れました";

// The text goes in as an argument, not as the format, so a percent sign in it is printed as it
// stands.
void Show(const char* text) { ShowPageError("%s", text); }

// Nested records are read recursively; a record may claim any depth, the
// stack may not.
constexpr int kMaxRecordDepth = 64;
// Array and struct loads share this count, so a struct inside an array inside a struct stands at
// depth three.
int g_loadDepth = 0;
struct DepthGuard {
    bool ok;
    // The count goes up even when the load is refused, and the destructor takes it down in either
    // case, so an early return keeps it balanced. Depth 64 still passes, 65 does not.
    DepthGuard() : ok(++g_loadDepth <= kMaxRecordDepth) {}
    ~DepthGuard() { --g_loadDepth; }
};

// Records are built here: words, texts with their NUL and byte runs; the
// block grows by the request plus 256 KiB.
class RecordWriter {
public:
    // Finish hands out a copy, so the scratch block is freed here on success and on every early
    // return of a Save.
    ~RecordWriter() { std::free(data_); }
    bool Word(int32_t w) {
        // Low byte first whatever the host's order: 0x01020304 is stored as 04 03 02 01.
        uint8_t b[4] = {uint8_t(w), uint8_t(uint32_t(w) >> 8), uint8_t(uint32_t(w) >> 16), uint8_t(uint32_t(w) >> 24)};
        return Bytes(b, 4);
    }
    // A null text is written like an empty one, as a single NUL. The array loader relies on this
    // when it compares a missing struct name with "".
    bool Text(const char* t) { return Bytes(t ? t : "", (t ? std::strlen(t) : 0) + 1); }
    bool Bytes(const void* p, size_t n) {
        // size_ stays within kMaxBlockBytes, so the subtraction cannot wrap, while size_ + n could
        // for a huge n.
        if (n > kMaxBlockBytes - size_) return false;
        if (size_ + n > capacity_) {
            // The slack keeps small writes from reallocating each time: a first write of 4 bytes
            // gives a capacity of 262148.
            size_t grown = size_ + n + 256 * 1024;
            // The result is held in q because a failed realloc leaves the old block allocated;
            // data_ must keep pointing to it so that the destructor can free it.
            void* q = std::realloc(data_, grown);
            if (!q) return false;
            data_ = static_cast<uint8_t*>(q);
            capacity_ = grown;
        }
        if (n) std::memcpy(data_ + size_, p, n);
        size_ += n;
        return true;
    }
    // The nested block as its size and bytes; the block is released.
    bool Nested(IMemory* m) {
        // A null block is a nested Save that failed; returning false here carries that failure out
        // to the enclosing Save.
        if (!m) return false;
        bool ok = Word(m->GetSize()) && Bytes(m->GetBuffer(), size_t(m->GetSize()));
        // This call takes over the caller's reference, so the release happens whether or not the
        // write succeeded.
        m->Release();
        return ok;
    }
    IMemory* Finish() {
        // The new block starts with one reference, which passes to the caller of Save.
        auto* m = new (std::nothrow) CIMemory;
        if (!m) return nullptr;
        if (!m->Alloc(int32_t(size_))) {
            m->Release();
            return nullptr;
        }
        if (size_) std::memcpy(m->GetBuffer(), data_, size_);
        return m;
    }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// A length and that many bytes of a nested record.
bool ReadNested(ByteReader* r, const uint8_t** data, int32_t* size) {
    int32_t n;
    if (!r->ReadInt(&n)) return false;
    // A length below one counts as an empty record and succeeds here; the nested load then fails
    // at its tag check.
    if (n < 1) {
        *data = nullptr;
        *size = 0;
        return true;
    }
    // n is at least 1 here, so the cast keeps its value. The check must come before cur moves, or
    // the reader would pass its end.
    if (size_t(n) > r->Remaining()) return false;
    *data = r->cur;
    *size = n;
    // The bytes are not copied: data points into the reader's buffer and is good only as long as
    // that buffer lives.
    r->cur += n;
    return true;
}

// Readers never see a null pointer, even over an empty record.
const uint8_t kNoBytes[1] = {0};

bool IsWordArray(int32_t t) {
    return t == kTypeIntArray || t == kTypeFloatArray || t == kTypeIntLikeArray || t == kTypeBoolArray ||
           t == kTypeLongIntArray;
}

// Common part of the page wrappers.
class PageValue : public PageWrapper {
public:
    // The kind is fixed when the wrapper is made, while the number stays -1 until Bind, which
    // WrapperOf calls before handing the wrapper out.
    PageValue(const NativeValues& ctx, CMemoryFrame* frame) : ctx_(ctx), frame_(frame), kind_(frame->kind) {}
    void Bind(const NativeValues& ctx, int32_t number) {
        ctx_ = ctx;
        number_ = number;
    }

protected:
    CMemoryFrameManager* Pages() const { return ctx_.Pages(); }
    // The page, while the remembered number still names it as a page of the
    // wrapper's kind (a recycled page object may serve another kind).
    CMemoryFrame* Live() const {
        return Pages()->GetPage(number_) == frame_ && frame_->kind == kind_ ? frame_ : nullptr;
    }

    NativeValues ctx_;
    CMemoryFrame* const frame_;
    // Kept apart from frame_->kind, which can change when the page object is reused; Live()
    // compares the two.
    const int32_t kind_;
    int32_t number_ = -1;
};

class CStringWrapper final : public IString, public PageValue {
public:
    using PageValue::PageValue;
    const char* Get() override {
        CMemoryFrame* p = Live();
        // A dead page and an empty block both read as "", so callers get no null. Otherwise the
        // pointer leads straight into the page's block and may go stale once the text changes.
        if (!p || !p->block.data || p->block.size == 0) return "";
        return reinterpret_cast<const char*>(p->block.data);
    }
    void Set(const char* text) override {
        CMemoryFrame* p = Live();
        if (!p) return;
        if (p->temporary) {
            Show(kTemporarySet);
            return;
        }
        Pages()->SetText(number_, text ? text : "");
    }
};

class CVMStructWrapper;

class CVMArrayWrapper final : public IVMArray2, public PageValue {
public:
    using PageValue::PageValue;

    // -1 stands for a dead page here and in GetRank, while GetNumof answers 0.
    int GetType() override { return Live() ? Pages()->GetElementType(number_) : -1; }
    const char* GetStructName() override {
        CMemoryFrame* p = Live();
        return p && p->arrayType == kTypeStructArray ? ctx_.StructName(p->elementStruct) : nullptr;
    }
    int GetNumof() override {
        CMemoryFrame* p = Live();
        return p ? int(p->ElementCount()) : 0;
    }
    int GetRank() override {
        CMemoryFrame* p = Live();
        return p ? p->rank : -1;
    }
    // What comes back depends on the array: the address of the slot for word arrays, an interface
    // pointer for strings, structs and inner arrays. The caller has to cast the void pointer
    // accordingly.
    void* GetElement(int index) override {
        CMemoryFrame* p = Live();
        if (!p) return nullptr;
        const uint32_t n = p->ElementCount();
        if (n == 0) {
            Show(kArrayRange);
            return nullptr;
        }
        // The unsigned compare covers negative indexes too: -1 becomes 4294967295, which is not
        // below n.
        const bool inside = uint32_t(index) < n;
        // Above level 0 the slots hold page numbers of inner arrays whatever arrayType says, so
        // this test must precede the type tests.
        if (p->level > 0) {
            if (!inside) return Show(kArrayRange), nullptr;
            return ctx_.ArrayOf(p->Slots()[index]);
        }
        // A bad index in a non-empty word array gives null without a message; the other kinds
        // report it.
        if (IsWordArray(p->arrayType)) return inside ? &p->Slots()[index] : nullptr;
        if (!inside) return Show(kArrayRange), nullptr;
        if (p->arrayType == kTypeStringArray) return ctx_.StringOf(p->Slots()[index]);
        if (p->arrayType == kTypeStructArray) return ctx_.StructOf(p->Slots()[index]);
        return nullptr;
    }
    bool Set(int index, const void* value) override {
        CMemoryFrame* p = Live();
        if (!p) return false;
        const uint32_t n = p->ElementCount();
        if (n == 0) return Show(kArrayRange), false;
        // These slots hold page numbers. Overwriting one would cut the element's page off from the
        // array, so they are refused.
        if (p->level > 0 || p->arrayType == kTypeStructArray) return Show(kArrayNoSet), false;
        if (uint32_t(index) >= n || !value) return false;
        // The text goes into the page the slot names; the slot itself keeps its number.
        if (p->arrayType == kTypeStringArray)
            return Pages()->SetText(p->Slots()[index], static_cast<const char*>(value));
        // Four raw bytes are copied for every word type, so a float keeps its bit pattern.
        std::memcpy(&p->Slots()[index], value, 4);
        return true;
    }
    bool Alloc(const int* dims, int count) override {
        CMemoryFrame* p = Live();
        if (!p) return false;
        // The old array is freed before the new dimensions are looked at. A count below 1
        // therefore just frees, and a refused list of dimensions leaves the page without an array.
        if (p->allocated && !Pages()->FreeArray(number_)) return false;
        if (count < 1) return true;
        ArrayDims levels;
        // The rank limit is tested before the span is built over dims, and count is at least 1 by
        // now.
        if (!dims || count > kMaxArrayRank || !DimsFromOutermostFirst(std::span<const int32_t>(dims, size_t(count)), levels))
            return false;
        return Pages()->AllocArray(number_, count, levels, true);
    }
    bool Realloc(const int* dims, int count) override {
        CMemoryFrame* p = Live();
        // Only one-dimensional arrays have a defined growth.
        if (!p || count != 1 || !dims || (p->allocated && p->level != 0)) return false;
        const int32_t n = dims[0];
        if (p->allocated) {
            // A size of zero or less means free. On a page with no array the same size succeeds
            // and does nothing, and a positive one becomes a plain Alloc.
            if (n <= 0) return Pages()->FreeArray(number_);
            return Pages()->ReallocArrayPage(number_, n);
        }
        return n > 0 ? Alloc(dims, count) : true;
    }
    bool Free() override {
        CMemoryFrame* p = Live();
        if (p && p->allocated) Pages()->FreeArray(number_);
        // The answer is true even when there was nothing to free; LoadRecord passes it on as its
        // result for an empty array.
        return true;
    }
    IMemory* Save() override;
    bool Load(const void* data, int size) override {
        // Each level reports its own failure, so an error deep in a nested record shows one
        // message per enclosing level, innermost first.
        if (!LoadRecord(data, size)) {
            Show(kArrayLoadError);
            return false;
        }
        return true;
    }

private:
    bool LoadRecord(const void* data, int size);
};

class CVMStructWrapper final : public IVMStruct3, public PageValue {
public:
    using PageValue::PageValue;

    const char* GetName() override {
        CMemoryFrame* p = Live();
        return p ? ctx_.StructNameOfOwner(p->owner) : nullptr;
    }
    int GetNumof() override {
        CMemoryFrame* p = Live();
        return p ? int(p->SlotCount()) : 0;
    }
    int GetMemberType(int index) override {
        CMemoryFrame* p = Live();
        if (!p) return -1;
        // memberTypes and the slots have separate lengths. This bound protects the type lookup;
        // MemberValue and SetMember check the slot bound themselves.
        if (uint32_t(index) >= p->memberTypes.length) return Show(kStructRange), -1;
        return p->memberTypes.data[index];
    }
    void* Get(int index) override {
        CMemoryFrame* p = Live();
        if (!p) return nullptr;
        if (uint32_t(index) >= p->memberTypes.length) return Show(kStructRange), nullptr;
        return MemberValue(ctx_, p, index, kStructRange2);
    }
    bool Set(int index, const void* value) override {
        CMemoryFrame* p = Live();
        if (!p) return false;
        if (uint32_t(index) >= p->memberTypes.length) return Show(kStructRange), false;
        return SetMember(ctx_, p, index, value, kStructNoSet);
    }
    int GetMemberIndex(const char* name) override {
        const StructInfo* s = Definition();
        if (!s || !name) return -1;
        auto it = s->memberIndex.find(name);
        // An unknown name gives -1. GetByName and SetByName pass that on, and the unsigned range
        // check in Get and Set turns it into the range message.
        return it == s->memberIndex.end() ? -1 : it->second;
    }
    void* GetByName(const char* name) override { return Definition() ? Get(GetMemberIndex(name)) : nullptr; }
    bool SetByName(const char* name, const void* value) override {
        return Definition() ? Set(GetMemberIndex(name), value) : false;
    }
    bool Copy(IVMStruct* source) override;
    IMemory* Save() override;
    bool Load(const void* data, int size) override {
        if (!LoadRecord(data, size)) {
            Show(kStructLoadError);
            return false;
        }
        return true;
    }

    // A member's value as Get gives it, for struct and global pages alike.
    static void* MemberValue(const NativeValues& ctx, CMemoryFrame* p, int index, const char* rangeMessage) {
        // The caller must already have checked index against memberTypes.length; only the slot
        // bound is checked below.
        const int32_t t = p->memberTypes.data[index];
        const bool inside = uint32_t(index) < p->SlotCount();
        // Value members come back as the slot's own address, so a write through the pointer
        // changes the page directly. Void gets past this branch and ends as null.
        if (IsValueType(t) && t != kTypeVoid) return inside ? &p->Slots()[index] : nullptr;
        if (t == kTypeString || t == kTypeStruct || IsArrayType(t)) {
            if (!inside) return Show(rangeMessage), nullptr;
            const int32_t e = p->Slots()[index];
            if (t == kTypeString) return ctx.StringOf(e);
            if (t == kTypeStruct) return ctx.StructOf(e);
            return ctx.ArrayOf(e);
        }
        return nullptr;
    }
    static bool SetMember(const NativeValues& ctx, CMemoryFrame* p, int index, const void* value, const char* noSet) {
        const int32_t t = p->memberTypes.data[index];
        // As with struct arrays, the slot holds the number of the member's page and must not be
        // replaced; its contents are changed through the member's own wrapper.
        if (t == kTypeStruct || IsArrayType(t)) return Show(noSet), false;
        if (uint32_t(index) >= p->SlotCount() || !value) return false;
        if (t == kTypeString) return ctx.Pages()->SetText(p->Slots()[index], static_cast<const char*>(value));
        std::memcpy(&p->Slots()[index], value, 4);
        return true;
    }

private:
    const StructInfo* Definition() const {
        // Going through Live() means a non-null definition also proves that the page was alive at
        // this moment.
        CMemoryFrame* p = Live();
        const CVdbFile* image = ctx_.Image();
        if (!p || !image) return nullptr;
        const OwnerEntry* o = image->GetOwnerEntry(p->owner);
        return o && o->kind == OwnerEntry::kStruct ? o->structInfo : nullptr;
    }
    bool LoadRecord(const void* data, int size);
};

// ---------------------------------------------------------------- records

IMemory* CVMArrayWrapper::Save() {
    CMemoryFrame* p = Live();
    if (!p) return nullptr;
    const int32_t type = p->arrayType;
    if (!IsArrayType(type)) {
        Show("IVMArray2::Save()\n未対応の型が現れました");
        return nullptr;
    }
    if (p->level > 0) return nullptr;  // no record layout for deeper arrays
    RecordWriter w;
    const int32_t n = GetNumof();
    // The header is the tag, a zero version, the type, the struct name and the count. An int array
    // of 3 takes 4 + 4 + 4 + 1 + 4 + 12 = 29 bytes, the single byte being the empty name.
    if (!w.Text("ARY") || !w.Word(0) || !w.Word(type) || !w.Text(GetStructName()) || !w.Word(n)) return nullptr;
    for (int32_t i = 0; i < n; ++i) {
        // Page and count are taken anew each turn, because the previous turn may have run a nested
        // Save; no pointer is carried across it.
        p = Live();
        if (!p || uint32_t(i) >= p->ElementCount()) return nullptr;
        const int32_t e = p->Slots()[i];
        if (IsWordArray(type)) {
            if (!w.Word(e)) return nullptr;
        } else if (type == kTypeStringArray) {
            IString* s = ctx_.StringOf(e);
            if (!s || !w.Text(s->Get())) return nullptr;
        } else {
            IVMStruct3* s = ctx_.StructOf(e);
            if (!s || !w.Nested(s->Save())) return nullptr;
        }
    }
    return w.Finish();
}

bool CVMArrayWrapper::LoadRecord(const void* data, int size) {
    DepthGuard depth;
    CMemoryFrame* p = Live();
    // Only arrays of rank one at most can be loaded, as Save writes no record for deeper ones.
    if (!depth.ok || !p || p->rank > 1) return false;
    std::vector<uint8_t> copy;
    // Reading from a private copy lets Alloc and SetText change page memory below even if data
    // points into it.
    if (size > 0 && data) copy.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    ByteReader r(copy.empty() ? kNoBytes : copy.data(), copy.size());
    std::string tag, name;
    int32_t version, type, n;
    if (!r.ReadString(&tag) || tag != "ARY" || !r.ReadInt(&version) || version != 0) return false;
    if (!r.ReadInt(&type)) return false;
    // The page's own type decides; a record cannot turn an array into another type.
    if (type != p->arrayType) {
        Show("IVMArray2::Load()\nオブジェクト型が一致しません");
        return false;
    }
    if (!r.ReadString(&name)) return false;
    const char* own = GetStructName();
    if (name != (own ? own : "")) {
        Show("IVMArray2::Load()\n構造体名が一致しません");
        return false;
    }
    if (!r.ReadInt(&n)) return false;
    // An empty record empties the array and counts as success.
    if (n < 1) return Free();
    // Every element takes at least one byte (a text's NUL) or four: refuse a
    // count the record cannot hold before allocating (and constructing) it.
    const size_t least = type == kTypeStringArray ? 1 : 4;
    // Dividing avoids an overflowing product: with 39 bytes left a word array may claim 39 / 4 = 9
    // elements, so 10 is refused.
    if (uint64_t(n) > r.Remaining() / least) return false;
    const int dims[1] = {n};
    // The previous contents go here. A failure later in the loop leaves the new array with the
    // elements read so far.
    if (!Alloc(dims, 1)) return false;
    for (int32_t i = 0; i < n; ++i) {
        p = Live();
        if (!p || uint32_t(i) >= p->ElementCount()) return false;
        if (IsWordArray(type)) {
            int32_t word;
            if (!r.ReadInt(&word) || !Set(i, &word)) return false;
        } else if (type == kTypeStringArray) {
            std::string text;
            if (!r.ReadString(&text) || !Pages()->SetText(p->Slots()[i], text)) return false;
        } else {
            const uint8_t* bytes;
            int32_t len;
            if (!ReadNested(&r, &bytes, &len)) return false;
            IVMStruct3* s = ctx_.StructOf(p->Slots()[i]);
            // The nested Load makes its own copy of the bytes and its own DepthGuard.
            if (!s || !s->Load(bytes, len)) return false;
        }
    }
    return true;
}

IMemory* CVMStructWrapper::Save() {
    const StructInfo* def = Definition();
    CMemoryFrame* p = Live();
    if (!def || !p) return nullptr;
    RecordWriter w;
    const int32_t m = int32_t(def->members.size());
    // Tag, zero version, name and member count come first, then a type word and a value per
    // member. A struct "P" with two ints takes 4 + 4 + 2 + 4 + 2 * 8 = 30 bytes.
    if (!w.Text("SCT") || !w.Word(0) || !w.Text(def->name.c_str()) || !w.Word(m)) return nullptr;
    for (int32_t i = 0; i < m; ++i) {
        p = Live();
        if (!p) return nullptr;
        const int32_t t = def->members[i].type;
        const bool inside = uint32_t(i) < p->SlotCount();
        // The same set of types is accepted in LoadRecord, so the two tests must change together.
        if (!(IsValueType(t) || t == kTypeString || t == kTypeStruct || (IsArrayType(t) && t != kTypeIntLikeArray))) {
            Show("IVMStruct3::Save()\nメンバに未対応の型が現れました");
            return nullptr;
        }
        if (!inside || !w.Word(t)) return nullptr;
        const int32_t e = p->Slots()[i];
        if (IsValueType(t)) {
            if (!w.Word(e)) return nullptr;
        } else if (t == kTypeString) {
            IString* s = ctx_.StringOf(e);
            if (!s || !w.Text(s->Get())) return nullptr;
        } else if (t == kTypeStruct) {
            IVMStruct3* s = ctx_.StructOf(e);
            if (!s || !w.Nested(s->Save())) return nullptr;
        } else {
            IVMArray2* a = ctx_.ArrayOf(e);
            if (!a || !w.Nested(a->Save())) return nullptr;
        }
    }
    return w.Finish();
}

bool CVMStructWrapper::LoadRecord(const void* data, int size) {
    DepthGuard depth;
    // Members are filled in place: the struct page must already exist, and its definition supplies
    // the name and count the record has to match.
    const StructInfo* def = Definition();
    if (!depth.ok || !def) return false;
    std::vector<uint8_t> copy;
    if (size > 0 && data) copy.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    ByteReader r(copy.empty() ? kNoBytes : copy.data(), copy.size());
    std::string tag, name;
    int32_t version, m;
    if (!r.ReadString(&tag) || tag != "SCT" || !r.ReadInt(&version) || version != 0) return false;
    if (!r.ReadString(&name)) return false;
    if (name != def->name) {
        Show("IVMStruct3::Load()\nロード先と元の構造体名が一致しません");
        return false;
    }
    if (!r.ReadInt(&m)) return false;
    if (m != int32_t(def->members.size())) {
        Show("IVMStruct3::Load()\nメンバの個数が一致しません");
        return false;
    }
    for (int32_t i = 0; i < m; ++i) {
        CMemoryFrame* p = Live();
        // Both lengths are needed, one for the declared type and one for the slot. The page is
        // looked up again because a nested Load may have run since the last member.
        if (!p || uint32_t(i) >= p->SlotCount() || uint32_t(i) >= p->memberTypes.length) return false;
        const int32_t declared = p->memberTypes.data[i];
        int32_t t;
        if (!r.ReadInt(&t)) return false;
        // The record's type decides how its bytes read; a page-holding member
        // is only ever written through a page of its own kind, so a record
        // that disagrees with the definition cannot reach into other pages.
        if (IsValueType(t)) {
            int32_t word;
            // Record and member need only both be value types, not the same one; the four bytes go
            // in without conversion.
            if (!r.ReadInt(&word) || !IsValueType(declared) || !Set(i, &word)) return false;
        } else if (t == kTypeString) {
            std::string text;
            if (!r.ReadString(&text) || declared != kTypeString) return false;
            if (!Pages()->SetText(p->Slots()[i], text)) return false;
        } else if (t == kTypeStruct || (IsArrayType(t) && t != kTypeIntLikeArray)) {
            const uint8_t* bytes;
            int32_t len;
            if (!ReadNested(&r, &bytes, &len)) return false;
            if (t == kTypeStruct) {
                IVMStruct3* s = declared == kTypeStruct ? ctx_.StructOf(p->Slots()[i]) : nullptr;
                if (!s || !s->Load(bytes, len)) return false;
            } else {
                // Any array type passes here; the array's own LoadRecord compares the exact type.
                IVMArray2* a = IsArrayType(declared) ? ctx_.ArrayOf(p->Slots()[i]) : nullptr;
                if (!a || !a->Load(bytes, len)) return false;
            }
        } else {
            Show("IVMStruct3::Load()\nメンバに未対応の型が現れました");
            return false;
        }
    }
    return true;
}

bool CVMStructWrapper::Copy(IVMStruct* source) {
    const char* dst = GetName();
    const char* src = source ? source->GetName() : nullptr;
    // The names are compared as pointers. Wrappers on one image get the same StructInfo string for
    // the same struct, so equal pointers mean one definition, while equal text in another buffer
    // is refused. The test for a null dst catches two dead pages, whose null names would match.
    if (!source || dst != src || !dst) {
        ShowPageError("IVMStruct3::Copy()\nDest 【 %s 】 <- Src 【 %s 】\n異なる構造体同士のコピーが行われようとしました",
                      dst ? dst : "(null)", src ? src : "(null)");
        return false;
    }
    const StructInfo* def = Definition();
    if (!def) return false;
    // Members are copied one by one in definition order, so a failure leaves the earlier ones
    // already changed.
    for (int32_t i = 0; i < int32_t(def->members.size()); ++i) {
        const int32_t t = def->members[i].type;
        if (IsValueType(t) && t != kTypeVoid) {
            CMemoryFrame* p = Live();
            const void* from = source->Get(i);
            if (!p || !from || uint32_t(i) >= p->SlotCount()) return false;
            std::memcpy(&p->Slots()[i], from, 4);
        } else if (t == kTypeString) {
            auto* to = static_cast<IString*>(Get(i));
            auto* from = static_cast<IString*>(source->Get(i));
            if (!to || !from) return false;
            to->Set(from->Get());
        } else if (t == kTypeStruct) {
            auto* to = static_cast<IVMStruct3*>(Get(i));
            auto* from = static_cast<IVMStruct*>(source->Get(i));
            // A null from is handled by the nested Copy, which reports it as "(null)" and returns
            // false.
            if (!to || !to->Copy(from)) return false;
        } else {
            // Array members end up here as well, so a struct containing one cannot be copied as a
            // whole.
            ShowPageError("%s", "IVMStruct3::Copy()\nメンバに未対応の型が現れました");
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- globals

class CVMGlobalWrapper final : public IVMGlobal, public PageValue {
public:
    using PageValue::PageValue;
    const char* GetName(int index) override {
        // Names come from the image and not from the page, so this works without a live global
        // page.
        const CVdbFile* image = ctx_.Image();
        if (!image || uint32_t(index) >= image->globals.size()) return Show(kGlobalRange), nullptr;
        return image->globals[index].name.c_str();
    }
    int GetNumof() override {
        CMemoryFrame* p = Live();
        return p ? int(p->SlotCount()) : 0;
    }
    int GetType(int index) override {
        CMemoryFrame* p = Live();
        return p ? p->MemberType(uint32_t(index)) : -1;
    }
    void* Get(int index) override {
        CMemoryFrame* p = Live();
        if (!p) return nullptr;
        if (uint32_t(index) >= p->memberTypes.length) return Show(kGlobalRangeGet), nullptr;
        return CVMStructWrapper::MemberValue(ctx_, p, index, kGlobalRange);
    }
    bool Set(int index, const void* value) override {
        CMemoryFrame* p = Live();
        if (!p) return false;
        // The bound has to be checked here, because SetMember reads the member's type before it
        // looks at the slot count.
        if (uint32_t(index) >= p->memberTypes.length) return Show(kGlobalRange), false;
        return CVMStructWrapper::SetMember(ctx_, p, index, value, kGlobalNoSet);
    }
};

template <class W, class I>
I* WrapperOf(const NativeValues& ctx, int32_t number, int32_t kind, PageWrapperSlot slot) {
    CMemoryFrame* page = ctx.Pages()->GetPage(number);
    if (!page || page->kind != kind) return nullptr;
    // A reference to the page's own slot, so the wrapper made below is stored in the page and
    // found again next time.
    PageWrapper*& cached = page->wrappers[slot];
    if (!cached) {
        cached = new (std::nothrow) W(ctx, page);
        if (!cached) return nullptr;
    }
    // The cast holds only because each slot is used with a single wrapper class; a new wrapper
    // type needs a slot of its own.
    W* w = static_cast<W*>(cached);
    // Binding happens on cached wrappers too, since the page object may have come back under
    // another number.
    w->Bind(ctx, number);
    return w;
}

}  // namespace

// ---------------------------------------------------------------- NativeValues

IString* NativeValues::StringOf(int32_t p) const {
    return WrapperOf<CStringWrapper, IString>(*this, p, kStringPage, kStringWrapper);
}
IVMArray2* NativeValues::ArrayOf(int32_t p) const {
    return WrapperOf<CVMArrayWrapper, IVMArray2>(*this, p, kArrayPage, kArrayWrapper);
}
IVMStruct3* NativeValues::StructOf(int32_t p) const {
    return WrapperOf<CVMStructWrapper, IVMStruct3>(*this, p, kStructPage, kStructWrapper);
}
IVMGlobal* NativeValues::Global() const {
    const int32_t g = pages_->GlobalPageNumber();
    if (g < 0) return nullptr;
    return WrapperOf<CVMGlobalWrapper, IVMGlobal>(*this, g, kGlobalPage, kGlobalWrapper);
}

// Takes an owner number, whereas StructName takes a struct number. Both return text held by the
// image, valid only as long as the image is.
const char* NativeValues::StructNameOfOwner(int32_t owner) const {
    const OwnerEntry* o = image_ ? image_->GetOwnerEntry(owner) : nullptr;
    return o && o->kind == OwnerEntry::kStruct && o->structInfo ? o->structInfo->name.c_str() : nullptr;
}

const char* NativeValues::StructName(int32_t structNumber) const {
    const StructInfo* s = image_ ? image_->GetStruct(structNumber) : nullptr;
    return s ? s->name.c_str() : nullptr;
}

// ---------------------------------------------------------------- small interfaces

int CIMemory::Release() {
    if (--refCount_ > 0) return refCount_;
    // No member may be touched after this, hence the literal 0. Blocks must come from new, which
    // the private destructor helps to enforce.
    delete this;
    return 0;
}

// Without an image there are zero messages, and Get answers null.
int CVMGameMsg::GetNumof() { return image_ ? int(image_->messages.size()) : 0; }
const char* CVMGameMsg::Get(int index) { return image_ ? image_->GetMessage(index) : nullptr; }

bool CVMSetTraceCallBack::SetTraceCallback(IVMTraceCallback* callback) {
    if (!callback) {
        // Null puts the built-in dummy back instead of storing null, which keeps Current() usable
        // without a check.
        current_ = &dummy_;
        return true;
    }
    // The callback is stored before the debug test, so it stays installed even when false is
    // returned. It must also be in place before EnterStepLoop, as the step loop calls Current().
    current_ = callback;
    if (!machine_ || !machine_->IsDebugMode()) return false;
    machine_->EnterStepLoop();
    return true;
}

}  // namespace orvanevm
