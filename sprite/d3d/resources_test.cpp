// The state cache, the vertex buffer holder and the sprite textures against
// the CPU device and its call log.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/d3d9/hooks.h"
#include "sprite/d3d/d3d_test_support.h"
#include "sprite/d3d/dx_state.h"
#include "sprite/d3d/texture.h"

namespace dravel {
namespace {

using namespace d3d9;
using testing::KindSurface;
using Resources = testing::SharedDeviceTest;

// rfind from position 0 can match only at the start of an entry, so what follows the call name is
// ignored; a longer call name with the same beginning would be counted too.
int CountCalls(const std::string& prefix) {
    auto log = hooks::CallLog();
    return int(std::count_if(log.begin(), log.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
}

TEST_F(Resources, CacheSendsEachValueOnceUntilReset) {
    DXStateCache cache;
    hooks::StartCallLog();
    EXPECT_TRUE(cache.SetRenderState(D3DRS_ALPHABLENDENABLE, 1));
    EXPECT_TRUE(cache.SetRenderState(D3DRS_ALPHABLENDENABLE, 1));
    EXPECT_TRUE(cache.SetSamplerState(D3DSAMP_MAGFILTER, D3DTEXF_POINT));
    EXPECT_TRUE(cache.SetSamplerState(D3DSAMP_MAGFILTER, D3DTEXF_POINT));
    EXPECT_TRUE(cache.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD));
    EXPECT_TRUE(cache.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD));
    // The same type on another stage is another key.
    EXPECT_TRUE(cache.SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_ADD));
    EXPECT_EQ(CountCalls("Device.SetRenderState"), 1);
    EXPECT_EQ(CountCalls("Device.SetSamplerState"), 1);
    // One call for stage 1 and one for stage 2; the repeat on stage 1 never reached the device.
    EXPECT_EQ(CountCalls("Device.SetTextureStageState"), 2);
    cache.Reset();
    EXPECT_TRUE(cache.SetRenderState(D3DRS_ALPHABLENDENABLE, 1));
    // The log still holds the call made before Reset, so a single resend brings the count to 2.
    EXPECT_EQ(CountCalls("Device.SetRenderState"), 2);
}

TEST_F(Resources, FailedStateIsTriedAgain) {
    DXStateCache cache;
    // The failure hits one call only. The second, identical request must therefore reach the
    // device, which it does because a refused value is not remembered.
    hooks::FailCall("Device.SetTextureStageState");
    EXPECT_FALSE(cache.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE));
    EXPECT_TRUE(cache.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE));
    uint32_t v = 0;
    device->GetTextureStageState(0, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, uint32_t(D3DTOP_MODULATE));
}

TEST_F(Resources, VertexBufferAndStream) {
    DXVertexBuffer vb(0x144);
    EXPECT_EQ(FVFVertexSize(0x144), 28u);
    ASSERT_TRUE(vb.Create(6));
    VertexBufferDesc desc;
    ASSERT_EQ(vb.Buffer()->GetDesc(&desc), D3D_OK);
    // Six vertices of 28 bytes each.
    EXPECT_EQ(desc.size, 168u);
    EXPECT_EQ(desc.usage, uint32_t(D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC));
    EXPECT_EQ(desc.pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(vb.Capacity(), 6);
    EXPECT_EQ(vb.TriangleListCount(), 2);
    EXPECT_EQ(vb.TriangleStripCount(), 4);
    EXPECT_EQ(vb.LineListCount(), 3);

    DXStateCache cache;
    hooks::StartCallLog();
    EXPECT_TRUE(cache.SetStreamSource(vb));
    // Neither the format nor the stream has changed, so this call must succeed without touching
    // the device.
    EXPECT_TRUE(cache.SetStreamSource(vb));
    EXPECT_EQ(CountCalls("Device.SetFVF"), 1);
    EXPECT_EQ(CountCalls("Device.SetStreamSource"), 1);
    hooks::StopCallLog();

    // No buffer for zero vertices; a failed creation leaves nothing.
    EXPECT_TRUE(vb.Create(0));
    // Create reports success here although there is no buffer, so its result alone does not tell a
    // caller that Buffer() can be used.
    EXPECT_EQ(vb.Buffer(), nullptr);
    EXPECT_EQ(vb.Capacity(), 0);
    hooks::FailCall("Device.CreateVertexBuffer");
    EXPECT_FALSE(vb.Create(12));
    EXPECT_EQ(vb.Buffer(), nullptr);
    // Create clears the old buffer and its counts before it asks the device, so a failure cannot
    // leave the earlier capacity behind.
    EXPECT_EQ(vb.Capacity(), 0);
}

// An image size and the texture sides expected for it, each side being the next power of two.
struct SizeCase {
    int w, h, tw, th;
};

TEST_F(Resources, TextureSizesAndPadding) {
    // Columns and rows just past the image repeat its edge (at most two); the rest stays.
    const SizeCase cases[] = {{300, 200, 512, 256}, {15, 15, 16, 16}, {16, 16, 16, 16}, {1, 1, 1, 1}, {17, 3, 32, 4}};
    // The SSE2 path and the plain path must produce the same texels, so each size runs through
    // both.
    for (bool simd : {false, true}) {
        for (const SizeCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " simd " << simd);
            KindSurface s(c.w, c.h);
            s.Pattern();
            D3DTexture t;
            t.SetSimd(simd);
            ASSERT_TRUE(t.LoadSurface(&s));
            EXPECT_EQ(t.TextureWidth(), c.tw);
            EXPECT_EQ(t.TextureHeight(), c.th);
            EXPECT_EQ(t.ImageWidth(), c.w);
            EXPECT_EQ(t.ImageHeight(), c.h);
            // The padding rule of Upload worked out again: 300 in 512 leaves 212 columns, so two
            // are padded and pw is 302; 15 in 16 leaves one, so padding runs to the edge and pw is
            // 16; 16 in 16 needs none.
            const int pw = c.tw - c.w > 2 ? c.w + 2 : c.tw, ph = c.th - c.h > 2 ? c.h + 2 : c.th;
            d3d9::LockedRect lr;
            ASSERT_EQ(t.Texture()->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
            int wrong = 0;
            for (int y = 0; y < c.th; ++y)
                for (int x = 0; x < c.tw; ++x) {
                    uint32_t v;
                    // Rows are lr.pitch bytes apart, which need not equal the width times 4.
                    std::memcpy(&v, static_cast<uint8_t*>(lr.bits) + intptr_t(y) * lr.pitch + x * 4, 4);
                    uint32_t want = 0;  // a new managed texture starts zeroed
                    // Clamping the coordinates gives the edge pixel for padding: columns 300 and
                    // 301 of the first case both expect image column 299.
                    if (x < pw && y < ph) want = *reinterpret_cast<uint32_t*>(
                                              s.GetPixelAddress(std::min(x, c.w - 1), std::min(y, c.h - 1)));
                    // Mismatches are summed, so a bad case reports one number instead of one
                    // failure for each texel.
                    wrong += v != want;
                }
            t.Texture()->UnlockRect(0);
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(Resources, SurfaceKindsConvert) {
    for (bool simd : {false, true}) {
        // Eight pixels so the four-pixel groups and the tail both run.
        KindSurface colour(8, 1, true, false), alpha(8, 1, false, true), both(8, 1, true, true);
        // The colour pixels carry alpha 0 and the alpha pixels carry no colour, so a conversion
        // that merely copied the word would show up in both.
        for (int x = 0; x < 8; ++x) {
            colour.Set(x, 0, 0x001E140Au);  // (r 30, g 20, b 10), alpha byte 0
            alpha.Set(x, 0, 77u << 24);
            both.Set(x, 0, 0x40302010u);
        }
        // Colour alone becomes opaque. Alpha alone becomes an opaque grey of that level, 77 being
        // 0x4D. A surface with both keeps its word, alpha 0x40 included.
        const std::pair<KindSurface*, uint32_t> rows[] = {
            {&colour, 0xFF1E140Au}, {&alpha, 0xFF4D4D4Du}, {&both, 0x40302010u}};
        for (auto [s, want] : rows) {
            D3DTexture t;
            t.SetSimd(simd);
            ASSERT_TRUE(t.LoadSurface(s));
            for (int x = 0; x < 8; ++x) EXPECT_EQ(Texel(t.Texture(), x, 0), want) << x << " simd " << simd;
        }
    }
}

TEST_F(Resources, TextureIsReusedOnlyAtTheSameSize) {
    KindSurface a(64, 32), b(64, 32), c(65, 32);
    D3DTexture t;
    ASSERT_TRUE(t.LoadSurface(&a));
    IDirect3DTexture9* first = t.Texture();
    // Both surfaces are 64 x 32, so the second load must write into the existing texture object.
    ASSERT_TRUE(t.LoadSurface(&b));
    EXPECT_EQ(t.Texture(), first);
    // One more column takes the width from 64 to the next power of two, 128, and the texture is
    // made anew.
    ASSERT_TRUE(t.LoadSurface(&c));
    EXPECT_EQ(t.TextureWidth(), 128);
    // A null surface counts as success and clears the object and the sizes.
    EXPECT_TRUE(t.LoadSurface(nullptr));
    EXPECT_EQ(t.Texture(), nullptr);
    EXPECT_EQ(t.TextureWidth(), 0);
}

TEST_F(Resources, UploadRefusesWhatDoesNotFit) {
    KindSurface s(40, 40);
    D3DTexture t;
    ASSERT_TRUE(t.EnsureSize(64, 64));
    EXPECT_FALSE(t.Upload(&s, 0, 0, 32, 64, 40, 40));   // wider than its bound
    // The bound would end at column 40 + 64 = 104 in a texture 64 wide, although the 40 x 40 image
    // itself is within its bound.
    EXPECT_FALSE(t.Upload(&s, 40, 0, 64, 64, 40, 40));  // bound past the texture
    EXPECT_FALSE(t.Upload(&s, 0, 0, 64, 64, 41, 40));   // more than the surface holds
    // The same arguments pass here and fail below, so the second result comes from the lock alone.
    EXPECT_TRUE(t.Upload(&s, 0, 0, 64, 64, 40, 40));
    hooks::FailCall("Texture.LockRect");
    EXPECT_FALSE(t.Upload(&s, 0, 0, 64, 64, 40, 40));
}

TEST(SpriteTextureNoDevice, LoadFailsSilently) {
    // This test has no device fixture, so it clears the shared device itself. Make then returns
    // before CreateTexture and before its error message.
    SetSharedDevice(nullptr);
    testing::KindSurface s(4, 4);
    D3DTexture t;
    EXPECT_FALSE(t.LoadSurface(&s));
    EXPECT_EQ(t.Texture(), nullptr);
}

}  // namespace
}  // namespace dravel
