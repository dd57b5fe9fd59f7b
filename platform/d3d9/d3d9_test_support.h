/*
 * Gives each test deriving from the fixture a window and a live device, then lets it build
 * textures, draw screen-space quads and compare the resulting pixels. Setup creates the window,
 * the Direct3D object and the device in that order, and teardown releases them in reverse. A test
 * usually fills a texture, binds it, sets states, passes quad vertices to the draw helper and
 * reads the target back as 32-bit words. The helpers share the fixture's device, so states set by
 * one stay in force for later draws.
 */
#pragma once
// A headless window with a CPU device, and helpers to fill textures, draw
// pre-transformed quads and read render targets back.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "include/d3d9.h"
#include "include/ref.h"
#include "platform/d3d9/hooks.h"
#include "platform/window/headless.h"
#include "platform/window/win.h"

namespace d3d9::test {

namespace pw = platform::win;

// The 28-byte vertex of FVF 0x144.
struct ScreenVertex {
    // Positions are already in pixels, so no vertex transform applies. The field order must follow
    // the FVF: position, diffuse, texture coordinates.
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
// 0x004 | 0x040 | 0x100 gives 0x144; the sizes are 16 + 4 + 8 = 28 bytes, which is also the stream
// stride.
inline constexpr uint32_t kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(sizeof(ScreenVertex) == 28);

inline pw::LResult NullProc(pw::WindowHandle w, uint32_t m, pw::WParam wp, pw::LParam lp) {
    return pw::DefWindowProc(w, m, wp, lp);
}

class DeviceTest : public ::testing::Test {
protected:
    static constexpr int kW = 64, kH = 48;

    void SetUp() override {
        hooks::Reset();
        pw::WindowDesc d;
        d.title = "d3d";
        d.clientWidth = kW;
        d.clientHeight = kH;
        window = pw::CreateWindow(d, &NullProc, nullptr);
        ASSERT_NE(window, nullptr);
        d3d = Ref<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
        ASSERT_TRUE(d3d);
        device = MakeDevice(true);
        ASSERT_TRUE(device);
    }
    // GoogleTest runs this even after a fatal assertion in SetUp, so the window may be null here.
    // The IsWindow check also covers a test that destroyed the window itself.
    void TearDown() override {
        hooks::Reset();
        device.Reset();
        d3d.Reset();
        if (pw::IsWindow(window)) pw::DestroyWindow(window);
    }

    // Returns an empty Ref when creation fails, so the caller decides whether that is an error.
    // The depth format matters only when autoDepth is true.
    Ref<IDirect3DDevice9> MakeDevice(bool autoDepth, D3DMULTISAMPLE_TYPE ms = D3DMULTISAMPLE_NONE) {
        PresentParameters pp;
        pp.swapEffect = D3DSWAPEFFECT_DISCARD;
        pp.deviceWindow = window;
        pp.windowed = true;
        pp.enableAutoDepthStencil = autoDepth;
        pp.autoDepthStencilFormat = D3DFMT_D16;
        pp.multiSampleType = ms;
        pp.presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        Ref<IDirect3DDevice9> d;
        if (Failed(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, d.Put())))
            return {};
        return d;
    }

    // A texture of the pool holding pixels (B G R A words as 0xAARRGGBB) at its top left.
    Ref<IDirect3DTexture9> MakeTexture(uint32_t tw, uint32_t th, const std::vector<uint32_t>& px, int w, int h,
                                       D3DPOOL pool = D3DPOOL_MANAGED, D3DFORMAT fmt = D3DFMT_A8R8G8B8) {
        // The caller keeps w <= tw and h <= th, supplies at least w * h words, and picks a
        // four-byte format and a pool that can be locked with usage 0.
        Ref<IDirect3DTexture9> t;
        EXPECT_EQ(device->CreateTexture(tw, th, 1, 0, fmt, pool, t.Put()), D3D_OK);
        if (!t) return t;
        LockedRect lr;
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
        // Rows are copied singly because the pitch may exceed w * 4. With w = 3, row 2 starts at
        // px[6] and copies 12 bytes.
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(lr.bits) + static_cast<size_t>(y) * lr.pitch, &px[size_t(y) * w],
                        size_t(w) * 4);
        EXPECT_EQ(t->UnlockRect(0), D3D_OK);
        return t;
    }

    // The same seed gives the same words on every run, so a failing comparison can be repeated.
    // Alpha is random too.
    static std::vector<uint32_t> Noise(int n, uint32_t seed) {
        std::mt19937 rng(seed);
        std::vector<uint32_t> v(static_cast<size_t>(n));
        for (auto& x : v) x = rng();
        return v;
    }

    // The vector must not be empty. D3DLOCK_DISCARD needs the dynamic usage given here, and a lock
    // of offset 0 and size 0 covers the whole buffer.
    Ref<IDirect3DVertexBuffer9> MakeBuffer(const std::vector<ScreenVertex>& v) {
        Ref<IDirect3DVertexBuffer9> vb;
        EXPECT_EQ(device->CreateVertexBuffer(uint32_t(v.size() * sizeof(ScreenVertex)),
                                             D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_DEFAULT, vb.Put()),
                  D3D_OK);
        void* p = nullptr;
        EXPECT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
        std::memcpy(p, v.data(), v.size() * sizeof(ScreenVertex));
        EXPECT_EQ(vb->Unlock(), D3D_OK);
        return vb;
    }

    // Draws vertices (list or strip) inside a scene.
    HRESULT Draw(const std::vector<ScreenVertex>& v, D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST) {
        // Opens its own scene, so it must not be called between BeginScene and EndScene. The draw
        // result is returned unchecked, leaving the caller to judge it.
        auto vb = MakeBuffer(v);
        EXPECT_EQ(device->SetFVF(kFvf), D3D_OK);
        EXPECT_EQ(device->SetStreamSource(0, vb.Get(), 0, sizeof(ScreenVertex)), D3D_OK);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        // Six list vertices make two triangles, and so do four strip vertices. A strip needs at
        // least three, as the unsigned subtraction wraps below two.
        const uint32_t prims = type == D3DPT_TRIANGLELIST ? uint32_t(v.size() / 3) : uint32_t(v.size() - 2);
        const HRESULT hr = device->DrawPrimitive(type, 0, prims);
        EXPECT_EQ(device->EndScene(), D3D_OK);
        // Unbinds the buffer so that the device does not keep it bound after this function's
        // reference goes.
        device->SetStreamSource(0, nullptr, 0, 0);
        return hr;
    }

    // Six vertices of a sprite quad (top-left, top-right, bottom-left, bottom-left, top-right, bottom-right).
    static std::vector<ScreenVertex> Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                                          float v1, uint32_t diffuse = 0xFFFFFFFFu, float z = 0.5f) {
        // An rhw of 1 keeps texture interpolation free of perspective. Direct3D 9 puts pixel
        // centres on whole coordinates, so a quad from -0.5 to 63.5 maps 64 texels exactly onto
        // columns 0 to 63.
        const ScreenVertex tl{x0, y0, z, 1, diffuse, u0, v0}, tr{x1, y0, z, 1, diffuse, u1, v0},
            bl{x0, y1, z, 1, diffuse, u0, v1}, br{x1, y1, z, 1, diffuse, u1, v1};
        // Both triangles run clockwise on screen, so the default culling keeps them.
        return {tl, tr, bl, bl, tr, br};
    }

    // The pixels of a render-target surface, read through a system-memory copy.
    std::vector<uint32_t> Read(IDirect3DSurface9* rt) {
        SurfaceDesc d;
        EXPECT_EQ(rt->GetDesc(&d), D3D_OK);
        Ref<IDirect3DTexture9> sys;
        // GetRenderTargetData needs a system-memory destination of the same size and format, hence
        // the description taken from the source.
        EXPECT_EQ(device->CreateTexture(d.width, d.height, 1, 0, d.format, D3DPOOL_SYSTEMMEM, sys.Put()), D3D_OK);
        Ref<IDirect3DSurface9> s;
        EXPECT_EQ(sys->GetSurfaceLevel(0, s.Put()), D3D_OK);
        EXPECT_EQ(device->GetRenderTargetData(rt, s.Get()), D3D_OK);
        LockedRect lr;
        EXPECT_EQ(s->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        // The result is tightly packed without pitch padding: pixel (x, y) is at y * width + x, so
        // (5, 2) in a 64-wide target is index 133. The format must have four bytes per pixel.
        std::vector<uint32_t> out(size_t(d.width) * d.height);
        for (uint32_t y = 0; y < d.height; ++y)
            std::memcpy(&out[size_t(y) * d.width], static_cast<uint8_t*>(lr.bits) + size_t(y) * lr.pitch,
                        size_t(d.width) * 4);
        s->UnlockRect();
        return out;
    }
    std::vector<uint32_t> ReadTarget() {
        Ref<IDirect3DSurface9> rt;
        EXPECT_EQ(device->GetRenderTarget(0, rt.Put()), D3D_OK);
        return Read(rt.Get());
    }

    // Render states of a plain textured draw: no depth, no blending, texture colour and alpha.
    void PlainStates() {
        // With depth off, the z given to a quad does not decide visibility. Selecting argument 1
        // for colour and alpha also leaves the vertex diffuse out of the result.
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        // Clamping keeps linear filtering at a border from blending in texels of the opposite
        // edge.
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    // The mip filter is left alone, as MakeTexture creates a single level.
    void Filter(D3DTEXTUREFILTERTYPE f) {
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, f);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, f);
    }

    pw::WindowHandle window = nullptr;
    Ref<IDirect3D9> d3d;
    Ref<IDirect3DDevice9> device;
};

}  // namespace d3d9::test
