// The presenter's Direct3D paths: set-up, device loss, the four ways a frame
// reaches the device, and reading a client-drawn frame back.
#include <algorithm>
#include <cstring>

#include "base/usernotice.h"
#include "include/ref.h"
#include "shell/window/main_surface.h"

namespace orvane {

using namespace d3d9;

namespace {

// The field order is that of XYZRHW, diffuse and one texture coordinate pair. Positions are in
// client pixels already, so no transform moves the quad.
struct QuadVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
// WriteQuad writes these through a raw pointer into the vertex buffer, so padding or an added
// field would shift each vertex after the first.
static_assert(sizeof(QuadVertex) == 28);

// Doubles from 1, so 81 gives 128, 64 stays 64, and 0 or a negative value gives 1. The bound of 1
// << 30 stops the shift before it overflows an int.
int PowerOfTwoAtLeast(int v) {
    int p = 1;
    while (p < v && p < (1 << 30)) p <<= 1;
    return p;
}

// The buffer must already hold four vertices. The zigzag order lets the first three and the last
// three corners each form a triangle. u1 and v1 are the share of the texture that the picture
// fills, not 1.0.
bool WriteQuad(DXVertexBuffer& vb, float x0, float y0, float w, float h, float u1, float v1) {
    auto* q = static_cast<QuadVertex*>(vb.Lock());
    if (!q) return false;
    const float x1 = x0 + w, y1 = y0 + h;
    // Bottom-left, top-left, bottom-right, top-right.
    q[0] = {x0, y1, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, v1};
    q[1] = {x0, y0, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    q[2] = {x1, y1, 0.5f, 1.0f, 0xFFFFFFFFu, u1, v1};
    q[3] = {x1, y0, 0.5f, 1.0f, 0xFFFFFFFFu, u1, 0.0f};
    return vb.Unlock();
}

// Direct3D 9 fails a Clear with the depth flag when no depth buffer is attached, so these flags
// rely on the device having one.
constexpr uint32_t kClearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
constexpr D3DCOLOR kBlack = 0xFF000000u;

}  // namespace

// Decides before a frame which path is usable. False means the window copy for good. True with
// state_.setUp still false means that no device is needed for this frame.
bool ScreenPresenter::PreparePresentation(int shaderMode) {
    if (gdiOnly_) return false;
    if (!holder_) return true;
    const bool smaller = IsSurfaceSmallerThanClient();
    if (!holder_->HasDevice() && !smaller && !holder_->AnyClientDraws() && !holder_->IsVsyncOptionOn())
        return true;  // the window copy presents
    // HasDevice is read before set-up calls GetDevice, so the set-up that first creates the device
    // runs with rtMode false. The next call sees the device, finds the mode changed and rebuilds
    // with a render target.
    const bool rtMode = holder_->HasDevice() && holder_->AnyClientDraws() && smaller;
    if (state_.setUp && state_.renderTargetMode == rtMode && state_.clientWidth == clientW_ &&
        state_.clientHeight == clientH_ && state_.shaderMode == shaderMode)
        return true;
    // Set-up returns at its first error without undoing anything, so the partial state is released
    // here. Setting gdiOnly_ keeps later frames from trying again and showing the same message
    // each time.
    if (!SetUpPresentation(rtMode, shaderMode)) {
        ReleasePresentation();
        gdiOnly_ = true;
        return false;
    }
    return true;
}

// Fills state_ in order of dependence: device, sizes, textures, buffers, quads, shader. On failure
// it leaves what it has made, and the caller must call ReleasePresentation.
bool ScreenPresenter::SetUpPresentation(bool rtMode, int shaderMode) {
    ReleasePresentation();
    state_.holder = holder_;
    // GetDevice hands out a counted reference. state_ owns it until ReleasePresentation or
    // LosePresentation gives it back.
    state_.device = holder_->GetDevice();
    if (!state_.device) return base::ShowErrorMessage("IDirect3DDevice9の取得に失敗しました");
    IDirect3DDevice9* d = state_.device;
    state_.source = surface_;
    state_.clientWidth = clientW_;
    state_.clientHeight = clientH_;
    state_.sourceWidth = surface_->GetWidth();
    state_.sourceHeight = surface_->GetHeight();
    const DisplaySize ds = ComputeDisplaySize(state_.sourceWidth, state_.sourceHeight, clientW_, clientH_);
    state_.displayWidth = ds.width;
    state_.displayHeight = ds.height;
    // An 81 x 61 picture gets a 128 x 64 texture and fills only its top-left part. FillQuads makes
    // up for the rest through u1 and v1.
    state_.textureWidth = PowerOfTwoAtLeast(state_.sourceWidth);
    state_.textureHeight = PowerOfTwoAtLeast(state_.sourceHeight);
    const int tw = state_.textureWidth, th = state_.textureHeight;

    if (rtMode) {
        IDirect3D9* d3d = holder_->Direct3D();
        DisplayMode mode;
        if (!d3d || Failed(d3d->GetAdapterDisplayMode(0, &mode)))
            return base::ShowErrorMessage("アダプタモードの取得に失敗しました");
        if (Failed(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, mode.format, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                          D3DFMT_A8R8G8B8)))
            return base::ShowErrorMessage("レンダリングターゲットのフォーマットが使用できません");
        // The same size as the upload texture, so the texture coordinates in scaledQuad fit either
        // one.
        if (!state_.renderTarget.Create(d, tw, th, holder_->GetMultiSampleType()))
            return base::ShowErrorMessage("レンダリングターゲットの作成に失敗しました\n(%d x %d)", tw, th);
    }
    if (!state_.textures.Create(d, tw, th)) return base::ShowErrorMessage("アップデートテクスチャの作成に失敗しました");
    if (!state_.textures.Upload(d, surface_))
        return base::ShowErrorMessage("テクスチャへのサーフェスのアップロードに失敗しました");
    // Both buffers must exist before FillQuads, which locks them.
    if (!state_.scaledQuad.Ensure(d, 4)) return base::ShowErrorMessage("頂点バッファの作成に失敗しました");
    if (!state_.screenQuad.Ensure(d, 4)) return base::ShowErrorMessage("スクリーン用頂点バッファの作成に失敗しました");
    if (!FillQuads()) return base::ShowErrorMessage("頂点バッファの作成に失敗しました");
    if (shaderMode == 1) {
        int vs = 0, ps = 0;
        // Below shader model 3.0 nothing is loaded and the scaling stays bilinear.
        if (GetShaderVersions(d, &vs, &ps) && vs >= 30 && ps >= 30 && !state_.shader.LoadScalingShader(d, instance_))
            return base::ShowErrorMessage("シェーダの読み込みに失敗しました");
    }
    // Stores the mode asked for, even if no program was loaded. PreparePresentation compares
    // requests, so storing the effective mode would force a rebuild on each frame.
    state_.shaderMode = shaderMode;
    state_.renderTargetMode = rtMode;
    state_.setUp = true;
    return true;
}

// Needs the sizes in state_ and both buffers. An 81 x 61 source in a 128 x 64 texture gives u1 =
// 81/128 = 0.6328125 and v1 = 61/64 = 0.953125.
bool ScreenPresenter::FillQuads() {
    const auto& s = state_;
    const float u1 = float(s.sourceWidth) / float(s.textureWidth);
    const float v1 = float(s.sourceHeight) / float(s.textureHeight);
    // Centres the picture. An odd remainder is rounded down: client 165 and display 162 leave 3,
    // so the left bar is 1 wide and the right one 2.
    const int offX = std::max(0, (s.clientWidth - s.displayWidth) / 2);
    const int offY = std::max(0, (s.clientHeight - s.displayHeight) / 2);
    // Direct3D 9 puts pixel centres on whole coordinates but texel centres on halves. Without the
    // shift by 0.5 each pixel would sample between texels and blur.
    if (!WriteQuad(state_.scaledQuad, float(offX) - 0.5f, float(offY) - 0.5f, float(s.displayWidth),
                   float(s.displayHeight), u1, v1))
        return false;
    // There is no lower limit of 0 here, so a source larger than the client is cropped on both
    // sides: client 60 and source 64 start at -2.5.
    return WriteQuad(state_.screenQuad, float(s.clientWidth - s.sourceWidth) * 0.5f - 0.5f,
                     float(s.clientHeight - s.sourceHeight) * 0.5f - 0.5f, float(s.sourceWidth),
                     float(s.sourceHeight), u1, v1);
}

// Also used on a half-made set-up. Clearing restorable_ turns a later RestorePresentation into a
// no-op, so the next frame has to set up from the start.
void ScreenPresenter::ReleasePresentation() {
    state_.renderTarget.Release();
    state_.textures.Release();
    state_.scaledQuad.Release();
    state_.screenQuad.Release();
    state_.shader.Release();
    SafeRelease(state_.device);
    state_.setUp = false;
    restorable_ = false;
}

// Unlike ReleasePresentation, this lets the target, textures and shader keep what they need to be
// made again. The quads are simply dropped, since FillQuads can rewrite them from the sizes left
// in state_. A second call changes nothing.
void ScreenPresenter::LosePresentation() {
    if (!state_.setUp) return;
    state_.renderTarget.OnLostDevice();
    state_.textures.OnLostDevice();
    state_.scaledQuad.Release();
    state_.screenQuad.Release();
    state_.shader.OnLostDevice();
    SafeRelease(state_.device);
    state_.setUp = false;
    restorable_ = true;
}

// Returns true when there is nothing to restore. The chain stops at the first failure, and
// FillQuads must follow both Ensure calls. A failure does not set gdiOnly_, so the next frame may
// set up again.
bool ScreenPresenter::RestorePresentation() {
    if (!restorable_) return true;
    restorable_ = false;
    state_.device = holder_->GetDevice();
    IDirect3DDevice9* d = state_.device;
    const bool ok = d && state_.renderTarget.OnResetDevice(d) && state_.textures.OnResetDevice(d) &&
                    state_.scaledQuad.Ensure(d, 4) && state_.screenQuad.Ensure(d, 4) && FillQuads() &&
                    state_.shader.OnResetDevice(d);
    if (!ok) {
        ReleasePresentation();
        return false;
    }
    state_.setUp = true;
    return true;
}

bool ScreenPresenter::HandleLoss() {
    // Only a true result asks for re-creation. The holder also answers false while a minimised
    // window's device stays lost, so true from this method does not promise a working device.
    if (!holder_->HandleDeviceLost()) return true;
    // Full re-creation: the clients hear of the loss again, then of the new device.
    LosePresentation();
    // LosePresentation has to come first: a reference or resource still held by the presenter
    // would keep the old device alive past this call.
    holder_->ReleaseDevice();
    if (!holder_->RecreateDevice()) {
        ReleasePresentation();
        return false;
    }
    return RestorePresentation();
}

// Falls back to 0 when mode 1 was requested but no program was loaded, as happens below shader
// model 3.0.
int ScreenPresenter::EffectiveShaderMode() const {
    return state_.shaderMode == 1 && state_.shader.HasByteCode() && state_.shader.Shader() ? 1 : 0;
}

bool ScreenPresenter::SetDrawStates(int mode) {
    IDirect3DDevice9* d = state_.device;
    // The scaling program weighs the texels itself and needs them unfiltered. Without it the
    // sampler does the bilinear blend.
    const uint32_t filter = mode == 1 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    // Every path sets the whole stage: a client that drew with the device
    // before (the sprite engine's Direct3D view, until the game leaves view
    // mode 1) leaves stage 0 disabled, which would show the vertex colour.
    bool ok = Succeeded(d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE)) &&
              Succeeded(d->SetRenderState(D3DRS_ZWRITEENABLE, 0)) &&
              Succeeded(d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0)) &&
              Succeeded(d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE)) &&
              Succeeded(d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO)) &&
              Succeeded(d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1)) &&
              Succeeded(d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE));
    // Clamping keeps the linear filter from blending in the opposite edge when the picture fills
    // its texture. With mip filtering off, only level 0 is read.
    return ok && Succeeded(d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE)) &&
           Succeeded(d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP)) &&
           Succeeded(d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP)) &&
           Succeeded(d->SetSamplerState(0, D3DSAMP_MINFILTER, filter)) &&
           Succeeded(d->SetSamplerState(0, D3DSAMP_MAGFILTER, filter));
}

// Must be called between BeginScene and EndScene. It serves both the uploaded surface and the
// clients' render target, whose texture size the program needs.
bool ScreenPresenter::DrawScaled(IDirect3DTexture9* texture, int texW, int texH) {
    IDirect3DDevice9* d = state_.device;
    const int mode = EffectiveShaderMode();
    if (!SetDrawStates(mode)) return false;
    if (mode == 1 && !state_.shader.BeginScaling(d, texW, texH, state_.sourceWidth, state_.sourceHeight)) return false;
    bool ok = Succeeded(d->SetTexture(0, texture)) && state_.scaledQuad.Draw(d);
    // Runs even after a failed draw, so that each BeginScaling that succeeded has its end.
    if (mode == 1 && !state_.shader.EndScaling(d)) ok = false;
    // Unbound at once, because the same texture may be the render target of the next frame and
    // Direct3D 9 does not allow both uses together.
    d->SetTexture(0, nullptr);
    return ok;
}

bool ScreenPresenter::PresentUploadDirect() {
    IDirect3DDevice9* d = state_.device;
    if (!state_.textures.Upload(d, surface_)) return false;
    // Mode 0 even when the scaling program is loaded: at 1:1 on texel centres the linear filter
    // returns each texel unchanged.
    if (!SetDrawStates(0)) return false;
    if (Failed(d->Clear(0, nullptr, kClearFlags, kBlack, 1.0f, 0))) return false;
    if (Failed(d->BeginScene())) return false;
    bool ok = Succeeded(d->SetTexture(0, state_.textures.Texture())) && state_.screenQuad.Draw(d);
    d->SetTexture(0, nullptr);
    if (Failed(d->EndScene())) ok = false;
    // After a failed draw nothing is presented and the previous picture stays on screen.
    return ok && Succeeded(d->Present(nullptr, nullptr, nullptr, nullptr));
}

bool ScreenPresenter::PresentUploadScaled() {
    IDirect3DDevice9* d = state_.device;
    if (!state_.textures.Upload(d, surface_)) return false;
    if (Failed(d->Clear(0, nullptr, kClearFlags, kBlack, 1.0f, 0))) return false;
    if (Failed(d->BeginScene())) return false;
    bool ok = DrawScaled(state_.textures.Texture(), state_.textureWidth, state_.textureHeight);
    if (Failed(d->EndScene())) ok = false;
    return ok && Succeeded(d->Present(nullptr, nullptr, nullptr, nullptr));
}

// Nothing is cleared here, so covering the whole back buffer is left to the clients.
bool ScreenPresenter::PresentClients() {
    IDirect3DDevice9* d = state_.device;
    if (!holder_->PrepareClients()) return false;
    if (Failed(d->BeginScene())) return false;
    bool ok = holder_->DrawClients();
    if (Failed(d->EndScene())) ok = false;
    // A client that failed still sees its frame shown.
    if (Failed(d->Present(nullptr, nullptr, nullptr, nullptr))) ok = false;
    return ok;
}

bool ScreenPresenter::PresentClientsScaled() {
    IDirect3DDevice9* d = state_.device;
    RenderTarget& rt = state_.renderTarget;
    if (!rt.IsCreated()) return false;
    if (!holder_->PrepareClients()) return false;
    // The render target is not bound yet, so this clears the back buffer and makes the bars around
    // the scaled picture black.
    if (Failed(d->Clear(0, nullptr, kClearFlags, kBlack, 1.0f, 0))) return false;
    if (Failed(d->BeginScene())) return false;
    if (!rt.BeginRenderTarget(d)) {
        rt.EndRenderTarget(d);
        d->EndScene();
        return false;
    }
    bool ok = holder_->DrawClients();
    // Must come before DrawScaled: it puts the back buffer back as the target and resolves a
    // multisampled picture into the texture to be sampled.
    if (!rt.EndRenderTarget(d)) ok = false;
    if (ok) ok = DrawScaled(rt.Texture(), rt.Width(), rt.Height());
    if (Failed(d->EndScene())) ok = false;
    if (Failed(d->Present(nullptr, nullptr, nullptr, nullptr))) ok = false;
    return ok;
}

// Returns true with nothing done when no client draws, since the surface then already holds the
// picture.
bool ScreenPresenter::CaptureToSurface() {
    if (!holder_ || gdiOnly_ || !holder_->HasDevice() || !holder_->AnyClientDraws()) return true;
    if (!HandleLoss()) return false;
    return ReadBackClientFrame();
}

// Has the clients draw once more into a target of the surface's own size, then copies that through
// system memory. It does not use state_, so no set-up is needed.
bool ScreenPresenter::ReadBackClientFrame() {
    if (!surface_ || !surface_->HasPixel()) return false;
    if (!holder_->PrepareClients()) return false;
    // Adopt takes over the reference from GetDevice without adding one, so each early return below
    // gives it back.
    Ref<IDirect3DDevice9> d = Ref<IDirect3DDevice9>::Adopt(holder_->GetDevice());
    if (!d) return false;
    const int w = surface_->GetWidth(), h = surface_->GetHeight();
    RenderTarget rt;
    if (!rt.Create(d.Get(), w, h, holder_->GetMultiSampleType()))
        return base::ShowErrorMessage("レンダーターゲットの作成に失敗しました");
    if (!rt.BeginRenderTarget(d.Get())) {
        rt.EndRenderTarget(d.Get());
        return false;
    }
    // Here the target is already bound, so the clear applies to it and not to the back buffer.
    bool ok = Succeeded(d->Clear(0, nullptr, kClearFlags, kBlack, 1.0f, 0));
    if (ok && Succeeded(d->BeginScene())) {
        ok = holder_->DrawClients();
        if (Failed(d->EndScene())) ok = false;
    } else {
        ok = false;
    }
    // Runs after a failed draw too, or the device would keep drawing into a target that is about
    // to be destroyed.
    if (!rt.EndRenderTarget(d.Get())) ok = false;
    if (!ok) return false;

    Ref<IDirect3DTexture9> sys;
    // GetRenderTargetData copies only into a system-memory surface of the same size and format as
    // its source.
    if (Failed(d->CreateTexture(uint32_t(w), uint32_t(h), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, sys.Put())) || !sys)
        return base::ShowErrorMessage("システムテクスチャの作成に失敗しました");
    Ref<IDirect3DSurface9> level;
    if (Failed(sys->GetSurfaceLevel(0, level.Put())) || !level)
        return base::ShowErrorMessage("システムサーフェスの取得に失敗しました");
    if (Failed(d->GetRenderTargetData(rt.TextureSurface(), level.Get())))
        return base::ShowErrorMessage("GetRenderTagetDataに失敗しました");
    LockedRect lr;
    if (Failed(level->LockRect(&lr, nullptr, D3DLOCK_READONLY))) return false;
    // Rows are stepped by pitch, which may be larger than w * 4.
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = static_cast<const uint8_t*>(lr.bits) + static_cast<ptrdiff_t>(y) * lr.pitch;
        uint8_t* dst = surface_->GetPixelAddress(0, y);
        for (int x = 0; x < w; ++x) {
            // Byte 3 is left out, so the surface keeps its own alpha.
            dst[x * 4 + 0] = src[x * 4 + 0];
            dst[x * 4 + 1] = src[x * 4 + 1];
            dst[x * 4 + 2] = src[x * 4 + 2];
        }
    }
    level->UnlockRect();
    return true;
}

}  // namespace orvane
