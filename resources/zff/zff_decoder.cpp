/*
 * Checks a movie file's header and returns the bytes after it as a new block, undoing the XOR on
 * the leading part. CreateInterface hands out a decoder holding one reference. Each block from
 * Decode is a separate copy that the caller releases, and the input is only read.
 */
#include "resources/zff/zff_decoder.h"

#include <algorithm>
#include <cstring>

#include "base/pathutil.h"
#include "include/ref.h"
#include "include/bytereader.h"

namespace decodezff {
namespace {

uint32_t U32(const uint8_t* p) { return LoadLE32(p); }

}  // namespace

IDecodeZFF* CreateInterface(const InterfaceID& id) {
    if (!IsEqualInterfaceID(id, IID_DecodeZFF)) return nullptr;
    return new (std::nothrow) CDecodeZFF;
}

std::string MovieArchivePath(std::string_view gameFolder, std::string_view codeName) {
    return std::string(gameFolder) + base::RemoveExtension(codeName) + "ZFF.zfa";
}

int CDecodeZFF::AddRef() {
    std::lock_guard<std::mutex> g(lock_);
    return ++refs_;
}

int CDecodeZFF::Release() {
    int n;
    {
        std::lock_guard<std::mutex> g(lock_);
        n = --refs_;
    }
    // Deletion waits until the guard is gone, because the mutex is a member of this object.
    if (n == 0) delete this;
    return n;
}

IMemory* CDecodeZFF::Decode(const void* data, int32_t size) {
    if (!data || size < kZFFHeaderSize) return nullptr;
    const auto* p = static_cast<const uint8_t*>(data);
    if (std::memcmp(p, "ZFF", 4) != 0) return nullptr;
    if (U32(p + 4) != uint32_t(kZFFVersion)) return nullptr;
    // The stored size counts the header too, so a 40-byte movie needs 56 here.
    if (U32(p + 8) != uint32_t(size)) return nullptr;
    if (U32(p + 12) != uint32_t(kZFFMarker)) return nullptr;
    auto block = Ref<CMemory>::Adopt(CMemory::Create());
    const int32_t movie = size - kZFFHeaderSize;
    if (!block || !block->Alloc(movie)) return nullptr;
    uint8_t* out = block->GetBuffer();
    // An empty movie has no buffer to copy into, yet still yields a block.
    if (movie > 0) {
        std::memcpy(out, p + kZFFHeaderSize, size_t(movie));
        const size_t n = std::min(size_t(movie), kZFFScrambledBytes);
        for (size_t i = 0; i < n; ++i) out[i] ^= kZFFKey[i % kZFFKeySize];
    }
    return block.Detach();
}

}  // namespace decodezff
