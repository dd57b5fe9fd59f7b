/*
 * Saves a running virtual machine to a byte payload and rebuilds the machine from one, across
 * format versions 0 to kResumeVersion. The writing side emits header, comments, code position,
 * stacks, page table and function names in a fixed order that the reading side must follow field
 * by field, with the same version tests. Loading runs in three stages: parse into a staged copy,
 * check that copy against the running program, then replace the machine's pages and stacks.
 * Comments sit ahead of the machine state, so they can be read or replaced without parsing the
 * rest.
 */
#include "vm/saves/resume_save.h"

#include <new>

#include <cstring>

#include "vm/machine/pellam_vm.h"
#include "vm/saves/save_bytes.h"
#include "vm/saves/save_io.h"
#include "base/strutil.h"
#include "base/usernotice.h"

namespace orvanevm::saves {

namespace {

constexpr char kMagic[] = "RSM";

// FromTop(0) is the newest entry, so counting k down lists the oldest first: with three entries it
// reads FromTop(2), FromTop(1), FromTop(0). The file and the staged lists keep this order, which
// is why the checks find the current frame at back().
std::vector<int32_t> StackBottomFirst(const FixedStack& s) {
    std::vector<int32_t> out;
    for (int32_t k = s.Count() - 1; k >= 0; --k) out.push_back(s.FromTop(k));
    return out;
}

// ---------------------------------------------------------------- writing

class Writer {
public:
    Writer(CPellamVM& vm, int32_t version) : vm_(vm), image_(vm.Image()), version_(version) {}

    // Writes a code offset so that it survives functions moving between program builds. From
    // version 4 on, the raw offset is followed by the function's name, the distance from its entry
    // and its CRC. For a function entered at 1200, offset 1234 is stored as 1234, name, 34, CRC;
    // if the function later starts at 1500, the reader arrives at 1534.
    bool CodePosition(int32_t offset) {
        if (version_ < 4) {
            b.Int(offset);
            return true;
        }
        b.Int(offset);
        // Negative offsets are marker values that belong to no function, so nothing follows them.
        // The reader stops at the same test, and the two must stay in step or every later field
        // shifts.
        if (offset < 0) return true;
        const FunctionInfo* fn = image_.FindFunctionAt(offset);
        if (!fn) {
            base::ShowErrorMessage("ＩＰ変換に失敗しました");
            return false;
        }
        b.Text(fn->name);
        b.Int(offset - fn->entry);
        b.Int(static_cast<int32_t>(fn->crc));
        return true;
    }

    // A list is its count followed by one word per entry, the layout Reader::Words expects.
    void Stack(const std::vector<int32_t>& list) {
        b.Int(static_cast<int32_t>(list.size()));
        for (int32_t v : list) b.Int(v);
    }

    // An unknown function number becomes the empty name, which the reader turns back into "no
    // function" for local pages. The returned pointer refers into the image and is valid only as
    // long as the image is.
    const char* FunctionName(int32_t f) const {
        const FunctionInfo* fn = image_.GetFunction(f);
        return fn ? fn->name.c_str() : "";
    }

    void Types(const CMemoryFrame& page) {
        b.Int(static_cast<int32_t>(page.memberTypes.length));
        for (uint32_t k = 0; k < page.memberTypes.length; ++k) b.Int(page.memberTypes.data[k]);
    }

    // Writes one slot of the page table: the kind, the fields that kind needs, then the block size
    // and its raw bytes. An empty slot is the single word -1, so slot positions, and with them
    // page numbers, are preserved.
    bool Page(const CMemoryFrame* page) {
        if (!page) {
            b.Int(-1);
            return true;
        }
        const CMemoryFrameManager& pages = vm_.Pages();
        b.Int(page->kind);
        // Each version test in this switch has a twin in Reader::Page. A new field needs a higher
        // version number and a test on both sides, otherwise older files no longer parse.
        if (version_ >= 1) b.Int(page->refCount);
        switch (page->kind) {
            case kGlobalPage:
                b.Int(-1);
                Types(*page);
                break;
            case kLocalPage:
                // From version 5 on, functions and structs are stored by name instead of by
                // number, so a program whose tables were renumbered can still resolve them.
                if (version_ >= 5) b.Text(FunctionName(page->owner));
                else b.Int(page->owner);
                Types(*page);
                if (version_ >= 8) b.Int(page->thisPage);
                break;
            case kStringPage:
                b.Int(page->temporary ? 1 : 0);
                break;
            case kArrayPage: {
                b.Int(page->level);
                b.Int(page->arrayType);
                const StructInfo* s = image_.GetStruct(page->elementStruct);
                if (version_ >= 5) b.Text(s ? s->name : std::string());
                else b.Int(page->elementStruct);
                b.Int(page->rank);
                b.Int(page->allocated ? 1 : 0);
                break;
            }
            case kStructPage: {
                // A struct page's owner is an index into the table of all page owners, where
                // structs begin at FirstStructIndex(). Subtracting that gives the struct's number
                // in the image: with structs starting at 40, owner 43 is struct 3.
                const PageOwner* def = pages.GetStructDefinition(page);
                const StructInfo* s = image_.GetStruct(page->owner - vm_.Program().FirstStructIndex());
                // A struct page without a definition cannot be described in the file, so the whole
                // save is given up. The bytes already written stay in the builder and are never
                // handed to the caller.
                if (!def || !s) return false;
                if (version_ >= 5) {
                    b.Text(FunctionName(def->constructor));
                    b.Text(FunctionName(def->destructor));
                } else {
                    b.Int(def->constructor);
                    b.Int(def->destructor);
                }
                if (version_ >= 2) b.Int(page->destructorRun ? 1 : 0);
                if (version_ >= 5) b.Text(s->name);
                else b.Int(page->owner);
                Types(*page);
                break;
            }
            default:
                return false;
        }
        b.Int(static_cast<int32_t>(page->block.size));
        b.Bytes(page->block.data, page->block.size);
        return true;
    }

    // Public because BuildResumePayload writes the plain fields straight into the same buffer,
    // between calls to the methods above.
    ByteBuilder b;

private:
    CPellamVM& vm_;
    const CVdbFile& image_;
    int32_t version_;
};

// ---------------------------------------------------------------- reading

struct StagedPage {
    bool present = false;
    int32_t kind = -1;
    // Version 0 files carry no count, so their pages are taken as held once; the layout check
    // refuses anything below 1.
    int32_t refCount = 1;
    int32_t owner = -1;
    std::vector<int32_t> memberTypes;
    int32_t thisPage = -1;
    bool temporary = false;
    int32_t level = -1;
    int32_t arrayType = -1;
    int32_t elementStruct = -1;
    int32_t rank = -1;
    bool allocated = false;
    bool destructorRun = false;
    std::vector<uint8_t> data;

    // Copies the word out with memcpy because the byte buffer is not an array of int32_t. There is
    // no range check: k must be below Words().
    int32_t Word(size_t k) const {
        int32_t w;
        std::memcpy(&w, data.data() + 4 * k, 4);
        return w;
    }
    size_t Words() const { return data.size() / 4; }
    // An array that was not allocated has no elements, whatever its block holds, so it owns no
    // pages either.
    size_t Elements() const { return allocated ? Words() : 0; }
};

// Everything a payload says about the machine, before any of it is applied. The stacks are listed
// bottom first, and numbers in pages and stacks that refer to pages are indexes into the pages
// list.
struct StagedState {
    int32_t version = 0;
    int32_t ip = 0;
    std::vector<int32_t> values, locals, kinds, thisPages, returns;
    int32_t globalPage = -1;
    std::vector<StagedPage> pages;
    // Tells a file that brought no name table (before version 6) from one whose table is empty.
    // Only with a table are function values renumbered.
    bool hasFunctionNames = false;
    std::vector<std::string> functionNames;
};

class Reader {
public:
    Reader(CPellamVM& vm, std::span<const uint8_t> payload) : vm_(vm), image_(vm.Image()), r_(payload) {}

    // Magic, version and key; the messages of the last two are shown.
    bool Head(std::string_view key, bool messages, int32_t* version) {
        std::string magic, fileKey;
        // A wrong magic is refused without a message even when messages are wanted; only the
        // version and key tests report.
        if (!r_.Text(&magic) || magic != kMagic) return false;
        if (!r_.Int(version)) return false;
        if (*version > kResumeVersion || *version < 0) {
            if (messages) base::ShowErrorMessage("このセーブデータバージョン【 %d 】は未対応です", *version);
            return false;
        }
        if (!r_.Text(&fileKey)) return false;
        if (fileKey != key) {
            if (messages) base::ShowErrorMessage("セーブファイルのキーコードが一致しません");
            return false;
        }
        return true;
    }

    // Comments exist from version 7 on; older files have nothing to skip here. A null out still
    // reads past the texts, which is how loading gets to the machine state behind them.
    bool Comments(int32_t version, std::vector<std::string>* out) {
        if (version < 7) return true;
        int32_t n;
        if (!r_.Int(&n) || n < 0) return false;
        for (int32_t k = 0; k < n; ++k) {
            std::string t;
            if (!r_.Text(&t)) return false;
            if (out) out->push_back(std::move(t));
        }
        return true;
    }

    // Reads the machine state in the order BuildResumePayload wrote it. Only the staged state is
    // filled; the machine is consulted for its code length and its names but not changed. A
    // mismatch result comes solely from Position and is passed on unchanged, so the caller can
    // tell changed code from a damaged file.
    ResumeLoadResult State(int32_t version, StagedState* s, std::string* detail) {
        s->version = version;
        ResumeLoadResult pos = Position(version, &s->ip, detail);
        if (pos != ResumeLoadResult::kLoaded) return pos;
        // The instruction pointer lies behind a call inside the code, never outside it.
        if (s->ip < 0 || s->ip >= vm_.CodeLength()) return ResumeLoadResult::kFailed;
        int32_t reserved;
        if (!r_.Int(&reserved)) return ResumeLoadResult::kFailed;
        if (!Words(kResumeValueLimit, &s->values)) return ResumeLoadResult::kFailed;
        // Before version 4 the return stack came right after the values and held bare offsets.
        // Later versions place it behind the three other stacks and store each entry as a full
        // code position.
        if (version < 4) {
            if (!Words(kResumeStackLimit, &s->returns)) return ResumeLoadResult::kFailed;
            for (int32_t v : s->returns)
                if (!ReturnInside(v)) return ResumeLoadResult::kFailed;
        }
        if (!Words(kResumeStackLimit, &s->locals) || !Words(kResumeStackLimit, &s->kinds) ||
            !Words(kResumeStackLimit, &s->thisPages))
            return ResumeLoadResult::kFailed;
        if (version >= 4) {
            int32_t n;
            if (!r_.Int(&n) || n < 0 || n > kResumeStackLimit) return ResumeLoadResult::kFailed;
            for (int32_t k = 0; k < n; ++k) {
                int32_t v;
                ResumeLoadResult p = Position(version, &v, detail);
                if (p != ResumeLoadResult::kLoaded) return p;
                if (!ReturnInside(v)) return ResumeLoadResult::kFailed;
                s->returns.push_back(v);
            }
        }
        int32_t pairs, n;
        if (!r_.Int(&s->globalPage) || !r_.Int(&reserved) || !r_.Int(&pairs)) return ResumeLoadResult::kFailed;
        // Each pair takes 8 bytes, and its content is skipped. Dividing the remaining size,
        // instead of multiplying the count, keeps the test free of overflow: 20 bytes left allow 2
        // pairs, so a count of 3 is refused before the seek.
        if (pairs < 0 || r_.Remaining() / 8 < static_cast<size_t>(pairs)) return ResumeLoadResult::kFailed;
        r_.Seek(r_.Position() + static_cast<size_t>(pairs) * 8);
        // Even an empty slot takes 4 bytes for its kind, so the remaining size limits the number
        // of pages. This stops a damaged count from asking for a huge table in the resize below.
        if (!r_.Int(&n) || n < 0 || r_.Remaining() / 4 < static_cast<size_t>(n)) return ResumeLoadResult::kFailed;
        s->pages.resize(static_cast<size_t>(n));
        for (StagedPage& page : s->pages)
            if (!Page(version, &page)) return ResumeLoadResult::kFailed;
        if (version >= 6) {
            // The count needs no upper limit, since nothing is allocated from it: the loop adds
            // one name at a time and ends with a failure when the data runs out.
            if (!r_.Int(&n) || n < 0) return ResumeLoadResult::kFailed;
            s->hasFunctionNames = true;
            for (int32_t k = 0; k < n; ++k) {
                std::string t;
                if (!r_.Text(&t)) return ResumeLoadResult::kFailed;
                s->functionNames.push_back(std::move(t));
            }
        }
        return ResumeLoadResult::kLoaded;
    }

    std::span<const uint8_t> Rest() const { return r_.Rest(); }

private:
    // A return entry is either one of the two markers or an offset inside the code. Any other
    // negative number is refused.
    bool ReturnInside(int32_t v) const {
        return v == kReturnToMain || v == kReturnToCaller || (v >= 0 && v < vm_.CodeLength());
    }

    // Reads a counted list of words. The count is tested against both the limit and the bytes left
    // before anything is allocated.
    bool Words(int32_t limit, std::vector<int32_t>* out) {
        int32_t n;
        if (!r_.Int(&n) || n < 0 || n > limit || r_.Remaining() / 4 < static_cast<size_t>(n)) return false;
        out->resize(static_cast<size_t>(n));
        // The results of Int can be ignored because the test above has already made sure that n
        // words are there.
        for (int32_t& v : *out) r_.Int(&v);
        return true;
    }

    // Reverses Writer::CodePosition. For version 4 and later the stored raw offset only decides
    // whether a function follows; the real position is computed from the function's present entry
    // plus the stored distance.
    ResumeLoadResult Position(int32_t version, int32_t* out, std::string* detail) {
        int32_t offset;
        if (!r_.Int(&offset)) return ResumeLoadResult::kFailed;
        if (version < 4 || offset < 0) {
            *out = offset;
            return ResumeLoadResult::kLoaded;
        }
        std::string name;
        int32_t inside, crc;
        if (!r_.Text(&name) || !r_.Int(&inside) || !r_.Int(&crc)) return ResumeLoadResult::kFailed;
        int32_t f;
        if (!image_.FindFunctionNumber(name, &f)) return ResumeLoadResult::kFailed;
        const FunctionInfo* fn = image_.GetFunction(f);
        if (!fn) return ResumeLoadResult::kFailed;
        // A different CRC means the function's code has changed, so a distance into it no longer
        // points at the same instruction. The name and both CRCs go to detail for the error
        // report.
        if (fn->crc != static_cast<uint32_t>(crc)) {
            *detail = base::FormatString("%s 元CRC %08x セーブデータCRC %08x", name.c_str(), fn->crc,
                                   static_cast<uint32_t>(crc));
            return ResumeLoadResult::kMismatch;
        }
        if (inside < 0) return ResumeLoadResult::kFailed;
        // The sum is formed in 64 bits, so a large stored distance cannot overflow before the
        // range test.
        const int64_t at = int64_t{fn->entry} + inside;
        if (at < 0 || at >= vm_.CodeLength()) return ResumeLoadResult::kFailed;
        *out = static_cast<int32_t>(at);
        return ResumeLoadResult::kLoaded;
    }

    // Member types have no fixed limit; the number of bytes left is the only bound.
    bool Types(std::vector<int32_t>* out) { return Words(0x7FFFFFFF, out); }

    bool Flag(bool* out) {
        int32_t v;
        if (!r_.Int(&v)) return false;
        *out = v != 0;
        return true;
    }

    // Reads one slot as Writer::Page wrote it and translates names or old numbers into the numbers
    // of the running program. Anything the running program doesn't know fails the load here,
    // before layouts are compared.
    bool Page(int32_t version, StagedPage* p) {
        if (!r_.Int(&p->kind)) return false;
        // An empty slot stays in the list with present false, so the pages after it keep their
        // numbers.
        if (p->kind == -1) return true;
        if (p->kind < kGlobalPage || p->kind > kStructPage) return false;
        p->present = true;
        if (version >= 1 && !r_.Int(&p->refCount)) return false;
        const PageProgram& program = vm_.Program();
        std::string name;
        int32_t word;
        switch (p->kind) {
            case kGlobalPage:
                // The stored owner word is read only to move past it; the owner of the globals
                // page comes from the running program.
                if (!r_.Int(&word) || !Types(&p->memberTypes)) return false;
                p->owner = program.GlobalsIndex();
                break;
            case kLocalPage:
                if (version >= 5) {
                    if (!r_.Text(&name)) return false;
                    // The empty name marks a frame without a function. Layout then allows it to
                    // hold value types only.
                    if (name.empty()) p->owner = -1;
                    else if (!image_.FindFunctionNumber(name, &p->owner)) return false;
                } else {
                    if (!r_.Int(&p->owner)) return false;
                    if (p->owner != -1 && !image_.GetFunction(p->owner)) return false;
                }
                if (!Types(&p->memberTypes)) return false;
                if (version >= 8 && !r_.Int(&p->thisPage)) return false;
                break;
            case kStringPage:
                if (!Flag(&p->temporary)) return false;
                break;
            case kArrayPage:
                if (!r_.Int(&p->level) || !r_.Int(&p->arrayType)) return false;
                if (version >= 5) {
                    if (!r_.Text(&name)) return false;
                    p->elementStruct = name.empty() ? -1 : image_.FindStructNumber(name);
                    if (!name.empty() && p->elementStruct < 0) return false;
                } else {
                    if (!r_.Int(&p->elementStruct)) return false;
                    if (p->elementStruct != -1 && !image_.GetStruct(p->elementStruct)) return false;
                }
                if (!r_.Int(&p->rank) || !Flag(&p->allocated)) return false;
                break;
            case kStructPage: {
                if (version >= 5) {
                    // The constructor and destructor are read to reach the next field and then
                    // dropped, so the second may overwrite the first.
                    if (!r_.Text(&name) || !r_.Text(&name)) return false;
                } else if (!r_.Int(&word) || !r_.Int(&word)) {
                    return false;
                }
                if (version >= 2 && !Flag(&p->destructorRun)) return false;
                int32_t s;
                if (version >= 5) {
                    if (!r_.Text(&name)) return false;
                    s = image_.FindStructNumber(name);
                } else {
                    if (!r_.Int(&word)) return false;
                    s = word - program.FirstStructIndex();
                }
                // Both branches meet here: whether the struct came by name or by number, it must
                // exist in the running program before it becomes an owner index.
                if (!program.GetStruct(s)) return false;
                p->owner = program.FirstStructIndex() + s;
                if (!Types(&p->memberTypes)) return false;
                break;
            }
        }
        int32_t size;
        if (!r_.Int(&size) || size < 0) return false;
        return r_.Bytes(static_cast<size_t>(size), &p->data);
    }

    CPellamVM& vm_;
    const CVdbFile& image_;
    ByteParser r_;
};

// ---------------------------------------------------------------- checks

// Everything the machine will rely on, checked before anything changes: page
// layouts equal the running definitions, every owned page is of the kind its
// slot says, ownership has no cycles, the stacks name pages of the right kind.
class Checker {
public:
    Checker(CPellamVM& vm, StagedState& s) : program_(vm.Program()), s_(s) {}

    // The order matters. Layout must pass for every page before Acyclic runs, because Owned reads
    // one word per member type and relies on the block being exactly that long.
    bool Run() {
        for (StagedPage& p : s_.pages)
            if (p.present && !Layout(p)) return false;
        if (!IsKind(s_.globalPage, kGlobalPage)) return false;
        // The last entry is the frame being executed and must be a real local page. Entries below
        // it may be -1, as the loop that follows allows.
        if (s_.locals.empty() || !IsKind(s_.locals.back(), kLocalPage)) return false;
        for (int32_t v : s_.locals)
            if (v != -1 && !IsKind(v, kLocalPage)) return false;
        for (int32_t v : s_.thisPages)
            if (!IsKind(v, kStructPage)) return false;
        for (int32_t v : s_.kinds)
            if (v != kCallEntry && v != kCallFunction && v != kCallMethod && v != kCallBase && v != kCallNested)
                return false;
        return Acyclic();
    }

private:
    // Gives null for -1, for numbers beyond the table and for empty slots, so callers need only
    // this one test before using a page number from the file.
    const StagedPage* Get(int32_t n) const {
        return n >= 0 && static_cast<size_t>(n) < s_.pages.size() && s_.pages[n].present ? &s_.pages[n] : nullptr;
    }
    bool IsKind(int32_t n, int32_t kind) const {
        const StagedPage* p = Get(n);
        return p && p->kind == kind;
    }

    const std::vector<PageVariable>* Definition(const StagedPage& p) const {
        const PageOwner* o = program_.GetOwner(p.owner);
        return o ? &o->variables : nullptr;
    }

    // Tests one page on its own and against the running definition. It takes the page by non-const
    // reference because it gives an empty string block its terminating NUL.
    bool Layout(StagedPage& p) {
        if (p.refCount < 1) return false;  // a page in the table is held by someone
        switch (p.kind) {
            case kStringPage:
                // An empty block is the empty text; any other must hold its NUL.
                if (p.data.empty()) p.data.push_back(0);
                return std::memchr(p.data.data(), 0, p.data.size()) != nullptr;
            case kArrayPage:
                if (p.level < -1 || p.level >= kMaxArrayRank || p.rank < -1 || p.rank > kMaxArrayRank) return false;
                if (!IsArrayType(p.arrayType) || p.data.size() % 4) return false;
                // An allocated array needs a real level, since Owned uses the level to decide
                // whether its elements are pages.
                return !p.allocated || p.level >= 0;
            default: {
                // Every member takes one 4-byte word, so a page with 5 member types must have a
                // block of exactly 20 bytes.
                if (p.data.size() % 4 || p.data.size() / 4 != p.memberTypes.size()) return false;
                if (p.kind == kLocalPage && p.owner < 0) {
                    // A frame without a function holds plain words only.
                    for (int32_t t : p.memberTypes)
                        if (!IsValueType(t)) return false;
                    return p.thisPage == -1 || Get(p.thisPage);
                }
                const std::vector<PageVariable>* def = Definition(p);
                // The saved types must equal the program's current variables in number and order.
                // Adding, removing or retyping a variable therefore makes older files with such a
                // page unloadable.
                if (!def || def->size() != p.memberTypes.size()) return false;
                for (size_t k = 0; k < def->size(); ++k)
                    if ((*def)[k].type != p.memberTypes[k]) return false;
                return p.kind != kLocalPage || p.thisPage == -1 || Get(p.thisPage);
            }
        }
    }

    // The pages a page owns, each checked against the kind its slot implies.
    bool Owned(int32_t n, std::vector<int32_t>* out) const {
        const StagedPage& p = s_.pages[static_cast<size_t>(n)];
        out->clear();
        if (p.kind == kStringPage) return true;
        if (p.kind == kArrayPage) {
            // Elements are page numbers when the array has further levels below it, or when it is
            // an innermost array of strings or structs. Otherwise they are plain values and must
            // not be followed.
            const bool pages = p.level > 0 || p.arrayType == kTypeStringArray || p.arrayType == kTypeStructArray;
            if (!pages) return true;
            for (size_t k = 0; k < p.Elements(); ++k) {
                const int32_t e = p.Word(k);
                if (e == -1) continue;
                const StagedPage* q = Get(e);
                if (!q) return false;
                // Each level must lead to the next lower one. A two-dimensional string array is a
                // page of level 1 whose elements are array pages of level 0, whose elements in
                // turn are string pages.
                if (p.level > 0) {
                    if (q->kind != kArrayPage || q->level != p.level - 1) return false;
                } else if (p.arrayType == kTypeStringArray) {
                    if (q->kind != kStringPage) return false;
                } else if (q->kind != kStructPage || q->owner != program_.FirstStructIndex() + p.elementStruct) {
                    return false;
                }
                out->push_back(e);
            }
            return true;
        }
        const std::vector<PageVariable>* def = Definition(p);
        for (size_t k = 0; k < p.memberTypes.size(); ++k) {
            const int32_t t = p.memberTypes[k];
            const int32_t e = p.Word(k);
            // A member is followed only if its type refers to a page; -1 in such a slot means that
            // it holds none.
            if (e == -1 || (t != kTypeString && t != kTypeStruct && !IsArrayType(t))) continue;
            const StagedPage* q = Get(e);
            if (!q) return false;
            if (t == kTypeString && q->kind != kStringPage) return false;
            if (IsArrayType(t) && q->kind != kArrayPage) return false;
            if (t == kTypeStruct) {
                if (q->kind != kStructPage) return false;
                // Struct arguments are shared with the caller; what matters is the layout.
                if (def && k < def->size() && (*def)[k].structNumber >= 0 &&
                    q->owner != program_.FirstStructIndex() + (*def)[k].structNumber)
                    return false;
            }
            out->push_back(e);
        }
        return true;
    }

    // Teardown follows ownership recursively: a cycle would never end.
    bool Acyclic() const {
        enum : uint8_t { kNew, kOpen, kDone };
        std::vector<uint8_t> state(s_.pages.size(), kNew);
        struct Item {
            int32_t page;
            std::vector<int32_t> children;
            size_t next;
        };
        std::vector<Item> stack;
        for (size_t root = 0; root < s_.pages.size(); ++root) {
            // Starting from every page not yet visited also covers pages that no other page owns,
            // and validates the slots of each present page once.
            if (!s_.pages[root].present || state[root] != kNew) continue;
            stack.push_back({static_cast<int32_t>(root), {}, 0});
            if (!Owned(static_cast<int32_t>(root), &stack.back().children)) return false;
            state[root] = kOpen;
            while (!stack.empty()) {
                Item& top = stack.back();
                if (top.next == top.children.size()) {
                    state[static_cast<size_t>(top.page)] = kDone;
                    stack.pop_back();
                    continue;
                }
                // The child number is copied and next advanced before anything is pushed, because
                // push_back may move the items and leave top dangling.
                const int32_t c = top.children[top.next++];
                if (state[static_cast<size_t>(c)] == kOpen) return false;
                if (state[static_cast<size_t>(c)] == kDone) continue;
                state[static_cast<size_t>(c)] = kOpen;
                Item item{c, {}, 0};
                if (!Owned(c, &item.children)) return false;
                stack.push_back(std::move(item));
            }
        }
        return true;
    }

    const PageProgram& program_;
    StagedState& s_;
};

// ---------------------------------------------------------------- commit

bool Commit(CPellamVM& vm, StagedState& s) {
    CMemoryFrameManager& pages = vm.Pages();
    pages.DestroyAllPages();
    for (size_t n = 0; n < s.pages.size(); ++n) {
        StagedPage& sp = s.pages[n];
        if (!sp.present) continue;
        // Each page must get its old number, because slots in other pages and entries on the
        // stacks refer to it by that number.
        CMemoryFrame* page = pages.CreatePageAt(static_cast<int32_t>(n), sp.kind);
        if (!page) return false;
        page->refCount = sp.refCount;
        page->owner = sp.kind == kStringPage || sp.kind == kArrayPage ? -1 : sp.owner;
        page->thisPage = sp.thisPage;
        page->temporary = sp.temporary;
        page->level = sp.level;
        page->arrayType = sp.arrayType;
        page->elementStruct = sp.elementStruct;
        page->rank = sp.rank;
        page->allocated = sp.allocated;
        page->destructorRun = sp.destructorRun;
        if (!page->memberTypes.SetLength(sp.memberTypes.size())) return false;
        if (!sp.memberTypes.empty())
            std::memcpy(page->memberTypes.data, sp.memberTypes.data(), sp.memberTypes.size() * 4);
        // The member types were copied straight into the page, so the manager is told that a
        // layout has changed.
        pages.NoteLayoutChange();
        if (!page->block.SetLength(sp.data.size())) return false;
        if (!sp.data.empty()) std::memcpy(page->block.data, sp.data.data(), sp.data.size());
    }
    // Empty slots at the end of the table count too: the table keeps its size.
    if (!s.pages.empty() && !s.pages.back().present) {
        const int32_t last = static_cast<int32_t>(s.pages.size() - 1);
        // Creating a page in the last slot stretches the table to its saved size; freeing it at
        // once leaves the slot empty. With 10 slots of which the last three are empty, creating
        // and freeing page 9 is enough.
        CMemoryFrame* filler = pages.CreatePageAt(last, kStringPage);
        if (!filler) return false;
        filler->refCount = 0;
        if (!pages.FreePage(last)) return false;
    }
    pages.SetGlobalPageNumber(s.globalPage);

    if (s.hasFunctionNames) {
        // Function values name functions of the saving image: renumber them by name.
        const CVdbFile& image = vm.Image();
        auto remap = [&](int32_t& v) {
            // Zero stays zero. Other values index the saved name table: if 12 was "Foo" and the
            // running image has "Foo" as 15, the slot becomes 15. Values outside the table and
            // names that no longer exist become 0.
            if (v == 0) return;
            int32_t f = -1;
            if (v > 0 && static_cast<size_t>(v) < s.functionNames.size())
                f = image.FindFunctionNumberOrNone(s.functionNames[static_cast<size_t>(v)]);
            v = f >= 0 ? f : 0;
        };
        for (size_t n = 0; n < pages.TableSize(); ++n) {
            CMemoryFrame* page = pages.GetPage(static_cast<int32_t>(n));
            if (!page) continue;
            if (page->kind == kArrayPage) {
                // Only innermost arrays hold function values; on higher levels the slots are page
                // numbers, which must not be renumbered.
                if (page->arrayType != kTypeIntLikeArray || page->level != 0) continue;
                for (uint32_t k = 0; k < page->ElementCount(); ++k) remap(page->Slots()[k]);
            } else if (page->kind != kStringPage) {
                for (uint32_t k = 0; k < page->SlotCount(); ++k)
                    if (page->MemberType(k) == kTypeIntLike) remap(page->Slots()[k]);
            }
        }
    }
    // The stacks go in after the pages they refer to have been created and renumbered.
    if (!vm.RestoreFrames(s.ip, s.values, s.returns, s.locals, s.kinds, s.thisPages)) return false;
    // Pages were placed at chosen numbers, so the list of free numbers is rebuilt from the
    // finished table.
    pages.RebuildFreeNumbers();
    return true;
}

}  // namespace

// ---------------------------------------------------------------- payloads

bool BuildResumePayload(CPellamVM& vm, std::string_view key, std::span<const std::string> comments,
                        int32_t version, std::vector<uint8_t>* payload) {
    // Writes all fields in the order Reader consumes them, leaving out what the requested version
    // doesn't know. The payload is assigned only at the end, so on failure the caller's buffer is
    // untouched.
    Writer w(vm, version);
    ByteBuilder& b = w.b;
    b.Text(kMagic);
    b.Int(version);
    b.Text(key);
    if (version >= 7) {
        b.Int(static_cast<int32_t>(comments.size()));
        for (const std::string& c : comments) b.Text(c);
    }
    if (!w.CodePosition(vm.CodeOffset())) return false;
    // A reserved word that the reader skips; it must stay because the fields have no tags.
    b.Int(0);
    b.Int(vm.StackDepth());
    for (int32_t k = 0; k < vm.StackDepth(); ++k) b.Int(vm.StackBase()[k]);
    const std::vector<int32_t> returns = StackBottomFirst(vm.ReturnStack());
    if (version < 4) w.Stack(returns);
    w.Stack(StackBottomFirst(vm.LocalPageStack()));
    w.Stack(StackBottomFirst(vm.CallKindStack()));
    w.Stack(StackBottomFirst(vm.ThisPageStack()));
    if (version >= 4) {
        b.Int(static_cast<int32_t>(returns.size()));
        for (int32_t r : returns)
            if (!w.CodePosition(r)) return false;
    }
    const CMemoryFrameManager& pages = vm.Pages();
    b.Int(pages.GlobalPageNumber());
    // Another reserved word, followed by a pair count of zero. The reader skips over any pairs it
    // finds counted there.
    b.Int(0);
    b.Int(0);
    b.Int(static_cast<int32_t>(pages.TableSize()));
    for (size_t n = 0; n < pages.TableSize(); ++n)
        if (!w.Page(pages.GetPage(static_cast<int32_t>(n)))) return false;
    // Function values inside pages are saved as bare numbers; this table lets the loader translate
    // them by name.
    if (version >= 6) {
        const CVdbFile& image = vm.Image();
        b.Int(static_cast<int32_t>(image.functions.size()));
        for (const FunctionInfo& f : image.functions) b.Text(f.name);
    }
    *payload = std::move(b.Data());
    return true;
}

ResumeLoadResult LoadResumePayload(CPellamVM& vm, std::string_view key, std::span<const uint8_t> payload,
                                   std::string* detail) {
    // Cleared first, so detail is non-empty only after a CRC mismatch.
    detail->clear();
    if (payload.empty()) return ResumeLoadResult::kFailed;
    Reader r(vm, payload);
    int32_t version;
    if (!r.Head(key, true, &version) || !r.Comments(version, nullptr)) return ResumeLoadResult::kFailed;
    StagedState s;
    // The staged state is built before anything changes: memory running out there is a refused file.
    try {
        const ResumeLoadResult read = r.State(version, &s, detail);
        if (read != ResumeLoadResult::kLoaded) return read;
        // The checks come between reading and committing because the commit relies on them and
        // can't be undone.
        if (!Checker(vm, s).Run()) return ResumeLoadResult::kFailed;
    } catch (const std::bad_alloc&) {
        return ResumeLoadResult::kFailed;
    }
    // Up to here nothing in the machine has changed.
    return Commit(vm, s) ? ResumeLoadResult::kLoaded : ResumeLoadResult::kFailed;
}

// Reads just the header and the comments, without needing a machine. Unlike loading, it shows no
// messages, and it refuses versions up to 6, which have no comments.
bool ReadResumeComments(std::span<const uint8_t> payload, std::string_view key, std::vector<std::string>* comments) {
    comments->clear();
    ByteParser p(payload);
    std::string magic, fileKey;
    int32_t version, n;
    if (!p.Text(&magic) || magic != kMagic || !p.Int(&version) || version <= 6 || version > kResumeVersion)
        return false;
    if (!p.Text(&fileKey) || fileKey != key || !p.Int(&n) || n < 0) return false;
    for (int32_t k = 0; k < n; ++k) {
        std::string t;
        if (!p.Text(&t)) {
            // Texts read before the failure are dropped, so the caller gets either the full list
            // or none.
            comments->clear();
            return false;
        }
        comments->push_back(std::move(t));
    }
    return true;
}

// Exchanges the comments and leaves the machine state alone. The old texts are read only to find
// where the state begins.
bool RewriteResumeComments(std::span<const uint8_t> payload, std::string_view key,
                           std::span<const std::string> comments, std::vector<uint8_t>* out) {
    ByteParser p(payload);
    std::string magic, fileKey, t;
    int32_t version, n;
    if (!p.Text(&magic) || magic != kMagic || !p.Int(&version) || version <= 6 || version > kResumeVersion)
        return false;
    if (!p.Text(&fileKey) || fileKey != key || !p.Int(&n) || n < 0) return false;
    for (int32_t k = 0; k < n; ++k)
        if (!p.Text(&t)) return false;
    ByteBuilder b;
    b.Text(kMagic);
    // The file's own version is kept, not raised to the current one, because the state copied
    // behind it is still in that version's layout.
    b.Int(version);
    b.Text(key);
    b.Int(static_cast<int32_t>(comments.size()));
    for (const std::string& c : comments) b.Text(c);
    // Everything after the old comments is copied byte for byte, so the program that made the save
    // needn't be running.
    std::span<const uint8_t> body = p.Rest();
    b.Bytes(body.data(), body.size());
    *out = std::move(b.Data());
    return true;
}

// ---------------------------------------------------------------- files

bool ResumeSave(CPellamVM& vm, std::string_view folder, std::string_view name, std::string_view key) {
    std::vector<std::string> comments;
    // Saving over an existing file keeps its comments. If there is no readable file, or it has
    // another key or an older version, the save goes ahead without comments.
    if (!ResumeReadComments(vm, folder, name, key, &comments)) comments.clear();
    std::vector<uint8_t> payload;
    if (!BuildResumePayload(vm, key, comments, kResumeVersion, &payload)) return false;
    return WriteSaveFolderFile(vm, folder, name, payload);
}

ResumeLoadResult ResumeLoad(CPellamVM& vm, std::string_view folder, std::string_view name, std::string_view key,
                            std::string* detail) {
    // Needed here as well, because a failed file read returns before LoadResumePayload could clear
    // it.
    detail->clear();
    std::vector<uint8_t> payload;
    if (!ReadSaveFolderFile(vm, folder, name, &payload)) return ResumeLoadResult::kFailed;
    return LoadResumePayload(vm, key, payload, detail);
}

bool ReportResumeLoadFailure(CPellamVM& vm, std::string_view name, ResumeLoadResult result,
                             const std::string& detail) {
    const std::string file(name);
    // Only a CRC mismatch gets the message about changed functions; any other result is reported
    // as a general load failure, so this is meant to be called only after a load that did not
    // succeed.
    if (result == ResumeLoadResult::kMismatch) {
        // Debug mode also shows detail, which holds the function's name and both CRCs.
        if (vm.IsDebugMode())
            return vm.ReportScriptError("セーブファイル【 %s 】\nの【 %s 】関数CRCが一致していないのでロードできません",
                                        file.c_str(), detail.c_str());
        return vm.ReportScriptError("セーブファイル【 %s 】\nの関数CRCが一致していないのでロードできません",
                                    file.c_str());
    }
    return vm.ReportMachineError("セーブファイル【 %s 】のロードに失敗しました\nプログラムを停止します", file.c_str());
}

bool ResumeReadComments(CPellamVM& vm, std::string_view folder, std::string_view name, std::string_view key,
                        std::vector<std::string>* comments) {
    comments->clear();
    std::vector<uint8_t> payload;
    if (!ReadSaveFolderFile(vm, folder, name, &payload)) return false;
    return ReadResumeComments(payload, key, comments);
}

// Reads the whole file, exchanges the comments in memory and writes it back. Nothing is written
// unless the old file was read and its header accepted.
bool ResumeWriteComments(CPellamVM& vm, std::string_view folder, std::string_view name, std::string_view key,
                         std::span<const std::string> comments) {
    std::vector<uint8_t> payload, out;
    if (!ReadSaveFolderFile(vm, folder, name, &payload)) return false;
    if (!RewriteResumeComments(payload, key, comments, &out)) return false;
    return WriteSaveFolderFile(vm, folder, name, out);
}

}  // namespace orvanevm::saves
