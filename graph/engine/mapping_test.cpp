// Texture wraps, stretches and reductions: the worked values, then every
// operation against a per-pixel model written from the formulas on random
// rectangles, in every processor form, with everything outside the area intact.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "graph/engine/cgraph.h"
#include "graph/engine/fixed.h"
#include "graph/engine/pixels.h"
#include "graph/engine/surface_test_support.h"

namespace graph {
namespace {

using testing::GuardedSurface;

// One engine serves every test that calls this. Init runs once, on the first call, but its result
// is checked on each call, so a failed start fails every test that uses the engine. State set
// through the reference, such as SetCPUExtensions, carries over to later tests in the same
// process.
CGraph& Engine() {
    static CGraph g;
    static bool ready = g.Init();
    EXPECT_TRUE(ready);
    return g;
}

// Bytes go in memory order blue, green, red, AMap. Values are cut to their low 8 bits, so callers
// split larger numbers over two channels themselves.
void Set(GuardedSurface& s, int x, int y, int b, int g, int r, int a) {
    uint8_t* p = s.Pixel(x, y);
    p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r), p[3] = uint8_t(a);
}
// Distinct colours per position: blue = x, green = y.
void Ramp(GuardedSurface& s) {
    // The constant AMap of 200 matters as well: the interpolation test looks for it to prove that
    // a colour-only stretch left that byte alone. Positions stay distinct only below 256 on each
    // axis.
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x) Set(s, x, y, x, y, 77, 200);
}

// The value is split into its nearest integer n and a remainder, and only the scaled remainder is
// truncated. For 2.7, n = 3 and the remainder is -0.3: 3 * 65536 - 19660 = 176948, and in 1/256
// units 3 * 256 - 76 = 692. Because the remainder can be negative, truncation may round the whole
// value up.
TEST(Fixed, ConvertsWithNearestThenTruncatedRemainder) {
    struct Case {
        float x;
        int32_t f16, f8;
    } cases[] = {
        {2.7f, 176948, 692},  // a plain cast gives 176947
        {0.5f, 32768, 128},   // ties to even: n = 0
        {1.5f, 98304, 384},   // n = 2, remainder -0.5
        {-0.25f, -16384, -64},
        {-2.7f, -176948, -692},
        {0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fx::F16(c.x), c.f16) << c.x;
        EXPECT_EQ(fx::F8(c.x), c.f8) << c.x;
    }
    // Out of range and NaN stay defined.
    (void)fx::F16(NAN);
    (void)fx::F16(1e30f);
    (void)fx::F8(-INFINITY);
}

TEST(TextureWrap, StartsEachRowAtTheOffsetTileColumn) {
    GuardedSurface src(40, 40, true, true), dst(60, 3, true, true);
    Ramp(src);
    // The offsets cover a start inside the tile, one left of it and one more than two tiles on.
    // They give first columns 3, 19 and 5 of the 20-wide tile, and 60 destination pixels then
    // cross several seams.
    for (int ox : {3, -1, 45}) {
        Engine().CopyTextureWrap(&dst, 0, 0, 60, 3, &src, 10, 10, 20, 20, ox, 0);
        // The remainder takes the sign of the dividend, so -1 % 20 is -1; adding 20 and reducing
        // again gives 19.
        const int first = ((ox % 20) + 20) % 20;
        for (int i = 0; i < 60; ++i) ASSERT_EQ(dst.Pixel(i, 0)[0], 10 + (first + i) % 20) << ox << " " << i;
    }
    // ox = 3: 17 pixels from source column 13 to 29, then column 10 again.
    Engine().CopyTextureWrap(&dst, 0, 0, 60, 3, &src, 10, 10, 20, 20, 3, -1);
    EXPECT_EQ(dst.Pixel(0, 0)[0], 13);
    EXPECT_EQ(dst.Pixel(16, 0)[0], 29);
    EXPECT_EQ(dst.Pixel(17, 0)[0], 10);
    // Green holds the source row, so tile row 19 reads as 10 + 19 = 29. The next destination row
    // wraps to tile row 0, which is source row 10.
    EXPECT_EQ(dst.Pixel(0, 0)[1], 29);  // oy = -1: tile row 19
    EXPECT_EQ(dst.Pixel(0, 1)[1], 10);
}

TEST(Stretch, WorkedExamples) {
    GuardedSurface src(16, 8, true, true), dst(16, 8, true, true);
    Ramp(src);
    // sw = w, sh = h: the rectangle unchanged.
    Engine().CopyStretch(&dst, 0, 0, 8, 4, &src, 2, 1, 8, 4);
    // Blue and green are joined into one number so that a single comparison checks column and row.
    // Destination (0, 0) must hold source (2, 1), which is 2 + 256 = 258.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 8; ++i) ASSERT_EQ(dst.Pixel(i, j)[0] + 256 * dst.Pixel(i, j)[1], 2 + i + 256 * (1 + j));
    // sw = 2w: every second source pixel.
    Engine().CopyStretch(&dst, 0, 0, 8, 4, &src, 0, 0, 16, 4);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(dst.Pixel(i, 0)[0], 2 * i);
    // Past the source's right edge the last column repeats: clamped to the
    // surface, not to the rectangle.
    Engine().CopyStretch(&dst, 0, 0, 8, 1, &src, 12, 0, 8, 1);
    // The step is 1 from column 12 of a 16-wide surface, so columns 16 to 19 of the rectangle do
    // not exist and fall back to 15.
    const int expect[] = {12, 13, 14, 15, 15, 15, 15, 15};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(dst.Pixel(i, 0)[0], expect[i]);
    // The step is 2 / 4 = 0.5, so destination column 3 samples position 1.5, which truncates to
    // column 1.
    Engine().CopyStretch(&dst, 0, 0, 4, 1, &src, 0, 0, 2, 1);  // rectangle 2 wide, surface 16
    EXPECT_EQ(dst.Pixel(3, 0)[0], 1);
}

// For whole multiples each source pixel must become an exact block, which the fixed-point walk
// cannot promise. From 2 to 6 the step is F16(1/3) = 21845, and 3 * 21845 = 65535 still lies in
// column 0, although column 3 has to show source column 1. Other ratios are expected to follow the
// walk, rounding included.
TEST(Stretch, WholePixelEnlargementIsExactOnlyForWholeMultiples) {
    GuardedSurface src(2, 2, true, true), dst(8, 8, true, true);
    Set(src, 0, 0, 1, 2, 3, 4);
    Set(src, 1, 0, 5, 6, 7, 8);
    Set(src, 0, 1, 9, 10, 11, 12);
    Set(src, 1, 1, 13, 14, 15, 16);
    // Loading 32 bits compares colour and AMap together, and the four source pixels differ in
    // every channel, so any misplaced sample shows.
    auto dp = [&](int x, int y) { return px::Load32(dst.Pixel(x, y)); };
    auto sp = [&](int x, int y) { return px::Load32(src.Pixel(x, y)); };
    Engine().CopyStretchWithAlphaMap(&dst, 1, 1, 6, 6, &src, 0, 0, 2, 2);
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i) ASSERT_EQ(dp(1 + i, 1 + j), sp(i / 3, j / 3)) << i << "," << j;
    // 5 x 5: the nearest-sample walk, dX = F16(0.4) = 26214; columns 0,0,0,1,1.
    Engine().CopyStretchWithAlphaMap(&dst, 0, 0, 5, 5, &src, 0, 0, 2, 2);
    // The multiples of 26214 are 0, 26214, 52428, 78642 and 104856. Only the last two reach 65536,
    // so the change to column 1 comes at i = 3.
    const int cols[] = {0, 0, 0, 1, 1};
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) ASSERT_EQ(dp(i, j), sp(cols[i], cols[j]));
}

TEST(Stretch, AMapFormsNeedThirtyTwoBitSurfaces) {
    // A surface that reports 24 bits per pixel.
    struct Narrow final : public ISurface {
        // Pixels are forwarded to a real guarded surface, so a write that ignores the reported
        // depth would land in memory the test can compare. The wrapped surface must outlive this
        // object, which only holds a reference.
        GuardedSurface& s;
        explicit Narrow(GuardedSurface& g) : s(g) {}
        // The object lives on the stack, so the counting calls do nothing and never delete it.
        int AddRef() override { return 1; }
        int Release() override { return 0; }
        uint8_t* GetPixelAddress(int x, int y) override { return s.GetPixelAddress(x, y); }
        uint8_t* GetAMapAddress(int, int) override { return nullptr; }
        int GetWidth() override { return s.GetWidth(); }
        int GetHeight() override { return s.GetHeight(); }
        int GetBitsPerPixel() override { return 24; }
        int GetPitch() override { return s.GetPitch(); }
        int GetAMapPitch() override { return 0; }
        bool HasPixel() override { return true; }
        // The surface claims to have an AMap while its AMap address is null. That leaves the
        // reported 24 bits as the reason for the operations to decline.
        bool HasAMap() override { return true; }
    };
    GuardedSurface narrowPixels(4, 4, true, true);
    Narrow narrow(narrowPixels);
    GuardedSurface src(4, 4, true, true);
    Ramp(src);
    // All four calls below must leave the destination bytes as they are. CopyReduce is held to the
    // same rule although it writes colour, not the AMap.
    const auto before = narrowPixels.Snapshot();
    Engine().CopyStretchAMap(&narrow, 0, 0, 4, 4, &src, 0, 0, 4, 4);
    Engine().CopyStretchAMapInterp(&narrow, 0, 0, 4, 4, &src, 0, 0, 4, 4);
    Engine().CopyReduce(&narrow, 0, 0, 2, 2, &src, 0, 0, 4, 4);
    Engine().CopyReduceAMap(&narrow, 0, 0, 2, 2, &src, 0, 0, 4, 4);
    EXPECT_EQ(narrowPixels.Snapshot(), before);
    // Here the narrow surface is the source. The result is not compared; the call only has to
    // return.
    Engine().CopyStretchAMap(&src, 0, 0, 4, 4, &narrow, 0, 0, 4, 4);  // either surface
}

TEST(Interp, CopiesAtZeroFractionAndHalvesBetweenNeighbours) {
    GuardedSurface src(8, 8, true, true), dst(8, 8, true, true);
    Ramp(src);
    // Source and destination are both 5 x 6, so the step is exactly one pixel and every fraction
    // is 0. The blend then reduces to the first tap, and all four channels must come through
    // unchanged.
    Engine().CopyStretchBilinearWithAlphaMap(&dst, 0, 0, 5, 6, &src, 2, 1, 5, 6);
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 5; ++i) ASSERT_EQ(px::Load32(dst.Pixel(i, j)), px::Load32(src.Pixel(2 + i, 1 + j)));
    GuardedSurface two(2, 1, true, true);
    // The surface is a single row, so the vertical taps coincide and only the horizontal fraction
    // affects the result.
    Set(two, 0, 0, 0, 0, 0, 0);
    Set(two, 1, 0, 255, 255, 255, 255);
    // Start half a pixel in: fraction 128 between 0 and 255.
    Engine().CopyStretchInterp(&dst, 0, 0, 1, 1, &two, 0.5f, 0, 2, 1);
    // 0 + (255 * 128 >> 8) = 127, since 127.5 is rounded down.
    EXPECT_EQ(dst.Pixel(0, 0)[0], 127);
    // 200 is what the first stretch in this test copied from the ramp.
    EXPECT_EQ(dst.Pixel(0, 0)[3], 200);  // colour form leaves the AMap
    Engine().CopyStretchAMapInterp(&dst, 0, 0, 1, 1, &two, 0.5f, 0, 2, 1);
    EXPECT_EQ(dst.Pixel(0, 0)[3], 127);
}

// A destination pixel is the mean of the source pixels it covers, weighted by the covered area and
// rounded down. In the 2 x 2 case that is 3 * 255 / 4 = 191.25, stored as 191.
TEST(Reduce, AveragesByExactOverlap) {
    GuardedSurface src(3, 2, true, true), dst(2, 1, true, true);
    Set(src, 0, 0, 0, 0, 0, 0);
    Set(src, 1, 0, 255, 255, 255, 255);
    Set(src, 0, 1, 255, 255, 255, 255);
    Set(src, 1, 1, 255, 255, 255, 255);
    Engine().CopyReduce(&dst, 0, 0, 1, 1, &src, 0, 0, 2, 2);
    EXPECT_EQ(dst.Pixel(0, 0)[0], 191);
    Set(src, 0, 0, 0, 0, 0, 0);
    Set(src, 1, 0, 90, 90, 90, 90);
    Set(src, 2, 0, 180, 180, 180, 180);
    // Presetting both pixels to 1 lets the checks tell which channels each call writes: the colour
    // form must leave AMap 1 in place, and the AMap form must leave colour 150.
    Set(dst, 0, 0, 1, 1, 1, 1);
    Set(dst, 1, 0, 1, 1, 1, 1);
    Engine().CopyReduce(&dst, 0, 0, 2, 1, &src, 0, 0, 3, 1);
    // Each destination pixel covers one and a half source pixels. In half-pixel weights the first
    // is (2 * 0 + 1 * 90) / 3 = 30 and the second (1 * 90 + 2 * 180) / 3 = 150.
    EXPECT_EQ(dst.Pixel(0, 0)[0], 30);
    EXPECT_EQ(dst.Pixel(1, 0)[0], 150);
    EXPECT_EQ(dst.Pixel(1, 0)[3], 1);
    Engine().CopyReduceAMap(&dst, 0, 0, 2, 1, &src, 0, 0, 3, 1);
    EXPECT_EQ(dst.Pixel(0, 0)[3], 30);
    EXPECT_EQ(dst.Pixel(1, 0)[3], 150);
    EXPECT_EQ(dst.Pixel(1, 0)[0], 150);
}

// Sums beyond 32 bits: the large spans read a small surface's edge pixels
// (the rectangle runs past it), all of one value, so the mean is that value.
TEST(Reduce, WideSumsStayExact) {
    GuardedSurface src(4, 4, true, true), dst(2, 2, true, true);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) Set(src, x, y, 200, 201, 202, 203);
    // The spans pass successive limits. 4000 squared times 200 is 3.2e9, beyond int32; 70000
    // squared is 4.9e9, beyond 32 bits before any colour is multiplied in; and the largest int
    // squared, about 4.6e18, fits in 64 bits only until it is multiplied by a colour.
    for (int span : {4000, 70000, 2147483647}) {
        // Clearing the pixel keeps the previous span's correct answer from passing as this one's.
        Set(dst, 0, 0, 0, 0, 0, 0);
        Engine().CopyReduce(&dst, 0, 0, 1, 1, &src, 0, 0, span, span);
        EXPECT_EQ(dst.Pixel(0, 0)[0], 200) << span;
        EXPECT_EQ(dst.Pixel(0, 0)[2], 202) << span;
    }
}

// Interpolation positions beyond 32 bits: j * RH * 256 overflows int32 from
// H * RH >= 2^23; with a one-pixel-wide surface 8192 rows tall it must still
// map row j to row j.
TEST(Interp, TallPositionsStayExact) {
    GuardedSurface src(1, 8192, true, true), dst(1, 8192, true, true);
    // The row number is spread over blue (low byte) and green (high byte, at most 31), so all 8192
    // rows differ. The first product that does not fit is at row 1024: 1024 * 8192 * 256 = 2^31.
    for (int y = 0; y < 8192; ++y) Set(src, 0, y, y & 255, y >> 8, 0, 0);
    Engine().CopyStretchBilinearWithAlphaMap(&dst, 0, 0, 1, 8192, &src, 0, 0, 1, 8192);
    for (int y = 0; y < 8192; ++y) ASSERT_EQ(dst.Pixel(0, y)[0] + 256 * dst.Pixel(0, y)[1], y);
}

// ---- Models ----

struct Args {
    // The models do not clip, so the area has to lie inside the destination.
    int x, y, w, h;        // destination area
    float fx, fy, fw, fh;  // float source rectangle (stretches) or area (bilinear destination)
    int sx, sy, sw, sh;    // integer source rectangle
    // ox and oy have two uses: for the wraps they are the tile offset in pixels, for the bilinear
    // forms the source start offset in quarter pixels. rate is the weight of the source, 0 to 255.
    int ox, oy, rate;
};

int64_t F16(float v) { return fx::F16(v); }

// Nearest-sample source position (upper end clamped to the surface).
int NearestPos(float start, float span, int n, int k, int limit) {
    // The step is rounded to 16.16 once and then multiplied, so its error grows with k just as in
    // a running sum. Unsigned arithmetic lets an oversized position wrap instead of overflowing a
    // signed integer. Nothing clamps the lower end, so callers need a start of 0 or more.
    const int32_t p = int32_t(uint32_t(F16(start)) + uint32_t(k) * uint32_t(F16(span / float(n)))) >> 16;
    return std::min(p, limit - 1);
}

struct BilinearTap {
    int p0, p1, f;
};
// Multiplying before dividing keeps the error from building up along the row. With n = 16, span =
// 9 and frac0 = 128, k = 1 gives 144 + 128 = 272, which is p0 = 1 and f = 16. k = 15 gives 2288,
// position 8, which is the last, so both taps are 8. Positions are relative to the rectangle and
// clamped to it, unlike NearestPos, which clamps to the surface.
BilinearTap BilinearPos(int n, int span, int32_t frac0, int k) {
    const int64_t g = int64_t(k) * span * 256 / n + frac0;
    // A source start between -1 and 0 truncates to 0 and leaves a negative fraction. Both taps
    // then name the first pixel, so f no longer has any effect.
    if (g < 0) return {0, 0, int(g & 255)};
    const int p = int(g >> 8);
    if (p >= span - 1) return {span - 1, span - 1, int(g & 255)};
    return {p, p + 1, int(g & 255)};
}

using Op = std::function<void(CGraph&, ISurface*, ISurface*, const Args&)>;
// Writes the expected result into model (a copy of the destination before the call).
using Model = std::function<void(GuardedSurface& model, GuardedSurface& src, const Args&)>;

// Each product is truncated on its own, so a blend of equal colours can lose one: at rate 128, 200
// over 200 gives 100 + 99 = 199.
int Mul(int a, int b) { return a * b / 255; }

// Only the sampling walk is shared here; f decides which channels change and how. It receives the
// destination pixel with its old value still in place, which the blending forms need.
template <class F>
Model NearestModel(F f) {
    return [f](GuardedSurface& m, GuardedSurface& s, const Args& a) {
        for (int j = 0; j < a.h; ++j)
            for (int i = 0; i < a.w; ++i) {
                const int u = NearestPos(a.fx, a.fw, a.w, i, s.GetWidth());
                const int v = NearestPos(a.fy, a.fh, a.h, j, s.GetHeight());
                f(m.Pixel(a.x + i, a.y + j), s.Pixel(u, v), a);
            }
    };
}

// c0 and c1 are a half-open channel range: 0 to 3 is colour, 3 to 4 the AMap and 0 to 4 both.
Model BilinearModel(int c0, int c1) {
    return [c0, c1](GuardedSurface& m, GuardedSurface& s, const Args& a) {
        const int X = int(a.fx), Y = int(a.fy), W = int(a.fw), H = int(a.fh);
        // This must stay the same expression as in the bilinear entries of Cases(), or model and
        // engine would start from different positions. Quarters are exact in binary floating
        // point, so no rounding enters.
        const float fsx = float(a.sx) + 0.25f * float(a.ox), fsy = float(a.sy) + 0.25f * float(a.oy);
        const int SX = int(fsx), SY = int(fsy);
        const int32_t FX = fx::F8(fsx - float(SX)), FY = fx::F8(fsy - float(SY));
        for (int j = 0; j < H; ++j)
            for (int i = 0; i < W; ++i) {
                const BilinearTap tx = BilinearPos(W, a.sw, FX, i), ty = BilinearPos(H, a.sh, FY, j);
                uint8_t* d = m.Pixel(X + i, Y + j);
                const uint8_t *p00 = s.Pixel(SX + tx.p0, SY + ty.p0), *p10 = s.Pixel(SX + tx.p1, SY + ty.p0);
                const uint8_t *p01 = s.Pixel(SX + tx.p0, SY + ty.p1), *p11 = s.Pixel(SX + tx.p1, SY + ty.p1);
                for (int c = c0; c < c1; ++c) {
                    // floor matches an arithmetic right shift for negative differences, where
                    // truncation would not: a difference of -1 at fraction 128 gives -1, not 0.
                    const int top = p00[c] + (int(std::floor((p10[c] - p00[c]) * tx.f / 256.0)));
                    const int bottom = p01[c] + (int(std::floor((p11[c] - p01[c]) * tx.f / 256.0)));
                    d[c] = uint8_t(top + int(std::floor((bottom - top) * ty.f / 256.0)));
                }
            }
    };
}

// Both grids are scaled to common integer units: along x a destination pixel is a.sw long and a
// source pixel a.w. For 3 to 2, destination pixel 0 spans 0 to 3 and source pixels 0 and 1 span 0
// to 2 and 2 to 4, so the overlaps are 2 and 1. The weights of a destination pixel add up to sw *
// sh, which is therefore the divisor, also when the area is larger than the rectangle.
Model ReduceModel(int c0, int c1) {
    return [c0, c1](GuardedSurface& m, GuardedSurface& s, const Args& a) {
        for (int j = 0; j < a.h; ++j)
            for (int i = 0; i < a.w; ++i) {
                int64_t sum[4] = {};
                for (int r = j * a.sh / a.h; r <= (j + 1) * a.sh / a.h; ++r)
                    for (int k = i * a.sw / a.w; k <= (i + 1) * a.sw / a.w; ++k) {
                        const int64_t ox = std::max<int64_t>(
                            0, std::min<int64_t>((i + 1) * a.sw, (k + 1) * a.w) - std::max<int64_t>(i * a.sw, k * a.w));
                        const int64_t oy = std::max<int64_t>(
                            0, std::min<int64_t>((j + 1) * a.sh, (r + 1) * a.h) - std::max<int64_t>(j * a.sh, r * a.h));
                        // The loop bounds are inclusive and can reach one pixel past the
                        // rectangle: for 3 to 2, the last destination pixel tries k = 3. Its
                        // overlap is 0, and skipping it here keeps that pixel from being read.
                        if (ox * oy == 0) continue;
                        for (int c = c0; c < c1; ++c) sum[c] += ox * oy * s.Pixel(a.sx + k, a.sy + r)[c];
                    }
                for (int c = c0; c < c1; ++c) m.Pixel(a.x + i, a.y + j)[c] = uint8_t(sum[c] / (a.sw * a.sh));
            }
    };
}

// kind selects how the random arguments are drawn. For Wrap the model stays null and the test
// builds one with WrapModel, so model must not be called directly for those entries.
struct Case {
    const char* name;
    enum { Wrap, Nearest, Bilinear, Reduce } kind;
    Op op;
    Model model;
};

const std::vector<Case>& Cases() {
    // The old destination colour is read and replaced channel by channel; the AMap byte stays as
    // it was.
    auto blendRate = [](uint8_t* d, const uint8_t* s, const Args& a) {
        for (int c = 0; c < 3; ++c) d[c] = uint8_t(Mul(a.rate, s[c]) + Mul(255 - a.rate, d[c]));
    };
    static const std::vector<Case> cases = {
        {"CopyTextureWrap", Case::Wrap,
         [](CGraph& g, ISurface* d, ISurface* s, const Args& a) {
             g.CopyTextureWrap(d, a.x, a.y, a.w, a.h, s, a.sx, a.sy, a.sw, a.sh, a.ox, a.oy);
         },
         nullptr},
        {"CopyTextureWrapAlpha", Case::Wrap,
         [](CGraph& g, ISurface* d, ISurface* s, const Args& a) {
             g.CopyTextureWrapAlpha(d, a.x, a.y, a.w, a.h, s, a.sx, a.sy, a.sw, a.sh, a.ox, a.oy, a.rate);
         },
         nullptr},
        {"CopyStretch", Case::Nearest,
         [](CGraph& g, ISurface* d, ISurface* s, const Args& a) {
             g.CopyStretch(d, a.x, a.y, a.w, a.h, s, a.fx, a.fy, a.fw, a.fh);
         },
         NearestModel([](uint8_t* d, const uint8_t* s, const Args&) { std::memcpy(d, s, 3); })},
        {"CopyStretchBlend", Case::Nearest,
         [](CGraph& g, ISurface* d, ISurface* s, const Args& a) {
             g.CopyStretchBlend(d, a.x, a.y, a.w, a.h, s, a.fx, a.fy, a.fw, a.fh, a.rate);
         },
         NearestModel(blendRate)},
        {"CopyStretchBlendAMap", Case::Nearest,
         [](CGraph& g, ISurface* d, ISurface* s, const Args& a) {
             g.CopyStretchBlendAMap(d, a.x, a.y, a.w, a.h, s, a.fx, a.fy, a.fw, a.fh);
         },
         NearestModel([](uint8_t* d, const uint8_t* s, const Args&) {
             // The AMap weight is divided by 256, not 255, so full strength falls just short: 200
             // over 0 at 255 gives 199. Rounding down also applies to negative differences, so 0
             // over 200 gives exactly 0.
             for (int c = 0; c < 3; ++c) d[c] = uint8_t(d[c] + int(std::floor(s[3] * (s[c] - d[c]) / 256.0)));
         })},
        {"CopyStretchAMap", Case::Nearest,
         [](CGraph& g, ISurface* d, ISurface* s, const Args& a) {
             g.CopyStretchAMap(d, a.x, a.y, a.w, a.h, s, a.fx, a.fy, a.fw, a.fh);
         },
         NearestModel([](uint8_t* d, const uint8_t* s, const Args&) { d[3] = s[3]; })},
        {"CopyStretchWithAlphaMap", Case::Nearest,
         [](CGraph& g, ISurface* d, ISurface* s, const Args& a) {
             g.CopyStretchWithAlphaMap(d, a.x, a.y, a.w, a.h, s, a.fx, a.fy, a.fw, a.fh);
         },
         NearestModel([](uint8_t* d, const uint8_t* s, const Args&) { std::memcpy(d, s, 4); })},
        {"CopyStretchInterp", Case::Bilinear,
         [](CGraph& g, ISurface* d, ISurface* s, const Args& a) {
             g.CopyStretchInterp(d, a.fx, a.fy, a.fw, a.fh, s, float(a.sx) + 0.25f * float(a.ox),
                                 float(a.sy) + 0.25f * float(a.oy), float(a.sw), float(a.sh));
         },
         BilinearModel(0, 3)},
        {"CopyStretchAMapInterp", Case::Bilinear,
         [](CGraph& g, ISurface* d, ISurface* s, const Args& a) {
             g.CopyStretchAMapInterp(d, a.fx, a.fy, a.fw, a.fh, s, float(a.sx) + 0.25f * float(a.ox),
                                     float(a.sy) + 0.25f * float(a.oy), float(a.sw), float(a.sh));
         },
         BilinearModel(3, 4)},
        {"CopyStretchBilinearWithAlphaMap", Case::Bilinear,
         [](CGraph& g, ISurface* d, ISurface* s, const Args& a) {
             g.CopyStretchBilinearWithAlphaMap(d, a.fx, a.fy, a.fw, a.fh, s, float(a.sx) + 0.25f * float(a.ox),
                                               float(a.sy) + 0.25f * float(a.oy), float(a.sw), float(a.sh));
         },
         BilinearModel(0, 4)},
        {"CopyReduce", Case::Reduce,
         [](CGraph& g, ISurface* d, ISurface* s, const Args& a) {
             g.CopyReduce(d, a.x, a.y, a.w, a.h, s, a.sx, a.sy, a.sw, a.sh);
         },
         ReduceModel(0, 3)},
        {"CopyReduceAMap", Case::Reduce,
         [](CGraph& g, ISurface* d, ISurface* s, const Args& a) {
             g.CopyReduceAMap(d, a.x, a.y, a.w, a.h, s, a.sx, a.sy, a.sw, a.sh);
         },
         ReduceModel(3, 4)},
    };
    return cases;
}

Model WrapModel(bool alpha) {
    return [alpha](GuardedSurface& m, GuardedSurface& s, const Args& a) {
        for (int j = 0; j < a.h; ++j)
            for (int i = 0; i < a.w; ++i) {
                // The tile position is reduced twice so that negative offsets land in 0 to sw - 1:
                // with ox = -1 and sw = 20, column 0 reads tile column 19.
                const int tx = ((a.ox + i) % a.sw + a.sw) % a.sw, ty = ((a.oy + j) % a.sh + a.sh) % a.sh;
                uint8_t* d = m.Pixel(a.x + i, a.y + j);
                const uint8_t* p = s.Pixel(a.sx + tx, a.sy + ty);
                for (int c = 0; c < 3; ++c) d[c] = uint8_t(alpha ? Mul(a.rate, p[c]) + Mul(255 - a.rate, d[c]) : p[c]);
            }
    };
}

class MappingForms : public ::testing::TestWithParam<const char*> {};

TEST_P(MappingForms, EveryOperationMatchesItsModel) {
    // The variable is set before SetCPUExtensions and removed after the last round, so it is in
    // force for all the operations in between.
    setenv("MOORVALE_CPU", GetParam(), 1);
    CGraph& g = Engine();
    g.SetCPUExtensions(true);
    // The fixed seed restarts the sequence for each form, so all forms meet the same surfaces and
    // rectangles and a failure can be repeated.
    std::mt19937 rng(1234);
    auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (const Case& c : Cases()) {
        const Model model = c.kind == Case::Wrap ? WrapModel(std::string(c.name) == "CopyTextureWrapAlpha") : c.model;
        for (int round = 0; round < 60; ++round) {
            const int SW = rnd(1, 40), SH = rnd(1, 40), DW = rnd(1, 90), DH = rnd(1, 70);
            GuardedSurface src(SW, SH, true, true, testing::Layout::Standard, 8 * rnd(0, 1));
            GuardedSurface dst(DW, DH, true, true, testing::Layout::Standard, 8 * rnd(0, 1));
            GuardedSurface exp(DW, DH, true, true);
            src.Randomise(rng);
            dst.Randomise(rng);
            Args a{};
            a.rate = rnd(0, 255);
            // Sizes are drawn before positions, and each position is limited by what its size
            // leaves. That keeps every area inside the destination, as the unclipped models
            // require.
            a.w = rnd(1, DW), a.h = rnd(1, DH), a.x = rnd(0, DW - a.w), a.y = rnd(0, DH - a.h);
            a.sw = rnd(1, SW), a.sh = rnd(1, SH), a.sx = rnd(0, SW - a.sw), a.sy = rnd(0, SH - a.sh);
            a.ox = rnd(-50, 50), a.oy = rnd(-50, 50);
            if (c.kind == Case::Nearest) {
                // Fractional starts and sizes; the walk may run past the surface's right edge.
                a.fx = float(rnd(0, 4 * (SW - 1))) / 4, a.fy = float(rnd(0, 4 * (SH - 1))) / 4;
                // A quarter step plus 0.1 is never a whole number, so the width cannot form a
                // whole-multiple enlargement, where exact blocks are expected and the model's walk
                // would differ.
                a.fw = float(rnd(1, 4 * SW)) / 4 + 0.1f, a.fh = float(rnd(1, 4 * SH)) / 4;
            }
            if (c.kind == Case::Bilinear) {
                // fx..fh: destination area as floats (with fractions that truncate away).
                a.fx = float(a.x) + 0.75f, a.fy = float(a.y) + 0.5f, a.fw = float(a.w) + 0.9f, a.fh = float(a.h);
                // Offsets below one pixel put the truncated start at sx or sx - 1, or at 0 when sx
                // is 0. The rectangle then still fits the source, which the model reads without
                // clamping to the surface.
                a.ox = rnd(-3, 3), a.oy = rnd(-3, 3);  // quarter-pixel start offsets
            }
            // The copy has to come before the operation, because the blending models need the old
            // destination pixels. Copying one block of pitch times height relies on both surfaces
            // having the same pitch.
            std::memcpy(exp.Pixel(0, 0), dst.Pixel(0, 0), size_t(dst.GetPitch()) * DH);
            c.op(g, &dst, &src, a);
            model(exp, src, a);
            // The whole destination is compared, not just the area, so a stray write beside it
            // fails too.
            for (int y = 0; y < DH; ++y)
                for (int x = 0; x < DW; ++x)
                    ASSERT_EQ(px::Load32(dst.Pixel(x, y)), px::Load32(exp.Pixel(x, y)))
                        << c.name << " round " << round << " at " << x << "," << y;
        }
    }
    unsetenv("MOORVALE_CPU");
}

INSTANTIATE_TEST_SUITE_P(Forms, MappingForms, ::testing::Values("scalar", "mmx", "sse", "sse2"));

// Source and destination the same surface, rectangles overlapping: the
// bilinear stretch reads each pixel after the writes before it, as the
// pixel-by-pixel walk does.
TEST(Interp, OverlappingRectanglesReadInWriteOrder) {
    // m starts as an exact copy of s, and the model both reads and writes it, so it sees its own
    // earlier writes as the engine must. Already the second pixel depends on this: it reads column
    // 2 of row 2, which the first pixel has just written.
    GuardedSurface s(20, 20, true, true), m(20, 20, true, true);
    std::mt19937 rng(9);
    s.Randomise(rng);
    std::memcpy(m.Pixel(0, 0), s.Pixel(0, 0), size_t(s.GetPitch()) * 20);
    Engine().CopyStretchBilinearWithAlphaMap(&s, 2, 2, 16, 16, &s, 1.5f, 1.25f, 9, 8);
    // The model walks in write order on its own copy.
    const int32_t FX = fx::F8(0.5f), FY = fx::F8(0.25f);
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) {
            const BilinearTap tx = BilinearPos(16, 9, FX, i), ty = BilinearPos(16, 8, FY, j);
            const uint8_t *p00 = m.Pixel(1 + tx.p0, 1 + ty.p0), *p10 = m.Pixel(1 + tx.p1, 1 + ty.p0);
            const uint8_t *p01 = m.Pixel(1 + tx.p0, 1 + ty.p1), *p11 = m.Pixel(1 + tx.p1, 1 + ty.p1);
            uint8_t out[4];
            for (int c = 0; c < 4; ++c) {
                const int top = p00[c] + (((p10[c] - p00[c]) * tx.f) >> 8);
                const int bottom = p01[c] + (((p11[c] - p01[c]) * tx.f) >> 8);
                out[c] = uint8_t(top + (((bottom - top) * ty.f) >> 8));
            }
            std::memcpy(m.Pixel(2 + i, 2 + j), out, 4);
        }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(px::Load32(s.Pixel(x, y)), px::Load32(m.Pixel(x, y))) << x << "," << y;
}

// Called without clipping, the operations stay inside both surfaces: areas
// and rectangles far outside, huge and negative sizes, NaN and infinite floats.
TEST(Mapping, RectanglesOutsideTheSurfacesStayInside) {
    GuardedSurface src(7, 5, true, true), dst(9, 6, true, true);
    std::mt19937 rng(3);
    src.Randomise(rng);
    dst.Randomise(rng);
    // Only the source is compared afterwards; what lands in the destination is not checked, since
    // these calls are about staying in bounds.
    const auto srcBefore = src.Snapshot();
    // The extremes matter because adding a size to a position, or negating INT32_MIN, does not fit
    // in 32 bits. The small values straddle the edges of the 7 x 5 and 9 x 6 surfaces.
    const int ints[] = {INT32_MIN, -100000, -5, -1, 0, 3, 8, 100000, INT32_MAX};
    const float floats[] = {-INFINITY, -1e9f, -2.5f, 0.0f, 0.3f, 6.9f, 1e9f, INFINITY, NAN};
    CGraph& g = Engine();
    for (int a : ints)
        for (int b : ints) {
            g.CopyTextureWrap(&dst, a, b, b, a, &src, a, b, 3, 2, a, b);
            // The area starts before the destination's corner and ends beyond it, so all four
            // sides need cutting, while the source position and tile offset take the extremes.
            g.CopyTextureWrapAlpha(&dst, -2, -1, 20, 20, &src, a, b, 4, 3, b, a, 128);
            g.CopyReduce(&dst, a, -1, 20, 8, &src, b, a, 30, 30);
            g.CopyReduce(&dst, -1, -1, 20, 8, &src, -3, -2, a, b);
            g.CopyReduceAMap(&dst, b, a, 3, 3, &src, a, b, a, b);
        }
    for (float a : floats)
        for (float b : floats) {
            // Across these calls the float pair serves in turn as source start, source size,
            // destination start and destination size, so NaN and infinity reach each of those
            // conversions.
            g.CopyStretch(&dst, -3, -3, 20, 20, &src, a, b, b, a);
            g.CopyStretchBlend(&dst, 4, 4, 20, 20, &src, a, a, b, b, 100);
            g.CopyStretchWithAlphaMap(&dst, -1, -1, 30, 30, &src, a, b, 7, 5);
            g.CopyStretchInterp(&dst, a, b, 30, 30, &src, b, a, 9, 9);
            g.CopyStretchBilinearWithAlphaMap(&dst, -2, -2, a, b, &src, -3, -3, 40, 40);
            g.CopyStretchAMapInterp(&dst, 1, 1, 30, 30, &src, -3, -3, a, b);
        }
    // No fault above (the guard page sits after each buffer), and the source is untouched.
    EXPECT_EQ(src.Snapshot(), srcBefore);
}

}  // namespace
}  // namespace graph
