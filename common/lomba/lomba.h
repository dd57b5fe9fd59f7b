#pragma once
// The zlib component: a compressor at a fixed level and a decompressor, each
// made anew for every request.
#include <cstdint>
#include <mutex>
#include <vector>

#include "include/byteblock.h"
#include "include/compress.h"

namespace lomba {

// The block Compress answers: a size below 1 is refused by Alloc and Resize
// alike, and Alloc keeps the head as Resize does.
class CIMemory final : public ByteBlock {
public:
    CIMemory() noexcept : ByteBlock({.minimumSize = 1, .allocKeepsBytes = true}) {}
};

class CZlibCompressor final : public ICompressor {
public:
    explicit CZlibCompressor(int level) : level_(level) {}
    int AddRef() override;
    int Release() override;
    IMemory* Compress(const void* src, int32_t srcLen) override;
    int Level() const { return level_; }
    virtual ~CZlibCompressor() = default;

private:
    int refs_ = 1;
    int level_;
};

class CZlibDecompressor final : public IDecompressor {
public:
    int AddRef() override;
    int Release() override;
    bool Decompress(void* dst, int32_t dstLen, const void* src, int32_t srcLen) override;
    virtual ~CZlibDecompressor() = default;

private:
    int refs_ = 1;
};

// A new object for one of the five identifiers of compress.h, else null.
IInterface* CreateInterface(const InterfaceID& id);

}  // namespace lomba
