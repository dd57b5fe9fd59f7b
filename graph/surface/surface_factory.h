#pragma once
// Memory surfaces and the two factories that make them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include "include/surface.h"

namespace surfacefactory {

class CSurface final : public ISurface {
public:
    explicit CSurface(bool shared) : shared_(shared) {}

    // Sizes the zeroed buffer; false (nothing kept) for a bad size or when
    // memory runs out. The flags say which bytes carry meaning.
    bool Init(int width, int height, bool hasPixel, bool hasAMap);

    int AddRef() override;
    int Release() override;
    uint8_t* GetPixelAddress(int x, int y) override {
        return base_ + ptrdiff_t(x) * 4 + ptrdiff_t(y) * pitch_;
    }
    uint8_t* GetAMapAddress(int, int) override { return nullptr; }
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    int GetBitsPerPixel() override { return bitsPerPixel_; }
    int GetPitch() override { return pitch_; }
    int GetAMapPitch() override { return 0; }
    bool HasPixel() override { return hasPixel_; }
    bool HasAMap() override { return hasAMap_; }

    // Rows are padded to 16 bytes and this many bytes follow the last row, so
    // 16-byte loads at a row's last pixel stay inside the buffer.
    static constexpr int kSpareBytes = 40;
    static int64_t PitchFor(int64_t width) { return (width * 4 + 15) & ~int64_t(15); }

private:
    ~CSurface() = default;

    bool shared_;
    int32_t refCount_ = 1;
    std::mutex lock_;
    int32_t width_ = 0, height_ = 0;
    int32_t bitsPerPixel_ = 0, bytesPerPixel_ = 0;
    int32_t pitch_ = 0;
    bool hasPixel_ = false, hasAMap_ = false;
    struct FreeBytes {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], FreeBytes> buffer_;
    uint8_t* base_ = nullptr;
};

class CSurfaceFactory final : public ISurfaceFactory {
public:
    explicit CSurfaceFactory(bool shared) : shared_(shared) {}
    ~CSurfaceFactory() = default;

    int AddRef() override;
    int Release() override;  // never frees the factory
    ISurface* Create(int width, int height, int bitsPerPixel) override;
    ISurface* CreatePixelOnly(int width, int height, int bitsPerPixel) override;
    ISurface* CreateAMapOnly(int width, int height) override;

private:
    ISurface* Make(int width, int height, bool hasPixel, bool hasAMap);

    bool shared_;
    int32_t refCount_ = 1;
    std::mutex lock_;
};

}  // namespace surfacefactory
