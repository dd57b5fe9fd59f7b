#pragma once
// The sprite viewer's two picture panes: the sample (the sprite under the
// mouse in the list, scaled down to fit) and the zoom view (the clicked
// sprite at 1x to 16x with a toolbar of plane buttons, drag scrolling and a
// read-out of the pixel under the mouse). Both convert the engine's surface
// into a BitmapImage composed over a background colour.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "debugger/spritekit/window.h"
#include "include/surface.h"
#include "platform/controls/controls.h"

namespace dpsprite {

using namespace spritekit;

// Toolbar commands of the view and its strip bitmap.
inline constexpr int kToolbarBitmap = 40086;
inline constexpr int kCommandAlpha = 40087, kCommandColour = 40088, kCommandZoomIn = 40090,
                     kCommandZoomOut = 40091;
inline constexpr uintptr_t kToolbarId = 101010;

class BitmapImage {
public:
    BitmapImage() = default;
    BitmapImage(const BitmapImage&) = delete;
    BitmapImage& operator=(const BitmapImage&) = delete;
    ~BitmapImage() { Release(); }

    bool Create(int32_t width, int32_t height);
    void SetSource(int32_t x, int32_t y, uint8_t b, uint8_t g, uint8_t r, uint8_t a);
    void ComposePixel(int32_t x, int32_t y, uint8_t bgB, uint8_t bgG, uint8_t bgR);
    void ComposeAll(uint8_t bgB, uint8_t bgG, uint8_t bgR);
    void ShowColour();
    void ShowAlpha();
    bool MakeBitmap();
    bool GetColour(int32_t x, int32_t y, uint8_t* b, uint8_t* g, uint8_t* r) const;
    bool GetAlpha(int32_t x, int32_t y, uint8_t* a) const;
    void Release();

    // Loads a 24- or 32-bit surface composed over the background; false (and
    // an empty image) for anything else, so no byte outside it is read.
    bool Load(ISurface* s, ColorRef background);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    pw::GdiObject Handle() const { return handle_; }
    bool Composed() const { return composed_; }
    // The shown picture, B, G, R, A per pixel.
    const uint8_t* PixelAt(int32_t x, int32_t y) const { return &pixels_[size_t(y) * size_t(pitch_) + size_t(x) * 4]; }

private:
    std::vector<uint8_t> pixels_, colour_, alpha_;
    int32_t width_ = 0, height_ = 0, pitch_ = 0, colourPitch_ = 0, alphaPitch_ = 0;
    pw::GdiObject handle_ = nullptr;
    bool composed_ = false;
};

// The surface a number names: a sprite's (n >= 0) or the preview of texture
// page -n - 1; null when there is none.
ISurface* SourceOf(int32_t n);

class SampleWindow final : public Window {
public:
    explicit SampleWindow(void* instance);
    ~SampleWindow() override;
    LResult WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) override;
    void Select(int32_t n);

    BackBuffer buffer;
    BitmapImage image;
    ColorRef background = 0;
    int32_t current = -1;
    // How many loads converted a surface (a texture page's preview only when it changed).
    uint64_t conversions = 0;

private:
    ISurface* lastPage_ = nullptr;
    int32_t lastPageW_ = 0, lastPageH_ = 0;
};

class ViewWindow final : public Window {
public:
    explicit ViewWindow(void* instance);
    ~ViewWindow() override;
    LResult WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) override;

    void Reload(int32_t n, bool* pending);
    void Refresh();
    void Wheel(WParam wp);
    void ZoomIn() { zoom = zoom * 2 > 17 ? 16 : zoom * 2; }
    void ZoomOut() { zoom = zoom < 2 ? 1 : zoom / 2; }
    void Layout(int w, int h);
    // The pixel of the image under a client point, as the read-out finds it.
    bool PixelUnder(int cx, int cy, int* x, int* y) const;
    // The two read-out lines drawn for a client point (empty when none is drawn).
    bool ReadOut(int cx, int cy, std::string* colour, std::string* place) const;

    ScrollState vertical{pw::SB_VERT}, horizontal{pw::SB_HORZ};
    std::unique_ptr<BitmapImage> image;
    BackBuffer buffer;
    std::map<uint8_t, bool>* keyStates = nullptr;
    HWND* activePane = nullptr;
    HWND toolBar = nullptr;
    bool drawImage = true;
    uint8_t lastMode = 0;
    ColorRef background = 0;
    int32_t toolBarHeight = 28;
    FontInfo font;
    uint32_t zoom = 1, lastZoom = 1;
    bool dragging = false;
    int32_t lastCursorX = 0, lastCursorY = 0;
    int32_t cursorX = -1, cursorY = -1;  // client point of the last mouse move

private:
    bool Checked(int command) const;
    void Check(int command, bool on);
    void ClientLayout();
    void Paint(HWND w);
};

// Registers the toolbar strip and the viewer's other pictures (once).
void AddViewerResources();

}  // namespace dpsprite
