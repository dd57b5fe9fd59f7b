#pragma once
// The view's pixels, the main surface over them and the presenter that shows
// them in the main window's client area.
#include <cstdint>

#include "shell/window/geometry.h"
#include "platform/window/win.h"
#include "include/window_services.h"

namespace orvane {

// Top-down 32-bit pixels, one row taller than the surface, pitch a multiple of 16.
struct DIBBackBuffer {
    bool created = false;
    int width = 0, height = 0;
    int bitsPerPixel = 32, bytesPerPixel = 4;
    int pitch = 0;
    uint8_t* pixels = nullptr;
    platform::win::WindowHandle window = nullptr;

    DIBBackBuffer() = default;
    DIBBackBuffer(const DIBBackBuffer&) = delete;
    DIBBackBuffer& operator=(const DIBBackBuffer&) = delete;
    ~DIBBackBuffer() { Free(); }
    bool Create(platform::win::WindowHandle w, int width, int height);
    void Clear();
    void Free();
};

class ScreenPresenter;

class CMainSurface final : public IMainSurface {
public:
    int AddRef() override { return ++count_; }
    int Release() override {
        --count_;
        return count_ > 0 ? count_ : 0;
    }
    uint8_t* GetPixelAddress(int x, int y) override;
    uint8_t* GetAMapAddress(int, int) override { return nullptr; }
    int GetWidth() override { return dib_.width; }
    int GetHeight() override { return dib_.height; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return dib_.pitch; }
    int GetAMapPitch() override { return 0; }
    bool HasPixel() override { return dib_.created; }
    bool HasAMap() override { return false; }
    bool UpdateRect(int x, int y, int width, int height) override;

    DIBBackBuffer& Buffer() { return dib_; }
    bool LastResult() const { return lastResult_; }
    // The presenter and the presentation mode UpdateRect passes on.
    void Attach(ScreenPresenter* p, const int* mode) {
        presenter_ = p;
        mode_ = mode;
    }

private:
    int count_ = 0;
    DIBBackBuffer dib_;
    bool lastResult_ = true;
    ScreenPresenter* presenter_ = nullptr;
    const int* mode_ = nullptr;
};

// What the presenter needs of the Direct3D device holder. Without one, every
// frame goes through the software (window-copy) path.
class IDirect3DPresentation {
public:
    virtual bool HasDevice() = 0;
    virtual bool AnyClientDraws() = 0;
    virtual bool IsVsyncOptionOn() = 0;
    // Loss handling, set-up and the Direct3D paths; false when the frame failed.
    // *setUpFailed tells the presenter to stay on the software path for good.
    virtual bool Present(ScreenPresenter& p, int shaderMode, bool* setUpFailed) = 0;
    virtual void Release() = 0;
protected:
    ~IDirect3DPresentation() = default;
};

class ScreenPresenter {
public:
    void SetUp(platform::win::WindowHandle w, CMainSurface* surface, int shaderMode);
    void SetClientSize(int w, int h) {
        clientW_ = w;
        clientH_ = h;
    }
    void SetDirect3D(IDirect3DPresentation* d) { d3d_ = d; }
    void SetRebuilding(bool on) { rebuilding_ = on; }
    bool IsGdiOnly() const { return gdiOnly_; }

    bool PresentRect(int x, int y, int width, int height, int shaderMode);
    void PaintWindow(platform::win::WindowHandle w);
    bool ClientToSurface(int x, int y, int* sx, int* sy) const;
    bool SurfaceToClient(int x, int y, int* cx, int* cy) const;
    void ReleasePresentation();
    int OffsetX() const;
    int OffsetY() const;
    int ClientWidth() const { return clientW_; }
    int ClientHeight() const { return clientH_; }
    CMainSurface* Surface() const { return surface_; }

private:
    bool PresentGDI(int x, int y, int w, int h);
    platform::win::WindowHandle window_ = nullptr;
    CMainSurface* surface_ = nullptr;
    IDirect3DPresentation* d3d_ = nullptr;
    bool gdiOnly_ = false;
    bool rebuilding_ = false;
    int clientW_ = 0, clientH_ = 0;
    int shaderMode_ = 0;
};

class CUpdateResult final : public IUpdateResult {
public:
    explicit CUpdateResult(CMainSurface* s) : surface_(s) {}
    bool Get() override { return surface_ ? surface_->LastResult() : true; }

private:
    CMainSurface* surface_;
};

class CUsePower2Texture final : public IUsePower2Texture {
public:
    void Set(bool) override {}
    bool Get() override { return true; }
};

}  // namespace orvane
