#pragma once
// The image encoders and the memory block they return.
#include <cstdint>
#include <mutex>
#include <vector>

#include "cgimage.h"

namespace encodecg {

// Locked count; Alloc and Resize keep the bytes, zero new ones and refuse sizes below 1.
class CIMemory final : public IMemory {
public:
    CIMemory() = default;
    int AddRef() override;
    int Release() override;
    bool Alloc(int32_t size) override { return Resize(size); }
    bool Resize(int32_t size) override;
    void Free() override { bytes_.clear(); }
    int32_t GetSize() override { return int32_t(bytes_.size()); }
    uint8_t* GetBuffer() override { return bytes_.empty() ? nullptr : bytes_.data(); }

    // A new block (count 1) holding a copy of the bytes, or null when they
    // cannot be held.
    static IMemory* FromBytes(const std::vector<uint8_t>& bytes);

private:
    ~CIMemory() = default;
    std::mutex lock_;
    int32_t refCount_ = 1;
    std::vector<uint8_t> bytes_;
};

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
