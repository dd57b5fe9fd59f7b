#pragma once
// The 8-bit planes of text rendering: the raster a character is drawn into
// at four times its size, and the body and edge planes grown out of it.
// Both are members of a renderer: their counts never free the object.
#include <cstdint>
#include <memory>
#include <vector>

#include "include/surface.h"
#include "sprite/text/ink.h"

namespace dravel {

// The limit on any 8-bit raster or plane (pitch x height): a text size or a
// weight that would need more fails the rendering.
inline constexpr int64_t kMaxRasterBytes = int64_t(64) << 20;
inline constexpr int kRasterScale = 4;

// A plane of one byte per pixel; rows of width raised to 16 bytes.
class CSurface8bpp final : public ISurface {
public:
    int AddRef() override { return ++count_; }
    int Release() override;
    // Settles the bytes first (see Prepare).
    uint8_t* GetPixelAddress(int x, int y) override {
        Settle();
        return base_ ? base_ + int64_t(y) * pitch_ + x : nullptr;
    }
    uint8_t* GetAMapAddress(int, int) override { return nullptr; }
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    int GetBitsPerPixel() override { return 8; }
    int GetPitch() override { return pitch_; }
    int GetAMapPitch() override { return 0; }
    bool HasPixel() override { return base_ != nullptr; }
    bool HasAMap() override { return false; }

    // Frees the buffer; false for a size below 1 or above the limit.
    bool Allocate(int width, int height);
    void Free();

    // The first width bytes of the first height rows become 0. Rendering
    // mostly reads its planes as bits, so this and the growth after it are
    // only written into the bytes when something asks for their address.
    void Prepare(int32_t width, int32_t height);
    // The ink a growth ORs into the bytes (an earlier growth is written first).
    InkRows& GrowInto();
    // The ink, while the prepared area holds exactly it (0 elsewhere); else null.
    const InkRows* PreparedInk() const { return clearPending_ ? &ink_ : nullptr; }
    // Writes what is pending into the bytes.
    void Settle() {
        if (clearPending_ || inkPending_) WriteBytes();
    }

    int32_t usedWidth = 0, usedHeight = 0;
    int32_t margin = 0;
    int32_t scale = kRasterScale;
    // The disc the plane was last grown by: n x n bytes of 0 or 255, for radius discRadius.
    std::vector<uint8_t> discMask;
    float discRadius = 0.0f;
    // Per mask row, the half width of its run of 255 around the centre (-1: none).
    std::vector<int32_t> discSpans;
    // The growth's working memory.
    InkScratch inkScratch;
    // The spans that grow ink grown by splitInner's disc into this disc
    // (splitOuter), when splitExact.
    std::vector<int32_t> splitSpans;
    float splitInner = -1.0f, splitOuter = -1.0f;
    bool splitExact = false;

private:
    void WriteBytes();

    int count_ = 1;
    InkRows ink_;
    bool clearPending_ = false, inkPending_ = false;
    int32_t clearWidth_ = 0, clearHeight_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
    uint8_t* base_ = nullptr;
    int32_t width_ = 0, height_ = 0, pitch_ = 0;
};

// The raster characters are drawn into: 8 bits, top-down, rows of width
// raised to 16 bytes. It only grows.
class CDIBSurface final : public ISurface {
public:
    int AddRef() override { return 1; }
    int Release() override;
    uint8_t* GetPixelAddress(int x, int y) override {
        return bits_ ? bits_.get() + int64_t(y) * pitch_ + x : nullptr;
    }
    uint8_t* GetAMapAddress(int, int) override { return nullptr; }
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    int GetBitsPerPixel() override { return 8; }
    int GetPitch() override { return pitch_; }
    int GetAMapPitch() override { return 0; }
    bool HasPixel() override { return bits_ != nullptr; }
    bool HasAMap() override { return false; }

    // Frees any raster and makes one of width x height (zeroed); false for a
    // size below 1 or above the limit.
    bool Create(int width, int height);

private:
    std::unique_ptr<uint8_t[]> bits_;
    int32_t width_ = 0, height_ = 0, pitch_ = 0;
};

}  // namespace dravel
