/*
 * Serves numbered entries from five sets of ZLD archive volumes in the current folder. The first
 * GetFile call scans for a ZLD file, derives the common name prefix from it and gives each set its
 * 26 volume names; a set's first volume also holds its link map. A link number leads through the
 * map to a volume and a pointer index, the pointer to an entry, and the entry's head to its data.
 * Pointer tables are kept once read, while files are opened anew for each request. One global
 * loader owns the sets and hands out pointers into itself.
 */
#include "resources/zld/zld_loader.h"

#include <cstring>
#include <new>

#include "platform/fileio.h"
#include "base/fileutil.h"
#include "base/shellmemory.h"
#include "base/usernotice.h"
#include "include/ref.h"
#include "include/bytereader.h"

namespace zldloader {
namespace {

CZLDLoader* g_loader = nullptr;
const char kTypeLetters[5] = {'G', 'W', 'D', 'R', 'B'};
// Shared by all sets: GetTime and GetName return pointers to these buffers, so a later call on any
// set overwrites an earlier result.
uint8_t g_time[8];
char g_name[256];

// Pointers count 256-byte sectors and callers multiply by 256: bytes 02 01 00 are sector 258, byte
// offset 66048.
uint32_t Ptr(const uint8_t* p) { return LoadLE24(p); }

// A short read counts as failure, so on true all n bytes are filled.
bool ReadAt(platform::InputFile& f, uint64_t offset, void* dst, size_t n) {
    size_t got = 0;
    return f.Seek(offset) && f.Read(dst, n, &got) && got == n;
}

}  // namespace

bool CreateComponent() {
    // Replacing the loader also drops its finished scan, so the next GetFile looks at the folder
    // again.
    DestroyComponent();
    g_loader = new (std::nothrow) CZLDLoader;
    return true;
}

void DestroyComponent() {
    if (g_loader) g_loader->Release();
    g_loader = nullptr;
}

void* GetInterface(const InterfaceID& id) {
    if (!g_loader) return nullptr;
    if (IsEqualInterfaceID(id, IID_ZLDFileManager) || IsEqualInterfaceID(id, IID_ZLDFileManager2) ||
        IsEqualInterfaceID(id, IID_ZLDFileManager3)) {
        // The caller gets a reference of its own, apart from the one g_loader holds.
        g_loader->AddRef();
        return static_cast<IZLDFileManager3*>(g_loader);
    }
    return nullptr;
}

int CZLDLoader::Release() {
    if (--ref_ <= 0) {
        delete this;
        return 0;
    }
    return ref_;
}

IZLDFile2* CZLDLoader::GetFile(int32_t set) {
    if (!scanned_) {
        // A failed scan leaves scanned_ false and is repeated at the next call; a successful one,
        // even of an empty folder, is kept.
        if (!Scan()) return nullptr;
        scanned_ = true;
    }
    // The cast turns -1 into a huge value, so one comparison rejects both ends.
    if (uint32_t(set) > 4) return nullptr;
    return &sets_[set];
}

bool CZLDLoader::Scan() {
    for (auto& s : sets_) s = CZLDFile();
    std::vector<platform::FolderEntry> entries;
    platform::ListFolder(".", &entries);
    bool any = false;
    std::string prefix;
    bool havePrefix = false;
    static const char kCopy[] = "コピー";
    for (const auto& e : entries) {
        if (e.folder || e.system || !platform::MatchPattern("*.ZLD", e.name)) continue;
        any = true;
        if (e.name.size() >= 6 && std::memcmp(e.name.data(), kCopy, 6) == 0) continue;
        if (e.name.size() < 6) return false;
        // Cuts the set letter, the volume letter and the extension: GameWA.ZLD gives Game. The
        // first file that is not a copy decides the prefix for all five sets.
        prefix = e.name.substr(0, e.name.size() - 6);
        havePrefix = true;
        break;
    }
    if (!any) return true;
    if (!havePrefix) return false;
    for (int i = 0; i < 5; ++i) sets_[i].SetVolumeNames(prefix, kTypeLetters[i]);
    // A set whose first volume is absent or damaged keeps zero links without failing the scan.
    for (auto& s : sets_) s.ReadLinkMap();
    return true;
}

int CZLDFile::Release() {
    if (--ref_ <= 0) return 0;
    return ref_;
}

void CZLDFile::SetVolumeNames(const std::string& prefix, char typeLetter) {
    volumes_.assign(26, Volume());
    for (int v = 0; v < 26; ++v) volumes_[size_t(v)].fileName = prefix + typeLetter + char('A' + v) + ".ZLD";
}

bool CZLDFile::ReadLinkMap() {
    if (volumes_.empty()) return false;
    platform::InputFile f;
    if (!f.Open(volumes_[0].fileName)) return false;
    uint8_t head[6];
    if (!ReadAt(f, 0, head, 6)) return false;
    uint64_t mapStart = uint64_t(Ptr(head)) * 256, mapEnd = uint64_t(Ptr(head + 3)) * 256;
    // A damaged map (end before start, or past the file) means no links;
    // nothing is allocated for a count the file cannot hold.
    if (mapEnd < mapStart || mapStart >= f.Size() || mapEnd > f.Size()) return false;
    // Link 0 has no record but is counted: a map of one 256-byte sector holds 85 whole records, so
    // count is 86.
    uint64_t count = (mapEnd - mapStart) / 3 + 1;
    std::vector<uint8_t> map(size_t(count - 1) * 3);
    if (!map.empty() && !ReadAt(f, mapStart, map.data(), map.size())) return false;
    links_.assign(size_t(count), Link());
    for (size_t n = 1; n < count; ++n) {
        const uint8_t* r = &map[(n - 1) * 3];
        links_[n].volume = r[0];
        links_[n].index = LoadLE16(r + 1);
    }
    linkCount_ = int32_t(count);
    return true;
}

bool CZLDFile::LoadPointers(Volume& v) {
    if (v.loaded) return true;
    platform::InputFile f;
    if (!f.Open(v.fileName)) return false;
    uint8_t p0[3];
    if (!ReadAt(f, 0, p0, 3)) return false;
    // The first pointer also marks where the pointer table ends: sector 1 means 256 bytes, room
    // for 85 pointers.
    uint64_t count = uint64_t(Ptr(p0)) * 256 / 3;
    if (count * 3 > f.Size()) return false;
    std::vector<uint8_t> raw(size_t(count) * 3);
    if (count && !ReadAt(f, 0, raw.data(), raw.size())) return false;
    v.pointers.resize(size_t(count));
    for (size_t k = 0; k < count; ++k) v.pointers[k] = int64_t(Ptr(&raw[k * 3])) * 256;
    // Set only after the whole table is in, so a failed read is tried again.
    v.loaded = true;
    return true;
}

// A failed resolve leaves the link's cache alone, so a volume that appears
// later (or a retry after a read error) is not answered with offset 0.
bool CZLDFile::Resolve(int32_t link, Volume** vol, int64_t* entry) {
    const Link& l = links_[size_t(link)];
    // Volume numbers start at 1; 0 marks a link without an entry.
    if (l.volume == 0 || l.volume > volumes_.size()) return false;
    Volume& v = volumes_[l.volume - 1u];
    if (!LoadPointers(v) || l.index >= v.pointers.size()) return false;
    *vol = &v;
    *entry = v.pointers[l.index];
    return true;
}

bool CZLDFile::ReadHead(const Volume& v, int64_t entry, int32_t* dataOffset, int32_t* dataSize) {
    platform::InputFile f;
    uint8_t head[8];
    if (!f.Open(v.fileName) || !ReadAt(f, uint64_t(entry), head, 8)) return false;
    int32_t hs, ds;
    std::memcpy(&hs, head, 4);
    std::memcpy(&ds, head + 4, 4);
    // The data starts hs bytes after the entry: entry 512 with a header size of 272 gives 784. The
    // 64-bit sum keeps a huge header size from wrapping past the checks below.
    int64_t off = entry + hs;
    if (hs < 0 || ds < 0 || off > INT32_MAX || uint64_t(off) + uint64_t(ds) > f.Size()) return false;
    *dataOffset = int32_t(off);
    *dataSize = ds;
    return true;
}

bool CZLDFile::IsExist(int32_t link) { return InRange(link) && links_[size_t(link)].volume != 0; }

bool CZLDFile::IsExistData(int32_t link) {
    Volume* v;
    int64_t entry;
    // IsExist asks only the map; this also needs the volume's pointer table and a pointer other
    // than 0, the offset where that table itself lies.
    return IsExist(link) && Resolve(link, &v, &entry) && entry != 0;
}

IMemory* CZLDFile::Load(int32_t link) {
    if (!InRange(link)) return nullptr;
    Volume* v;
    int64_t entry;
    if (!Resolve(link, &v, &entry)) return nullptr;
    Link& l = links_[size_t(link)];
    // Reads the head on every load and so refreshes the location that GetDataLocation takes from
    // the cache.
    if (!ReadHead(*v, entry, &l.offset, &l.size)) return nullptr;
    l.cached = true;
    auto mem = Ref<IMemory>::Adopt(base::CIMemory::Create());
    if (!mem) return nullptr;
    platform::InputFile f;
    bool ok = mem->Alloc(l.size) && f.Open(v->fileName) &&
              (l.size == 0 || ReadAt(f, uint64_t(l.offset), mem->GetBuffer(), size_t(l.size)));
    return ok ? mem.Detach() : nullptr;
}

const uint8_t* CZLDFile::GetTime(int32_t link) {
    if (!InRange(link)) return nullptr;
    Volume* v;
    int64_t entry;
    platform::InputFile f;
    if (!Resolve(link, &v, &entry) || !f.Open(v->fileName) || !ReadAt(f, uint64_t(entry) + 8, g_time, 8))
        return nullptr;
    return g_time;
}

const char* CZLDFile::GetName(int32_t link) {
    if (!InRange(link)) return nullptr;
    Volume* v;
    int64_t entry;
    platform::InputFile f;
    if (!Resolve(link, &v, &entry) || !f.Open(v->fileName) || !f.Seek(uint64_t(entry) + 16)) return nullptr;
    size_t got = 0;
    if (!f.Read(g_name, sizeof g_name, &got)) return nullptr;
    // Fewer than 256 bytes may arrive near the end of the file. Only those are searched for the
    // terminator, so one left over from an earlier name does not count.
    return std::memchr(g_name, 0, got) ? g_name : nullptr;
}

const char* CZLDFile::GetVolumeFileName(int32_t volume) {
    if (volume < 0 || size_t(volume) >= volumes_.size()) return nullptr;
    return volumes_[size_t(volume)].fileName.c_str();
}

bool CZLDFile::GetDataLocation(int32_t link, IString* volumeFile, int32_t* offset, int32_t* size) {
    if (!InRange(link)) return false;
    Volume* v;
    int64_t entry;
    if (!Resolve(link, &v, &entry)) return false;
    Link& l = links_[size_t(link)];
    if (!l.cached) {
        if (!ReadHead(*v, entry, &l.offset, &l.size)) return false;
        l.cached = true;
    }
    if (volumeFile) volumeFile->Set(v->fileName.c_str());
    if (offset) *offset = l.offset;
    if (size) *size = l.size;
    return true;
}

}  // namespace zldloader
