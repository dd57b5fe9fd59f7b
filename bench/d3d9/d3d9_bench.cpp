// The CPU Direct3D device against pixman on the same pixels, with the three
// ratios printed at the end of the run:
//   a 1:1 800 x 600 textured quad            against pixman SRC,
//   the same quad blended with source alpha  against pixman OVER,
//   a bilinear 800 x 600 -> 1600 x 1200 quad against pixman's bilinear scaled SRC.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "include/d3d9.h"
#include "include/ref.h"
#include "platform/d3d9/shader.h"
#include "platform/window/win.h"

namespace {

using namespace d3d9;
namespace pw = platform::win;

// The field order and sizes are fixed by kFvf: four floats of position, one 32-bit ARGB colour,
// then one pair of texture coordinates, 28 bytes in all. sizeof(Vtx) is also the stream stride, so
// a change here needs the matching change in kFvf.
struct Vtx {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
// XYZRHW marks positions as already in screen pixels, which is why no matrices are set anywhere.
constexpr uint32_t kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr int kSw = 800, kSh = 600;

pw::LResult Proc(pw::WindowHandle w, uint32_t m, pw::WParam wp, pw::LParam lp) { return pw::DefWindowProc(w, m, wp, lp); }

// One device, a 1024 x 1024 texture holding 800 x 600 noise, and lockable targets.
struct Scene {
    pw::WindowHandle window = nullptr;
    Ref<IDirect3D9> d3d;
    Ref<IDirect3DDevice9> dev;
    Ref<IDirect3DTexture9> tex;
    Ref<IDirect3DSurface9> rt1, rt2;  // 800 x 600 and 1600 x 1200
    Ref<IDirect3DVertexBuffer9> vb;
    // Kept after unlocking: Src() and Dst() wrap these addresses for pixman, so both sides work on
    // the same memory.
    LockedRect texBits, rt1Bits, rt2Bits;

    Scene() {
        pw::WindowDesc d;
        d.clientWidth = kSw;
        d.clientHeight = kSh;
        window = pw::CreateWindow(d, &Proc, nullptr);
        d3d = Ref<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
        PresentParameters pp;
        pp.deviceWindow = window;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, dev.Put());
        dev->CreateTexture(1024, 1024, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, tex.Put());
        // The fixed seed gives the same noise in every run. Each texel takes all 32 bits from the
        // generator, so alpha varies from texel to texel as well as colour.
        std::mt19937 rng(5);
        tex->LockRect(0, &texBits, nullptr, 0);
        for (int y = 0; y < 1024; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texBits.bits) + y * texBits.pitch);
            for (int x = 0; x < 1024; ++x) row[x] = rng();
        }
        tex->UnlockRect(0);
        // The true argument makes the target lockable, which the LockRect calls below depend on.
        dev->CreateRenderTarget(kSw, kSh, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, true, rt1.Put());
        dev->CreateRenderTarget(2 * kSw, 2 * kSh, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, true, rt2.Put());
        // The pointers stay valid: the CPU device never moves its pixels.
        rt1->LockRect(&rt1Bits, nullptr, 0);
        rt1->UnlockRect();
        rt2->LockRect(&rt2Bits, nullptr, 0);
        rt2->UnlockRect();
        dev->CreateVertexBuffer(6 * sizeof(Vtx), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_DEFAULT, vb.Put());
        // With depth testing off, the z of 0.5 in the vertices has no say in which pixels are
        // drawn.
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        dev->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        // Texture, vertex format and stream are bound once here. The set-up functions rely on them
        // and change only the buffer's contents, so a benchmark that binds others must put these
        // back.
        dev->SetTexture(0, tex.Get());
        dev->SetFVF(kFvf);
        dev->SetStreamSource(0, vb.Get(), 0, sizeof(Vtx));
    }
    // Fills the vertex buffer with two triangles covering w x h pixels. Direct3D 9 puts pixel
    // centres at whole coordinates, so the corners are moved by -0.5 to make pixels and texels
    // line up. At w = 800, pixel x reads u = (x + 0.5) / 1024, the exact centre of texel x; at w =
    // 1600, pixel 0 reads texel position 0.25. u and v stop at 800/1024 and 600/1024 because the
    // picture fills only that part of the texture.
    void Quad(float w, float h) {
        const float u = kSw / 1024.0f, v = kSh / 1024.0f;
        const Vtx tl{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0}, tr{w - 0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, u, 0},
            bl{-0.5f, h - 0.5f, 0.5f, 1, 0xFFFFFFFF, 0, v}, br{w - 0.5f, h - 0.5f, 0.5f, 1, 0xFFFFFFFF, u, v};
        const Vtx q[6] = {tl, tr, bl, bl, tr, br};
        void* p;
        // A size of 0 locks the whole buffer. Discarding the old contents is fine because all six
        // vertices are rewritten.
        vb->Lock(0, 0, &p, D3DLOCK_DISCARD);
        std::memcpy(p, q, sizeof q);
        vb->Unlock();
    }
    void Draw() {
        dev->BeginScene();
        dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
        dev->EndScene();
    }
    // Wraps the top left 800 x 600 of the texture without copying. The stride is the full
    // texture's pitch in bytes, so rows step over the unused right part. The caller must unref the
    // image; that leaves the pixels alone.
    pixman_image_t* Src() const {
        return pixman_image_create_bits(PIXMAN_a8r8g8b8, kSw, kSh, static_cast<uint32_t*>(texBits.bits), texBits.pitch);
    }
    static pixman_image_t* Dst(const LockedRect& r, int w, int h) {
        return pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, static_cast<uint32_t*>(r.bits), r.pitch);
    }
};

// Built on first use, not at program start, so that main can set the environment before the window
// and device are created. All benchmarks share this one device, and state set by one stays for the
// next.
Scene& S() {
    static Scene s;
    return s;
}

// The presenter's 1:1 states: texture colour, linear filters, no blending.
void SetUpCopy() {
    // Cull mode, pixel shader and texture stage 1 are not reset here; a benchmark that changes
    // them has to restore them itself.
    Scene& s = S();
    s.dev->SetRenderTarget(0, s.rt1.Get());
    s.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    s.dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    s.dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    s.dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    s.dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // At 1:1 each sample falls on a texel centre, so linear filtering returns the plain texel.
    s.dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    s.dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    s.Quad(kSw, kSh);
}

// The sprite engine's normal method: texture times diffuse, source-alpha blending, point sampling.
void SetUpOver() {
    Scene& s = S();
    s.dev->SetRenderTarget(0, s.rt1.Get());
    s.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    s.dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    s.dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Quad's diffuse is 0xFFFFFFFF, so the product equals the texel and the blend is governed by
    // the texture's alpha alone.
    s.dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    s.dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    s.dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    s.dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    s.dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    s.dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    s.dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    s.dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    s.Quad(kSw, kSh);
}

// The presenter's scaled quad: bilinear, twice the size each way.
void SetUpBilinear() {
    SetUpCopy();
    Scene& s = S();
    // Must follow SetUpCopy, which selects the small target and writes the small quad. Setting a
    // render target also resets the viewport to its full size, so the larger quad is not cut off.
    s.dev->SetRenderTarget(0, s.rt2.Get());
    s.Quad(2 * kSw, 2 * kSh);
}

// One pixman operation over the Scene's own pixels. It holds a reference to each image and drops
// both in the destructor, so it must not be copied.
struct PixmanOp {
    pixman_image_t *src = nullptr, *dst = nullptr;
    pixman_op_t op;
    int w, h;
    PixmanOp(pixman_op_t o, bool scaled) : op(o) {
        Scene& s = S();
        src = s.Src();
        dst = scaled ? Scene::Dst(s.rt2Bits, 2 * kSw, 2 * kSh) : Scene::Dst(s.rt1Bits, kSw, kSh);
        if (scaled) {
            pixman_transform_t t;
            // The transform maps destination to source, so doubling the size takes a factor of
            // 0.5: the centre of destination pixel 100, at 100.5, reads source position 50.25.
            pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
            pixman_image_set_transform(src, &t);
            pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
            // Destination pixel 0 reads source position 0.25, which lies between texel 0 and a
            // texel outside the image. Padding repeats the edge texel there, as the device's clamp
            // addressing does; without it transparent black would be mixed in.
            pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
        }
        w = scaled ? 2 * kSw : kSw;
        h = scaled ? 2 * kSh : kSh;
    }
    ~PixmanOp() {
        pixman_image_unref(src);
        pixman_image_unref(dst);
    }
    void Run() { pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, h); }
};

// Only f is timed, since set-up is done before the loop starts. ClobberMemory makes the compiler
// treat the pixels as read, so the writes cannot be dropped.
void Loop(benchmark::State& state, const std::function<void()>& f) {
    for (auto _ : state) {
        f();
        benchmark::ClobberMemory();
    }
}
void BM_DeviceCopy(benchmark::State& state) {
    SetUpCopy();
    Loop(state, [] { S().Draw(); });
}
void BM_DeviceOver(benchmark::State& state) {
    SetUpOver();
    Loop(state, [] { S().Draw(); });
}
void BM_DeviceBilinear(benchmark::State& state) {
    SetUpBilinear();
    Loop(state, [] { S().Draw(); });
}
// A turned full-screen quad and a soft-edged wipe (colour varying across it): the
// pixel-by-pixel triangle path of the screen transitions, for the record.
void BM_DeviceTriangles(benchmark::State& state) {
    SetUpCopy();
    Scene& s = S();
    s.dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const bool wipe = state.range(0) != 0;
    const float u = kSw / 1024.0f, v = kSh / 1024.0f;
    Vtx q[6];
    if (wipe) {
        s.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        s.dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        s.dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // Takes alpha from the vertices instead of the noise. It falls from 0xFF on the left to
        // 0x00 on the right, so a pixel at x = 200 is about three quarters texture and one quarter
        // old target.
        s.dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        s.dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        const Vtx tl{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0}, tr{kSw - 0.5f, -0.5f, 0.5f, 1, 0x00FFFFFF, u, 0},
            bl{-0.5f, kSh - 0.5f, 0.5f, 1, 0xFFFFFFFF, 0, v}, br{kSw - 0.5f, kSh - 0.5f, 0.5f, 1, 0x00FFFFFF, u, v};
        const Vtx t[6] = {tl, tr, bl, bl, tr, br};
        std::memcpy(q, t, sizeof q);
    } else {
        // Cosine and sine of 30 degrees, turning the quad about the target's centre. The top left
        // corner (-400, -300) lands near (203.1, -160.3), above the target, so clipping is part of
        // what is timed.
        const float c = 0.8660254f, sn = 0.5f, cx = kSw / 2.0f, cy = kSh / 2.0f;
        auto at = [&](float dx, float dy, float tu, float tv) {
            return Vtx{cx + dx * c - dy * sn - 0.5f, cy + dx * sn + dy * c - 0.5f, 0.5f, 1, 0xFFFFFFFF, tu, tv};
        };
        const Vtx tl = at(-cx, -cy, 0, 0), tr = at(cx, -cy, u, 0), bl = at(-cx, cy, 0, v), br = at(cx, cy, u, v);
        const Vtx t[6] = {tl, tr, bl, bl, tr, br};
        std::memcpy(q, t, sizeof q);
    }
    void* p;
    s.vb->Lock(0, 0, &p, D3DLOCK_DISCARD);
    std::memcpy(p, q, sizeof q);
    s.vb->Unlock();
    Loop(state, [] { S().Draw(); });
    s.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    // None of the set-up functions sets the cull mode, so it goes back to the Direct3D default
    // here.
    s.dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
}

// The presenter's bicubic scaling program, for the record.
void BM_DeviceBicubic(benchmark::State& state) {
    SetUpBilinear();
    Scene& s = S();
    // Point sampling hands the shader single, unfiltered texels.
    s.dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    s.dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    Ref<IDirect3DPixelShader9> ps;
    s.dev->CreatePixelShader(kScalingShaderCode, sizeof kScalingShaderCode, ps.Put());
    const float tw = 1024, th = 1024;
    const float c0[4] = {tw, th, 0, 0}, c1[4] = {(kSw - 1) / tw, (kSh - 1) / th, 0, 0};
    s.dev->SetPixelShaderConstantF(0, c0, 1);
    s.dev->SetPixelShaderConstantF(1, c1, 1);
    for (int g = -1; g <= 2; ++g)
        for (int i = -1; i <= 2; ++i) {
            // Offsets of -1 to 2 texels each way, in texture coordinates, go to registers 2 to 17
            // row by row: g = -1, i = -1 is register 2, the zero offset is 2 + 4 + 1 = 7, and g =
            // 2, i = 2 is 17.
            const float c[4] = {i / tw, g / th, 0, 0};
            s.dev->SetPixelShaderConstantF(uint32_t(2 + 4 * (g + 1) + (i + 1)), c, 1);
        }
    s.dev->SetPixelShader(ps.Get());
    Loop(state, [] { S().Draw(); });
    // While a pixel shader is set the texture stages are ignored, so later benchmarks need it
    // removed.
    s.dev->SetPixelShader(nullptr);
}

// The sprite engine's four methods at rate 128 on a surface with alpha (two stages for
// multiply and screen), for the record: no pixman counterpart.
void BM_DeviceSpriteMethod(benchmark::State& state) {
    SetUpOver();
    Scene& s = S();
    // Made once and kept across calls. SetUpOver has already built the Scene, so this static is
    // destroyed before the device it came from. Each row is 32 texels of 4 bytes, hence the 128.
    static Ref<IDirect3DTexture9> white = [] {
        Ref<IDirect3DTexture9> t;
        S().dev->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, t.Put());
        LockedRect lr;
        t->LockRect(0, &lr, nullptr, 0);
        for (int y = 0; y < 32; ++y) std::memset(static_cast<uint8_t*>(lr.bits) + y * lr.pitch, 0xFF, 128);
        t->UnlockRect(0);
        return t;
    }();
    const int method = int(state.range(0));
    auto stage = [&](uint32_t st, uint32_t op, uint32_t a1, uint32_t a2, uint32_t aop, uint32_t b1, uint32_t b2) {
        s.dev->SetTextureStageState(st, D3DTSS_COLOROP, op);
        s.dev->SetTextureStageState(st, D3DTSS_COLORARG1, a1);
        s.dev->SetTextureStageState(st, D3DTSS_COLORARG2, a2);
        s.dev->SetTextureStageState(st, D3DTSS_ALPHAOP, aop);
        s.dev->SetTextureStageState(st, D3DTSS_ALPHAARG1, b1);
        s.dev->SetTextureStageState(st, D3DTSS_ALPHAARG2, b2);
    };
    const uint32_t T = D3DTA_TEXTURE, D = D3DTA_DIFFUSE, C = D3DTA_CURRENT;
    // Source and destination factors, indexed by method: blend by alpha, add scaled by alpha,
    // target times source, and source * (1 - target) + target. The last two do not use source
    // alpha, so stage 1 has to work it into the colour.
    const uint32_t blends[4][2] = {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                                   {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                                   {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
                                   {D3DBLEND_INVDESTCOLOR, D3DBLEND_ONE}};
    s.dev->SetRenderState(D3DRS_SRCBLEND, blends[method][0]);
    s.dev->SetRenderState(D3DRS_DESTBLEND, blends[method][1]);
    if (method >= 2) {
        stage(0, D3DTOP_MODULATE, D, T, D3DTOP_MODULATE, D, T);
        if (method == 2) {
            s.dev->SetTexture(1, white.Get());
            // Computes colour * a + white * (1 - a), since multiplying by white leaves the target
            // unchanged. With a near 0.5, a black texel becomes mid grey and halves the target
            // instead of blackening it. Alpha passes through from stage 0.
            stage(1, D3DTOP_BLENDCURRENTALPHA, C, T, D3DTOP_SELECTARG2, T, C);
        } else {
            // Multiplies the colour by its own alpha, so a transparent texel turns black, which
            // this blend leaves without effect.
            stage(1, D3DTOP_MODULATE, C | D3DTA_ALPHAREPLICATE, C, D3DTOP_SELECTARG2, T, C);
        }
    }
    const float u = kSw / 1024.0f, v = kSh / 1024.0f;
    // White at alpha 0x80, which is 128 of 255 or about half strength.
    const uint32_t dif = 0x80FFFFFFu;
    const Vtx tl{-0.5f, -0.5f, 0.5f, 1, dif, 0, 0}, tr{kSw - 0.5f, -0.5f, 0.5f, 1, dif, u, 0},
        bl{-0.5f, kSh - 0.5f, 0.5f, 1, dif, 0, v}, br{kSw - 0.5f, kSh - 0.5f, 0.5f, 1, dif, u, v};
    const Vtx q[6] = {tl, tr, bl, bl, tr, br};
    void* p;
    s.vb->Lock(0, 0, &p, D3DLOCK_DISCARD);
    std::memcpy(p, q, sizeof q);
    s.vb->Unlock();
    Loop(state, [] { S().Draw(); });
    // Stage 1 is switched off again because the other benchmarks set up only stage 0.
    stage(1, D3DTOP_DISABLE, T, C, D3DTOP_DISABLE, T, C);
    s.dev->SetTexture(1, nullptr);
}

void BM_PixmanSrc(benchmark::State& state) {
    PixmanOp p(PIXMAN_OP_SRC, false);
    Loop(state, [&] { p.Run(); });
}
void BM_PixmanOver(benchmark::State& state) {
    PixmanOp p(PIXMAN_OP_OVER, false);
    Loop(state, [&] { p.Run(); });
}
void BM_PixmanBilinearSrc(benchmark::State& state) {
    PixmanOp p(PIXMAN_OP_SRC, true);
    Loop(state, [&] { p.Run(); });
}

// The ratio of one pair, timed alternately round after round so that the load
// of a shared machine falls on both alike; the fastest round of each side counts.
double Ratio(const std::function<void()>& setUp, pixman_op_t op, bool scaled, double* devUs, double* refUs) {
    // <chrono> cannot be used under the CP932 execution charset (its "µs" literal).
    auto now = [] {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
    };
    // Both sides write the same target in turn. Creating the pixman images leaves the device state
    // alone, and setUp runs once because the rounds do not change that state.
    PixmanOp p(op, scaled);
    setUp();
    double best[2] = {1e30, 1e30};
    const double until = now() + 2e6;
    // Runs at least 20 rounds however slow they are, then until two seconds have passed or 2000
    // rounds are done. Rounds of 0.5 ms end at the 2000 limit after about one second; rounds of
    // 200 ms end after 20, at about four.
    for (int round = 0; round < 2000 && (round < 20 || now() < until); ++round)
        for (int side = 0; side < 2; ++side) {
            const double t0 = now();
            if (side == 0)
                S().Draw();
            else
                p.Run();
            benchmark::ClobberMemory();
            best[side] = std::min(best[side], now() - t0);
        }
    *devUs = best[0];
    *refUs = best[1];
    // Below 1 means the device was faster.
    return best[0] / best[1];
}

}  // namespace

BENCHMARK(BM_PixmanSrc)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeviceCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanOver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeviceOver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanBilinearSrc)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeviceBilinear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeviceBicubic)->Unit(benchmark::kMicrosecond);
// Each Arg is a separate run, read back through state.range(0): 0 is the turned quad, 1 the wipe.
BENCHMARK(BM_DeviceTriangles)->Unit(benchmark::kMicrosecond)->Arg(0)->Arg(1)->ArgName("wipe");
BENCHMARK(BM_DeviceSpriteMethod)->Unit(benchmark::kMicrosecond)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->ArgName("method");

int main(int argc, char** argv) {
    // Has to come before the first call of S(), which opens the window.
    setenv("MOORVALE_PLATFORM", "headless", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (std::getenv("D3D9_BENCH_NO_RATIOS")) return 0;  // for profiling one benchmark
    std::printf("\nRatios (device / pixman, fastest of alternating rounds, same run, same pixels):\n");
    // A missed goal only adds a word to the line; the exit code stays 0.
    auto show = [](const char* what, double goal, double r, double dev, double ref) {
        std::printf("%-44s %7.1f us / %7.1f us = %.2fx (goal <= %.2fx)%s\n", what, dev, ref, r, goal,
                    r <= goal ? "" : "  MISSED");
    };
    double d, r;
    // Ratio fills d and r, so it is called in its own statement: the evaluation order of function
    // arguments is unspecified, and inside the call to show they could be read too early.
    double x = Ratio(SetUpCopy, PIXMAN_OP_SRC, false, &d, &r);
    show("1:1 800x600 quad / pixman SRC", 1.05, x, d, r);
    x = Ratio(SetUpOver, PIXMAN_OP_OVER, false, &d, &r);
    show("1:1 800x600 alpha-blended quad / pixman OVER", 1.0, x, d, r);
    x = Ratio(SetUpBilinear, PIXMAN_OP_SRC, true, &d, &r);
    show("bilinear 800x600 -> 1600x1200 / pixman SRC", 1.0, x, d, r);
    benchmark::Shutdown();
    return 0;
}
