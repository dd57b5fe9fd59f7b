#pragma once
// The off-screen surface the debugger panes draw into: a top-down DIB section
// of 24 or 32 bits (bytes B, G, R[, unused]), its pitch the row rounded up to
// a multiple of 16, selected into a memory DC so that the canvas can draw on
// it too. A member of its window: AddRef answers 1, Release frees the pixels.
// UpdateRect copies a rectangle to the owner window's client area.
#include <cstdint>

#include "include/window_services.h"
#include "platform/window/gdi.h"

namespace dbgkit {

class CDIBSurface final : public IMainSurface {
public:
    CDIBSurface() = default;
    ~CDIBSurface() { Free(); }
    CDIBSurface(const CDIBSurface&) = delete;
    CDIBSurface& operator=(const CDIBSurface&) = delete;

    // Frees what it held, then makes width x height at `bits` (24 or 32) for
    // `owner` (null: attached to no window). False for other depths or sizes
    // past the window layer's limit.
    bool Create(platform::win::WindowHandle owner, int width, int height, int bits);
    void Free();
    platform::win::Dc Dc() const { return dc_; }
    platform::win::WindowHandle Owner() const { return owner_; }
    // Added to the destination of UpdateRect.
    int offsetX = 0, offsetY = 0;

    int AddRef() override { return 1; }
    int Release() override {
        Free();
        return 0;
    }
    uint8_t* GetPixelAddress(int x, int y) override {
        return bits_ ? bits_ + ptrdiff_t(x) * (bpp_ / 8) + ptrdiff_t(y) * pitch_ : nullptr;
    }
    uint8_t* GetAMapAddress(int, int) override { return nullptr; }
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    int GetBitsPerPixel() override { return bpp_; }
    int GetPitch() override { return pitch_; }
    int GetAMapPitch() override { return 0; }
    bool HasPixel() override { return bits_ != nullptr; }
    bool HasAMap() override { return false; }
    bool UpdateRect(int x, int y, int width, int height) override;

    // Fills a rectangle (clipped) with a colour, written as B, G, R bytes.
    void FillRect(int x, int y, int width, int height, platform::win::ColorRef colour);

private:
    platform::win::WindowHandle owner_ = nullptr;
    platform::win::Dc dc_ = nullptr;
    platform::win::GdiObject bitmap_ = nullptr;
    platform::win::GdiObject oldBitmap_ = nullptr;
    uint8_t* bits_ = nullptr;
    int width_ = 0, height_ = 0, bpp_ = 0, pitch_ = 0;
};

}  // namespace dbgkit
