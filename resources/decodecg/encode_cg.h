#pragma once
// The image encoders and the memory block they return.
#include <cstdint>
#include <mutex>
#include <vector>

#include "include/cgimage.h"
#include "common/lomba/lomba.h"

namespace encodecg {

// The encoders hand out the compressor's block: a locked count, Alloc and
// Resize keep the bytes, zero new ones and refuse sizes below 1.
using CIMemory = lomba::CIMemory;

// A new block (count 1) holding a copy of the bytes, or null when they cannot be held.
IMemory* MemoryFromBytes(const std::vector<uint8_t>& bytes);

// Count under the object's own lock; the encoders keep no other state.
class CEncoderBase : public IEncodeCG {
public:
    int AddRef() override;
    int Release() override;

protected:
    virtual ~CEncoderBase() = default;

private:
    std::mutex lock_;
    int32_t refCount_ = 1;
};

// QNT.
class CApp final : public CEncoderBase {
public:
    IMemory* Encode(ISurface* source, ICGPalette* unused) override;
};

// PMS: 8-bit sources with a palette, 24-bit sources with a separate alpha plane.
class CEncodeCG final : public CEncoderBase {
public:
    IMemory* Encode(ISurface* source, ICGPalette* palette) override;
};

// ROU.
class CEncodeROU final : public CEncoderBase {
public:
    IMemory* Encode(ISurface* source, ICGPalette* unused) override;
};

// The whole files, for tools and tests that want the bytes without a block.
bool EncodeQNT(ISurface* source, std::vector<uint8_t>* file);
bool EncodePMS(ISurface* source, ICGPalette* palette, std::vector<uint8_t>* file);
bool EncodeROU(ISurface* source, std::vector<uint8_t>* file);

}  // namespace encodecg
