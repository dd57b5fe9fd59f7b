#pragma once
// The debugger panes' 24-bit off-screen surface (bytes B, G, R, rows top-down,
// pitch width x 3 rounded up to 16, no alpha plane) and the record the panes
// make their fonts from. The surface is a member of its window: its count is
// not kept and Release only frees the pixels.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "include/surface.h"

namespace dpanalysis {

class CDIBSurface final : public ISurface {
public:
    ~CDIBSurface() { Free(); }

    // True at once, without a change, when already created (even for another size).
    bool Create(void* window, int width, int height);
    void Free();
    // The width the section's header records, so that its own stride is the pitch.
    int HeaderWidth() const { return pitch_ / 3; }
    void* Window() const { return window_; }

    int AddRef() override { return 1; }
    int Release() override {
        Free();
        return 0;
    }
    uint8_t* GetPixelAddress(int x, int y) override {
        return pixels_.empty() ? nullptr : pixels_.data() + ptrdiff_t(x) * 3 + ptrdiff_t(y) * pitch_;
    }
    uint8_t* GetAMapAddress(int, int) override { return nullptr; }
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    int GetBitsPerPixel() override { return bits_; }
    int GetPitch() override { return pitch_; }
    int GetAMapPitch() override { return 0; }
    bool HasPixel() override { return !pixels_.empty(); }
    bool HasAMap() override { return false; }

    // Panes are at most the window layer's size a side.
    static constexpr int kMaxSide = 8192;

private:
    bool created_ = false;
    int width_ = 0;
    int height_ = 0;
    int bits_ = 0;
    int pitch_ = 0;
    void* window_ = nullptr;
    std::vector<uint8_t> pixels_;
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
