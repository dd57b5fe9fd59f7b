#pragma once
// The view's pixels, the main surface over them and the presenter that shows
// them in the main window's client area.
#include <cstdint>
#include <functional>

#include "shell/window/dx_holders.h"
#include "shell/window/dx_system.h"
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

// The Direct3D side of the presenter: what it set up, and with which parameters.
struct D3DPresentationState {
    CDXSystem* holder = nullptr;
    d3d9::IDirect3DDevice9* device = nullptr;  // one reference while set up
    RenderTarget renderTarget;                 // render-target mode only
    UpdateTexturePair textures;
    ISurface* source = nullptr;
    int sourceWidth = 0, sourceHeight = 0;
    int textureWidth = 0, textureHeight = 0;  // the source size rounded up to powers of two
    int clientWidth = 0, clientHeight = 0;
    int displayWidth = 0, displayHeight = 0;
    DXVertexBuffer scaledQuad{kQuadFvf};
    DXVertexBuffer screenQuad{kQuadFvf};
    DXPixelShader shader;
    int shaderMode = 0;
    bool renderTargetMode = false;
    bool setUp = false;

    static constexpr uint32_t kQuadFvf = 0x144;  // XYZRHW | DIFFUSE | TEX1
};

// Where the picture shows in the client area: the client point of the
// surface's origin and the display size over the surface size.
struct PictureLayout {
    int x = 0, y = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    bool operator==(const PictureLayout&) const = default;
};

class ScreenPresenter {
public:
    void SetUp(platform::win::WindowHandle w, CMainSurface* surface, int shaderMode, void* instance = nullptr);
    void SetClientSize(int w, int h) {
        clientW_ = w;
        clientH_ = h;
    }
    void SetDeviceHolder(CDXSystem* h) {
        holder_ = h;
        state_.holder = h;
    }
    void SetRebuilding(bool on) { rebuilding_ = on; }
    bool IsRebuilding() const { return rebuilding_; }
    bool IsGdiOnly() const { return gdiOnly_; }
    bool IsSetUp() const { return state_.setUp; }
    const D3DPresentationState& State() const { return state_; }

    bool PresentRect(int x, int y, int width, int height, int shaderMode);
    void PaintWindow(platform::win::WindowHandle w);
    bool ClientToSurface(int x, int y, int* sx, int* sy) const;
    bool SurfaceToClient(int x, int y, int* cx, int* cy) const;
    PictureLayout Layout() const;
    // Called after a presentation that placed or scaled the picture differently
    // from the one before (a scaling presentation exists only from its first frame).
    void SetLayoutListener(std::function<void()> f) { layoutListener_ = std::move(f); }
    // Makes the main surface hold the frame the Direct3D clients draw.
    bool CaptureToSurface();
    // Every Direct3D object of the presentation and the device reference.
    void ReleasePresentation();
    bool IsSurfaceSmallerThanClient() const;
    int OffsetX() const;
    int OffsetY() const;
    int ClientWidth() const { return clientW_; }
    int ClientHeight() const { return clientH_; }
    CMainSurface* Surface() const { return surface_; }

private:
    bool PresentOnce(int x, int y, int width, int height, int shaderMode);
    bool PresentGDI(int x, int y, int w, int h);
    bool PreparePresentation(int shaderMode);
    bool SetUpPresentation(bool renderTargetMode, int shaderMode);
    bool HandleLoss();
    void LosePresentation();
    bool RestorePresentation();
    bool FillQuads();
    bool SetDrawStates(int effectiveMode, bool stage);
    int EffectiveShaderMode() const;
    bool DrawScaled(d3d9::IDirect3DTexture9* texture, int texW, int texH);
    bool PresentUploadDirect();
    bool PresentUploadScaled();
    bool PresentClients();
    bool PresentClientsScaled();
    bool ReadBackClientFrame();

    platform::win::WindowHandle window_ = nullptr;
    CMainSurface* surface_ = nullptr;
    void* instance_ = nullptr;
    CDXSystem* holder_ = nullptr;
    D3DPresentationState state_;
    bool restorable_ = false;  // lost with the device; rebuilt from the stored parameters
    bool gdiOnly_ = false;
    bool rebuilding_ = false;
    int clientW_ = 0, clientH_ = 0;
    int shaderMode_ = 0;
    std::function<void()> layoutListener_;
    PictureLayout toldLayout_;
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
