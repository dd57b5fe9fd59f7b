#pragma once
// The movie-file decoder and its blocks, each guarding itself with its own lock,
// so a block may be read or released on another thread.
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "include/byteblock.h"
#include "include/zff.h"

namespace decodezff {

// Movie blocks accept any size from 0; Alloc gives zero bytes.
class CMemory final : public ByteBlock {
public:
    static CMemory* Create() { return new (std::nothrow) CMemory; }

private:
    CMemory() noexcept : ByteBlock({.minimumSize = 0, .allocKeepsBytes = false}) {}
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
