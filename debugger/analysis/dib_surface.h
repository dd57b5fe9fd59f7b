#pragma once
// The debugger panes' 24-bit off-screen surface (bytes B, G, R, rows top-down,
// pitch width x 3 rounded up to 16, no alpha plane) and the record the panes
// make their fonts from. The surface is a member of its window: its count is
// not kept and Release only frees the pixels.
#include <cstdint>
#include <memory>
#include <string>

#include "debugger/kit/surface.h"
#include "include/surface.h"

namespace dpanalysis {

class CDIBSurface final : public ISurface {
public:
    ~CDIBSurface() { Free(); }

    // True at once, without a change, when already created (even for another size).
    bool Create(void* window, int width, int height);
    void Free();
    // The width the section's header records, so that its own stride is the pitch.
    int HeaderWidth() { return impl_.GetPitch() / 3; }
    void* Window() const { return window_; }
    // The memory DC the canvas draws on it through (the debugger kit's surface underneath).
    platform::win::Dc Dc() const { return impl_.Dc(); }

    int AddRef() override { return 1; }
    int Release() override {
        Free();
        return 0;
    }
    uint8_t* GetPixelAddress(int x, int y) override { return impl_.GetPixelAddress(x, y); }
    uint8_t* GetAMapAddress(int, int) override { return nullptr; }
    int GetWidth() override { return impl_.GetWidth(); }
    int GetHeight() override { return impl_.GetHeight(); }
    int GetBitsPerPixel() override { return impl_.GetBitsPerPixel(); }
    int GetPitch() override { return impl_.GetPitch(); }
    int GetAMapPitch() override { return 0; }
    bool HasPixel() override { return impl_.HasPixel(); }
    bool HasAMap() override { return false; }

    // Panes are at most the window layer's size a side.
    static constexpr int kMaxSide = 8192;

private:
    bool created_ = false;
    void* window_ = nullptr;
    dbgkit::CDIBSurface impl_;
};

// The font a pane draws with: IPA Gothic stands in for the fixed-pitch face
// named here, a one-byte character half a cell wide.
struct FontHolder {
    struct Font {
        int face;
        int size;
        int weight;
        bool underline;
        bool strikeOut;
    };
    std::unique_ptr<Font> font;  // null until made
    int size = 16;
    std::string faceName = "ＭＳ ゴシック";
    int weight = 400;
    bool underline = false;
    bool strikeOut = false;

    // Drops a font already made, then makes one from the record; false when
    // the face cannot be had at that size.
    bool Create();
};

}  // namespace dpanalysis
