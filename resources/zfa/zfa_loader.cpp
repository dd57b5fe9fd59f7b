/*
 * Opens a packed archive, inflates its table of records and loads entries by name, number or
 * index. Open reads the headers and the packed table from disk and passes them to OpenFromMemory,
 * which builds the indexes and marks the object open; until then lookups find nothing. The indexes
 * stay in memory, but the data does not: LoadEntry opens the archive file again for each load and
 * returns a new block. Names are normalised both when indexed and when looked up, so the two sides
 * meet on the same key.
 */
#include "resources/zfa/zfa_loader.h"

#include <cstring>
#include <new>

#include "base/fileutil.h"
#include "include/sjis.h"
#include "common/zlib_util.h"
#include "include/ref.h"
#include "include/bytereader.h"

namespace zfaloader {
namespace {

uint32_t U32(const uint8_t* p) { return LoadLE32(p); }

// The block header in decoded form. packed leaves out the 16 bytes of that header, and base is
// added to every record's offset.
struct Header {
    bool rebuilt = false;
    uint32_t base = 0;
    uint32_t packed = 0;
    uint32_t unpacked = 0;
    uint32_t count = 0;
};

// The 28-byte header and the 16-byte block header that follows it.
bool ParseHeader(const uint8_t* h, Header* out) {
    if (std::memcmp(h + kMagicOffset, kMagic, 8) != 0) return false;
    if (U32(h + kVersionOffset) != kVersion) return false;
    out->rebuilt = U32(h + kFlagOffset) != 0;
    out->base = U32(h + kBaseOffset);
    const uint8_t* block = h + kHeaderSize;
    const uint32_t blockSize = U32(block + 4);
    // The block size counts its own 16-byte header: anything smaller has no table.
    if (blockSize < kBlockHeaderSize) return false;
    // Cannot wrap after the check above. A block size of 60 gives 44 packed bytes, and 16 gives
    // none.
    out->packed = blockSize - kBlockHeaderSize;
    out->unpacked = U32(block + 8);
    out->count = U32(block + 12);
    // A table size the packed bytes could never inflate to is refused before allocating.
    return UnpackedSizePlausible(out->unpacked, out->packed);
}

}  // namespace

// Makes the lookup key: the text from the last '.' on is cut, ASCII capitals become small and '/'
// becomes a backslash, so "BG/Title01.png" gives "bg\title01". The cut ignores separators, so
// "Dir.X/File" becomes "dir". Null gives an empty key.
std::string NormaliseName(const char* name) {
    std::string out;
    if (!name) return out;
    const size_t len = std::strlen(name);
    size_t end = len;
    // '.' is never a Shift-JIS trail byte, so the last one found is a real dot.
    for (size_t i = 0; i < len; ++i)
        if (IsSjisLead(name[i]) && i + 1 < len) ++i;
        else if (name[i] == '.') end = i;
    out.reserve(end);
    for (size_t i = 0; i < end; ++i) {
        char c = name[i];
        // Copies a double-byte character whole, since its second byte may look like a capital or a
        // backslash: in 83 41 the 41 must not become 61. A lead byte with nothing after it is
        // copied alone.
        if (IsSjisLead(c) && i + 1 < end) {
            out += c;
            out += name[++i];
            continue;
        }
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        out += c;
    }
    for (char& c : out)
        if (c == '/') c = '\\';  // '/' is never a trail byte either
    return out;
}

// The new object starts with one reference, which belongs to the caller.
IZFALoader* CreateInterface(const InterfaceID& id) {
    if (!IsEqualInterfaceID(id, IID_ZFALoader)) return nullptr;
    return new (std::nothrow) CZFALoader;
}

int CMaterialsData::Release() {
    // The count is kept in a local because refs_ is gone once the object deletes itself.
    const int n = --refs_;
    if (n == 0) delete this;
    return n;
}

// Fills a new zeroed buffer and swaps it in, so the old contents survive a refused or failed
// allocation.
bool CMaterialsData::Alloc(int32_t size) {
    if (size < 1) return false;
    try {
        std::vector<uint8_t> fresh(size_t(size), 0);
        bytes_.swap(fresh);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Added bytes are zero. The buffer may move, so pointers from GetBuffer must be fetched again
// afterwards.
bool CMaterialsData::Resize(int32_t size) {
    if (size < 1) return false;
    try {
        bytes_.resize(size_t(size), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CMaterialsData::Free() {
    bytes_.clear();
    bytes_.shrink_to_fit();
}

int CZFALoader::Release() {
    const int n = --refs_;
    if (n == 0) delete this;
    return n;
}

bool CZFALoader::Open(const char* path) {
    // An open object answers true for any path and keeps its first archive.
    if (opened_) return true;
    if (!path) return false;
    base::CFileReader f;
    if (!f.Open(path)) return false;
    uint8_t head[kTableOffset];
    if (!f.Read(head, kHeaderSize)) return false;
    if (!f.Seek(kHeaderSize) || !f.Read(head + kHeaderSize, kBlockHeaderSize)) return false;
    Header h;
    if (!ParseHeader(head, &h)) return false;
    // Both reads above succeeded, so the file has at least 44 bytes and the subtraction cannot
    // wrap. Checking here keeps a false block size from causing a large allocation.
    if (uint64_t(f.GetSize()) - kTableOffset < h.packed) return false;
    std::vector<uint8_t> file;
    try {
        file.resize(size_t(kTableOffset) + h.packed);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Rebuilds the start of the file in memory, so the offsets used by OpenFromMemory hold. The
    // file position is already at 44, where the packed table begins.
    std::memcpy(file.data(), head, kTableOffset);
    if (h.packed && !f.Read(file.data() + kTableOffset, h.packed)) return false;
    f.Close();
    return OpenFromMemory(file.data(), file.size(), path);
}

bool CZFALoader::OpenFromMemory(const uint8_t* data, size_t size, const char* path) {
    if (opened_) return true;
    if (!data || size < kTableOffset) return false;
    Header h;
    if (!ParseHeader(data, &h)) return false;
    if (size - kTableOffset < h.packed) return false;

    std::vector<uint8_t> table;
    // Gives the inflater a valid address when the table is empty and data() may be null.
    uint8_t none = 0;
    try {
        table.resize(h.unpacked);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The table must inflate to exactly its stated size: a short stream would
    // leave zero bytes to be read as records.
    if (!InflateExact(table.empty() ? &none : table.data(), table.size(), data + kTableOffset, h.packed))
        return false;

    // Records go into local maps that are swapped in after the last one has parsed; a bad record
    // therefore leaves the object closed and without entries.
    std::map<int32_t, std::shared_ptr<const ZFAEntry>> byNumber;
    std::map<std::string, std::shared_ptr<const ZFAEntry>> byName;
    const uint64_t u = h.unpacked;
    uint64_t pos = 0;
    for (uint32_t i = 0; i < h.count; ++i) {
        // Both length words, the whole name field and the five words must lie
        // inside the table; positions are 64-bit, so no sum wraps.
        if (pos + kRecordHead > u) return false;
        const uint32_t nameLen = U32(&table[pos]);
        const uint32_t field = U32(&table[pos + 4]);
        if (nameLen > field) return false;
        // With nameLen 7 and field 8 at pos 0, the name starts at 8, the five words at 16 and the
        // next record at 36. The step uses field, not nameLen, so padding after the name is
        // skipped.
        const uint64_t namePos = pos + kRecordHead;
        if (namePos + field + kRecordTail > u) return false;
        const uint8_t* tail = &table[namePos + field];
        auto e = std::make_shared<ZFAEntry>();
        e->name.assign(reinterpret_cast<const char*>(&table[namePos]), nameLen);
        // A zero byte inside the name ends it, as the text is used everywhere.
        e->name.resize(std::strlen(e->name.c_str()));
        e->number = int32_t(U32(tail));
        e->reserved1 = U32(tail + 4);
        e->reserved2 = U32(tail + 8);
        // Added in 64 bits: 0xFFFFFFF0 plus a base of 4096 stays above 4 GiB and does not wrap to
        // a small offset.
        e->offset = uint64_t(U32(tail + 12)) + h.base;
        e->size = U32(tail + 16);
        e->path = path ? path : "";
        pos = namePos + field + kRecordTail;
        // Must come before the next line, which moves the pointer away. Assigning by key lets a
        // later record replace an earlier one.
        if (e->number > 0) byNumber[e->number] = e;
        byName[NormaliseName(e->name.c_str())] = std::move(e);
    }

    rebuilt_ = h.rebuilt;
    dataBase_ = h.base;
    unpackedSize_ = h.unpacked;
    entryCount_ = h.count;
    byNumber_.swap(byNumber);
    byName_.swap(byName);
    nameOrder_.clear();
    nameOrder_.reserve(byName_.size());
    // These plain pointers are owned through byName_, so the list must be rebuilt whenever that
    // map changes.
    for (const auto& kv : byName_) nameOrder_.push_back(kv.second.get());
    opened_ = true;
    return true;
}

const ZFAEntry* CZFALoader::FindByName(const char* name) const {
    if (!opened_ || !name) return nullptr;
    auto it = byName_.find(NormaliseName(name));
    return it == byName_.end() ? nullptr : it->second.get();
}

IMemory* CZFALoader::LoadByName(const char* name) {
    const ZFAEntry* e = FindByName(name);
    return e ? LoadEntry(*e) : nullptr;
}

IMemory* CZFALoader::LoadByNumber(int32_t number) {
    if (!opened_) return nullptr;
    auto it = byNumber_.find(number);
    return it == byNumber_.end() ? nullptr : LoadEntry(*it->second);
}

bool CZFALoader::ExistByName(const char* name) { return FindByName(name) != nullptr; }

bool CZFALoader::ExistByNumber(int32_t number) { return opened_ && byNumber_.count(number) != 0; }

// Counts distinct normalised names, which can be fewer than the records in the table: "a.png" and
// "A.bmp" count once.
int32_t CZFALoader::GetCount() { return opened_ ? int32_t(nameOrder_.size()) : 0; }

// The text belongs to the entry and is valid as long as the loader lives.
const char* CZFALoader::GetNameByIndex(int32_t index) {
    const ZFAEntry* e = EntryAt(index);
    return e ? e->name.c_str() : nullptr;
}

// A bad index gives 0, as does a record numbered 0; GetNameByIndex tells them apart by returning
// null.
int32_t CZFALoader::GetNumberByIndex(int32_t index) {
    const ZFAEntry* e = EntryAt(index);
    return e ? e->number : 0;
}

const ZFAEntry* CZFALoader::EntryAt(int32_t index) const {
    if (!opened_ || index < 0 || size_t(index) >= nameOrder_.size()) return nullptr;
    return nameOrder_[size_t(index)];
}

IMemory* CZFALoader::LoadEntry(const ZFAEntry& entry) {
    if (!opened_) return nullptr;
    base::CFileReader f;
    if (!f.Open(entry.path)) return nullptr;
    // Checked at each load rather than in Open, so one bad entry does not stop the others from
    // loading.
    if (uint64_t(f.GetSize()) < entry.offset + entry.size) return nullptr;
    // Blocks hold at most 2 GiB; an empty entry has nothing to load.
    if (entry.size == 0 || entry.size > uint32_t(INT32_MAX)) return nullptr;
    if (!f.Seek(uint32_t(entry.offset))) return nullptr;
    // The block's first reference is held here, so an early return frees it; Detach at the end
    // passes that reference to the caller.
    auto block = Ref<CMaterialsData>::Adopt(CMaterialsData::Create());
    if (!block || !block->Alloc(int32_t(entry.size)) || !f.Read(block->GetBuffer(), entry.size)) return nullptr;
    f.Close();
    return block.Detach();
}

}  // namespace zfaloader
