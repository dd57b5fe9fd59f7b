/*
 * Reads an archive's index into a map and later loads single entries from it. Read obtains the
 * decompressor and fills the map through ReadIndex; Load looks a name up and, by entry type, hands
 * over to LoadStored or LoadCompressed. Those open the archive file again on each call, so it must
 * stay in place unchanged after Read. Names go through ToLowerAscii both when stored and when
 * looked up, and the two must keep matching. Exceptions end inside Read and Load and become false
 * or null.
 */
#include "archiveloader/zar_archive.h"

#include <cstring>
#include <vector>

#include "archiveloader/zar_buffered_reader.h"
#include "archiveloader/zar_memory.h"
#include "archiveloader/zar_file_reader.h"
#include "archiveloader/zar_text.h"
#include "common/zlib_util.h"

namespace zarloader {

void ZARArchive::Clear() {
    index_.clear();
    path_.clear();
    SafeRelease(decompressor_);
}

bool ZARArchive::Read(const std::string& path, IComponentSupplier* supplier) {
    Clear();
    bool ok = false;
    try {
        ok = ReadIndex(path, supplier);
    } catch (...) {
        ok = false;
    }
    // A partial index would report entries that cannot be loaded.
    if (!ok) Clear();
    return ok;
}

bool ZARArchive::ReadIndex(const std::string& path, IComponentSupplier* supplier) {
    if (!supplier) return false;
    decompressor_ = static_cast<IDecompressor*>(supplier->GetComponent(IID_Decompressor));
    if (!decompressor_) return false;

    BufferedFileReader in;
    if (!in.Open(path)) return false;
    char magic[4];
    uint32_t reserved;
    int32_t count;
    // Four bytes are compared, so the zero after the three letters must be there too.
    if (!in.Read(magic, 4) || std::memcmp(magic, "ZAR", 4) != 0) return false;
    if (!in.ReadU32(reserved) || reserved != 0) return false;
    if (!in.ReadI32(count)) return false;
    std::string name;
    for (int32_t i = 0; i < count; ++i) {
        ZAREntry e;
        if (!in.ReadU32(e.offset) || !in.ReadU32(e.size) || !in.ReadU32(e.type) || !in.ReadString(name))
            return false;
        index_[ToLowerAscii(name)] = e;  // a later record with the same name wins
    }
    if (!in.Close()) return false;
    path_ = path;
    return true;
}

bool ZARArchive::Exists(const std::string& name) const {
    // An entry whose type Load does not know still counts as existing.
    return index_.count(ToLowerAscii(name)) != 0;
}

IMemory* ZARArchive::Load(const std::string& name) const {
    try {
        auto it = index_.find(ToLowerAscii(name));
        if (it == index_.end() || path_.empty()) return nullptr;
        switch (it->second.type) {
            case kEntryCompressed: return LoadCompressed(it->second);
            case kEntryStored: return LoadStored(it->second);
            default: return nullptr;
        }
    } catch (...) {
        return nullptr;
    }
}

IMemory* ZARArchive::LoadStored(const ZAREntry& e) const {
    FileReader file;
    if (!file.Open(path_)) return nullptr;
    auto block = Ref<CIMemory>::Adopt(CIMemory::Create());
    if (!block) return nullptr;
    // Seek accepts the end of the file, so the first test is what refuses an entry starting there,
    // even one of size 0.
    if (e.offset >= file.Size() || !file.Seek(e.offset)) return nullptr;
    if (e.size != 0) {
        // Checked before allocating, so a corrupt size costs no memory.
        if (e.size > file.Remaining()) return nullptr;
        if (!block->Alloc(int32_t(e.size)) || !file.Read(block->GetBuffer(), uint64_t(block->GetSize())))
            return nullptr;
    }
    file.Close();
    return block.Detach();
}

IMemory* ZARArchive::LoadCompressed(const ZAREntry& e) const {
    FileReader file;
    if (!file.Open(path_)) return nullptr;
    auto block = Ref<CIMemory>::Adopt(CIMemory::Create());
    if (!block) return nullptr;
    if (e.offset >= file.Size() || !file.Seek(e.offset)) return nullptr;
    char magic[4];
    uint32_t reserved, unpacked;
    int32_t packed;
    if (!file.Read(magic, 4) || std::memcmp(magic, "ZLB", 4) != 0) return nullptr;
    if (!file.ReadU32(reserved) || reserved != 0) return nullptr;
    // The sizes come from this 16-byte header; e.size is not consulted. In a 1000-byte file with
    // the entry at offset 900, 84 bytes remain after the header, so a packed size of 85 is
    // refused.
    if (!file.ReadU32(unpacked) || !file.ReadI32(packed)) return nullptr;
    if (packed <= 0) {
        file.Close();
        return block.Detach();  // an empty entry, whatever its unpacked size says
    }
    // Both sizes are checked before anything is allocated for them.
    if (uint64_t(packed) > file.Remaining()) return nullptr;
    // The INT32_MAX limit keeps the cast for Alloc below from turning negative.
    if (unpacked > uint32_t(INT32_MAX) || !UnpackedSizePlausible(unpacked, uint64_t(packed))) return nullptr;
    std::vector<uint8_t> data(static_cast<size_t>(packed));
    if (!file.Read(data.data(), data.size())) return nullptr;
    if (!block->Alloc(int32_t(unpacked))) return nullptr;
    if (!decompressor_ ||
        !decompressor_->Decompress(block->GetBuffer(), block->GetSize(), data.data(), packed))
        return nullptr;
    file.Close();
    // Detach hands the block's reference to the caller; on the early returns block and file clean
    // up after themselves.
    return block.Detach();
}

}  // namespace zarloader
