#pragma once
// The decoded image handed out by the decoder: a decoded surface plus the
// display offset stored in the file.
#include "include/cgimage.h"

namespace decodecg {

class CCGSurface final : public ICGSurface {
public:
    CCGSurface() = default;

    // Takes ownership of the reader's surface.
    void SetSurface(ISurface* s) {
        if (surface_) surface_->Release();
        surface_ = s;
    }
    void SetOffset(int x, int y) {
        offsetX_ = x;
        offsetY_ = y;
    }
    ISurface* GetSurface() { return surface_; }

    int AddRef() override { return ++refCount_; }
    int Release() override;

    // The surface operations forward to the decoded surface; before a reader
    // has set one they answer as an empty surface would.
    uint8_t* GetPixelAddress(int x, int y) override { return surface_ ? surface_->GetPixelAddress(x, y) : nullptr; }
    uint8_t* GetAMapAddress(int x, int y) override { return surface_ ? surface_->GetAMapAddress(x, y) : nullptr; }
    int GetWidth() override { return surface_ ? surface_->GetWidth() : 0; }
    int GetHeight() override { return surface_ ? surface_->GetHeight() : 0; }
    int GetBitsPerPixel() override { return surface_ ? surface_->GetBitsPerPixel() : 0; }
    int GetPitch() override { return surface_ ? surface_->GetPitch() : 0; }
    int GetAMapPitch() override { return surface_ ? surface_->GetAMapPitch() : 0; }
    bool HasPixel() override { return surface_ && surface_->HasPixel(); }
    bool HasAMap() override { return surface_ && surface_->HasAMap(); }
    int Reserved(int) override { return 0; }
    int GetOffsetX() override { return offsetX_; }
    int GetOffsetY() override { return offsetY_; }

private:
    ~CCGSurface() = default;

    ISurface* surface_ = nullptr;
    int32_t offsetX_ = 0;
    int32_t offsetY_ = 0;
    int32_t refCount_ = 1;
};

}  // namespace decodecg
