/*
 * Saves a machine's global variables as flat records and loads them back by name. Saving runs
 * CollectGlobals, whose Encoder turns page trees into lists linked by index, and
 * SerializeGlobalSave packs these into bytes for the container file. Loading goes the other way:
 * ParseGlobalSave rebuilds the records, then a Decoder passes over the matching globals twice,
 * first only checking and then writing into the live pages. Both directions share CGlobalSaveData,
 * where a value is either the word itself or an index whose meaning depends on the variable's
 * type.
 */
#include "vm/saves/global_save.h"

#include <algorithm>
#include <map>
#include <new>

#include "vm/machine/pellam_vm.h"
#include "vm/saves/save_bytes.h"
#include "vm/saves/save_io.h"
#include "base/usernotice.h"
#include "include/value_types.h"

namespace orvanevm::saves {

namespace {

// Nesting of structs and arrays followed by a save or a load. Real data is
// far shallower; a file that nests deeper is refused instead of exhausting
// the stack.
constexpr int kMaxDepth = 512;

// Types whose word goes into the save unchanged. This is narrower than IsValueType: kTypeVoid and
// kTypeIntLike are plain words too, yet Encode stores 0 for them and a load leaves the live value
// alone.
constexpr bool IsRawType(int32_t t) {
    return t == kTypeInt || t == kTypeFloat || t == kTypeBool || t == kTypeLongInt;
}

// ---------------------------------------------------------------- save

class Encoder {
public:
    Encoder(CPellamVM& vm, CGlobalSaveData& data) : vm_(vm), pages_(vm.Pages()), image_(vm.Image()), d_(data) {}

    // Turns one variable's word into its saved form: the word itself for raw types, otherwise an
    // index into strings, lists or arrays. False is passed up unchanged and ends the whole
    // collection.
    bool Encode(int32_t type, int32_t word, int32_t* out, int depth) {
        if (depth > kMaxDepth) return false;
        if (IsRawType(type)) {
            *out = word;
            return true;
        }
        if (type == kTypeVoid || type == kTypeIntLike) {
            *out = 0;
            return true;
        }
        if (IsReferenceType(type)) {
            *out = -1;
            return true;
        }
        if (type != kTypeString && type != kTypeStruct && !IsArrayType(type)) return false;
        if (word < 0) {
            *out = -1;
            return true;
        }
        const CMemoryFrame* page = pages_.GetPage(word);
        if (!page) return false;
        if (type == kTypeString) {
            if (page->kind != kStringPage || !page->block.data) return false;
            std::string_view text = page->Text();
            // Empty text becomes a marker value and takes no place in strings. DecodeText tests
            // for the marker before it tries the value as an index.
            if (text.empty()) {
                *out = kEmptyTextValue;
                return true;
            }
            d_.strings.emplace_back(text);
            *out = static_cast<int32_t>(d_.strings.size() - 1);
            return true;
        }
        if (type == kTypeStruct) return EncodeStruct(word, out, depth);
        return EncodeArray(word, out, depth);
    }

    bool EncodeStruct(int32_t p, int32_t* out, int depth) {
        const CMemoryFrame* page = pages_.GetPage(p);
        if (!page || page->kind != kStructPage) return false;
        // Owner indexes count functions first: with 10 functions, owner 12 is struct number 2.
        const int32_t s = page->owner - vm_.Program().FirstStructIndex();
        const StructInfo* info = image_.GetStruct(s);
        if (!info || page->SlotCount() < info->members.size()) return false;
        CGlobalSaveData::ValueList list;
        for (size_t i = 0; i < info->members.size(); ++i) {
            int32_t word;
            if (!pages_.ReadSlot(p, static_cast<int32_t>(i), &word)) return false;
            int32_t v;
            if (!Encode(info->members[i].type, word, &v, depth + 1)) return false;
            // Nested values are pushed before this one, so members need not lie side by side and
            // the list keeps their positions. For a struct of int 5 and an inner struct of 7 and
            // 8, as the first struct encoded, ints becomes 5, 7, 8, 1: the inner list holds
            // positions 1 and 2, the outer one 0 and 3, and the final 1 is the inner list's index.
            d_.ints.push_back(v);
            list.ints.push_back(static_cast<int32_t>(d_.ints.size() - 1));
        }
        list.structType = s;  // a struct number until the types are collected
        // Pushed after the members, so a nested struct has a lower list index than the struct that
        // holds it.
        d_.lists.push_back(std::move(list));
        *out = static_cast<int32_t>(d_.lists.size() - 1);
        return true;
    }

    // Saves an array as one record with its sizes and one leaf per bottom page. A rank of 0 or
    // below gives a record without sizes or leaves, which WriteArray turns back into a freed
    // array.
    bool EncodeArray(int32_t p, int32_t* out, int depth) {
        const CMemoryFrame* page = pages_.GetPage(p);
        if (!page || page->kind != kArrayPage) return false;
        CGlobalSaveData::ArrayRecord rec;
        rec.rank = page->rank > 0 ? page->rank : 0;
        if (rec.rank > kMaxArrayRank) return false;
        rec.dims.assign(static_cast<size_t>(rec.rank), 0);
        const int32_t elementType = ArrayElementType(page->arrayType);
        if (rec.rank > 0 && !Walk(p, rec.rank - 1, elementType, &rec, depth)) return false;
        d_.arrays.push_back(std::move(rec));
        *out = static_cast<int32_t>(d_.arrays.size() - 1);
        return true;
    }

private:
    // Descends to level 0 and stores element counts at dims[level], so dims[0] is the innermost
    // size. An array of 2 rows with 3 ints starts at level 1 and sets dims[1] to 2; its two bottom
    // pages then set dims[0] to 3 and add one leaf each. Leaves come in slot order, which
    // CollectBottomPages has to repeat.
    bool Walk(int32_t p, int32_t level, int32_t elementType, CGlobalSaveData::ArrayRecord* rec, int depth) {
        const CMemoryFrame* page = pages_.GetPage(p);
        if (!page || page->kind != kArrayPage) return false;
        const uint32_t n = page->ElementCount();
        rec->dims[static_cast<size_t>(level)] = static_cast<int32_t>(n);
        if (level == 0) {
            CGlobalSaveData::Leaf leaf;
            leaf.elementType = elementType;
            for (uint32_t k = 0; k < n; ++k) {
                const int32_t word = pages_.GetPage(p)->Slots()[k];
                int32_t v = word;
                if (!IsRawType(elementType) && !Encode(elementType, word, &v, depth + 1)) return false;
                leaf.values.push_back(v);
            }
            rec->leaves.push_back(std::move(leaf));
            return true;
        }
        for (uint32_t k = 0; k < n; ++k) {
            if (!Walk(pages_.GetPage(p)->Slots()[k], level - 1, elementType, rec, depth + 1)) return false;
        }
        return true;
    }

    CPellamVM& vm_;
    CMemoryFrameManager& pages_;
    const CVdbFile& image_;
    CGlobalSaveData& d_;
};

// ---------------------------------------------------------------- load

class Decoder {
public:
    // pageBudget: the most array pages one load may make (the payload's size).
    Decoder(CPellamVM& vm, const CGlobalSaveData& data, uint64_t pageBudget)
        : vm_(vm), pages_(vm.Pages()), image_(vm.Image()), d_(data), pageBudget_(pageBudget) {}

    // A dry run checks everything the writing run will meet, so that a bad
    // file is refused before any variable changes.
    void Begin(bool write) {
        // Both runs claim records and spend the budget from the start. Without this reset the
        // writing run would find its records already claimed by the dry run and fail.
        write_ = write;
        listUsed_.assign(d_.lists.size(), 0);
        arrayUsed_.assign(d_.arrays.size(), 0);
        pagesLeft_ = pageBudget_;
    }

    // The value into slot i of page p (an existing variable).
    bool DecodeInto(int32_t type, int32_t enc, int32_t p, int32_t i, int depth) {
        if (depth > kMaxDepth) return false;
        int32_t word;
        if (!pages_.ReadSlot(p, i, &word)) return false;
        if (IsRawType(type)) return !write_ || pages_.WriteSlot(p, i, enc);
        if (type == kTypeString) {
            const CMemoryFrame* s = pages_.GetPage(word);
            if (!s || s->kind != kStringPage) return false;
            return DecodeText(enc, word);
        }
        if (type == kTypeStruct) {
            const CMemoryFrame* s = pages_.GetPage(word);
            const PageOwner* def = pages_.GetStructDefinition(s);
            if (!def || s->kind != kStructPage) return false;
            return DecodeStruct(enc, s->owner - vm_.Program().FirstStructIndex(), word, depth);
        }
        if (IsArrayType(type)) {
            // Encode stores -1 for an array variable with a negative page number; here it leaves
            // the live array as it is.
            if (enc == -1) return true;
            return WriteArray(enc, word, depth);
        }
        return true;  // references, function values and the rest keep their values
    }

private:
    // Checks the index in both runs but sets text only in the writing one. A negative page means
    // that no page exists yet, which leaves only the index to check. Strings, unlike lists and
    // arrays, are not claimed, so two values may name the same one.
    bool DecodeText(int32_t enc, int32_t stringPage) {
        std::string_view text;
        if (enc == kEmptyTextValue) {
            text = {};
        } else if (enc >= 0 && static_cast<size_t>(enc) < d_.strings.size()) {
            text = d_.strings[static_cast<size_t>(enc)];
        } else {
            return false;
        }
        return !write_ || stringPage < 0 || pages_.SetText(stringPage, text);
    }

    // The index must already be range-checked, as both callers do; Begin sizes the vectors to the
    // record tables.
    static bool Claim(std::vector<uint8_t>& used, int32_t r) {
        // Every record belongs to one value; a file that shares one would
        // make a load loop or multiply its work.
        if (used[static_cast<size_t>(r)]) return false;
        used[static_cast<size_t>(r)] = 1;
        return true;
    }

    // Value-list record r into the struct page p of struct number s (p -1:
    // a struct still to be made, checked against its definition only).
    bool DecodeStruct(int32_t r, int32_t s, int32_t p, int depth) {
        if (depth > kMaxDepth) return false;
        const StructInfo* info = image_.GetStruct(s);
        if (!info || r < 0 || static_cast<size_t>(r) >= d_.lists.size()) return false;
        const CGlobalSaveData::ValueList& list = d_.lists[static_cast<size_t>(r)];
        // In a finished save, structType is an index into the saved struct types and no longer a
        // struct number of the image.
        if (list.structType < 0 || static_cast<size_t>(list.structType) >= d_.structTypes.size()) return false;
        const CGlobalSaveData::StructType& saved = d_.structTypes[static_cast<size_t>(list.structType)];
        if (list.ints.size() != saved.members.size()) return false;
        if (!Claim(listUsed_, r)) return false;
        for (size_t j = 0; j < list.ints.size(); ++j) {
            const int32_t pos = list.ints[j];
            if (pos < 0 || static_cast<size_t>(pos) >= d_.ints.size()) return false;
            const CGlobalSaveData::Member& m = saved.members[j];
            // Members are matched by name and type, not by position. If hp, mp was saved and the
            // struct now declares mp, hp, saved value 0 goes to slot 1 and value 1 to slot 0. A
            // saved member that is gone or has another type is skipped, and a live member absent
            // from the save keeps its value.
            const int32_t i = CVdbFile::FindMember(*info, m.name);
            if (i < 0 || static_cast<size_t>(i) >= info->members.size()) continue;
            const VariableInfo& live = info->members[static_cast<size_t>(i)];
            if (live.type != m.type) continue;
            const int32_t enc = d_.ints[static_cast<size_t>(pos)];
            bool ok = p >= 0 ? DecodeInto(m.type, enc, p, i, depth + 1)
                             : DecodeUnmade(m.type, enc, live.type, live.structType, depth + 1);
            if (!ok) return false;
        }
        return true;
    }

    // A value for a variable that the writing run will make (members of
    // struct elements of arrays): only the file is checked.
    bool DecodeUnmade(int32_t type, int32_t enc, int32_t arrayType, int32_t structNumber, int depth) {
        if (depth > kMaxDepth) return false;
        if (type == kTypeString) return DecodeText(enc, -1);
        if (type == kTypeStruct) return DecodeStruct(enc, structNumber, -1, depth);
        if (IsArrayType(type)) return enc == -1 || CheckArray(enc, arrayType, structNumber, depth);
        return true;
    }

    // Bottom pages needed by an array record; false when its sizes are bad.
    // Every page the record makes, those above the leaves included, is
    // charged to the load's budget: a zero size part-way down would
    // otherwise let a few bytes ask for any number of empty pages.
    bool RequiredLeaves(const CGlobalSaveData::ArrayRecord& rec, uint64_t* need) {
        // Only the sign of dims[0] matters here: each leaf carries its own length, so the
        // innermost size makes no pages.
        if (rec.rank > 0 && rec.dims[0] < 0) return false;
        uint64_t level = 1, made = 0;
        // Goes from the top level down. For rank 3 with dims 2, 3, 4 the first round gives level 4
        // and made 4, the second level 12 and made 16: 12 leaves are needed and 16 pages charged.
        // Rank 1 skips the loop and needs one leaf.
        for (int32_t k = rec.rank - 1; k >= 1; --k) {
            const int32_t dim = rec.dims[static_cast<size_t>(k)];
            if (dim < 0) return false;
            level *= static_cast<uint64_t>(dim);  // level <= budget < 2^32 before, so no overflow
            made += level;
            if (level > pagesLeft_ || made > pagesLeft_) return false;
            if (level == 0) break;
        }
        // The budget is shared by all arrays of one run, so many small records are held to the
        // same total as one large one.
        pagesLeft_ -= made;
        *need = level;
        return level <= rec.leaves.size();
    }

    // Common gate of both runs: range, rank, single use, then sizes. The message boxes are tied to
    // the dry run, which meets a bad record first.
    bool ArrayRecordUsable(int32_t r, uint64_t* need) {
        if (r < 0 || static_cast<size_t>(r) >= d_.arrays.size()) {
            if (!write_) base::ShowErrorMessage("WriteArray error");
            return false;
        }
        const CGlobalSaveData::ArrayRecord& rec = d_.arrays[static_cast<size_t>(r)];
        if (rec.rank > kMaxArrayRank) {
            if (!write_) base::ShowErrorMessage("WriteArray error");
            return false;
        }
        if (!Claim(arrayUsed_, r)) return false;
        if (rec.rank <= 0) {
            *need = 0;
            return true;
        }
        return RequiredLeaves(rec, need);
    }

    // Raw words are valid whatever their value, so only string and struct elements have their
    // indexes followed. The element pages do not exist yet, hence the -1 passed as page.
    bool CheckLeaf(const CGlobalSaveData::Leaf& leaf, int32_t elementType, int32_t elementStruct, int depth) {
        if (IsRawType(elementType)) return true;
        for (int32_t v : leaf.values) {
            bool ok = true;
            if (elementType == kTypeString) ok = DecodeText(v, -1);
            else if (elementType == kTypeStruct) ok = DecodeStruct(v, elementStruct, -1, depth + 1);
            if (!ok) return false;
        }
        return true;
    }

    // Dry-run side of WriteArray, also used for arrays inside structs that are still to be made.
    // It looks only at the leaves the writing run will need, and RequiredLeaves has made sure that
    // many exist.
    bool CheckArray(int32_t r, int32_t arrayType, int32_t elementStruct, int depth) {
        uint64_t need;
        if (!ArrayRecordUsable(r, &need)) return false;
        const CGlobalSaveData::ArrayRecord& rec = d_.arrays[static_cast<size_t>(r)];
        const int32_t elementType = ArrayElementType(arrayType);
        for (uint64_t k = 0; k < need; ++k)
            if (!CheckLeaf(rec.leaves[k], elementType, elementStruct, depth)) return false;
        return true;
    }

    // Gathers the level 0 pages depth first in slot order, the order in which Walk wrote its
    // leaves, so entry b of the result belongs to leaf b. A page already at level 0 yields itself.
    bool CollectBottomPages(int32_t p, int depth, std::vector<int32_t>* out) const {
        const CMemoryFrame* page = pages_.GetPage(p);
        if (!page || page->kind != kArrayPage || depth > kMaxArrayRank) return false;
        if (page->level <= 0) {
            out->push_back(p);
            return true;
        }
        for (uint32_t k = 0; k < page->ElementCount(); ++k)
            if (!CollectBottomPages(pages_.GetPage(p)->Slots()[k], depth + 1, out)) return false;
        return true;
    }

    // Replaces the content of array page p with record r. The writing run frees the old elements
    // and allocates the saved shape, so the former size of the live array does not matter.
    bool WriteArray(int32_t r, int32_t p, int depth) {
        if (p < 0) return false;
        CMemoryFrame* page = pages_.GetPage(p);
        if (!page || page->kind != kArrayPage) {
            if (!write_) base::ShowErrorMessage("CGlobalLoader::WriteArray()\nページフレームエラー");
            return false;
        }
        const int32_t arrayType = page->arrayType;
        const int32_t elementStruct = page->elementStruct;
        if (!write_) return CheckArray(r, arrayType, elementStruct, depth);

        uint64_t need;
        if (!ArrayRecordUsable(r, &need)) return false;
        const CGlobalSaveData::ArrayRecord& rec = d_.arrays[static_cast<size_t>(r)];
        // The old elements have to go before AllocArray gives the page its new shape. With a saved
        // rank of 0 or below the array stays freed.
        if (page->allocated && !pages_.FreeArray(p)) return false;
        if (rec.rank <= 0) return true;
        // Levels above the leaves take the saved sizes; each bottom page then
        // takes its own leaf's count, so sub-arrays of unequal length come
        // back as they were saved.
        std::vector<int32_t> bottom;
        if (rec.rank > 1) {
            // Index 0 stays 0 because each leaf settles its own length below. Saved dims 3, 2
            // become 0, 2 here: two bottom pages, which then get their elements one page at a
            // time.
            ArrayDims dims = {0, 0, 0, 0};
            for (int32_t k = 1; k < rec.rank; ++k) dims[k] = rec.dims[static_cast<size_t>(k)];
            if (!pages_.AllocArray(p, rec.rank, dims, false)) return false;
            if (!CollectBottomPages(p, 0, &bottom)) return false;
        } else {
            bottom.push_back(p);
        }
        if (bottom.size() > rec.leaves.size()) return false;
        // The live array's type decides how the words of a leaf are read; the elementType stored
        // with the leaf is not consulted.
        const int32_t elementType = ArrayElementType(arrayType);
        for (size_t b = 0; b < bottom.size(); ++b) {
            const CGlobalSaveData::Leaf& leaf = rec.leaves[b];
            const int32_t q = bottom[b];
            CMemoryFrame* bp = pages_.GetPage(q);
            if (!bp) return false;
            if (bp->allocated && !pages_.FreeArray(q)) return false;
            ArrayDims one = {static_cast<int32_t>(leaf.values.size()), 0, 0, 0};
            if (!pages_.AllocArray(q, 1, one, false)) return false;
            for (size_t k = 0; k < leaf.values.size(); ++k) {
                bp = pages_.GetPage(q);
                if (!bp || k >= bp->ElementCount()) return false;
                const int32_t v = leaf.values[k];
                const int32_t element = bp->Slots()[k];
                bool ok = true;
                if (IsRawType(elementType)) {
                    bp->Slots()[k] = v;
                } else if (elementType == kTypeString) {
                    ok = DecodeText(v, element);
                } else if (elementType == kTypeStruct) {
                    ok = pages_.GetPage(element) && DecodeStruct(v, elementStruct, element, depth + 1);
                }
                if (!ok) return false;
            }
        }
        return true;
    }

    CPellamVM& vm_;
    CMemoryFrameManager& pages_;
    const CVdbFile& image_;
    const CGlobalSaveData& d_;
    bool write_ = false;
    uint64_t pageBudget_ = 0;
    uint64_t pagesLeft_ = 0;
    std::vector<uint8_t> listUsed_;
    std::vector<uint8_t> arrayUsed_;
};

}  // namespace

// ---------------------------------------------------------------- payload

std::vector<uint8_t> SerializeGlobalSave(const CGlobalSaveData& d) {
    // Layout: key, fixed header, group, the sections lists, named, strings, arrays and ints, and
    // the struct types last. The header is first written as zeros, because the offsets are known
    // only once the sections are in place, and is patched at the end.
    ByteBuilder b;
    b.Text(d.key);
    const size_t header = b.Size();
    for (int k = 0; k < kGlobalSaveHeaderSize / 4; ++k) b.Int(0);
    b.Text(d.group);
    int32_t offsets[5];
    offsets[0] = static_cast<int32_t>(b.Size());
    for (const auto& list : d.lists) {
        b.Int(list.structType);
        b.Int(static_cast<int32_t>(list.ints.size()));
        for (int32_t v : list.ints) b.Int(v);
    }
    offsets[1] = static_cast<int32_t>(b.Size());
    for (const auto& v : d.named) {
        b.Int(v.type);
        b.Int(v.value);
        b.Text(v.name);
    }
    offsets[2] = static_cast<int32_t>(b.Size());
    for (const auto& s : d.strings) b.Text(s);
    offsets[3] = static_cast<int32_t>(b.Size());
    for (const auto& a : d.arrays) {
        b.Int(a.rank);
        for (int32_t dim : a.dims) b.Int(dim);
        b.Int(static_cast<int32_t>(a.leaves.size()));
        for (const auto& leaf : a.leaves) {
            b.Int(static_cast<int32_t>(leaf.values.size()));
            b.Int(leaf.elementType);
            for (int32_t v : leaf.values) b.Int(v);
        }
    }
    offsets[4] = static_cast<int32_t>(b.Size());
    for (int32_t v : d.ints) b.Int(v);
    // Struct types have no offset in the header. Their count is read directly after the last int,
    // so they must stay right behind the ints section.
    b.Int(static_cast<int32_t>(d.structTypes.size()));
    for (const auto& t : d.structTypes) {
        b.Text(t.name);
        b.Int(static_cast<int32_t>(t.members.size()));
        for (const auto& m : t.members) {
            b.Int(m.type);
            b.Text(m.name);
        }
    }
    const int32_t counts[5] = {static_cast<int32_t>(d.lists.size()), static_cast<int32_t>(d.named.size()),
                               static_cast<int32_t>(d.strings.size()), static_cast<int32_t>(d.arrays.size()),
                               static_cast<int32_t>(d.ints.size())};
    b.PatchInt(header, d.magic);
    b.PatchInt(header + 4, d.version);
    b.PatchInt(header + 8, d.headerSize);
    b.PatchInt(header + 12, d.declaredGlobals);
    for (int k = 0; k < 5; ++k) {
        // The pairs start at byte 16, after four single words. Strings, k = 2, have their offset
        // at byte 32 and their count at byte 36, which the parser finds in h[8] and h[9].
        b.PatchInt(header + 16 + 8 * k, offsets[k]);
        b.PatchInt(header + 20 + 8 * k, counts[k]);
    }
    return std::move(b.Data());
}

GlobalParse ParseGlobalSave(std::span<const uint8_t> payload, std::string_view expectedKey, CGlobalSaveData* d) {
    *d = CGlobalSaveData();
    ByteParser r(payload);
    if (!r.Text(&d->key)) return GlobalParse::kTruncated;
    // The key is compared before the header is read, so a file with another key gives kWrongKey
    // whatever its header holds.
    if (d->key != expectedKey) return GlobalParse::kWrongKey;
    if (r.Remaining() < static_cast<size_t>(kGlobalSaveHeaderSize)) return GlobalParse::kTruncated;
    int32_t h[kGlobalSaveHeaderSize / 4];
    for (int32_t& v : h) r.Int(&v);
    d->magic = h[0];
    d->version = h[1];
    d->headerSize = h[2];
    d->declaredGlobals = h[3];
    if (d->magic != kGlobalSaveMagic) return GlobalParse::kBadMagic;
    if (d->version != kGlobalSaveVersion) return GlobalParse::kBadVersion;
    if (!r.Text(&d->group)) return GlobalParse::kTruncated;
    auto section = [&](int k, int32_t* count) {
        const int32_t off = h[4 + 2 * k];
        // An offset outside the payload is passed over, and reading goes on where the previous
        // section ended. A count of 0 is valid; a negative one ends the parse.
        if (off >= 0 && static_cast<size_t>(off) < r.Size()) r.Seek(static_cast<size_t>(off));
        *count = h[5 + 2 * k];
        return *count >= 0;
    };
    // Counts come from the file: lists grow as records are read, never
    // reserved ahead, and every word must be there.
    auto words = [&](int32_t n, std::vector<int32_t>* out) {
        // Dividing what is left, instead of multiplying n, keeps a huge count from overflowing the
        // test. With 10 bytes left 2 words fit, so n = 3 is refused before resize allocates
        // anything.
        if (n < 0 || r.Remaining() / 4 < static_cast<size_t>(n)) return false;
        out->resize(static_cast<size_t>(n));
        for (int32_t& v : *out) r.Int(&v);
        return true;
    };
    int32_t n;
    if (!section(0, &n)) return GlobalParse::kTruncated;
    for (int32_t k = 0; k < n; ++k) {
        CGlobalSaveData::ValueList list;
        int32_t c;
        if (!r.Int(&list.structType) || !r.Int(&c) || !words(c, &list.ints)) return GlobalParse::kTruncated;
        d->lists.push_back(std::move(list));
    }
    if (!section(1, &n)) return GlobalParse::kTruncated;
    for (int32_t k = 0; k < n; ++k) {
        CGlobalSaveData::NamedValue v;
        if (!r.Int(&v.type) || !r.Int(&v.value) || !r.Text(&v.name)) return GlobalParse::kTruncated;
        d->named.push_back(std::move(v));
    }
    if (!section(2, &n)) return GlobalParse::kTruncated;
    for (int32_t k = 0; k < n; ++k) {
        std::string s;
        if (!r.Text(&s)) return GlobalParse::kTruncated;
        d->strings.push_back(std::move(s));
    }
    if (!section(3, &n)) return GlobalParse::kTruncated;
    for (int32_t k = 0; k < n; ++k) {
        CGlobalSaveData::ArrayRecord a;
        int32_t leaves;
        if (!r.Int(&a.rank)) return GlobalParse::kTruncated;
        if (a.rank > 0 && !words(a.rank, &a.dims)) return GlobalParse::kTruncated;
        if (!r.Int(&leaves) || leaves < 0) return GlobalParse::kTruncated;
        for (int32_t j = 0; j < leaves; ++j) {
            CGlobalSaveData::Leaf leaf;
            int32_t c;
            if (!r.Int(&c) || !r.Int(&leaf.elementType) || !words(c, &leaf.values)) return GlobalParse::kTruncated;
            a.leaves.push_back(std::move(leaf));
        }
        d->arrays.push_back(std::move(a));
    }
    if (!section(4, &n) || !words(n, &d->ints)) return GlobalParse::kTruncated;
    if (!r.Int(&n) || n < 0) return GlobalParse::kTruncated;
    for (int32_t k = 0; k < n; ++k) {
        CGlobalSaveData::StructType t;
        int32_t m;
        if (!r.Text(&t.name) || !r.Int(&m) || m < 0) return GlobalParse::kTruncated;
        for (int32_t j = 0; j < m; ++j) {
            CGlobalSaveData::Member member;
            if (!r.Int(&member.type) || !r.Text(&member.name)) return GlobalParse::kTruncated;
            t.members.push_back(std::move(member));
        }
        d->structTypes.push_back(std::move(t));
    }
    return GlobalParse::kOk;
}

// ---------------------------------------------------------------- machine

bool CollectGlobals(CPellamVM& vm, std::string_view key, std::string_view group, CGlobalSaveData* d,
                    int32_t* count) {
    *d = CGlobalSaveData();
    *count = 0;
    d->key = key;
    d->group = group;
    const CVdbFile& image = vm.Image();
    CMemoryFrameManager& pages = vm.Pages();
    const int32_t g = pages.GlobalPageNumber();
    if (g < 0 || !pages.GetPage(g)) return false;
    d->declaredGlobals = static_cast<int32_t>(image.globals.size());
    const bool byGroup = !group.empty();
    // An empty group name turns the filter off. A group index of -1 lets no global through, and
    // the collection then succeeds with a count of 0.
    const int32_t groupIndex = byGroup ? image.FindGroupIndex(std::string(group)) : -1;
    // List 0 belongs to the globals and must exist before encoding starts, so that struct lists
    // begin at 1. Its ints index named, whereas those of the other lists index ints.
    d->lists.emplace_back();
    Encoder enc(vm, *d);
    for (size_t i = 0; i < image.globals.size(); ++i) {
        const VariableInfo& v = image.globals[i];
        if (byGroup && (groupIndex == -1 || v.group != groupIndex)) continue;
        int32_t word, value;
        if (!pages.ReadSlot(g, static_cast<int32_t>(i), &word)) return false;
        if (!enc.Encode(v.type, word, &value, 0)) return false;
        d->named.push_back({v.type, value, v.name});
        // lists is indexed afresh here, because Encode may have appended to it and moved its
        // elements.
        d->lists[0].ints.push_back(static_cast<int32_t>(d->named.size() - 1));
        ++*count;
    }
    // Struct types in the order of the image's struct table.
    std::vector<int32_t> used;
    for (size_t k = 1; k < d->lists.size(); ++k) used.push_back(d->lists[k].structType);
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    for (int32_t s : used) {
        const StructInfo* info = image.GetStruct(s);
        if (!info) return false;
        CGlobalSaveData::StructType t;
        t.name = info->name;
        for (const VariableInfo& m : info->members) t.members.push_back({m.type, m.name});
        d->structTypes.push_back(std::move(t));
    }
    for (size_t k = 1; k < d->lists.size(); ++k) {
        // Replaces struct numbers by positions in structTypes, which has the same order as used.
        // If the lists hold struct numbers 7, 2, 7, then used is 2, 7 and they become 1, 0, 1. The
        // search finds an exact match, because used was built from these same lists.
        auto it = std::lower_bound(used.begin(), used.end(), d->lists[k].structType);
        d->lists[k].structType = static_cast<int32_t>(it - used.begin());
    }
    return true;
}

bool SaveGlobals(CPellamVM& vm, std::string_view key, std::string_view path, std::string_view group,
                 int32_t* count) {
    CGlobalSaveData data;
    if (!CollectGlobals(vm, key, group, &data, count)) return false;
    return WriteContainerFile(vm, path, SerializeGlobalSave(data));
}

namespace {

bool LoadGlobalsChecked(CPellamVM& vm, std::string_view key, std::string_view path, std::span<const uint8_t> payload,
                        std::string_view expectedGroup, int32_t* count) {
    if (payload.empty()) return false;
    CGlobalSaveData d;
    switch (ParseGlobalSave(payload, key, &d)) {
        case GlobalParse::kOk: break;
        case GlobalParse::kWrongKey: {
            const std::string p(path);
            base::ShowErrorMessage("セーブファイル【 %s 】の読み込みに失敗しました\nキーが違います", p.c_str());
            return false;
        }
        case GlobalParse::kBadVersion:
            base::ShowErrorMessage("このセーブデータのバージョン【 %d 】は未対応です", d.version);
            return false;
        default: return false;
    }
    // Two different non-empty group names count as a successful load of nothing: true, with the
    // count left at 0. If either name is empty, they are not compared.
    if (!expectedGroup.empty() && !d.group.empty() && d.group != expectedGroup) return true;

    CMemoryFrameManager& pages = vm.Pages();
    const CVdbFile& image = vm.Image();
    const int32_t g = pages.GlobalPageNumber();
    if (g < 0 || !pages.GetPage(g) || d.lists.empty()) return false;
    std::map<std::string, int32_t> byName;
    for (int32_t idx : d.lists[0].ints) {
        if (idx < 0 || static_cast<size_t>(idx) >= d.named.size()) return false;
        // When a name occurs twice in list 0, the later entry wins.
        byName[d.named[static_cast<size_t>(idx)].name] = idx;
    }
    Decoder dec(vm, d, payload.size());
    int32_t n = 0;
    // The dry run covers the globals to the end before the writing run starts, so a bad record in
    // the last one is found while the first still has its old value. Each run counts anew, or n
    // would come out doubled.
    for (bool write : {false, true}) {
        dec.Begin(write);
        n = 0;
        for (size_t i = 0; i < image.globals.size(); ++i) {
            const VariableInfo& v = image.globals[i];
            if (i >= pages.GetPage(g)->SlotCount()) return false;
            auto it = byName.find(v.name);
            if (it == byName.end()) continue;
            const CGlobalSaveData::NamedValue& saved = d.named[static_cast<size_t>(it->second)];
            if (saved.type != v.type) continue;
            if (!dec.DecodeInto(v.type, saved.value, g, static_cast<int32_t>(i), 0)) {
                // A failure this late leaves the earlier globals already loaded, and count tells
                // how many were handled. After a failed dry run it stays 0.
                if (write) *count = n;
                return false;
            }
            ++n;
        }
    }
    *count = n;
    return true;
}

}  // namespace

bool LoadGlobalsFromPayload(CPellamVM& vm, std::string_view key, std::string_view path,
                            std::span<const uint8_t> payload, std::string_view expectedGroup, int32_t* count) {
    *count = 0;
    // Sizes are checked before allocating; memory running out all the same is a failed load, not a crash.
    try {
        return LoadGlobalsChecked(vm, key, path, payload, expectedGroup, count);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool LoadGlobals(CPellamVM& vm, std::string_view key, std::string_view path, std::string_view expectedGroup,
                 int32_t* count) {
    *count = 0;
    std::vector<uint8_t> payload;
    if (!ReadContainerFile(vm, path, &payload)) return false;
    return LoadGlobalsFromPayload(vm, key, path, payload, expectedGroup, count);
}

}  // namespace orvanevm::saves
