#pragma once
// A ZAR archive: an index read once, then single entries loaded on request.
//
// Layout (little-endian, strings end with one zero byte):
//   "ZAR", u32 0, i32 count, count x {u32 offset, u32 size, u32 type, name}
//   type 1: size bytes stored at offset
//   type 0: at offset "ZLB", u32 0, u32 unpacked size, i32 packed size, zlib stream
#include <cstdint>
#include <map>
#include <string>

#include "include/component.h"
#include "include/compress.h"
#include "include/imemory.h"

namespace zarloader {

struct ZAREntry {
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t type = 0;
};

enum : uint32_t { kEntryCompressed = 0, kEntryStored = 1 };

class ZARArchive {
public:
    ZARArchive() = default;
    ZARArchive(const ZARArchive&) = delete;
    ZARArchive& operator=(const ZARArchive&) = delete;
    ~ZARArchive() { Clear(); }

    // Replaces the contents with the index of the archive at path; takes a
    // decompressor from the supplier. On failure the archive is left empty.
    bool Read(const std::string& path, IComponentSupplier* supplier);
    // Whether the name (ASCII case ignored) is in the index.
    bool Exists(const std::string& name) const;
    // A new block (count 1) with the entry's contents, or null.
    IMemory* Load(const std::string& name) const;
    // Empties the index and the path and releases the decompressor.
    void Clear();

    const std::string& Path() const { return path_; }
    const std::map<std::string, ZAREntry>& Index() const { return index_; }

private:
    bool ReadIndex(const std::string& path, IComponentSupplier* supplier);
    IMemory* LoadStored(const ZAREntry& e) const;
    IMemory* LoadCompressed(const ZAREntry& e) const;

    std::string path_;  // set only when the index was read completely
    std::map<std::string, ZAREntry> index_;
    IDecompressor* decompressor_ = nullptr;
};

}  // namespace zarloader
