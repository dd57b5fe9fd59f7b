#pragma once
// The movie-file decoder and its blocks, each guarding itself with its own lock,
// so a block may be read or released on another thread.
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "include/zff.h"

namespace decodezff {

class CMemory final : public IMemory {
public:
    static CMemory* Create() { return new (std::nothrow) CMemory; }
    int AddRef() override;
    int Release() override;
    bool Alloc(int32_t size) override;   // n zero bytes; any n >= 0
    bool Resize(int32_t size) override;  // keeps the head; any n >= 0
    void Free() override;
    int32_t GetSize() override;
    uint8_t* GetBuffer() override;  // null while empty

private:
    CMemory() = default;
    virtual ~CMemory() = default;
    std::mutex lock_;
    int32_t refs_ = 1;
    std::vector<uint8_t> bytes_;
};

class CDecodeZFF final : public IDecodeZFF {
public:
    CDecodeZFF() = default;
    int AddRef() override;
    int Release() override;
    IMemory* Decode(const void* data, int32_t size) override;

private:
    virtual ~CDecodeZFF() = default;
    std::mutex lock_;
    int32_t refs_ = 1;
};

}  // namespace decodezff
