#include "archiveloader/zar_memory.h"

#include <new>

namespace zarloader {
namespace {
int g_live = 0;
}

int LiveObjectCount() { return g_live; }
void CountObject(int delta) { g_live += delta; }

CIMemory* CIMemory::Create() noexcept { return new (std::nothrow) CIMemory(); }

int CIMemory::AddRef() { return ++refs_; }

int CIMemory::Release() {
    int n = --refs_;
    if (n <= 0) {
        delete this;
        return 0;
    }
    return n;
}

bool CIMemory::Alloc(int32_t size) {
    if (size < 0) return false;
    try {
        std::vector<uint8_t> fresh(size_t(size), 0);
        bytes_.swap(fresh);
    } catch (...) {
        return false;
    }
    return true;
}

bool CIMemory::Resize(int32_t size) {
    if (size < 0) return false;
    try {
        bytes_.resize(size_t(size), 0);
    } catch (...) {
        return false;
    }
    return true;
}

void CIMemory::Free() {
    std::vector<uint8_t>().swap(bytes_);
}

int32_t CIMemory::GetSize() { return int32_t(bytes_.size()); }

uint8_t* CIMemory::GetBuffer() { return bytes_.empty() ? nullptr : bytes_.data(); }

}  // namespace zarloader
