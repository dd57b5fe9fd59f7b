#pragma once
// The blocks in which entries are handed out. Each frees itself at its last
// Release, so it must be released before the library is unloaded.
#include <cstdint>
#include <vector>

#include "include/imemory.h"

namespace zarloader {

// Loaders and blocks alive in this copy of the library; 0 when it is safe to unload.
int LiveObjectCount();
void CountObject(int delta);

class CIMemory final : public IMemory {
public:
    // Null when it cannot be allocated.
    static CIMemory* Create() noexcept;

    int AddRef() override;
    int Release() override;
    bool Alloc(int32_t size) override;  // 0 is accepted: an empty block
    bool Resize(int32_t size) override;
    void Free() override;
    int32_t GetSize() override;
    uint8_t* GetBuffer() override;

private:
    CIMemory() noexcept { CountObject(1); }
    ~CIMemory() { CountObject(-1); }

    int refs_ = 1;
    std::vector<uint8_t> bytes_;
};

// Releases a block on every early return.
struct MemoryRef {
    CIMemory* p = nullptr;
    explicit MemoryRef(CIMemory* m) : p(m) {}
    MemoryRef(const MemoryRef&) = delete;
    MemoryRef& operator=(const MemoryRef&) = delete;
    ~MemoryRef() {
        if (p) p->Release();
    }
    CIMemory* Take() {
        CIMemory* m = p;
        p = nullptr;
        return m;
    }
};

}  // namespace zarloader
