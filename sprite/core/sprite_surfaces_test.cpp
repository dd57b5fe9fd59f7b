// Pixel operations on sprite surfaces: the binary alpha blend against a
// per-pixel model with guard bytes round the destination, the colour
// rotation, the pixel reads and copies.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "sprite/core/engine_fixture_test_support.h"

namespace dravel {
namespace {

double Seconds() {
    std::timespec t;
    std::timespec_get(&t, TIME_UTC);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

class SurfaceOpsTest : public testing::EngineFixture {
protected:
    ISurface* SurfaceOf(int n) { return Manager().Current().Find(n)->surface; }
    // Every byte of a surface's buffer from its first pixel to the end of the
    // spare bytes after its last row, row padding included.
    std::vector<uint8_t> Buffer(ISurface* s) {
        const uint8_t* first = s->GetPixelAddress(0, 0);
        const size_t n = size_t(s->GetPitch()) * s->GetHeight() + 40;
        return std::vector<uint8_t>(first, first + n);
    }
    void FillBuffer(ISurface* s, uint8_t v) {
        std::memset(s->GetPixelAddress(0, 0), v, size_t(s->GetPitch()) * s->GetHeight() + 40);
    }
};

TEST_F(SurfaceOpsTest, BlendAMapBinWritesOnlyInsideItsDestination) {
    ASSERT_TRUE(Init());
    CPLAX& e = Engine();
    CSpriteManager& m = Manager();
    // Widths that leave padding at the end of each row: 13 pixels in a 16-pixel pitch.
    constexpr int DW = 13, DH = 9, SW = 11, SH = 7;
    ASSERT_TRUE(m.CreatePixelOnly(1, DW, DH));
    ASSERT_TRUE(m.Create(2, SW, SH, 0, 0, 0, 0));
    std::mt19937 rng(7);
    ISurface* S = SurfaceOf(2);
    for (int y = 0; y < SH; ++y)
        for (int x = 0; x < SW; ++x) {
            uint8_t* p = S->GetPixelAddress(x, y);
            p[0] = uint8_t(rng()), p[1] = uint8_t(rng()), p[2] = uint8_t(rng());
            p[3] = uint8_t((x * 37 + y * 11) % 256);
        }
    const int offsets[] = {INT_MIN, -20, -12, -5, -1, 0, 3, 8, 12, 13, 40, INT_MAX};
    const int sizes[] = {-3, 0, 1, 5, 13, 30, INT_MAX};
    int cases = 0, written = 0;
    for (int dx : offsets)
        for (int sx : offsets)
            for (int w : sizes) {
                const int dy = dx / 2 - 1, sy = sx == INT_MIN ? 2 : sx / 3, h = w == INT_MAX ? 4 : w + 1;
                const int threshold = cases % 3 == 0 ? -5 : cases % 3 == 1 ? 100 : 300;
                ++cases;
                ISurface* D = SurfaceOf(1);
                FillBuffer(D, 0xAB);
                std::vector<uint8_t> want = Buffer(D);
                // The model: destination pixel (X, Y) takes the source pixel that maps onto it.
                const int limit = threshold < 0 ? 0 : threshold > 255 ? 255 : threshold;
                for (int64_t Y = 0; Y < DH; ++Y)
                    for (int64_t X = 0; X < DW; ++X) {
                        if (X < dx || X >= int64_t(dx) + w || Y < dy || Y >= int64_t(dy) + h) continue;
                        const int64_t u = sx + (X - dx), v = sy + (Y - dy);
                        if (u < 0 || u >= SW || v < 0 || v >= SH) continue;
                        const uint8_t* s = S->GetPixelAddress(int(u), int(v));
                        if (s[3] < limit) continue;
                        uint8_t* d = want.data() + Y * D->GetPitch() + X * 4;
                        d[0] = s[0], d[1] = s[1], d[2] = s[2];
                    }
                if (want != Buffer(D)) ++written;
                e.CG_BlendAMapBin(1, dx, dy, 2, sx, sy, w, h, threshold);
                ASSERT_EQ(Buffer(D), want) << "dx " << dx << " dy " << dy << " sx " << sx << " sy " << sy << " w "
                                           << w << " h " << h << " threshold " << threshold;
            }
    EXPECT_GT(written, 50);  // the table reaches real writes, not only refusals
    // The threshold's two ends: 300 takes only alpha 255, -5 every pixel.
    ASSERT_TRUE(m.Create(3, 2, 1, 9, 9, 9, 254));
    SurfaceOf(3)->GetPixelAddress(1, 0)[3] = 255;
    ISurface* D = SurfaceOf(1);
    FillBuffer(D, 0);
    e.CG_BlendAMapBin(1, 0, 0, 3, 0, 0, 2, 1, 300);
    EXPECT_EQ(D->GetPixelAddress(0, 0)[2], 0);
    EXPECT_EQ(D->GetPixelAddress(1, 0)[2], 9);
    EXPECT_EQ(D->GetPixelAddress(1, 0)[3], 0);  // destination alpha never changes
    e.CG_BlendAMapBin(1, 0, 0, 3, 0, 0, 2, 1, -5);
    EXPECT_EQ(D->GetPixelAddress(0, 0)[2], 9);
    // A source without alpha, or no sprite, draws nothing.
    FillBuffer(D, 0);
    e.CG_BlendAMapBin(1, 0, 0, 1, 0, 0, 5, 5, 0);
    e.CG_BlendAMapBin(1, 0, 0, 99, 0, 0, 5, 5, 0);
    EXPECT_EQ(D->GetPixelAddress(0, 0)[2], 0);
}

TEST_F(SurfaceOpsTest, RotateRGBTable) {
    ASSERT_TRUE(Init());
    CPLAX& e = Engine();
    ASSERT_TRUE(Manager().Create(1, 6, 4, 0, 0, 0, 77));
    ISurface* s = SurfaceOf(1);
    auto reset = [&] {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                uint8_t* p = s->GetPixelAddress(x, y);
                p[0] = 1, p[1] = 2, p[2] = 3, p[3] = 77;  // b, g, r, a
            }
    };
    struct Case {
        int count;
        uint8_t b, g, r;
    } cases[] = {
        {1, 3, 1, 2}, {4, 3, 1, 2}, {-2, 2, 3, 1}, {2, 2, 3, 1}, {-1, 2, 3, 1}, {3, 1, 2, 3}, {0, 1, 2, 3}, {-3, 1, 2, 3},
    };
    for (const Case& c : cases) {
        reset();
        e.CG_RotateRGB(1, -2, 1, 4, 100, c.count);  // clipped to x 0..1, y 1..3
        const uint8_t* in = s->GetPixelAddress(1, 3);
        EXPECT_EQ(in[0], c.b) << c.count;
        EXPECT_EQ(in[1], c.g) << c.count;
        EXPECT_EQ(in[2], c.r) << c.count;
        EXPECT_EQ(in[3], 77) << c.count;
        const uint8_t* out1 = s->GetPixelAddress(2, 1);
        const uint8_t* out2 = s->GetPixelAddress(0, 0);
        EXPECT_EQ(out1[2], 3) << c.count;
        EXPECT_EQ(out2[2], 3) << c.count;
    }
    // Ranges at the ends of the int range wrap nothing.
    reset();
    e.CG_RotateRGB(1, INT_MAX, 0, INT_MAX, 4, 1);
    e.CG_RotateRGB(1, INT_MIN, INT_MIN, 5, 5, 1);
    EXPECT_EQ(s->GetPixelAddress(0, 0)[2], 3);
    e.CG_RotateRGB(1, 0, 0, INT_MAX, INT_MAX, 1);
    EXPECT_EQ(s->GetPixelAddress(5, 3)[2], 2);
}

TEST_F(SurfaceOpsTest, PixelReadsAndCopies) {
    ASSERT_TRUE(Init());
    CSpriteManager& m = Manager();
    ASSERT_TRUE(m.Create(1, 4, 3, 10, 20, 30, 40));
    ASSERT_TRUE(m.CreatePixelOnly(2, 4, 3));
    EXPECT_EQ(m.GetAMapValue(1, 3, 2), 40);
    EXPECT_EQ(m.GetAMapValue(2, 0, 0), -1);  // colour only
    EXPECT_EQ(m.GetAMapValue(1, 4, 0), -1);  // at the width
    EXPECT_EQ(m.GetAMapValue(1, 0, -1), -1);
    EXPECT_EQ(m.GetAMapValue(9, 0, 0), -1);
    int r = -1, g = -1, b = -1;
    ASSERT_TRUE(m.GetPixelValue(1, 0, 0, &r, &g, &b));
    EXPECT_EQ(r * 10000 + g * 100 + b, 102030);
    EXPECT_FALSE(m.GetPixelValue(1, 0, 3, &r, &g, &b));
    EXPECT_FALSE(m.GetPixelValue(9, 0, 0, &r, &g, &b));

    // A copy of an alpha-only surface has colour and alpha; no record is made for a missing source.
    ISurface* amap = surfacefactory::GetInterface(IID_SurfaceFactoryShared)->CreateAMapOnly(5, 2);
    ASSERT_NE(amap, nullptr);
    amap->GetPixelAddress(4, 1)[3] = 99;
    ASSERT_TRUE(m.SetSpriteSurface(3, amap));
    amap->Release();
    ASSERT_TRUE(m.CreateCopy(4, 3));
    ISurface* copy = SurfaceOf(4);
    EXPECT_TRUE(copy->HasPixel());
    EXPECT_TRUE(copy->HasAMap());
    EXPECT_EQ(m.GetAMapValue(4, 4, 1), 99);
    EXPECT_FALSE(m.CreateCopy(5, 77));
    EXPECT_FALSE(m.Current().Exists(5));
    EXPECT_FALSE(m.Current().Exists(77));
    // Surfaces made here end with one holder, the sprite.
    EXPECT_EQ(copy->AddRef(), 2);
    copy->Release();

    // The writable surface of an alpha-only sprite that someone shares is a copy of the same kind.
    ISurface* before = SurfaceOf(3);
    before->AddRef();
    ISurface* own = m.GetWritableSurface(3);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, before);
    EXPECT_FALSE(own->HasPixel());
    EXPECT_TRUE(own->HasAMap());
    EXPECT_EQ(own->GetPixelAddress(4, 1)[3], 99);
    EXPECT_EQ(m.GetWritableSurface(3), own);  // the copy is made once
    before->Release();

    // Save: no surface or bad arguments give false and no encoder use.
    EXPECT_FALSE(m.SaveCG(9, "x.qnt", nullptr));
    EXPECT_FALSE(m.SaveCG(0, "x.qnt", nullptr));
    EXPECT_FALSE(Engine().SP_SaveCG(9, "x.qnt"));
}

// Sizes from the script are held to the one cap before anything is
// allocated: a refused size answers at once, changes no sprite, and SP_Create
// and SP_CreatePixelOnly say so with their size message.
TEST_F(SurfaceOpsTest, ScriptSizedSurfacesAreHeldToTheCap) {
    static_assert(OutsideSurfaceSizeFits(8192, 8192) && OutsideSurfaceSizeFits(16384, 4096));
    static_assert(!OutsideSurfaceSizeFits(8192, 8193) && !OutsideSurfaceSizeFits(16385, 1));
    ASSERT_TRUE(Init());
    CPLAX& e = Engine();
    CSpriteManager& m = Manager();
    struct Case {
        int w, h;
        bool fits;
    } cases[] = {
        {16384, 1, true},       {1, 16384, true},        {16385, 1, false},          {1, 16385, false},
        {8192, 8193, false},    {8193, 8192, false},     {65536, 65536, false},      {100000, 100000, false},
        {INT_MAX, INT_MAX, false}, {INT_MAX, 1, false},
    };
    const double start = Seconds();
    int n = 10;
    std::vector<std::string> want;
    for (const Case& c : cases) {
        const std::string size = "\nnWidth  = " + std::to_string(c.w) + "\nnHeight = " + std::to_string(c.h) + "\n";
        EXPECT_EQ(e.SP_Create(n, c.w, c.h, 1, 2, 3, 4), c.fits) << c.w << " x " << c.h;
        if (!c.fits) want.push_back("SP_Create\nサイズ指定エラー\nnSP     = " + std::to_string(n) + size + "rgb=(1,2,3)\nblend = 4\n");
        EXPECT_EQ(m.Current().Exists(n), c.fits);
        ++n;
        EXPECT_EQ(e.SP_CreatePixelOnly(n, c.w, c.h), c.fits) << c.w << " x " << c.h;
        if (!c.fits) want.push_back("SP_CreatePixelOnly\nサイズ指定エラー\nnSP     = " + std::to_string(n) + size);
        EXPECT_EQ(m.Current().Exists(n), c.fits);
        ++n;
        // The manager's own operations, which the parts engine calls, refuse alike.
        EXPECT_EQ(m.Create(n, c.w, c.h, 0, 0, 0, 0), c.fits);
        EXPECT_EQ(m.CreatePixelOnly(n + 1, c.w, c.h), c.fits);
        if (!c.fits) {
            EXPECT_FALSE(m.SetDashTextSprite(n + 2, c.w, c.h)) << c.w << " x " << c.h;
        }
        n += 3;
        m.Current().Clear();
    }
    // A sprite that had a surface keeps it when a new size is refused.
    ASSERT_TRUE(m.Create(1, 3, 3, 0, 0, 0, 0));
    ISurface* kept = SurfaceOf(1);
    EXPECT_FALSE(e.SP_Create(1, 65536, 65536, 0, 0, 0, 0));
    EXPECT_EQ(SurfaceOf(1), kept);
    // A custom sprite makes no surface at all.
    EXPECT_TRUE(e.SP_CreateCustom(2));
    EXPECT_EQ(m.Current().Find(2)->surface, nullptr);
    want.push_back("SP_Create\nサイズ指定エラー\nnSP     = 1\nnWidth  = 65536\nnHeight = 65536\nrgb=(0,0,0)\nblend = 0\n");
    EXPECT_EQ(main.machine.dialogs, want);
    EXPECT_LT(Seconds() - start, 2.0);  // no gigabytes committed and filled
}

}  // namespace
}  // namespace dravel
