// Conformance of the CPU Direct3D device, grouped by feature.
#include <emmintrin.h>

#include <cmath>
#include <functional>

#include "platform/d3d9/d3d9_test_support.h"
#include "platform/d3d9/pixel_math.h"
#include "platform/d3d9/shader.h"

namespace d3d9::cpu {
// Declared by hand for the RowCopy test. Parameters that stop matching the definition show up only
// as a link error.
void CopyRowAVX2(uint32_t* dst, const uint32_t* src, int n);
}

namespace d3d9::test {
namespace {

namespace hl = platform::win::headless;

// Reads an image packed without padding, so w is the row length in pixels and not a pitch. C(px,
// 64, 5, 2) is px[133]. There is no bounds check.
uint32_t C(const std::vector<uint32_t>& px, int w, int x, int y) { return px[size_t(y) * w + x]; }
// Declared early because the colour wipe test uses it before the stage helpers are defined.
void Blend(IDirect3DDevice9* d, bool on, uint32_t s, uint32_t t);
// Channels count from the low byte of A8R8G8B8: 0 blue, 1 green, 2 red, 3 alpha. Chan(0x12345678,
// 2) is 0x34.
int Chan(uint32_t c, int k) { return int((c >> (8 * k)) & 0xFF); }
// Division by 255 to the nearest whole number, for x of 0 or more: 127 gives 0 and 128 gives 1.
// Restating it keeps the expected values independent of the device's own arithmetic.
int R255(int x) { return (x + 127) / 255; }  // the device's rounding, restated

// ---------------------------------------------------------------- defaults

TEST_F(DeviceTest, DefaultStatesAreDirect3DOnes) {
    struct {
        D3DRENDERSTATETYPE s;
        uint32_t v;
    } rs[] = {{D3DRS_ZENABLE, D3DZB_TRUE},          {D3DRS_ZWRITEENABLE, 1},
              {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},      {D3DRS_CULLMODE, D3DCULL_CCW},
              {D3DRS_ALPHABLENDENABLE, 0},          {D3DRS_SRCBLEND, D3DBLEND_ONE},
              {D3DRS_DESTBLEND, D3DBLEND_ZERO},     {D3DRS_BLENDOP, D3DBLENDOP_ADD},
              {D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu},   {D3DRS_MULTISAMPLEANTIALIAS, 1},
              {D3DRS_FILLMODE, D3DFILL_SOLID},      {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
              {D3DRS_ALPHATESTENABLE, 0},           {D3DRS_COLORWRITEENABLE, 0xF}};
    for (auto& e : rs) {
        // Filled with a value no state is expected to have, so a getter that returns D3D_OK
        // without writing fails the next check.
        uint32_t v = 12345;
        EXPECT_EQ(device->GetRenderState(e.s, &v), D3D_OK);
        EXPECT_EQ(v, e.v) << "render state " << e.s;
    }
    // Stage 0 alone starts switched on, modulating texture and current colour. The later stages
    // start disabled, and each stage reads the texture coordinate set of its own number.
    for (uint32_t st = 0; st < 3; ++st) {
        uint32_t v;
        device->GetTextureStageState(st, D3DTSS_COLOROP, &v);
        EXPECT_EQ(v, st == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
        device->GetTextureStageState(st, D3DTSS_ALPHAOP, &v);
        EXPECT_EQ(v, st == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
        device->GetTextureStageState(st, D3DTSS_COLORARG1, &v);
        EXPECT_EQ(v, D3DTA_TEXTURE);
        device->GetTextureStageState(st, D3DTSS_COLORARG2, &v);
        EXPECT_EQ(v, D3DTA_CURRENT);
        device->GetTextureStageState(st, D3DTSS_TEXCOORDINDEX, &v);
        EXPECT_EQ(v, st);
        device->GetSamplerState(st, D3DSAMP_ADDRESSU, &v);
        EXPECT_EQ(v, D3DTADDRESS_WRAP);
        device->GetSamplerState(st, D3DSAMP_ADDRESSV, &v);
        EXPECT_EQ(v, D3DTADDRESS_WRAP);
        device->GetSamplerState(st, D3DSAMP_MAGFILTER, &v);
        EXPECT_EQ(v, D3DTEXF_POINT);
        device->GetSamplerState(st, D3DSAMP_MIPFILTER, &v);
        EXPECT_EQ(v, D3DTEXF_NONE);
        device->GetSamplerState(st, D3DSAMP_MAXANISOTROPY, &v);
        EXPECT_EQ(v, 1u);
    }
    // Without an automatic depth surface z starts off, and there is no depth surface.
    auto plain = MakeDevice(false);
    // 7 is no value of D3DRS_ZENABLE, so reading D3DZB_FALSE proves the getter wrote it.
    uint32_t z = 7;
    plain->GetRenderState(D3DRS_ZENABLE, &z);
    EXPECT_EQ(z, D3DZB_FALSE);
    Ref<IDirect3DSurface9> ds;
    // The missing surface is reported by the error code and by a pointer left null, so a caller
    // may test either.
    EXPECT_EQ(plain->GetDepthStencilSurface(ds.Put()), D3DERR_NOTFOUND);
    EXPECT_FALSE(ds);
}

TEST_F(DeviceTest, BackBufferIsClientSizedAndDepthIsD16) {
    Ref<IDirect3DSurface9> bb, ds;
    ASSERT_EQ(device->GetRenderTarget(0, bb.Put()), D3D_OK);
    ASSERT_EQ(device->GetDepthStencilSurface(ds.Put()), D3D_OK);
    SurfaceDesc d;
    bb->GetDesc(&d);
    EXPECT_EQ(d.width, uint32_t(kW));
    EXPECT_EQ(d.height, uint32_t(kH));
    // This format has no stored alpha. Later tests that read the back buffer therefore expect 255
    // in the alpha byte whatever was drawn.
    EXPECT_EQ(d.format, D3DFMT_X8R8G8B8);
    ds->GetDesc(&d);
    EXPECT_EQ(d.format, D3DFMT_D16);
    EXPECT_EQ(d.width, uint32_t(kW));
}

TEST_F(DeviceTest, CapsAndChecks) {
    Caps c;
    ASSERT_EQ(device->GetDeviceCaps(&c), D3D_OK);
    EXPECT_GE(c.pixelShaderVersion, D3DPS_VERSION(3, 0));
    EXPECT_GE(c.vertexShaderVersion, D3DVS_VERSION(3, 0));
    EXPECT_GE(c.maxTextureWidth, 2048u);
    // Without this bit a caller has to ask for software vertex processing when it creates the
    // device.
    EXPECT_EQ(c.devCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
    // The quality level pointer is optional here, so a null one must not turn the answer into a
    // failure.
    for (auto ms : {D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_4_SAMPLES, D3DMULTISAMPLE_8_SAMPLES,
                    D3DMULTISAMPLE_16_SAMPLES})
        EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, true, ms, nullptr), D3D_OK);
    // 17 is one past the highest sample count Direct3D 9 defines.
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, true, D3DMULTISAMPLE_TYPE(17),
                                              nullptr),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                     D3DFMT_A8R8G8B8),
              D3D_OK);
    // The same question as above with a depth format: D16 cannot be the format of a render target
    // texture, although depth surfaces use it.
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                     D3DFMT_D16),
              D3DERR_NOTAVAILABLE);
    DisplayMode m;
    EXPECT_EQ(d3d->GetAdapterDisplayMode(0, &m), D3D_OK);
    EXPECT_EQ(m.format, D3DFMT_X8R8G8B8);
    // Direct3DCreate9 takes the SDK version, 32 for Direct3D 9. Another number gives null, not an
    // object with fewer features.
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
}

// ---------------------------------------------------------------- fill rule and pixel centres

// Draws a 300 x 200 image of a 512 x 256 texture at (x, y) with the -0.5 offset.
class CentreTest : public DeviceTest, public ::testing::WithParamInterface<std::tuple<D3DTEXTUREFILTERTYPE, bool>> {};

// Both filters must return the texels unchanged, since a correctly placed quad samples each one at
// its centre, where bilinear weights fall on a single texel. A shift of even a small part of a
// pixel would blend neighbours and fail the linear cases.
TEST_P(CentreTest, OffsetQuadReproducesTheTexture) {
    const auto [filter, split] = GetParam();
    auto rt = [&] {
        Ref<IDirect3DTexture9> t;
        device->CreateTexture(512, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, t.Put());
        return t;
    }();
    Ref<IDirect3DSurface9> level;
    ASSERT_EQ(rt->GetSurfaceLevel(0, level.Put()), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, level.Get()), D3D_OK);
    // The automatic depth surface has the back buffer's size, not that of the 512 x 256 target,
    // and depth has no part in this check.
    ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
    // Four different bytes, alpha included, so an unwanted write or swapped channels show up in
    // the background too.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x12345678, 1.0f, 0);
    const int w = 300, h = 200;
    const auto img = Noise(w * h, 3);
    auto tex = MakeTexture(512, 256, img, w, h);
    PlainStates();
    Filter(filter);
    device->SetTexture(0, tex.Get());
    const int ox = 13, oy = 7;
    // Pixel centres lie on whole coordinates, so edges at 12.5 and 312.5 take in columns 13 to
    // 312. Column 13 is half a pixel from the left edge and samples u = 0.5 / 512, the centre of
    // texel 0. The far coordinates 300 / 512 and 200 / 256 are exact in binary, so rounding adds
    // no drift across the quad.
    auto q = Quad(ox - 0.5f, oy - 0.5f, ox + w - 0.5f, oy + h - 0.5f, 0, 0, w / 512.0f, h / 256.0f);
    if (split) {  // each triangle on its own: no rectangle shortcut
        ASSERT_EQ(Draw({q[0], q[1], q[2]}), D3D_OK);
        ASSERT_EQ(Draw({q[3], q[4], q[5]}), D3D_OK);
    } else {
        ASSERT_EQ(Draw(q), D3D_OK);
    }
    const auto got = Read(level.Get());
    // Goes over the whole target and not just the quad, so a row or column too many on any side
    // fails as well. Column 312 expects texel 299 of its row, column 313 the clear colour.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            const bool in = x >= ox && x < ox + w && y >= oy && y < oy + h;
            const uint32_t want = in ? img[size_t(y - oy) * w + (x - ox)] : 0x12345678u;
            ASSERT_EQ(C(got, 512, x, y), want) << x << "," << y;
        }
    device->SetTexture(0, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Filters, CentreTest,
                         ::testing::Combine(::testing::Values(D3DTEXF_POINT, D3DTEXF_LINEAR), ::testing::Bool()));

// Four vertices make two triangles, and a strip reverses the order of every second one. Both
// halves therefore face the same way on screen and the default culling keeps them.
TEST_F(DeviceTest, StripQuadOfThePresenterCoversTheSameTexels) {
    const auto img = Noise(40 * 30, 9);
    auto tex = MakeTexture(64, 32, img, 40, 30);
    PlainStates();
    Filter(D3DTEXF_LINEAR);
    device->SetTexture(0, tex.Get());
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // bottom-left, top-left, bottom-right, top-right; centred with (64 - 40) * 0.5 - 0.5
    const float x0 = 11.5f, y0 = 8.5f;
    std::vector<ScreenVertex> v = {{x0, y0 + 30, 0.5f, 1, 0xFFFFFFFF, 0, 30 / 32.0f},
                                   {x0, y0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                   {x0 + 40, y0 + 30, 0.5f, 1, 0xFFFFFFFF, 40 / 64.0f, 30 / 32.0f},
                                   {x0 + 40, y0, 0.5f, 1, 0xFFFFFFFF, 40 / 64.0f, 0}};
    ASSERT_EQ(Draw(v, D3DPT_TRIANGLESTRIP), D3D_OK);
    const auto got = ReadTarget();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // The left edge at 11.5 makes 12 the first column and the right edge at 51.5 makes 51
            // the last. Down the picture 8.5 and 38.5 give rows 9 to 38.
            const bool in = x >= 12 && x < 52 && y >= 9 && y < 39;
            // The back buffer is X8R8G8B8: alpha reads 255.
            const uint32_t want = in ? (img[size_t(y - 9) * 40 + (x - 12)] | 0xFF000000u) : 0xFF000000u;
            ASSERT_EQ(C(got, kW, x, y), want) << x << "," << y;
        }
}

// Adds 1 to red for every triangle that covers a pixel.
class CoverageTest : public DeviceTest {
protected:
    // Blending ONE with ONE turns the red channel into a counter of the triangles over a pixel.
    // Depth and culling are off so that neither can hide a triangle, and both colour and alpha
    // come from the vertex, so no texture is needed. The base SetUp has to run first because it
    // makes the device.
    void SetUp() override {
        DeviceTest::SetUp();
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    }
    // Red 1 is the smallest step, so a pixel could be covered 255 times before the count
    // saturates. Depth and rhw are the same everywhere and play no part.
    static ScreenVertex V(float x, float y) { return {x, y, 0.5f, 1, 0x00010000u, 0, 0}; }
};

TEST_F(CoverageTest, TopLeftRuleOnASmallTriangle) {
    // Clockwise (0,0) (4,0) (0,4): the top and left edges are in, the long edge out.
    ASSERT_EQ(Draw({V(0, 0), V(4, 0), V(0, 4)}), D3D_OK);
    const auto got = ReadTarget();
    // Centres with x + y = 4 lie exactly on the long edge, which is neither a top nor a left one,
    // so they stay out. That leaves rows of 4, 3, 2 and 1 pixels, ten in all.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(Chan(C(got, kW, x, y), 2), x + y <= 3 ? 1 : 0) << x << "," << y;
}

// Neighbouring triangles share their edges exactly. If a centre on such an edge went to both,
// translucent meshes would show a seam twice as strong; if it went to neither, they would show a
// hole. The count of 1 rules out both.
TEST_F(CoverageTest, AdjacentTrianglesTouchNoPixelTwice) {
    // A jittered grid of 7 x 5 points, two triangles per cell, some with either diagonal.
    std::mt19937 rng(11);
    // j * 8 rounds to a whole number from -4 to 4, and / 8 * 5 makes that a shift in steps of
    // 0.625, at most 2.5 pixels either way.
    std::uniform_real_distribution<float> j(-0.45f, 0.45f);
    const int nx = 7, ny = 5;
    std::vector<std::array<float, 2>> pts;
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
            // Points on the outline stay where they are, so the mesh fills a plain rectangle whose
            // corners are known: 2 + 6 * 9.25 = 57.5 across and 2 + 4 * 9.5 = 40 down.
            const bool edge = x == 0 || y == 0 || x == nx - 1 || y == ny - 1;
            // Quarter and eighth positions hit the fill rule's ties.
            const float fx = 2 + x * 9.25f + (edge ? 0 : std::round(j(rng) * 8) / 8 * 5);
            const float fy = 2 + y * 9.5f + (edge ? 0 : std::round(j(rng) * 8) / 8 * 5);
            pts.push_back({fx, fy});
        }
    std::vector<ScreenVertex> tris;
    auto P = [&](int x, int y) { return V(pts[size_t(y) * nx + x][0], pts[size_t(y) * nx + x][1]); };
    for (int y = 0; y + 1 < ny; ++y)
        for (int x = 0; x + 1 < nx; ++x) {
            // Alternating the diagonals like a chessboard brings edges of many slopes together at
            // the inner points. The grid of 6 x 4 cells gives 48 triangles, drawn by one call.
            if ((x + y) % 2) {
                for (auto v : {P(x, y), P(x + 1, y), P(x, y + 1), P(x, y + 1), P(x + 1, y), P(x + 1, y + 1)})
                    tris.push_back(v);
            } else {  // the other diagonal, one triangle wound the other way
                for (auto v : {P(x, y), P(x + 1, y), P(x + 1, y + 1), P(x, y), P(x, y + 1), P(x + 1, y + 1)})
                    tris.push_back(v);
            }
        }
    ASSERT_EQ(Draw(tris), D3D_OK);
    const auto got = ReadTarget();
    // Inside the outer rectangle [2, 57.5) x [2, 40): exactly once; outside never.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Column 2 and row 2 lie on the left and top edges and belong to the mesh, while row
            // 40 lies on the bottom edge and does not. Column 57 is in because its centre is left
            // of 57.5.
            const bool in = x >= 2 && x < 57.5 && y >= 2 && y < 40;
            ASSERT_EQ(Chan(C(got, kW, x, y), 2), in ? 1 : 0) << x << "," << y;
        }
}

// ---------------------------------------------------------------- culling

TEST_F(CoverageTest, CullingByScreenWinding) {
    // With y pointing down, (1,1) to (9,1) to (1,9) turns clockwise. The second list has the same
    // corners with two of them swapped, so coverage is equal and just the winding differs.
    const std::vector<ScreenVertex> cw = {V(1, 1), V(9, 1), V(1, 9)}, ccw = {V(1, 1), V(1, 9), V(9, 1)};
    struct {
        uint32_t mode;
        bool cwDrawn, ccwDrawn;
    } cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
    for (auto& c : cases) {
        device->SetRenderState(D3DRS_CULLMODE, c.mode);
        for (int k = 0; k < 2; ++k) {
            // Cleared before each draw because the counter adds up: a triangle left from the
            // previous round would look like one drawn now.
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
            ASSERT_EQ(Draw(k == 0 ? cw : ccw), D3D_OK);
            EXPECT_EQ(Chan(ReadTarget()[size_t(2) * kW + 2], 2), (k == 0 ? c.cwDrawn : c.ccwDrawn) ? 1 : 0)
                << "cull " << c.mode << " winding " << k;
        }
    }
    // A mirrored sprite quad (right to left) is culled by the default mode.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // The left x is 20 and the right x is 4, which turns both triangles counter-clockwise. Pixel
    // (10, 5) is well inside the area, so reading 0 there means culling and not a missed edge.
    auto q = Quad(20, 2, 4, 12, 0, 0, 1, 1, 0x00010000u);
    ASSERT_EQ(Draw(q), D3D_OK);
    EXPECT_EQ(Chan(ReadTarget()[size_t(5) * kW + 10], 2), 0);
}

// ---------------------------------------------------------------- perspective

TEST_F(DeviceTest, PerspectiveFromRhwOnACheckerboard) {
    // Both sizes are 8, so a texel border falls on every eighth of u and v and a wrong coordinate
    // soon lands on the other colour.
    const int tw = 8, th = 8;
    std::vector<uint32_t> board(tw * th);
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) board[size_t(y) * tw + x] = ((x + y) % 2) ? 0xFFFFFFFFu : 0xFF000000u;
    auto tex = MakeTexture(tw, th, board, tw, th);
    PlainStates();
    Filter(D3DTEXF_POINT);
    device->SetTexture(0, tex.Get());
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080u, 1.0f, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // A floor in perspective: the far edge narrow with rhw 0.25, the near one wide with rhw 1.
    const ScreenVertex v[4] = {{22, 4, 0.5f, 0.25f, 0xFFFFFFFF, 0, 0},
                               {42, 4, 0.5f, 0.25f, 0xFFFFFFFF, 1, 0},
                               {2, 44, 0.5f, 1.0f, 0xFFFFFFFF, 0, 1},
                               {62, 44, 0.5f, 1.0f, 0xFFFFFFFF, 1, 1}};
    // The indices repeat in the reference's triangle table below, so both split the quad along the
    // same diagonal.
    ASSERT_EQ(Draw({v[0], v[1], v[2], v[2], v[1], v[3]}), D3D_OK);
    const auto got = ReadTarget();
    // Reference: barycentrics of the pixel centre in each triangle, u and v divided by rhw.
    auto ref = [&](double px, double py, int* out) {
        const int tri[2][3] = {{0, 1, 2}, {2, 1, 3}};
        for (auto& t : tri) {
            const ScreenVertex &a = v[t[0]], &b = v[t[1]], &c = v[t[2]];
            // Twice the signed area. Its sign also appears in the numerators and cancels, so the
            // weights do not depend on the winding.
            const double den = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
            const double l0 = ((b.y - c.y) * (px - c.x) + (c.x - b.x) * (py - c.y)) / den;
            const double l1 = ((c.y - a.y) * (px - c.x) + (a.x - c.x) * (py - c.y)) / den;
            const double l2 = 1 - l0 - l1;
            // The small tolerance keeps centres on an edge from being lost to rounding. A centre
            // on the shared diagonal goes to the first triangle, which does no harm, as both give
            // the same result there.
            if (l0 < -1e-9 || l1 < -1e-9 || l2 < -1e-9) continue;
            const double w = l0 * a.rhw + l1 * b.rhw + l2 * c.rhw;
            // u, v and 1 do not vary evenly across the screen, but their products with rhw do, so
            // those are interpolated and divided at the end. Halfway down, at y = 24, rhw is 0.625
            // and v * rhw is 0.5, so v is 0.8 and the texel row is 6; plain interpolation would
            // give 0.5 and row 4.
            const double u = (l0 * a.u * a.rhw + l1 * b.u * b.rhw + l2 * c.u * c.rhw) / w * tw;
            const double vv = (l0 * a.v * a.rhw + l1 * b.v * b.rhw + l2 * c.v * c.rhw) / w * th;
            // Texel borders are ambiguous within rounding: skip those pixels.
            if (std::fabs(u - std::round(u)) < 1e-3 || std::fabs(vv - std::round(vv)) < 1e-3) return false;
            *out = (int(std::floor(u)) + int(std::floor(vv))) % 2;
            return true;
        }
        // Outside both triangles there is nothing to compare.
        return false;
    };
    int checked = 0, affineWouldDiffer = 0;
    for (int y = 5; y < 44; ++y)
        for (int x = 0; x < kW; ++x) {
            int want;
            // A centre exactly on a slanted side has u at 0 or 8 texels, a whole number, so the
            // border test leaves out these pixels too. The fill rule decides them and has tests of
            // its own.
            if (!ref(x, y, &want)) continue;
            const uint32_t g = C(got, kW, x, y);
            // Point sampling can return just the two board colours. The grey background here means
            // a hole, and another colour means filtering.
            ASSERT_TRUE(g == 0xFFFFFFFFu || g == 0xFF000000u) << x << "," << y;
            ASSERT_EQ(g == 0xFFFFFFFFu ? 1 : 0, want) << x << "," << y;
            ++checked;
            // Without the divide, row 24 would sit at v = 0.5: count the rows that tell them apart.
            if (y == 24 && want != (((x - 2) * 8 / 60) + 4) % 2) ++affineWouldDiffer;
        }
    // The floor covers 1560 pixels in these rows (widths 21 to 59), so 900 leaves room for the
    // skipped borders and still fails if the reference turned nearly everything away.
    EXPECT_GT(checked, 900);
    // Makes sure the board can tell the two kinds of interpolation apart. Without it the test
    // could pass on a device that ignores rhw.
    EXPECT_GT(affineWouldDiffer, 0);
}

// Colour changing across a quad (the soft wipes): the rectangle's per-column and
// per-row colours against two separate triangles and against the interpolation here.
TEST_F(DeviceTest, ColourAlongOneAxisMatchesTheTriangles) {
    const auto img = Noise(40 * 20, 51);
    auto tex = MakeTexture(64, 32, img, 40, 20);
    PlainStates();
    device->SetTexture(0, tex.Get());
    // Colour is texture times diffuse, while alpha is the diffuse alpha by itself. The texture's
    // noisy alpha is left out, so the wipe depends on the vertex colours alone.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    Blend(device.Get(), true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    // The ends differ in every channel and in opposite directions, and alpha runs from 255 to 0,
    // so the picture fades out along the axis while its tint changes.
    const uint32_t a = 0xFF10F080u, b = 0x00F01008u;
    for (int axis = 0; axis < 2; ++axis) {
        const float x0 = 3.5f, y0 = 2.5f, x1 = 43.5f, y1 = 22.5f;
        // The two free corners follow the axis. For axis 0 the right side takes b and the left a;
        // for axis 1 the bottom takes b and the top a.
        const uint32_t ctr = axis == 0 ? b : a, cbl = axis == 0 ? a : b;
        const ScreenVertex tl{x0, y0, 0.5f, 1, a, 0, 0}, tr{x1, y0, 0.5f, 1, ctr, 40 / 64.0f, 0},
            bl{x0, y1, 0.5f, 1, cbl, 0, 20 / 32.0f}, br{x1, y1, 0.5f, 1, b, 40 / 64.0f, 20 / 32.0f};
        std::vector<uint32_t> result[2];
        // Path 0 sends both triangles in one call, where the device can see a rectangle. Path 1
        // sends them apart, so it has to interpolate inside each triangle.
        for (int path = 0; path < 2; ++path) {
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF404040u, 1.0f, 0);
            if (path == 0) {
                ASSERT_EQ(Draw({tl, tr, bl, bl, tr, br}), D3D_OK);
            } else {
                ASSERT_EQ(Draw({tl, tr, bl}), D3D_OK);
                ASSERT_EQ(Draw({bl, tr, br}), D3D_OK);
            }
            result[path] = ReadTarget();
        }
        for (int y = 3; y < 23; ++y)
            for (int x = 4; x < 44; ++x) {
                // rhw is 1 at all corners, so the colour changes evenly along the axis. The first
                // column, x = 4, is half a pixel in: f = 0.5 / 40 = 0.0125.
                const double f = axis == 0 ? (x - x0) / (x1 - x0) : (y - y0) / (y1 - y0);
                const uint32_t t = img[size_t(y - 3) * 40 + (x - 4)];
                for (int k = 0; k < 3; ++k) {
                    const double dif = Chan(a, k) + (Chan(b, k) - Chan(a, k)) * f, al = Chan(a, 3) + (Chan(b, 3) - Chan(a, 3)) * f;
                    // 0x40 is the cleared grey showing through. Halfway along, red is 128 and
                    // alpha 127.5, so a texel with red 255 gives 128 * 0.5 + 64 * 0.5 = 96.
                    const double want = Chan(t, k) * dif / 255 * al / 255 + 0x40 * (1 - al / 255);
                    // The reference is never rounded while the device stores whole numbers, hence
                    // the 1.5. The two paths are held closer to each other, to 1, as a larger
                    // difference would show where a scene mixes both.
                    ASSERT_LE(std::abs(Chan(C(result[0], kW, x, y), k) - want), 1.5) << axis << " " << x << "," << y;
                    ASSERT_LE(std::abs(Chan(C(result[0], kW, x, y), k) - Chan(C(result[1], kW, x, y), k)), 1)
                        << axis << " " << x << "," << y;
                }
            }
    }
    Blend(device.Get(), false, D3DBLEND_ONE, D3DBLEND_ZERO);
}

// ---------------------------------------------------------------- sampling

// Bilinear reference in double: texel centres at (i + 0.5) / size.
uint32_t RefLinear(const std::vector<uint32_t>& img, int w, int h, double sx, double sy, bool wrap) {
    // Moves the origin to the centre of texel 0, so the whole part names the left texel and the
    // fraction is the weight of the right one. At sx = 3 the position becomes 2.5: half of texel 2
    // and half of texel 3.
    sx -= 0.5;
    sy -= 0.5;
    const double fx = sx - std::floor(sx), fy = sy - std::floor(sy);
    // floor and not a plain cast, which would round towards zero. sx = 0.2 becomes -0.3, and the
    // left neighbour has to be -1 with a weight of 0.7 for texel 0.
    const int i = int(std::floor(sx)), j = int(std::floor(sy));
    auto at = [&](int x, int y) {
        if (wrap) {
            // The remainder of a negative number is negative in C++, so the size is added before a
            // second remainder: with w = 4, -1 gives -1, then 3.
            x = ((x % w) + w) % w;
            y = ((y % h) + h) % h;
        } else {
            x = std::clamp(x, 0, w - 1);
            y = std::clamp(y, 0, h - 1);
        }
        return img[size_t(y) * w + x];
    };
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        // The four weights add up to 1, so the rounded value stays within 0 to 255 and cannot
        // spill into the next channel when it is shifted.
        const double c = (1 - fx) * (1 - fy) * Chan(at(i, j), k) + fx * (1 - fy) * Chan(at(i + 1, j), k) +
                         (1 - fx) * fy * Chan(at(i, j + 1), k) + fx * fy * Chan(at(i + 1, j + 1), k);
        out |= uint32_t(std::lround(c)) << (8 * k);
    }
    return out;
}

// Source size, then destination size, then the addressing mode and whether the quad goes out as
// two separate draws.
struct ScaleCase {
    int sw, sh, dw, dh;
    bool wrap, split;
};

class LinearTest : public DeviceTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(LinearTest, WithinOneOfTheReference) {
    const ScaleCase c = GetParam();
    const auto img = Noise(c.sw * c.sh, 21);
    // The texture is exactly as large as the picture, so the addressing mode, not unused texels,
    // decides what lies past the border.
    auto tex = MakeTexture(uint32_t(c.sw), uint32_t(c.sh), img, c.sw, c.sh);
    PlainStates();
    Filter(D3DTEXF_LINEAR);
    const uint32_t mode = c.wrap ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, mode);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, mode);
    device->SetTexture(0, tex.Get());
    Ref<IDirect3DSurface9> rt;
    ASSERT_EQ(device->CreateRenderTarget(uint32_t(c.dw), uint32_t(c.dh), D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0,
                                         false, rt.Put()),
              D3D_OK);
    device->SetRenderTarget(0, rt.Get());
    device->SetDepthStencilSurface(nullptr);
    // Wrapping draws a little more than the picture once, so both borders wrap.
    const float u1 = c.wrap ? 1.25f : 1.0f;
    // Wrapping covers u from -0.25 to 1.25. For the 32 x 16 case that is 48 texels over 90 pixels,
    // with 8 of them before the left border and 8 after the right one.
    auto q = Quad(-0.5f, -0.5f, c.dw - 0.5f, c.dh - 0.5f, c.wrap ? -0.25f : 0, 0, u1, 1);
    if (c.split) {
        ASSERT_EQ(Draw({q[0], q[1], q[2]}), D3D_OK);
        ASSERT_EQ(Draw({q[3], q[4], q[5]}), D3D_OK);
    } else {
        ASSERT_EQ(Draw(q), D3D_OK);
    }
    const auto got = Read(rt.Get());
    const double u0 = c.wrap ? -0.25 : 0;
    int worst = 0;
    for (int y = 0; y < c.dh; ++y)
        for (int x = 0; x < c.dw; ++x) {
            // x + 0.5 is the distance of the pixel's centre from the quad's left edge at -0.5.
            // Without wrapping, 40 texels on 80 pixels give sx = 0.25 for the first pixel.
            const double u = u0 + (x + 0.5) / c.dw * (u1 - u0), v = (y + 0.5) / c.dh;
            const uint32_t want = RefLinear(img, c.sw, c.sh, u * c.sw, v * c.sh, c.wrap);
            const uint32_t g = C(got, c.dw, x, y);
            // Keeps the largest error over the whole picture and all four channels, so a failure
            // reports how far off the device is and not just where it first differs.
            for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(Chan(g, k) - Chan(want, k)));
        }
    EXPECT_LE(worst, 1);
}

// Covers enlarging, sizes that are not powers of two, wrapping, both draw paths, and reducing. In
// the last case 64 texels go on 24 pixels, and the reference still reads just four texels per
// pixel, so no averaging over skipped texels is expected.
INSTANTIATE_TEST_SUITE_P(Scales, LinearTest,
                         ::testing::Values(ScaleCase{40, 30, 80, 60, false, false}, ScaleCase{37, 23, 100, 61, false, false},
                                           ScaleCase{37, 23, 100, 61, false, true}, ScaleCase{32, 16, 90, 40, true, false},
                                           ScaleCase{32, 16, 90, 40, true, true}, ScaleCase{64, 64, 24, 20, false, false}));

// The SSE2 row forms of bilinear rectangles (texture rows filtered once and
// reused, or columns filtered afresh per row) give the scalar form's pixels
// exactly, over random texture sizes, formats, addressing, coordinates, flips
// and states, a texture drawn into itself included. MOORVALE_CPU=scalar picks
// the scalar form when the device is made.
TEST_F(DeviceTest, BilinearRowFormsMatchTheScalarForm) {
    Ref<IDirect3DDevice9> forms[2];
    forms[0] = device;
    // The variable has to be set while the second device is made and removed straight after, or
    // devices made later in the same process would become scalar as well.
    setenv("MOORVALE_CPU", "scalar", 1);
    forms[1] = MakeDevice(false);
    unsetenv("MOORVALE_CPU");
    ASSERT_TRUE(forms[1]);
    // Kept so that each round can put the original target back and let go of its own.
    Ref<IDirect3DSurface9> back[2];
    for (int f = 0; f < 2; ++f) ASSERT_EQ(forms[f]->GetRenderTarget(0, back[f].Put()), D3D_OK);
    std::mt19937 rng(29);
    // uni and pick draw from one generator, so the order of the calls below fixes the rounds.
    // Adding or moving a call changes every round after it. The fixed seed makes a failing round
    // repeatable.
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    // Count rounds that step through fewer texture rows than pixel rows, where a filtered texture
    // row can serve several pixel rows, and the other rounds. The checks at the end make sure both
    // kinds came up often.
    int reused = 0, afresh = 0;
    for (int round = 0; round < 400; ++round) {
        const bool pow2 = pick(2) == 0;
        // Half the rounds use powers of two from 1 to 128, the others sizes from 1 to 100. Sizes
        // of 1 occur in both, where the two neighbours of a bilinear sample are the same texel.
        const int tw = pow2 ? 1 << pick(8) : 1 + pick(100), th = pow2 ? 1 << pick(8) : 1 + pick(100);
        const D3DFORMAT fmt = pick(4) == 0 ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8;
        const uint32_t au = pick(2) ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
        const uint32_t av = pick(2) ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
        const int state = pick(3);  // 0 the texel, 1 modulated and blended over, 2 the texture drawn into itself
        // Drawing a texture into itself needs a target of the texture's size, since they are one
        // surface.
        const int rw = state == 2 ? tw : 1 + pick(120), rh = state == 2 ? th : 1 + pick(90);
        // Starts as far as 20 pixels outside and may end well past the target, so clipping on all
        // sides is part of the comparison.
        float x0 = float(uni(-20, rw)), y0 = float(uni(-20, rh));
        float x1 = x0 + float(uni(0.5, 140)), y1 = y0 + float(uni(0.5, 110));
        // Texels per pixel from strong magnification to minification past the per-pixel limit.
        auto span = [&](double pixels, int size, double most) {
            // Drawing the logarithm evenly makes strong enlargement as likely as reduction. An
            // even choice between 0.05 and 8 would give scales above 1 most of the time.
            const double scale = std::exp(uni(std::log(0.05), std::log(most)));
            // Turns texels per pixel into a span of u or v. One in four is negated, which mirrors
            // the picture through its coordinates and leaves the corner order alone, so culling
            // does not drop the quad.
            return float(scale * pixels / size * (pick(4) == 0 ? -1 : 1));
        };
        float u0 = float(uni(-1.5, 1.5)), v0 = float(uni(-1.5, 1.5));
        float u1 = u0 + span(x1 - x0, tw, pick(8) == 0 ? 6.0 : 1.5), v1 = v0 + span(y1 - y0, th, 8.0);
        if (state != 2 && pick(4) == 0) {
            // One texel per pixel from a texel's corner across, so that every pixel of a row
            // is on a texel centre, on one or between two rows down.
            x0 = float(pick(rw + 20) - 20) - 0.5f;
            // The quad begins half a pixel before a whole column and is a whole number of pixels
            // wide. With x0 = -0.5, u0 = 0 and 8 texels, pixels 0 and 1 sample at 0.5 / 8 and 1.5
            // / 8, both texel centres, so the horizontal weights vanish.
            x1 = x0 + float(1 + pick(tw));
            u0 = float(pick(2 * tw) - tw / 2) / float(tw);
            u1 = u0 + (x1 - x0) / float(tw);
            // Half of these rounds align the first row as well. The vertical scale stays random,
            // so the weights between rows are still at work further down.
            if (pick(2)) {
                y0 = float(pick(rh + 20) - 20) - 0.5f;
                v0 = float(pick(2 * th) - th / 2) / float(th);
            }
        }
        if (state == 2) {
            // Over the whole texture, magnified down it: some row reads the row it writes,
            // and rows read before they are written are read again after.
            x0 = y0 = -0.5f;
            x1 = float(tw) - 0.5f;
            y1 = float(th) - 0.5f;
            u0 = float(uni(0, 0.3));
            u1 = u0 + float(uni(0.3, 1.2));
            // Between 0.2 and 0.6 of the height is spread over all rows. With 100 rows and v from
            // 0.3 to 0.7, row 20 reads near row 38, which a pass from the top has not written yet,
            // and row 80 reads near row 62, which it has. Keeping filtered rows too long would
            // give old pixels there.
            v0 = float(uni(0, 0.4));
            v1 = v0 + float(uni(0.2, 0.6));
        }
        (std::fabs(double(v1) - v0) * th < (y1 - y0) ? reused : afresh)++;
        // Made once per round, so both devices start from the same texels, and seeded by the round
        // so that no two rounds share a picture.
        const auto img = Noise(tw * th, uint32_t(round));
        std::vector<uint32_t> got[2];
        for (int f = 0; f < 2; ++f) {
            // The fixture's helpers work on its device member, so it is switched here and put back
            // after the loop.
            device = forms[f];
            Ref<IDirect3DTexture9> tex;
            Ref<IDirect3DSurface9> rt;
            if (state == 2) {
                // A default-pool render target cannot be locked, so its texels go in through a
                // system-memory texture and UpdateTexture.
                ASSERT_EQ(device->CreateTexture(uint32_t(tw), uint32_t(th), 1, D3DUSAGE_RENDERTARGET, fmt, D3DPOOL_DEFAULT,
                                                tex.Put()),
                          D3D_OK);
                ASSERT_EQ(tex->GetSurfaceLevel(0, rt.Put()), D3D_OK);
                auto src = MakeTexture(uint32_t(tw), uint32_t(th), img, tw, th, D3DPOOL_SYSTEMMEM, fmt);
                ASSERT_EQ(device->UpdateTexture(src.Get(), tex.Get()), D3D_OK);
            } else {
                tex = MakeTexture(uint32_t(tw), uint32_t(th), img, tw, th, D3DPOOL_MANAGED, fmt);
                ASSERT_EQ(device->CreateRenderTarget(uint32_t(rw), uint32_t(rh), D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0,
                                                     false, rt.Put()),
                          D3D_OK);
            }
            device->SetRenderTarget(0, rt.Get());
            device->SetDepthStencilSurface(nullptr);
            // In state 2 the target is the texture, and clearing it would wipe the picture that is
            // about to be read.
            if (state != 2) device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80604020u, 1.0f, 0);
            PlainStates();
            Filter(D3DTEXF_LINEAR);
            device->SetSamplerState(0, D3DSAMP_ADDRESSU, au);
            device->SetSamplerState(0, D3DSAMP_ADDRESSV, av);
            device->SetTexture(0, tex.Get());
            // White leaves the texel as it is. State 1 replaces it with a different value in each
            // channel and an alpha below 255, so that both the modulation and the blend change the
            // result.
            uint32_t diffuse = 0xFFFFFFFFu;
            if (state == 1) {
                diffuse = 0xC0E0A0FFu;
                device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
                device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
                device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
                device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
                Blend(device.Get(), true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
            }
            ASSERT_EQ(Draw(Quad(x0, y0, x1, y1, u0, v0, u1, v1, diffuse)), D3D_OK);
            // Read before the target is unbound, while this round's reference still holds it.
            got[f] = Read(rt.Get());
            Blend(device.Get(), false, D3DBLEND_ONE, D3DBLEND_ZERO);
            device->SetTexture(0, nullptr);
            // Gives up the device's hold on this round's surface, so the round's resources are
            // freed when the references go out of scope.
            device->SetRenderTarget(0, back[f].Get());
        }
        ASSERT_EQ(got[0].size(), got[1].size());
        // Exact equality, not a tolerance: the fast forms must be interchangeable with the scalar
        // one, or pictures would differ from one processor to the next.
        for (size_t i = 0; i < got[0].size(); ++i)
            ASSERT_EQ(got[0][i], got[1][i]) << "round " << round << " texture " << tw << "x" << th << " state " << state
                                            << " pixel " << i;
    }
    device = forms[0];
    // Of 400 rounds more than 100 must fall on each side. A change to the random ranges that
    // starved one form would otherwise pass unnoticed.
    EXPECT_GT(reused, 100);
    EXPECT_GT(afresh, 100);
}

TEST_F(DeviceTest, PointSamplesTexelCentresAndWraps) {
    // A 4 x 1 texture drawn over 16 pixels from u = -0.5 to 1.5 with WRAP: texel floor(u * 4) mod 4.
    const std::vector<uint32_t> img = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
    auto tex = MakeTexture(4, 1, img, 4, 1);
    PlainStates();
    Filter(D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTexture(0, tex.Get());
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // The quad is one pixel high and covers row 0 alone, so the target can be indexed by x
    // directly.
    ASSERT_EQ(Draw(Quad(-0.5f, -0.5f, 15.5f, 0.5f, -0.5f, 0, 1.5f, 1)), D3D_OK);
    const auto got = ReadTarget();
    for (int x = 0; x < 16; ++x) {
        const double u = -0.5 + (x + 0.5) / 16 * 2;
        // Pixel 0 has u = -0.4375, which is -1.75 texels; floor gives -2 and wrapping gives texel
        // 2. Pixel 3 has -0.25 texels, so -1 and texel 3, and pixel 4 starts over at texel 0.
        const int t = ((int(std::floor(u * 4)) % 4) + 4) % 4;
        EXPECT_EQ(got[size_t(x)], img[size_t(t)]) << x;
    }
    // CLAMP holds the edge texels.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    ASSERT_EQ(Draw(Quad(-0.5f, -0.5f, 15.5f, 0.5f, -0.5f, 0, 1.5f, 1)), D3D_OK);
    const auto clamped = ReadTarget();
    // Pixels 0 and 15 lie at u = -0.4375 and 1.4375, outside the texture on either side, so they
    // take the first and the last texel.
    EXPECT_EQ(clamped[0], img[0]);
    EXPECT_EQ(clamped[15], img[3]);
}

// ---------------------------------------------------------------- stages and blending

// One stage-and-blend configuration, checked on a 12 x 3 quad (rectangle path, four
// pixels at a time) and on the same quad as two separate triangles (pixel by pixel).
struct StageCase {
    const char* name;
    // Applied after the test has set stage 0 to the plain texture, disabled stage 1 and turned
    // blending off. A case states its differences from that and need not reset anything.
    std::function<void(IDirect3DDevice9*)> states;
    // Gives the exact pixel, with the device's rounding after each operation, from the texel, the
    // pixel already in the target, the diffuse colour and the texture factor.
    std::function<uint32_t(uint32_t tex, uint32_t dst, uint32_t diffuse, uint32_t tf)> expect;
};

// The product of two channels stays within 65025, and 255 * 255 gives 255 again, so white changes
// nothing. 128 * 128 = 16384 gives 64.
int Mul(int a, int b) { return R255(a * b); }
// Works on alpha like on the colours. The clamp is there for functions that can exceed the range,
// such as the addition: 200 + 100 is stored as 255.
uint32_t PerChannel(std::function<int(int, int)> f, uint32_t a, uint32_t b) {
    uint32_t o = 0;
    for (int k = 0; k < 4; ++k) o |= uint32_t(std::clamp(f(Chan(a, k), Chan(b, k)), 0, 255)) << (8 * k);
    return o;
}
// a has to lie within 0 to 255: it is shifted into place without a mask.
uint32_t WithAlpha(uint32_t c, int a) { return (c & 0x00FFFFFFu) | (uint32_t(a) << 24); }

// Sets operation and arguments for colour and alpha together, so nothing of an earlier
// configuration of the stage remains in use. Arguments an operation ignores still have to be
// passed.
void Stage(IDirect3DDevice9* d, uint32_t st, uint32_t cop, uint32_t c1, uint32_t c2, uint32_t aop, uint32_t a1,
           uint32_t a2) {
    d->SetTextureStageState(st, D3DTSS_COLOROP, cop);
    d->SetTextureStageState(st, D3DTSS_COLORARG1, c1);
    d->SetTextureStageState(st, D3DTSS_COLORARG2, c2);
    d->SetTextureStageState(st, D3DTSS_ALPHAOP, aop);
    d->SetTextureStageState(st, D3DTSS_ALPHAARG1, a1);
    d->SetTextureStageState(st, D3DTSS_ALPHAARG2, a2);
}
// Sets both factors even when blending goes off, so the next case that turns it on does not
// inherit old ones.
void Blend(IDirect3DDevice9* d, bool on, uint32_t s, uint32_t t) {
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, on);
    d->SetRenderState(D3DRS_SRCBLEND, s);
    d->SetRenderState(D3DRS_DESTBLEND, t);
}
// Both products are added before the one rounding. With source 1, destination 2 and alpha 128 the
// sum 128 + 254 = 382 rounds to 1, while rounding each product first would give 1 + 1 = 2. The
// minimum is for factor pairs such as ONE and ONE, whose sum can pass 255.
uint32_t BlendRef(uint32_t s, uint32_t d, int (*sf)(uint32_t, uint32_t, int), int (*df)(uint32_t, uint32_t, int)) {
    uint32_t o = 0;
    for (int k = 0; k < 4; ++k)
        o |= uint32_t(std::min(255, R255(Chan(s, k) * sf(s, d, k) + Chan(d, k) * df(s, d, k)))) << (8 * k);
    return o;
}
// The factors share one signature so that a table can hold them as plain function pointers, and
// each ignores what it does not need. Colour factors look at channel k, alpha factors at channel 3
// whatever k is.
int FOne(uint32_t, uint32_t, int) { return 255; }
int FZero(uint32_t, uint32_t, int) { return 0; }
int FSrcAlpha(uint32_t s, uint32_t, int) { return Chan(s, 3); }
int FInvSrcAlpha(uint32_t s, uint32_t, int) { return 255 - Chan(s, 3); }
int FSrcColor(uint32_t s, uint32_t, int k) { return Chan(s, k); }
int FInvDestColor(uint32_t, uint32_t d, int k) { return 255 - Chan(d, k); }

// The order of the list numbers the parameterised tests. It is built once for the count and again
// in each test, so it has to come out the same every time.
std::vector<StageCase> Setups() {
    const uint32_t T = D3DTA_TEXTURE, D = D3DTA_DIFFUSE, F = D3DTA_TFACTOR, Cu = D3DTA_CURRENT;
    std::vector<StageCase> s;
    // The lambdas below outlive this function, so they capture it and the argument constants by
    // value.
    auto modulate = [](uint32_t a, uint32_t b) { return PerChannel(Mul, a, b); };
    s.push_back({"select texture, no blend",
                 [=](IDirect3DDevice9* d) { Stage(d, 0, D3DTOP_SELECTARG1, T, D, D3DTOP_SELECTARG1, T, D); },
                 [](uint32_t t, uint32_t, uint32_t, uint32_t) { return t; }});
    s.push_back({"select diffuse as argument 2",
                 [=](IDirect3DDevice9* d) { Stage(d, 0, D3DTOP_SELECTARG2, T, D, D3DTOP_SELECTARG2, T, D); },
                 [](uint32_t, uint32_t, uint32_t df, uint32_t) { return df; }});
    s.push_back({"modulate texture and diffuse",
                 [=](IDirect3DDevice9* d) { Stage(d, 0, D3DTOP_MODULATE, T, D, D3DTOP_MODULATE, T, D); },
                 [=](uint32_t t, uint32_t, uint32_t df, uint32_t) { return modulate(t, df); }});
    // A disabled alpha operation passes on the current alpha, and ahead of stage 0 the current
    // colour is the diffuse one. The texture's alpha must not show.
    s.push_back({"alpha disabled keeps diffuse alpha",
                 [=](IDirect3DDevice9* d) { Stage(d, 0, D3DTOP_SELECTARG1, T, D, D3DTOP_DISABLE, T, Cu); },
                 [](uint32_t t, uint32_t, uint32_t df, uint32_t) { return WithAlpha(t, Chan(df, 3)); }});
    s.push_back({"add of texture factor in stage 1",
                 [=](IDirect3DDevice9* d) {
                     Stage(d, 0, D3DTOP_MODULATE, T, D, D3DTOP_MODULATE, T, D);
                     // Adds the factor to stage 0's result, in alpha as well, and saturates at 255
                     // without wrapping round.
                     Stage(d, 1, D3DTOP_ADD, F, Cu, D3DTOP_ADD, F, Cu);
                 },
                 [=](uint32_t t, uint32_t, uint32_t df, uint32_t tf) {
                     return PerChannel([](int a, int b) { return a + b; }, modulate(t, df), tf);
                 }});
    s.push_back({"blend current alpha with a white texture (multiply's stage)",
                 [=](IDirect3DDevice9* d) {
                     Stage(d, 0, D3DTOP_MODULATE, D, T, D3DTOP_MODULATE, D, T);
                     // Moves the colour towards white as the current alpha falls, and hands the
                     // alpha on unchanged through argument 2. White is what leaves a destination
                     // alone when it is multiplied.
                     Stage(d, 1, D3DTOP_BLENDCURRENTALPHA, Cu, T, D3DTOP_SELECTARG2, T, Cu);
                 },
                 [=](uint32_t t, uint32_t, uint32_t df, uint32_t) {
                     const uint32_t cur = modulate(df, t);
                     const int a = Chan(cur, 3);
                     // Weighs the current channel by a and white by 255 - a, with one rounding.
                     // For a channel of 100 and a = 128 that is (12800 + 32385) / 255, or 177. The
                     // alpha is then taken from cur, as it is not blended.
                     return (PerChannel([a](int x, int w) { return R255(x * a + w * (255 - a)); }, cur, 0xFFFFFFFFu) &
                             0x00FFFFFFu) |
                            (cur & 0xFF000000u);
                 }});
    s.push_back({"alpha replicate (screen's stage)",
                 [=](IDirect3DDevice9* d) {
                     Stage(d, 0, D3DTOP_MODULATE, T, D, D3DTOP_MODULATE, T, D);
                     // Argument 1 is the current alpha copied into the three colour channels, so
                     // the stage multiplies colour by alpha. Its alpha operation is disabled and
                     // the alpha passes through.
                     Stage(d, 1, D3DTOP_MODULATE, Cu | D3DTA_ALPHAREPLICATE, Cu, D3DTOP_DISABLE, T, Cu);
                 },
                 [=](uint32_t t, uint32_t, uint32_t df, uint32_t) {
                     const uint32_t cur = modulate(t, df);
                     const int a = Chan(cur, 3);
                     // The second operand is a dummy the lambda ignores. PerChannel changes the
                     // alpha as well, so the original one is put back.
                     return WithAlpha(PerChannel([a](int x, int) { return R255(x * a); }, cur, 0), a);
                 }});
    // Blend factors, over the texture's colour with the diffuse alpha.
    auto src = [=](uint32_t t, uint32_t df) { return modulate(t, df); };
    struct B {
        const char* name;
        uint32_t s, d;
        int (*sf)(uint32_t, uint32_t, int);
        int (*df)(uint32_t, uint32_t, int);
    } blends[] = {{"blend SRCALPHA INVSRCALPHA", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, FSrcAlpha, FInvSrcAlpha},
                  {"blend SRCALPHA ONE", D3DBLEND_SRCALPHA, D3DBLEND_ONE, FSrcAlpha, FOne},
                  {"blend ONE ONE", D3DBLEND_ONE, D3DBLEND_ONE, FOne, FOne},
                  {"blend ZERO SRCCOLOR", D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, FZero, FSrcColor},
                  {"blend INVDESTCOLOR ONE", D3DBLEND_INVDESTCOLOR, D3DBLEND_ONE, FInvDestColor, FOne},
                  {"blend ONE ZERO", D3DBLEND_ONE, D3DBLEND_ZERO, FOne, FZero},
                  {"blend SRCCOLOR INVSRCALPHA", D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCALPHA, FSrcColor, FInvSrcAlpha}};
    // The loop variable is a reference, but capturing it by value copies the whole entry. This
    // matters because the table is local and gone when the functions are called.
    for (const B& b : blends)
        s.push_back({b.name,
                     [=](IDirect3DDevice9* d) {
                         Stage(d, 0, D3DTOP_MODULATE, T, D, D3DTOP_MODULATE, T, D);
                         Blend(d, true, b.s, b.d);
                     },
                     [=](uint32_t t, uint32_t dst, uint32_t df, uint32_t) { return BlendRef(src(t, df), dst, b.sf, b.df); }});
    return s;
}

// The parameter is a position in Setups(), so the number in a failing test's name leads to its
// entry, and the message adds the name.
class StageTest : public DeviceTest, public ::testing::WithParamInterface<int> {};

TEST_P(StageTest, TableOfInputs) {
    // Copies the entry, since the vector it is taken from is a temporary that ends with this
    // statement.
    const StageCase setup = Setups()[size_t(GetParam())];
    const int w = 12, h = 3;
    Ref<IDirect3DSurface9> rt;
    // A target with alpha, so the alpha results are compared too; the back buffer would hide them.
    ASSERT_EQ(device->CreateRenderTarget(w, h, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, false, rt.Put()), D3D_OK);
    device->SetRenderTarget(0, rt.Get());
    device->SetDepthStencilSurface(nullptr);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    auto texels = Noise(w * h, 5);
    texels[0] = 0xFFFFFFFFu;  // the extremes
    texels[1] = 0x00000000u;
    texels[2] = 0x80FF0080u;
    // The 12 x 3 picture sits in a larger texture, and w / 16 = 0.75 and h / 4 = 0.75 are exact,
    // so each pixel samples a texel centre and gets its texel unchanged.
    auto tex = MakeTexture(16, 4, texels, w, h);
    // Stage 1 reads white in the cases that blend with its texture; the others do not look at it.
    Ref<IDirect3DTexture9> white = MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu), 4, 4);
    device->SetTexture(0, tex.Get());
    device->SetTexture(1, white.Get());
    // Full and half alpha on white, a mixed colour, zero in every channel and an opaque dark
    // colour, so products reach both ends of the range.
    const uint32_t diffuses[] = {0xFFFFFFFFu, 0x80FFFFFFu, 0x40C08020u, 0x00000000u, 0xFF102030u};
    const uint32_t factors[] = {0xFFFFFFFFu, 0x000A0000u, 0x7F203040u};
    const auto dstNoise = Noise(w * h, 8);
    // 2 paths, 5 diffuse colours and 3 factors make 30 draws per case, and each one is compared
    // over the whole target.
    for (int path = 0; path < 2; ++path)
        for (uint32_t df : diffuses)
            for (uint32_t tf : factors) {
                // A noisy destination first.
                Blend(device.Get(), false, D3DBLEND_ONE, D3DBLEND_ZERO);
                // The destination is painted again for every combination, because the draw under
                // test blends into it. Stage 0 goes back to the plain texture and stage 1 off, or
                // the last combination's states would colour the noise.
                Stage(device.Get(), 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
                      D3DTA_DIFFUSE);
                Stage(device.Get(), 1, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE,
                      D3DTA_CURRENT);
                auto dstTex = MakeTexture(16, 4, dstNoise, w, h);
                device->SetTexture(0, dstTex.Get());
                device->SetTexture(1, nullptr);
                ASSERT_EQ(Draw(Quad(-0.5f, -0.5f, w - 0.5f, h - 0.5f, 0, 0, w / 16.0f, h / 4.0f)), D3D_OK);
                device->SetTexture(0, tex.Get());
                device->SetTexture(1, white.Get());
                device->SetRenderState(D3DRS_TEXTUREFACTOR, tf);
                // Comes after the destination is drawn and before the quad under test, so the
                // case's states affect that quad alone.
                setup.states(device.Get());
                auto q = Quad(-0.5f, -0.5f, w - 0.5f, h - 0.5f, 0, 0, w / 16.0f, h / 4.0f, df);
                if (path == 0) {
                    ASSERT_EQ(Draw(q), D3D_OK);
                } else {
                    ASSERT_EQ(Draw({q[0], q[1], q[2]}), D3D_OK);
                    ASSERT_EQ(Draw({q[3], q[4], q[5]}), D3D_OK);
                }
                const auto got = Read(rt.Get());
                // The comparison is exact, so the order of the roundings matters as much as the
                // formula, on both paths.
                for (int i = 0; i < w * h; ++i)
                    ASSERT_EQ(got[size_t(i)], setup.expect(texels[size_t(i)], dstNoise[size_t(i)], df, tf))
                        << setup.name << " path " << path << " pixel " << i << std::hex << " diffuse " << df
                        << " factor " << tf;
            }
}

// The range follows the length of the list, so a configuration added to Setups() is tested without
// a change here.
INSTANTIATE_TEST_SUITE_P(Table, StageTest, ::testing::Range(0, int(Setups().size())));

// The sprite engine's four draw methods with the states it sets, against the
// closed forms of the composed picture computed here in floating point.
TEST_F(DeviceTest, SpriteMethodsComposeTheirClosedForms) {
    const int w = 16, h = 2;
    Ref<IDirect3DSurface9> rt;
    ASSERT_EQ(device->CreateRenderTarget(w, h, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, false, rt.Put()), D3D_OK);
    device->SetRenderTarget(0, rt.Get());
    device->SetDepthStencilSurface(nullptr);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    // Different seeds for the sprite and the picture beneath, so the two cannot be mistaken for
    // each other in the result.
    const auto img = Noise(w * h, 31), under = Noise(w * h, 32);
    auto tex = MakeTexture(16, 2, img, w, h);
    auto dstTex = MakeTexture(16, 2, under, w, h);
    auto white = MakeTexture(32, 32, std::vector<uint32_t>(32 * 32, 0xFFFFFFFFu), 32, 32);
    const uint32_t T = D3DTA_TEXTURE, D = D3DTA_DIFFUSE, Cu = D3DTA_CURRENT;
    const int rate = 128, mr = 200, mg = 100, mb = 255;
    // Comes to 0x80C864FF. The cast matters: 128 shifted by 24 does not fit a signed int.
    const uint32_t diffuse = uint32_t(rate) << 24 | mr << 16 | mg << 8 | mb;
    for (int method = 0; method < 4; ++method) {
        // The destination.
        Blend(device.Get(), false, D3DBLEND_ONE, D3DBLEND_ZERO);
        // Both stages are reset for each method, since multiply and screen switch stage 1 on and
        // would otherwise alter the next destination.
        Stage(device.Get(), 0, D3DTOP_SELECTARG1, T, D, D3DTOP_SELECTARG1, T, D);
        Stage(device.Get(), 1, D3DTOP_DISABLE, T, Cu, D3DTOP_DISABLE, T, Cu);
        device->SetTexture(0, dstTex.Get());
        device->SetTexture(1, nullptr);
        ASSERT_EQ(Draw(Quad(-0.5f, -0.5f, w - 0.5f, h - 0.5f, 0, 0, 1, 1)), D3D_OK);
        // The sprite, as the engine's draw states for a surface with alpha at rate 128.
        device->SetTexture(0, tex.Get());
        Stage(device.Get(), 0, D3DTOP_MODULATE, T, D, D3DTOP_MODULATE, T, D);
        if (method == 0) Blend(device.Get(), true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        if (method == 1) Blend(device.Get(), true, D3DBLEND_SRCALPHA, D3DBLEND_ONE);
        if (method == 2) {
            // Multiply takes destination times source colour, which by itself has no place for
            // alpha. Stage 1 therefore blends the sprite towards white: the source becomes c * a +
            // (1 - a), and a fully clear pixel multiplies by 1.
            Blend(device.Get(), true, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);
            Stage(device.Get(), 0, D3DTOP_MODULATE, T, D, D3DTOP_MODULATE, D, T);
            device->SetTexture(1, white.Get());
            Stage(device.Get(), 1, D3DTOP_BLENDCURRENTALPHA, Cu, T, D3DTOP_SELECTARG2, T, Cu);
        }
        if (method == 3) {
            // Screen takes source * (1 - d) + d. Stage 1 first multiplies the colour by its own
            // alpha, so the source is c * a and a clear pixel adds nothing.
            Blend(device.Get(), true, D3DBLEND_INVDESTCOLOR, D3DBLEND_ONE);
            Stage(device.Get(), 0, D3DTOP_MODULATE, T, D, D3DTOP_MODULATE, D, T);
            Stage(device.Get(), 1, D3DTOP_MODULATE, Cu | D3DTA_ALPHAREPLICATE, Cu, D3DTOP_SELECTARG2, T, Cu);
        }
        device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        ASSERT_EQ(Draw(Quad(-0.5f, -0.5f, w - 0.5f, h - 0.5f, 0, 0, 1, 1, diffuse)), D3D_OK);
        const auto got = Read(rt.Get());
        for (int i = 0; i < w * h; ++i) {
            // The effective alpha is the texel's times the rate: a texel alpha of 255 at rate 128
            // gives about 0.502.
            const double a = Chan(img[size_t(i)], 3) / 255.0 * rate / 255.0;
            // Ordered blue, green, red, so that the index matches the channel number k.
            const int mul[3] = {mb, mg, mr};
            for (int k = 0; k < 3; ++k) {
                const double c = Chan(img[size_t(i)], k) / 255.0 * mul[k] / 255.0, d = Chan(under[size_t(i)], k) / 255.0;
                double want;
                // For c = 0.8, a = 0.5 and d = 0.5 the four methods give 0.65, 0.9, 0.45 and 0.7.
                switch (method) {
                    case 0: want = c * a + d * (1 - a); break;                   // source-over
                    case 1: want = std::min(1.0, d + c * a); break;              // add
                    case 2: want = d * (c * a + (1 - a)); break;                 // multiply
                    default: want = std::min(1.0, d + c * a * (1 - d)); break;  // screen
                }
                // The reference keeps full precision, while the device rounds after the stages and
                // again after the blend, so two steps of 255 are allowed here; the table test
                // above checks the exact values.
                ASSERT_LE(std::abs(Chan(got[size_t(i)], k) - want * 255), 2.0) << "method " << method << " pixel " << i;
            }
        }
    }
    device->SetTexture(1, nullptr);
}

// Runs of opaque, clear and mixed pixels through source-over, on a target with
// alpha and on one without (X8R8G8B8, whose alpha reads and stays 255).
TEST_F(DeviceTest, SourceOverOnOpaqueClearAndMixedRuns) {
    // 163 is ten blocks of sixteen and 3 over, so code that works in blocks has to finish a short
    // tail in each row.
    const int w = 163, h = 4;
    std::vector<uint32_t> img = Noise(w * h, 41);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& p = img[size_t(y) * w + x];
            int run = 2;  // 0 opaque, 1 clear, 2 mixed
            // 80 opaque pixels, then 83 clear ones, with the change on a multiple of sixteen.
            if (y == 0) run = x < 80 ? 0 : 1;                // long runs
            if (y == 1) run = x < 16 ? 2 : 0;                // mixed, then opaque
            if (y == 2) run = (x / 16) % 2;                  // aligned runs of sixteen
            // The first run is 4 pixels long and the later ones 11, with changes at 4, 15, 26 and
            // so on. Blocks of four or sixteen therefore often hold two or three kinds at once.
            if (y == 3) run = (x + 7) / 11 % 3;              // short runs
            if (run == 0) p |= 0xFF000000u;
            // A clear pixel keeps its random colour bytes. It must leave the destination as it is,
            // and a form that copied the source by mistake would show that noise.
            if (run == 1) p &= 0x00FFFFFFu;
        }
    const auto under = Noise(w * h, 42);
    auto tex = MakeTexture(256, 4, img, w, h), dstTex = MakeTexture(256, 4, under, w, h);
    for (int target = 0; target < 2; ++target) {
        Ref<IDirect3DSurface9> rt;
        ASSERT_EQ(device->CreateRenderTarget(w, h, target ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE,
                                             0, false, rt.Put()),
                  D3D_OK);
        device->SetRenderTarget(0, rt.Get());
        PlainStates();
        device->SetTexture(0, dstTex.Get());
        ASSERT_EQ(Draw(Quad(-0.5f, -0.5f, w - 0.5f, h - 0.5f, 0, 0, w / 256.0f, 1)), D3D_OK);
        device->SetTexture(0, tex.Get());
        Blend(device.Get(), true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        ASSERT_EQ(Draw(Quad(-0.5f, -0.5f, w - 0.5f, h - 0.5f, 0, 0, w / 256.0f, 1)), D3D_OK);
        Blend(device.Get(), false, D3DBLEND_ONE, D3DBLEND_ZERO);
        const auto got = Read(rt.Get());
        SurfaceDesc d;
        rt->GetDesc(&d);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // On the target without alpha the stored destination reads 255 there, whatever the
                // noise had.
                const uint32_t dst = under[size_t(y) * w + x] | (target ? 0xFF000000u : 0);
                uint32_t want = BlendRef(img[size_t(y) * w + x], dst, FSrcAlpha, FInvSrcAlpha);
                // The blend formula would lower the alpha to something under 255 for some pixels,
                // but this format has nowhere to keep it.
                if (target) want |= 0xFF000000u;
                ASSERT_EQ(got[size_t(y) * d.width + x], want) << "target " << target << " at " << x << "," << y;
            }
    }
}

TEST(PixelMath, SimdDivisionMatchesTheRule) {
    // 65025 is 255 * 255, the largest product of two channels and the largest sum when two factors
    // add up to 255. All of it fits an unsigned 16-bit lane, so the loop covers the full range.
    for (uint32_t x = 0; x <= 65025; ++x) {
        // The cast to short merely keeps the bit pattern: values above 32767 turn negative and
        // have to be treated as unsigned inside.
        const __m128i r = cpu::Div255x8(_mm_set1_epi16(static_cast<short>(x)));
        ASSERT_EQ(uint32_t(_mm_extract_epi16(r, 3)), (x + 127) / 255) << x;
        // Confirms that the whole-number rule is true rounding to nearest. Ties cannot occur,
        // since 255 is odd and no x / 255 ends in exactly one half.
        ASSERT_EQ(std::lround(x / 255.0), long((x + 127) / 255)) << x;
    }
}

TEST_F(DeviceTest, DepthTestAndWriteWithD16) {
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // Z enabled by default (automatic depth): a nearer quad wins whatever the order.
    ASSERT_EQ(Draw(Quad(-0.5f, -0.5f, 9.5f, 9.5f, 0, 0, 1, 1, 0xFFFF0000u, 0.25f)), D3D_OK);
    // Green is drawn second but lies farther back, so in the overlap, columns and rows 5 to 9, the
    // red quad stays.
    ASSERT_EQ(Draw(Quad(4.5f, 4.5f, 14.5f, 14.5f, 0, 0, 1, 1, 0xFF00FF00u, 0.75f)), D3D_OK);
    // Equal depth passes LESSEQUAL.
    ASSERT_EQ(Draw(Quad(-0.5f, -0.5f, 2.5f, 2.5f, 0, 0, 1, 1, 0xFF0000FFu, 0.25f)), D3D_OK);
    auto got = ReadTarget();
    EXPECT_EQ(C(got, kW, 6, 6), 0xFFFF0000u);
    EXPECT_EQ(C(got, kW, 12, 12), 0xFF00FF00u);
    // Blue has the same depth as the red it covers. The same z gives the same D16 value, so the
    // comparison is an exact tie and the later quad wins.
    EXPECT_EQ(C(got, kW, 1, 1), 0xFF0000FFu);
    // Without z the later quad covers.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // The same green quad as before. The stored depth still says red is nearer, and with z off it
    // must not be looked at.
    ASSERT_EQ(Draw(Quad(4.5f, 4.5f, 14.5f, 14.5f, 0, 0, 1, 1, 0xFF00FF00u, 0.75f)), D3D_OK);
    got = ReadTarget();
    EXPECT_EQ(C(got, kW, 6, 6), 0xFF00FF00u);
}

// ---------------------------------------------------------------- render targets

TEST_F(DeviceTest, RenderTargetBindAndRestore) {
    Ref<IDirect3DSurface9> back, backDepth;
    ASSERT_EQ(device->GetRenderTarget(0, back.Put()), D3D_OK);
    ASSERT_EQ(device->GetDepthStencilSurface(backDepth.Put()), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF112233u, 1.0f, 0);
    Ref<IDirect3DTexture9> rtTex;
    Ref<IDirect3DSurface9> level, depth;
    ASSERT_EQ(device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, rtTex.Put()),
              D3D_OK);
    ASSERT_EQ(rtTex->GetSurfaceLevel(0, level.Put()), D3D_OK);
    // As large as the target it goes with, so the pair is valid together.
    ASSERT_EQ(device->CreateDepthStencilSurface(32, 32, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, true, depth.Put()), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, level.Get()), D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(depth.Get()), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x80FF0000u, 1.0f, 0), D3D_OK);
    // Depth goes back before the target. In this order the larger depth surface meets the smaller
    // target for a moment, not the other way round, and the same holds for the order of binding
    // above.
    ASSERT_EQ(device->SetDepthStencilSurface(backDepth.Get()), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, back.Get()), D3D_OK);
    // The texture keeps an alpha of 0x80, and the back buffer still has the colour from before the
    // switch, so the second clear touched the bound target alone.
    EXPECT_EQ(Read(level.Get())[0], 0x80FF0000u);
    EXPECT_EQ(ReadTarget()[0], 0xFF112233u);
    // The render target's texture is then drawn onto the back buffer.
    PlainStates();
    device->SetTexture(0, rtTex.Get());
    ASSERT_EQ(Draw(Quad(-0.5f, -0.5f, 31.5f, 31.5f, 0, 0, 1, 1)), D3D_OK);
    // The same texel on the back buffer reads alpha 255, because that format stores none.
    EXPECT_EQ(ReadTarget()[5], 0xFFFF0000u);
    device->SetTexture(0, nullptr);
    // Only render targets bind as targets, only depth surfaces as depth.
    Ref<IDirect3DTexture9> plain;
    Ref<IDirect3DSurface9> plainLevel;
    device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, plain.Put());
    plain->GetSurfaceLevel(0, plainLevel.Put());
    // A managed texture without the render target usage, then no target at all, then a second
    // target index: each is refused. Slot 0 is the one there is, and it cannot be emptied.
    EXPECT_EQ(device->SetRenderTarget(0, plainLevel.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetRenderTarget(1, level.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetDepthStencilSurface(level.Get()), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, MultisampledTargetResolvesByStretchRect) {
    Ref<IDirect3DSurface9> ms, back;
    ASSERT_EQ(device->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, 0, false, ms.Put()), D3D_OK);
    device->GetRenderTarget(0, back.Put());
    Ref<IDirect3DTexture9> tex;
    Ref<IDirect3DSurface9> level;
    device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, tex.Put());
    tex->GetSurfaceLevel(0, level.Put());
    device->SetRenderTarget(0, ms.Get());
    // Two corners, not a corner and a size: it takes in columns and rows 4 to 7.
    ClearRect r{4, 4, 8, 8};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    device->Clear(1, &r, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    // The multisampled surface is unbound before it is resolved.
    device->SetRenderTarget(0, back.Get());
    // Resolved inside the scene, as a render target's end does.
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // A copy of the full surface at the same size is the one StretchRect the test expects to work
    // on samples.
    ASSERT_EQ(device->StretchRect(ms.Get(), nullptr, level.Get(), nullptr, D3DTEXF_POINT), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const auto got = Read(level.Get());
    // Index 85 is pixel (5, 5), inside the cleared rectangle, and index 0 is outside it. Both are
    // solid areas, so all samples of the pixel agree and the resolve has to keep the colour
    // exactly.
    EXPECT_EQ(got[size_t(5 * 16 + 5)], 0xFFFFFFFFu);
    EXPECT_EQ(got[0], 0xFF0000FFu);
    // A multisampled surface is neither stretched, locked nor read back.
    Rect half{0, 0, 8, 8};
    EXPECT_EQ(device->StretchRect(ms.Get(), nullptr, level.Get(), &half, D3DTEXF_POINT), D3DERR_INVALIDCALL);
    LockedRect lr;
    EXPECT_EQ(ms->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);
    Ref<IDirect3DTexture9> sys;
    Ref<IDirect3DSurface9> sysLevel;
    device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, sys.Put());
    sys->GetSurfaceLevel(0, sysLevel.Put());
    EXPECT_EQ(device->GetRenderTargetData(ms.Get(), sysLevel.Get()), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, StretchRectScalesWithPointAndLinear) {
    Ref<IDirect3DSurface9> src, dst;
    // Lockable, so the test can write the source straight into memory.
    ASSERT_EQ(device->CreateRenderTarget(4, 2, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, true, src.Put()), D3D_OK);
    ASSERT_EQ(device->CreateRenderTarget(8, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, true, dst.Put()), D3D_OK);
    const std::vector<uint32_t> img = Noise(8, 4);
    LockedRect lr;
    ASSERT_EQ(src->LockRect(&lr, nullptr, 0), D3D_OK);
    // Copies row by row, since the pitch may be longer than the 16 bytes of four pixels.
    for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch, &img[size_t(y) * 4], 16);
    src->UnlockRect();
    ASSERT_EQ(device->StretchRect(src.Get(), nullptr, dst.Get(), nullptr, D3DTEXF_POINT), D3D_OK);
    auto got = Read(dst.Get());
    // Twice the size each way, so one source pixel fills a block of 2 x 2.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(C(got, 8, x, y), img[size_t(y / 2) * 4 + x / 2]);
    ASSERT_EQ(device->StretchRect(src.Get(), nullptr, dst.Get(), nullptr, D3DTEXF_LINEAR), D3D_OK);
    got = Read(dst.Get());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // (x + 0.5) / 2 is the destination's centre in source pixels. For x = 1 it is 0.75, a
            // quarter past the centre of pixel 0, so the result is three quarters of pixel 0 and
            // one quarter of pixel 1.
            const uint32_t want = RefLinear(img, 4, 2, (x + 0.5) / 2, (y + 0.5) / 2, false);
            for (int k = 0; k < 4; ++k) EXPECT_LE(std::abs(Chan(C(got, 8, x, y), k) - Chan(want, k)), 1);
        }
    // Rules: rectangles inside, a render target as destination, no system memory, no self copy.
    Rect outside{0, 0, 5, 2};
    // The right edge 5 is beyond the width of 4, and it is refused and not clipped. The empty
    // rectangle that follows has equal left and right edges.
    EXPECT_EQ(device->StretchRect(src.Get(), &outside, dst.Get(), nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
    Rect empty{2, 0, 2, 2};
    EXPECT_EQ(device->StretchRect(src.Get(), &empty, dst.Get(), nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->StretchRect(src.Get(), nullptr, src.Get(), nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->StretchRect(nullptr, nullptr, dst.Get(), nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
    Ref<IDirect3DTexture9> sys;
    Ref<IDirect3DSurface9> sysLevel;
    device->CreateTexture(8, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, sys.Put());
    sys->GetSurfaceLevel(0, sysLevel.Put());
    EXPECT_EQ(device->StretchRect(src.Get(), nullptr, sysLevel.Get(), nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->StretchRect(src.Get(), nullptr, dst.Get(), nullptr, D3DTEXTUREFILTERTYPE(7)),
              D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, GetRenderTargetDataRules) {
    Ref<IDirect3DSurface9> rt;
    device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, false, rt.Put());
    // The texture reference ends with the lambda, yet the surface stays usable, because a level
    // shares its texture's count. At the calls below the returned reference is a temporary that
    // lasts until the whole expression is done.
    auto sysLevel = [&](uint32_t w, uint32_t h, D3DPOOL pool, D3DFORMAT f) {
        Ref<IDirect3DTexture9> t;
        Ref<IDirect3DSurface9> s;
        if (device->CreateTexture(w, h, 1, 0, f, pool, t.Put()) == D3D_OK) t->GetSurfaceLevel(0, s.Put());
        return s;
    };
    EXPECT_EQ(device->GetRenderTargetData(rt.Get(), sysLevel(8, 8, D3DPOOL_SYSTEMMEM, D3DFMT_A8R8G8B8).Get()), D3D_OK);
    // From here each call changes one thing against the working one above: the height, the format,
    // then the pool.
    EXPECT_EQ(device->GetRenderTargetData(rt.Get(), sysLevel(8, 4, D3DPOOL_SYSTEMMEM, D3DFMT_A8R8G8B8).Get()),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetRenderTargetData(rt.Get(), sysLevel(8, 8, D3DPOOL_SYSTEMMEM, D3DFMT_X8R8G8B8).Get()),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetRenderTargetData(rt.Get(), sysLevel(8, 8, D3DPOOL_MANAGED, D3DFMT_A8R8G8B8).Get()),
              D3DERR_INVALIDCALL);
    // The source must be a render target.
    auto managed = sysLevel(8, 8, D3DPOOL_MANAGED, D3DFMT_A8R8G8B8);
    EXPECT_EQ(device->GetRenderTargetData(managed.Get(), sysLevel(8, 8, D3DPOOL_SYSTEMMEM, D3DFMT_A8R8G8B8).Get()),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetRenderTargetData(nullptr, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, UpdateTextureCopiesTheDirtyPartOfEveryLevel) {
    Ref<IDirect3DTexture9> sys, vid;
    ASSERT_EQ(device->CreateTexture(64, 32, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, sys.Put()), D3D_OK);
    ASSERT_EQ(device->CreateTexture(64, 32, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, vid.Put()), D3D_OK);
    // The width halves from 64 to 1 in 7 steps. The height reaches 1 a level earlier and is held
    // there, which is why level 6 is 1 x 1 and not 1 x 0.
    EXPECT_EQ(sys->GetLevelCount(), 7u);  // levels 0: the full chain, 64 x 32 down to 1 x 1
    SurfaceDesc d;
    sys->GetLevelDesc(6, &d);
    EXPECT_EQ(d.width, 1u);
    EXPECT_EQ(d.height, 1u);
    LockedRect lr;
    Rect r{0, 0, 10, 5};
    // The locked rectangle is what marks the texture as changed, so the write below has to stay
    // inside it.
    ASSERT_EQ(sys->LockRect(0, &lr, &r, 0), D3D_OK);
    EXPECT_EQ(sys->LockRect(0, &lr, &r, 0), D3DERR_INVALIDCALL);  // already locked
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch)[x] = 0xFF000000u | uint32_t(y * 16 + x);
    ASSERT_EQ(sys->UnlockRect(0), D3D_OK);
    ASSERT_EQ(device->UpdateTexture(sys.Get(), vid.Get()), D3D_OK);
    // Read the default-pool texture by drawing it 1:1.
    PlainStates();
    device->SetTexture(0, vid.Get());
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(Draw(Quad(-0.5f, -0.5f, 63.5f, 31.5f, 0, 0, 1, 1)), D3D_OK);
    const auto got = ReadTarget();
    // Texel (9, 4) was written as 4 * 16 + 9 = 73, in the blue channel.
    EXPECT_EQ(C(got, kW, 9, 4), 0xFF000000u | 73u);
    // Outside the written part the picture has to stay black.
    EXPECT_EQ(C(got, kW, 20, 20), 0xFF000000u);
    device->SetTexture(0, nullptr);
    // Rules: system memory to default pool, same size and format, enough levels.
    Ref<IDirect3DTexture9> small, oneLevel, managed;
    device->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, small.Put());
    device->CreateTexture(64, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, oneLevel.Put());
    device->CreateTexture(64, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, managed.Put());
    // One broken rule per call: another width, fewer levels than the destination, the copy in
    // reverse, a managed source and no source.
    EXPECT_EQ(device->UpdateTexture(sys.Get(), small.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->UpdateTexture(oneLevel.Get(), vid.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->UpdateTexture(vid.Get(), sys.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->UpdateTexture(managed.Get(), vid.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->UpdateTexture(nullptr, vid.Get()), D3DERR_INVALIDCALL);
}

// ---------------------------------------------------------------- presentation

TEST_F(DeviceTest, PresentShowsTheBackBufferInTheWindow) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
    // Corners again: columns 1 and 2, rows 2 and 3. Pixel (2, 3) is the last one inside, so a size
    // mistaken for a corner or swapped axes would show.
    ClearRect r{1, 2, 3, 4};
    device->Clear(1, &r, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const hl::Frame f = hl::LastFrame(window);
    ASSERT_EQ(f.width, kW);
    ASSERT_EQ(f.height, kH);
    // The frame is bytes, four to a pixel with no padding between rows, so the value is copied out
    // rather than read through a cast pointer.
    auto px = [&](int x, int y) {
        uint32_t c;
        std::memcpy(&c, &f.pixels[(size_t(y) * f.width + x) * 4], 4);
        return c;
    };
    // The top byte is masked off, as a window shows no alpha.
    EXPECT_EQ(px(0, 0) & 0xFFFFFFu, 0x204060u);
    EXPECT_EQ(px(2, 3) & 0xFFFFFFu, 0xFFFFFFu);
    Rect any{0, 0, 1, 1};
    // Presenting part of the back buffer is refused; the whole of it is what goes to the window.
    EXPECT_EQ(device->Present(&any, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
}

// ---------------------------------------------------------------- loss, failures, log

TEST_F(DeviceTest, InjectedLossThenRecreation) {
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    // Two polls answer lost, and from the third on the device answers that it can be reset. The
    // Present in between fails as well but does not use up a poll.
    hooks::LoseDevice(device.Get(), 2);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Re-creation: the old device goes, a new one is healthy.
    device = MakeDevice(true);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(DeviceTest, InjectedFailureOfOneCall) {
    // Arguments are the call's name, which call from now on is to fail, and the code it returns.
    // The first creation works, the second fails and leaves its pointer null, and the third works
    // again.
    hooks::FailCall("Device.CreateTexture", 2, E_OUTOFMEMORY);
    Ref<IDirect3DTexture9> a, b, c;
    EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, a.Put()), D3D_OK);
    EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, b.Put()), E_OUTOFMEMORY);
    EXPECT_FALSE(b);
    EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, c.Put()), D3D_OK);
    // Any call, of any object.
    hooks::FailCall("Direct3D.CreateDevice");
    EXPECT_FALSE(MakeDevice(true));
    EXPECT_TRUE(MakeDevice(true));
    // Stays in force until ClearFailures. The injected calls must not lock the texture: the lock
    // after the clearing works, which it would not if one of them had.
    hooks::FailAlways("Texture.LockRect");
    LockedRect lr;
    EXPECT_EQ(a->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(a->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
    hooks::ClearFailures();
    EXPECT_EQ(a->LockRect(0, &lr, nullptr, 0), D3D_OK);
    a->UnlockRect(0);
}

TEST_F(DeviceTest, CallLogRecordsCallsWithArguments) {
    hooks::StartCallLog();
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetTexture(0, nullptr);
    hooks::StopCallLog();
    // Made after the log was stopped, so it must not appear in the list.
    device->SetRenderState(D3DRS_ZENABLE, 0);
    // Enumerations are logged as their Direct3D numbers: 27 is the alpha blend switch, and 1, 1, 7
    // are stage 1, its colour operation and addition. A null object is written as null.
    const std::vector<std::string> want = {"Device.SetRenderState(27, 1)", "Device.SetTextureStageState(1, 1, 7)",
                                           "Device.SetTexture(0, null)"};
    EXPECT_EQ(hooks::CallLog(), want);
}

// ---------------------------------------------------------------- reference counts

TEST_F(DeviceTest, ReferenceCountsAreReal) {
    // Raw pointers from here on, because the test is about the exact counts, and a Ref would add
    // and drop references at moments the checks do not show.
    IDirect3DDevice9* d = device.Get();
    // The fixture holds one reference, so this makes two. AddRef and Release return the new count,
    // which is how the test reads it.
    EXPECT_EQ(d->AddRef(), 2);
    EXPECT_EQ(d->Release(), 1);
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(d->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    EXPECT_EQ(d->AddRef(), 3);  // the texture holds the device
    d->Release();
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(0, &level), D3D_OK);
    // The texture's own reference, the one from GetSurfaceLevel and this AddRef make three. The
    // two releases that follow drop the last two and leave the texture at 1.
    EXPECT_EQ(level->AddRef(), 3);  // a level shares its texture's count
    level->Release();
    level->Release();
    // Bound and released, it lives until unbound; the device reference goes at once.
    ASSERT_EQ(d->SetTexture(0, t), D3D_OK);
    // The outside count falls to 0 while the binding's private reference keeps the object. The
    // device's count returns to 1 at the same moment, so the AddRef below gives 2 and not 3.
    EXPECT_EQ(t->Release(), 0);
    EXPECT_EQ(d->AddRef(), 2);
    d->Release();
    IDirect3DTexture9* again = nullptr;
    // Brings an object with no outside references back to an outside count of 1, so the Release
    // after it reaches 0 a second time. The binding still holds it both times, and it must not be
    // freed twice.
    ASSERT_EQ(d->GetTexture(0, &again), D3D_OK);
    EXPECT_EQ(again, t);
    EXPECT_EQ(again->Release(), 0);
    ASSERT_EQ(d->SetTexture(0, nullptr), D3D_OK);  // now freed (LeakSanitizer checks)
    // GetDevice and GetRenderTarget add references.
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(d->GetRenderTarget(0, &back), D3D_OK);
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(back->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, d);
    // The fixture, the back buffer now held from outside, and owner make three references on the
    // device; giving back owner leaves two.
    EXPECT_EQ(owner->Release(), 2);
    // The count starts at 0 for a surface the device owns, so 0 here is its normal state and the
    // surface goes on existing.
    EXPECT_EQ(back->Release(), 0);
    IDirect3D9* obj = nullptr;
    ASSERT_EQ(d->GetDirect3D(&obj), D3D_OK);
    EXPECT_EQ(obj->Release(), 2);  // the test's and the device's
    // A device left with bound resources frees them when it goes.
    auto other = MakeDevice(true);
    Ref<IDirect3DTexture9> bound;
    other->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, bound.Put());
    // The device and a resource could hold each other for good. They do not, because a binding is
    // a private reference, which holds the resource but not the device through it.
    other->SetTexture(2, bound.Get());
    Ref<IDirect3DVertexBuffer9> vb;
    other->CreateVertexBuffer(28 * 4, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_DEFAULT, vb.Put());
    other->SetStreamSource(0, vb.Get(), 0, 28);
    Ref<IDirect3DPixelShader9> ps;
    ASSERT_EQ(other->CreatePixelShader(kScalingShaderCode, sizeof kScalingShaderCode, ps.Put()), D3D_OK);
    other->SetPixelShader(ps.Get());
    bound.Reset();
    vb.Reset();
    ps.Reset();
    // Detach takes the pointer out of its Ref so that the result of the last Release can be seen.
    // It is 0 because the three resources gave back their device references when the Refs were
    // reset; the bindings are all that is left, and they go with the device.
    EXPECT_EQ(other.Detach()->Release(), 0);
}

// ---------------------------------------------------------------- bad calls

TEST_F(DeviceTest, BadCallsFailWithoutCrashing) {
    Ref<IDirect3DTexture9> t;
    EXPECT_EQ(device->CreateTexture(0, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, t.Put()), D3DERR_INVALIDCALL);
    // 9000 is above kMaxDimension, 8192.
    EXPECT_EQ(device->CreateTexture(8, 9000, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, t.Put()), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_D16, D3DPOOL_MANAGED, t.Put()), D3DERR_INVALIDCALL);
    // Render targets have to live in the default pool.
    EXPECT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, t.Put()),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->CreateTexture(2048, 2048, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, t.Put()), D3D_OK);
    LockedRect lr;
    // One pixel wider than the texture, which is the smallest rectangle that must fail.
    Rect bad{0, 0, 2049, 1};
    EXPECT_EQ(t->LockRect(0, &lr, &bad, 0), D3DERR_INVALIDCALL);
    // The texture was made with one level, so level 1 does not exist.
    EXPECT_EQ(t->LockRect(1, &lr, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL);  // not locked
    // Default-pool and render-target textures are not lockable.
    Ref<IDirect3DTexture9> rt;
    device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, rt.Put());
    EXPECT_EQ(rt->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
    // System-memory textures are not drawn from.
    Ref<IDirect3DTexture9> sys;
    device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, sys.Put());
    EXPECT_EQ(device->SetTexture(0, sys.Get()), D3DERR_INVALIDCALL);
    // Refused even though the texture is null, so the stage number is checked whatever is being
    // bound.
    EXPECT_EQ(device->SetTexture(8, nullptr), D3DERR_INVALIDCALL);
    // Vertex buffers.
    Ref<IDirect3DVertexBuffer9> vb;
    EXPECT_EQ(device->CreateVertexBuffer(0, 0, kFvf, D3DPOOL_DEFAULT, vb.Put()), D3DERR_INVALIDCALL);
    // Room for six vertices of 28 bytes: four floats of position, a colour and two texture
    // coordinates. The counts in the draws below are measured against these six.
    ASSERT_EQ(device->CreateVertexBuffer(28 * 6, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_DEFAULT, vb.Put()),
              D3D_OK);
    void* p;
    // Seven vertices would be 196 bytes of 168.
    EXPECT_EQ(vb->Lock(0, 28 * 7, &p, 0), D3DERR_INVALIDCALL);
    // Offset 0 with size 0 locks the whole buffer.
    ASSERT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
    EXPECT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3DERR_INVALIDCALL);
    device->SetFVF(kFvf);
    device->SetStreamSource(0, vb.Get(), 0, 28);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3DERR_INVALIDCALL);  // locked
    vb->Unlock();
    std::memset(p, 0, 28 * 6);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    // Three triangles of a list need nine vertices and the buffer has six.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 3), D3DERR_INVALIDCALL);  // past the end
    // Two triangles of a strip need four vertices; from vertex 3 they would end at 7.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 3, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(D3DPRIMITIVETYPE(1), 0, 1), D3DERR_INVALIDCALL);
    device->SetStreamSource(0, vb.Get(), 0, 20);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // stride below the vertex
    device->SetStreamSource(0, nullptr, 0, 0);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // no buffer
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    // The buffer is bound again so that the missing scene is the one thing wrong with the draw
    // that follows.
    device->SetStreamSource(0, vb.Get(), 0, 28);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // outside a scene
    device->SetStreamSource(0, nullptr, 0, 0);
    // State numbers out of range, and unknown shader code.
    EXPECT_EQ(device->SetRenderState(D3DRENDERSTATETYPE(5000), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTextureStageState(9, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetSamplerState(0, D3DSAMPLERSTATETYPE(99), 1), D3DERR_INVALIDCALL);
    const uint32_t junk[] = {0xFFFF0300u, 0x0000FFFFu};
    Ref<IDirect3DPixelShader9> ps;
    EXPECT_EQ(device->CreatePixelShader(junk, sizeof junk, ps.Put()), D3DERR_INVALIDCALL);
    // The scaling program one byte short is refused too: the length is part of recognising it.
    EXPECT_EQ(device->CreatePixelShader(kScalingShaderCode, sizeof kScalingShaderCode - 1, ps.Put()),
              D3DERR_INVALIDCALL);
    const float f8[8] = {};
    // Registers 223 and 224, of which the second is past the end. The whole call fails although
    // the first register exists.
    EXPECT_EQ(device->SetPixelShaderConstantF(223, f8, 2), D3DERR_INVALIDCALL);
    // Clear needs a depth surface for z, and has no stencil.
    auto plain = MakeDevice(false);
    // This device was made without a depth surface, so there is nothing to clear.
    EXPECT_EQ(plain->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // A count of 1 promises a rectangle that the null pointer does not supply.
    EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // A device needs a window.
    PresentParameters pp;
    Ref<IDirect3DDevice9> none;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, none.Put()),
              D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, HugeAndNonFiniteVerticesDrawNothing) {
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    const float nan = std::nanf(""), inf = INFINITY;
    // The draws report success, since the call itself is valid, but the triangle is dropped whole.
    // Turning such a coordinate into a whole number has no defined result in C++, so it has to be
    // caught before the edges are set up.
    ASSERT_EQ(Draw({{0, 0, 0.5f, 1, ~0u, 0, 0}, {nan, 0, 0.5f, 1, ~0u, 0, 0}, {0, 40, 0.5f, 1, ~0u, 0, 0}}), D3D_OK);
    ASSERT_EQ(Draw({{0, 0, 0.5f, 1, ~0u, 0, 0}, {inf, 0, 0.5f, 1, ~0u, 0, 0}, {0, 40, 0.5f, 1, ~0u, 0, 0}}), D3D_OK);
    ASSERT_EQ(Draw({{0, 0, 0.5f, 1, ~0u, 0, 0}, {3e30f, 0, 0.5f, 1, ~0u, 0, 0}, {0, 40, 0.5f, 1, ~0u, 0, 0}}), D3D_OK);
    // Checks every pixel after all three draws: a single stray one from any of them fails.
    for (uint32_t c : ReadTarget()) ASSERT_EQ(c, 0xFF000000u);
    // Large but finite: clipped to the target.
    ASSERT_EQ(Draw({{-1e6f, -1e6f, 0.5f, 1, ~0u, 0, 0}, {2e6f, -1e6f, 0.5f, 1, ~0u, 0, 0}, {-1e6f, 2e6f, 0.5f, 1, ~0u, 0, 0}}),
              D3D_OK);
    // The triangle reaches a million pixels past the target on the left and above. Pixel (0, 0) is
    // well inside it, so it must be white, and the work must be limited to the target's rows and
    // columns.
    EXPECT_EQ(ReadTarget()[0], 0xFFFFFFFFu);
}

// ---------------------------------------------------------------- the scaling program

TEST_F(DeviceTest, ScalingShaderOnASingleTexelAndAgainstAReference) {
    Ref<IDirect3DPixelShader9> ps;
    ASSERT_EQ(device->CreatePixelShader(kScalingShaderCode, sizeof kScalingShaderCode, ps.Put()), D3D_OK);
    auto setConstants = [&](float tw, float th, float sw, float sh) {
        // Register 0 holds the texture size. Register 1 holds the left edge of the last source
        // column and the top edge of the last row, as the highest coordinates a tap may have: for
        // 8 of 8 texels, 7 / 8.
        const float c0[4] = {tw, th, 0, 0}, c1[4] = {(sw - 1) / tw, (sh - 1) / th, 0, 0};
        device->SetPixelShaderConstantF(0, c0, 1);
        device->SetPixelShaderConstantF(1, c1, 1);
        // Sixteen offsets, one per tap, row by row from one texel before to two after. The tap at
        // g = 0, i = 0 goes to register 2 + 4 + 1 = 7, and the last to register 17.
        for (int g = -1; g <= 2; ++g)
            for (int i = -1; i <= 2; ++i) {
                const float c[4] = {i / tw, g / th, 0, 0};
                device->SetPixelShaderConstantF(uint32_t(2 + 4 * (g + 1) + (i + 1)), c, 1);
            }
    };
    PlainStates();
    // The program does its own weighting and wants single texels. Linear filtering would blur each
    // tap before it is weighed.
    Filter(D3DTEXF_POINT);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // A 1 x 1 source: every tap is the one texel.
    auto one = MakeTexture(1, 1, {0xFF336699u}, 1, 1);
    device->SetTexture(0, one.Get());
    setConstants(1, 1, 1, 1);
    device->SetPixelShader(ps.Get());
    ASSERT_EQ(Draw(Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0, 0, 1, 1)), D3D_OK);
    auto got = ReadTarget();
    // The weights add up to 1, so sixteen taps of one colour must give that colour exactly, though
    // some weights are negative.
    EXPECT_EQ(C(got, kW, 3, 3), 0xFF336699u);
    // 8 x 8 noise scaled to 20 x 20 against the formula computed here in double.
    const auto img = Noise(64, 17);
    auto tex = MakeTexture(8, 8, img, 8, 8);
    device->SetTexture(0, tex.Get());
    // Picture and texture have the same size, so the limit in register 1 is the last texel itself.
    setConstants(8, 8, 8, 8);
    auto big = Quad(-0.5f, -0.5f, 19.5f, 19.5f, 0, 0, 1, 1);
    // Pixel by pixel (two separate triangles) first, then by the rectangle's tables.
    ASSERT_EQ(Draw({big[0], big[1], big[2]}), D3D_OK);
    ASSERT_EQ(Draw({big[3], big[4], big[5]}), D3D_OK);
    // Read now, because the next draw puts its result on the same pixels.
    const auto single = ReadTarget();
    ASSERT_EQ(Draw(big), D3D_OK);
    device->SetPixelShader(nullptr);
    got = ReadTarget();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            for (int k = 0; k < 3; ++k)
                ASSERT_LE(std::abs(Chan(C(got, kW, x, y), k) - Chan(C(single, kW, x, y), k)), 1) << x << "," << y;
    auto w = [](double f, double* o) {
        // Weights of the four taps from -1 to 2, for a position f past the texel's edge. They add
        // up to 1: f = 0 gives 0, 1, 0, 0 and so the texel itself, and f = 0.5 gives -0.125,
        // 0.625, 0.625, -0.125.
        const double g = 1 - f;
        o[0] = -f * g * g;
        o[1] = f * f * f - 2 * f * f + 1;
        o[2] = g * g * g - 2 * g * g + 1;
        o[3] = -g * f * f;
    };
    int worst = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // 8 texels on 20 pixels are 0.4 texel per pixel. The first pixel lies at 0.025 * 8 =
            // 0.2 texels, and this fraction is what the weights are computed from. It counts from
            // the texel's edge, with no half-texel shift as in RefLinear.
            const double u = (x + 0.5) / 20, v = (y + 0.5) / 20;
            double wx[4], wy[4];
            w(u * 8 - std::floor(u * 8), wx);
            w(v * 8 - std::floor(v * 8), wy);
            for (int k = 0; k < 4; ++k) {
                double acc = 0;
                for (int g = -1; g <= 2; ++g)
                    for (int i = -1; i <= 2; ++i) {
                        // Mirrors the limit in register 1: u = 0.975 with i = 2 would be 1.225 and
                        // is held at 0.875, which is texel 7. The lower side has no such limit, so
                        // the clamp below keeps negative positions at texel 0.
                        const double tu = std::min(u + i / 8.0, 7 / 8.0), tv = std::min(v + g / 8.0, 7 / 8.0);
                        const int tx = std::clamp(int(std::floor(tu * 8)), 0, 7), ty = std::clamp(int(std::floor(tv * 8)), 0, 7);
                        acc += wx[i + 1] * wy[g + 1] * Chan(img[size_t(ty) * 8 + tx], k);
                    }
                // Negative weights can push the sum below 0 or above 255 at sharp edges, so it is
                // clamped before rounding.
                const int want = int(std::lround(std::clamp(acc, 0.0, 255.0)));
                // The back buffer keeps no alpha.
                if (k < 3) worst = std::max(worst, std::abs(Chan(C(got, kW, x, y), k) - want));
            }
        }
    EXPECT_LE(worst, 1);
}

// The AVX2 row copy of the 1:1 quads: every length and destination offset
// that mixes its head, blocks and tail, with nothing written past the row.
TEST(RowCopy, AVX2FormCopiesExactlyTheRow) {
    // Calling the function on a processor without AVX2 would stop the program with an illegal
    // instruction, so the test is skipped there.
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 here";
    // The longest source run ends at 151 and the longest destination run at 158, so both buffers
    // suffice and at least 82 words after the row stay there to catch a write too far.
    std::vector<uint32_t> src(200), dst(240);
    // The multiplier is odd, so all 200 values differ and a copy shifted by any number of pixels
    // is noticed.
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint32_t(i * 2654435761u);
    // An AVX2 register holds eight pixels, so offsets 0 to 7 cover each position a row can have
    // within one, and 8 comes back to the first. Lengths start at 0, which must write nothing.
    for (int off = 0; off < 9; ++off)
        for (int n = 0; n <= 150; ++n) {
            std::fill(dst.begin(), dst.end(), 0xDEADBEEFu);
            // The source starts one pixel in, so source and destination are mostly not aligned
            // alike and the copy cannot rely on aligning both.
            cpu::CopyRowAVX2(dst.data() + off, src.data() + 1, n);
            for (int i = 0; i < int(dst.size()); ++i) {
                // Looks at the whole buffer, so pixels before the row are guarded as well as those
                // after it.
                const bool inside = i >= off && i < off + n;
                ASSERT_EQ(dst[size_t(i)], inside ? src[size_t(i - off + 1)] : 0xDEADBEEFu) << "n " << n << " off " << off;
            }
        }
}

}  // namespace
}  // namespace d3d9::test
