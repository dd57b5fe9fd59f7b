#include "resources/zff/zff_decoder.h"

#include <algorithm>
#include <cstring>

#include "base/pathutil.h"

namespace decodezff {
namespace {

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool SizeVector(std::vector<uint8_t>* v, int32_t size, bool keep) {
    if (size < 0) return false;
    try {
        if (keep) {
            v->resize(size_t(size), 0);
        } else {
            std::vector<uint8_t> fresh(size_t(size), 0);
            v->swap(fresh);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

IDecodeZFF* CreateInterface(const InterfaceID& id) {
    if (!IsEqualInterfaceID(id, IID_DecodeZFF)) return nullptr;
    return new (std::nothrow) CDecodeZFF;
}

std::string MovieArchivePath(std::string_view gameFolder, std::string_view codeName) {
    return std::string(gameFolder) + base::RemoveExtension(codeName) + "ZFF.zfa";
}

int CMemory::AddRef() {
    std::lock_guard<std::mutex> g(lock_);
    return ++refs_;
}

int CMemory::Release() {
    int n;
    {
        std::lock_guard<std::mutex> g(lock_);
        n = --refs_;
    }
    // The lock is left before the block (and its lock) goes.
    if (n == 0) delete this;
    return n;
}

bool CMemory::Alloc(int32_t size) {
    std::lock_guard<std::mutex> g(lock_);
    return SizeVector(&bytes_, size, false);
}

bool CMemory::Resize(int32_t size) {
    std::lock_guard<std::mutex> g(lock_);
    return SizeVector(&bytes_, size, true);
}

void CMemory::Free() {
    std::lock_guard<std::mutex> g(lock_);
    bytes_.clear();
    bytes_.shrink_to_fit();
}

int32_t CMemory::GetSize() {
    std::lock_guard<std::mutex> g(lock_);
    return int32_t(bytes_.size());
}

uint8_t* CMemory::GetBuffer() {
    std::lock_guard<std::mutex> g(lock_);
    return bytes_.empty() ? nullptr : bytes_.data();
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
    if (n == 0) delete this;
    return n;
}

IMemory* CDecodeZFF::Decode(const void* data, int32_t size) {
    if (!data || size < kZFFHeaderSize) return nullptr;
    const auto* p = static_cast<const uint8_t*>(data);
    if (std::memcmp(p, "ZFF", 4) != 0) return nullptr;
    if (U32(p + 4) != uint32_t(kZFFVersion)) return nullptr;
    if (U32(p + 8) != uint32_t(size)) return nullptr;
    if (U32(p + 12) != uint32_t(kZFFMarker)) return nullptr;
    CMemory* block = CMemory::Create();
    if (!block) return nullptr;
    const int32_t movie = size - kZFFHeaderSize;
    if (!block->Alloc(movie)) {
        block->Release();
        return nullptr;
    }
    uint8_t* out = block->GetBuffer();
    if (movie > 0) {
        std::memcpy(out, p + kZFFHeaderSize, size_t(movie));
        const size_t n = std::min(size_t(movie), kZFFScrambledBytes);
        for (size_t i = 0; i < n; ++i) out[i] ^= kZFFKey[i % kZFFKeySize];
    }
    return block;
}

}  // namespace decodezff
