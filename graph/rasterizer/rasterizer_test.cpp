// The transformed-sprite members: the naming rule, the worked examples of the
// quad setup, perspective, filter, colour and compositing steps, both forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>

#include "graph/rasterizer/quad_member.h"
#include "graph/rasterizer/rasterizer_test_support.h"
#include "include/sprite_rasterizer.h"

namespace dravel {
namespace {

using testing::MakeTables;
using testing::Quad;
using testing::RecordingSurface;

// Built on the first call and kept until the program ends, so the pointers that quads hold to it
// stay valid.
const BlendTables& Tables() {
    static auto t = MakeTables();
    return *t;
}

// An axis-aligned quad from (x0, y0) to (x1, y1) mapping texture (tu0, tv0)
// to (tu1, tv1), q = 1 everywhere, clipped to the destination dw x dh.
Quad Rect(float x0, float y0, float x1, float y1, float tu0, float tv0, float tu1, float tv1, int dw, int dh) {
    Quad q;
    // Giving x0 > x1 alone mirrors the quad, which the area test turns away; reversing both axes
    // makes a half turn, which is drawn. Rate and colours keep Quad's defaults.
    q.c[0] = {x0, y0, 0, 1};
    q.c[1] = {x1, y0, 0, 1};
    q.c[2] = {x0, y1, 0, 1};
    q.c[3] = {x1, y1, 0, 1};
    q.t[0] = {tu0, tv0};
    q.t[1] = {tu1, tv0};
    q.t[2] = {tu0, tv1};
    q.clip = {0, 0, dw, dh};
    q.tables = &Tables();
    return q;
}

// Source pixel (x, y) holds blue x, green y, red 7, alpha 200.
uint32_t Coded(int x, int y) { return uint32_t(x) | uint32_t(y) << 8 | 7u << 16 | 200u << 24; }
// Makes a destination pixel tell which texel it came from. Each coordinate has one byte, so
// sources must stay within 256 x 256.
void FillCoded(RecordingSurface& s, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.At(x, y) = Coded(x, y);
}

// Cannot be mistaken for a coded texel, whose red is 7 and alpha 200; here they are 0xAD and 0xDE.
constexpr uint32_t kUntouched = 0xDEADBEEF;

void Draw(unsigned key, const Quad& q, ISurface* dst, ISurface* src) { kDrawQuad[key](q.Args(dst, src)); }

TEST(DrawQuadFamily, NamesFollowTheKeyBitsAndEveryKeyHasAMember) {
    // Ordered from the highest key bit to the lowest, which is the order of the words in a name:
    // key 78 = 64 + 8 + 4 + 2 reads AlphaEdgeTestSIMDBilinear.
    const char* words[7] = {"Alpha", "Blend", "Perspective", "EdgeTest", "SIMD", "Bilinear", "Color"};
    const unsigned bits[7] = {kKeyAlpha, kKeyBlend, kKeyPerspective, kKeyEdgeTest, kKeySIMD, kKeyBilinear, kKeyColor};
    std::set<DrawQuadFn> members;
    for (unsigned key = 0; key < kRasterizerKeys; ++key) {
        std::string name = "DrawQuad";
        for (int i = 0; i < 7; ++i)
            if (key & bits[i]) name += words[i];
        if (key == 0) name += "Plain";
        EXPECT_EQ(DrawQuadName(key), name) << key;
        ASSERT_NE(kDrawQuad[key], nullptr);
        // A set drops duplicates, so its size equals the key count only if no two keys share a
        // member.
        members.insert(kDrawQuad[key]);
    }
    EXPECT_EQ(members.size(), kRasterizerKeys);
    EXPECT_EQ(DrawQuadName(128), nullptr);
}

TEST(DrawQuadFamily, NamedMembersDrawAsTheTable) {
    RecordingSurface src(4, 4), a(8, 8), b(8, 8);
    FillCoded(src, 4, 4);
    Quad q = Rect(1, 1, 5, 5, 0, 0, 4, 4, 8, 8);
    DrawQuadAlphaEdgeTestSIMDBilinear(q.Args(&a, &src));
    // Key 78 blends with what is already there, so the comparison also needs a and b to start out
    // equal.
    Draw(78, q, &b, &src);
    EXPECT_EQ(a.Pixels(), b.Pixels());
    DrawQuadPlain(q.Args(&a, &src));
    EXPECT_EQ(a.At(1, 1), Coded(0, 0));
}

// Needs RasterizerSIMDSupported to read the variable on every call: a result kept from the first
// call would fail the last check. The cap "sse" still turns the flag off, so the flag asks for
// more than that level.
TEST(DrawQuadFamily, SIMDFlagFollowsTheProcessorCap) {
    setenv("MOORVALE_CPU", "scalar", 1);
    EXPECT_FALSE(RasterizerSIMDSupported());
    setenv("MOORVALE_CPU", "sse", 1);
    EXPECT_FALSE(RasterizerSIMDSupported());
    // Also keeps the cap from reaching tests that run later in this process. The check below
    // expects a processor that has what the flag needs.
    unsetenv("MOORVALE_CPU");
    EXPECT_TRUE(RasterizerSIMDSupported());
}

// The surface calls, in order, after the area tests; none for a quad that fails them.
TEST(DrawQuadSetup, SurfaceCallsInOrderAndNoneForAFailedAreaTest) {
    for (unsigned key = 0; key < kRasterizerKeys; ++key) {
        RecordingSurface src(4, 4), dst(32, 32);
        Quad q = Rect(10, 20, 14, 24, 0, 0, 4, 4, 32, 32);
        Draw(key, q, &dst, &src);
        // The source is asked for its first pixel, the destination for the first pixel of the box,
        // and each only once. Rows are then reached through the pitch, so no call is made per
        // pixel.
        EXPECT_EQ(src.log, (std::vector<std::string>{"pix 0 0", "pitch", "width", "height"})) << key;
        EXPECT_EQ(dst.log, (std::vector<std::string>{"pix 10 20", "pitch"})) << key;

        // The logs only grow, so the mirrored quad gets fresh surfaces. Its doubled area is -4 * 4
        // = -16.
        RecordingSurface src2(4, 4), dst2(32, 32);
        Quad mirrored = Rect(14, 20, 10, 24, 0, 0, 4, 4, 32, 32);
        Draw(key, mirrored, &dst2, &src2);
        EXPECT_TRUE(src2.log.empty()) << key;
        EXPECT_TRUE(dst2.log.empty()) << key;
    }
}

// A 4 x 4 source on (10, 20)-(14, 24): 25 pixels, the last column and row repeated.
TEST(DrawQuadSetup, UprightSquareCoversItsBoxInclusive) {
    // Opaque point-sampling keys, where the texel must be exact. The SSE perspective keys 20 and
    // 28 are not held to this, because a reciprocal estimate slightly below 1 moves a whole-number
    // coordinate to the texel before it.
    for (unsigned key : {0u, 4u, 8u, 12u, 16u, 24u}) {
        RecordingSurface src(4, 4), dst(32, 32);
        FillCoded(src, 4, 4);
        for (auto& p : dst.Pixels()) p = kUntouched;
        Draw(key, Rect(10, 20, 14, 24, 0, 0, 4, 4, 32, 32), &dst, &src);
        int drawn = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                if (x >= 10 && x <= 14 && y >= 20 && y <= 24) {
                    // Pixel 14 maps to u = 4, one past the last column, and clamps to 3; the same
                    // goes for row 24.
                    EXPECT_EQ(dst.At(x, y), Coded(std::min(x - 10, 3), std::min(y - 20, 3))) << key << " " << x << "," << y;
                    ++drawn;
                } else {
                    EXPECT_EQ(dst.At(x, y), kUntouched) << key << " " << x << "," << y;
                }
            }
        EXPECT_EQ(drawn, 25);
    }
}

// The 8 x 8 source on a square turned by 45 degrees.
TEST(DrawQuadSetup, TurnedSquareWithAndWithoutEdgeTest) {
    for (unsigned key : {0u, 4u, 8u, 12u}) {
        RecordingSurface src(8, 8), dst(20, 20);
        FillCoded(src, 8, 8);
        for (auto& p : dst.Pixels()) p = kUntouched;
        Quad q;
        // With these corners u = (x + y - 8) / 2 and v = (y - x + 8) / 2. Pixel (8, 8) therefore
        // takes texel (4, 4), and (16, 8) has u = 8, clamped to 7.
        q.c[0] = {8, 0, 0, 1};
        q.c[1] = {16, 8, 0, 1};
        q.c[2] = {0, 8, 0, 1};
        q.c[3] = {8, 16, 0, 1};
        q.t[0] = {0, 0};
        q.t[1] = {8, 0};
        q.t[2] = {0, 8};
        q.clip = {0, 0, 20, 20};
        q.tables = &Tables();
        Draw(key, q, &dst, &src);
        int drawn = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool written = dst.At(x, y) != kUntouched;
                drawn += written;
                // Pixels exactly on an edge count as inside, hence <= 8. Without the edge test the
                // whole bounding box is filled and texels beyond the quad are clamped.
                if (key & kKeyEdgeTest)
                    EXPECT_EQ(written, std::abs(x - 8) + std::abs(y - 8) <= 8) << key << " " << x << "," << y;
                else
                    EXPECT_EQ(written, x <= 16 && y <= 16) << key << " " << x << "," << y;
            }
        // The diamond holds 2 * 8 * 9 + 1 = 145 pixels, the box 17 * 17 = 289.
        EXPECT_EQ(drawn, key & kKeyEdgeTest ? 145 : 289) << key;
        EXPECT_EQ(dst.At(8, 0), Coded(0, 0));
        EXPECT_EQ(dst.At(16, 8), Coded(7, 0));
        EXPECT_EQ(dst.At(0, 8), Coded(0, 7));
        EXPECT_EQ(dst.At(8, 16), Coded(7, 7));
        EXPECT_EQ(dst.At(8, 8), Coded(4, 4));
    }
}

// Column counts of the box: the maximum is raised by 1 before truncation.
TEST(DrawQuadSetup, BoxEnds) {
    // first and last are inclusive columns. An end of 19.5 becomes 20.5, truncates to 20 and stops
    // after column 19; an end of 20 gives 21 and includes column 20. A start of 10.5 truncates to
    // 10, so column 10 is drawn too.
    struct Case {
        float x0, x1;
        int first, last;
    } cases[] = {{10.0f, 20.0f, 10, 20}, {10.0f, 19.5f, 10, 19}, {10.5f, 20.0f, 10, 20}};
    for (const Case& c : cases)
        for (unsigned key : {0u, 4u}) {
            RecordingSurface src(4, 4), dst(32, 8);
            // The source is left at zero, so even its pixels differ from this marker and count as
            // written.
            for (auto& p : dst.Pixels()) p = kUntouched;
            Draw(key, Rect(c.x0, 0, c.x1, 5, 0, 0, 4, 4, 32, 8), &dst, &src);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 32; ++x)
                    EXPECT_EQ(dst.At(x, y) != kUntouched, x >= c.first && x <= c.last && y <= 5)
                        << c.x0 << "-" << c.x1 << " key " << key << " at " << x << "," << y;
        }
}

TEST(DrawQuadSetup, ClippedQuadsKeepTheirMapping) {
    for (unsigned key : {0u, 4u, 8u, 12u}) {
        RecordingSurface src(4, 4), dst(800, 600);
        FillCoded(src, 4, 4);
        for (auto& p : dst.Pixels()) p = kUntouched;
        // The clip cuts two columns and rows, but the mapping still starts at the real corner:
        // pixel 0 is 2 away from -2 and takes texel 2. Starting the texture at the clip edge would
        // give texel 0.
        Draw(key, Rect(-2, -2, 2, 2, 0, 0, 4, 4, 800, 600), &dst, &src);
        EXPECT_EQ(dst.At(0, 0), Coded(2, 2)) << key;
        EXPECT_EQ(dst.At(2, 2), Coded(3, 3)) << key;
        EXPECT_EQ(dst.At(3, 0), kUntouched);
        EXPECT_EQ(dst.At(0, 3), kUntouched);

        // Drawn on the same surface without clearing, which works because the two quads touch
        // opposite corners.
        Draw(key, Rect(798, 598, 802, 602, 0, 0, 4, 4, 800, 600), &dst, &src);
        EXPECT_EQ(dst.At(798, 598), Coded(0, 0)) << key;
        EXPECT_EQ(dst.At(799, 599), Coded(1, 1)) << key;
        EXPECT_EQ(dst.At(797, 598), kUntouched);

        RecordingSurface dst2(800, 600);
        // Boxes wholly to the right of the clip and wholly above and left of it must come out
        // empty, not wrap or clamp to an edge column.
        Draw(key, Rect(900, 10, 910, 20, 0, 0, 4, 4, 800, 600), &dst2, &src);
        Draw(key, Rect(-30, -30, -20, -20, 0, 0, 4, 4, 800, 600), &dst2, &src);
        for (uint32_t p : dst2.Pixels()) ASSERT_EQ(p, 0u);
    }
}

// A doubled area of exactly the single-precision 0.0001 is drawn, anything below is not.
TEST(DrawQuadSetup, AreaThreshold) {
    // nextafter gives the largest float below the threshold, so the two heights differ by a single
    // step.
    const float at = 0.0001f, below = std::nextafter(at, 0.0f);
    for (unsigned key : {0u, 4u, 8u, 12u}) {
        for (float h : {at, below}) {
            RecordingSurface src(2, 2), dst(4, 4);
            for (auto& p : src.Pixels()) p = 0xFFFFFFFF;
            // A width of 1 makes the doubled area equal to h. The box still covers row 0, since h
            // + 1 truncates to 1, so only the area test decides whether anything is drawn.
            Draw(key, Rect(0, 0, 1, h, 0, 0, 2, 2, 4, 4), &dst, &src);
            EXPECT_EQ(dst.At(0, 0) != 0, h == at) << key << " " << h;
        }
    }
}

// A NaN corner turns the box's ends into INT_MIN: nothing is written although
// the area test lets NaN through. A turned rectangle is drawn turned.
TEST(DrawQuadSetup, NaNCornerEmptiesTheBoxAndTurnedRectangleDraws) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (unsigned key = 0; key < kRasterizerKeys; ++key) {
        RecordingSurface src(4, 4), dst(16, 16);
        FillCoded(src, 4, 4);
        Quad q = Rect(2, 2, 6, 6, 0, 0, 4, 4, 16, 16);
        // Only corner 3 is NaN. The first triangle stays valid, and the quad gets past the area
        // tests because comparisons with NaN are false.
        q.c[3].x = nan;
        Draw(key, q, &dst, &src);
        for (uint32_t p : dst.Pixels()) ASSERT_EQ(p, 0u) << key;
        // The address and pitch calls were made, which shows that the quad passed the area tests
        // and that the empty box is what stopped it.
        EXPECT_EQ(dst.log.size(), 2u);
    }
    for (unsigned key : {0u, 4u, 8u, 12u}) {
        RecordingSurface src(4, 4), dst(16, 16);
        FillCoded(src, 4, 4);
        // Both edges reversed give a doubled area of -4 * -4 = 16, so this is a half turn: going
        // left on the screen goes right in the texture.
        Quad q = Rect(6, 6, 2, 2, 0, 0, 4, 4, 16, 16);  // corner 0 bottom right
        Draw(key, q, &dst, &src);
        EXPECT_EQ(dst.At(6, 6), Coded(0, 0)) << key;
        EXPECT_EQ(dst.At(3, 3), Coded(3, 3)) << key;
        EXPECT_EQ(dst.At(5, 6), Coded(1, 0)) << key;
    }
}

// Corner 3 at +infinity: the second area and the edge planes are NaN. The
// scalar form counts NaN as inside, the SSE form as outside.
TEST(DrawQuadSetup, InfiniteCorner3EdgeTestNaN) {
    RecordingSurface src(4, 4);
    FillCoded(src, 4, 4);
    Quad q;
    q.c[0] = {1, 1, 0, 1};
    q.c[1] = {9, 1.5f, 0, 1};
    q.c[2] = {1.5f, 9, 0, 1};
    // Only the edges that meet at corner 3 turn NaN. Those from corner 0 stay finite and go on
    // cutting, which is why (1, 9) stays empty in the scalar form: at y = 9 the left edge is at x
    // = 1.5.
    q.c[3] = {std::numeric_limits<float>::infinity(), 9.5f, 0, 1};
    q.t[0] = {0, 0};
    q.t[1] = {4, 0};
    q.t[2] = {0, 4};
    q.clip = {0, 0, 16, 16};
    q.tables = &Tables();
    RecordingSurface scalar(16, 16), sse(16, 16);
    Draw(8, q, &scalar, &src);
    Draw(12, q, &sse, &src);
    int drawn = 0;
    for (uint32_t p : scalar.Pixels()) drawn += p != 0;
    EXPECT_GT(drawn, 40);
    EXPECT_NE(scalar.At(5, 5), 0u);
    EXPECT_EQ(scalar.At(1, 9), 0u);  // left of the left edge
    for (uint32_t p : sse.Pixels()) EXPECT_EQ(p, 0u);
}

// Sources without a pixel buffer or without a pixel are never read.
class EmptySource final : public ISurface {
public:
    EmptySource(uint8_t* base, int w, int h) : base_(base), w_(w), h_(h) {}
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    uint8_t* GetPixelAddress(int, int) override { return base_; }
    uint8_t* GetAMapAddress(int, int) override { return nullptr; }
    int GetWidth() override { return w_; }
    int GetHeight() override { return h_; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return 4 * w_; }
    int GetAMapPitch() override { return 0; }
    bool HasPixel() override { return base_ != nullptr; }
    bool HasAMap() override { return false; }

private:
    // Borrowed, so it must outlive the surface; null stands for a source without a pixel buffer.
    uint8_t* base_;
    int w_, h_;
};

TEST(DrawQuadSetup, SourceWithoutPixelsDrawsNothing) {
    // Nonzero bytes, so that a texel copied from a zero-sized source would show up in the cleared
    // destination.
    uint8_t pixel[4] = {1, 2, 3, 4};
    EmptySource none(nullptr, 4, 4), zeroWide(pixel, 0, 4), zeroHigh(pixel, 4, 0);
    for (unsigned key = 0; key < kRasterizerKeys; ++key)
        for (ISurface* src : {static_cast<ISurface*>(&none), static_cast<ISurface*>(&zeroWide),
                              static_cast<ISurface*>(&zeroHigh)}) {
            RecordingSurface dst(8, 8);
            Draw(key, Rect(0, 0, 4, 4, 0, 0, 4, 4, 8, 8), &dst, src);
            for (uint32_t p : dst.Pixels()) ASSERT_EQ(p, 0u) << key;
        }
}

// ---- one pixel ----
// Corners (0, 0), (4, 0), (0, 4): at pixel (0, 0) the weights are exactly
// 1, 0, 0, so u and v are texture coordinate 0's in both forms.
uint32_t DrawOne(unsigned key, RecordingSurface& src, float u, float v, uint32_t dest, int rate = 255,
                 QuadColor mul = {255, 255, 255, 255}, QuadColor add = {0, 0, 0, 0}) {
    // The destination is one pixel and the clip matches it, so the rest of the 4 x 4 quad is cut
    // off and the result is the single value worked out in the tests.
    RecordingSurface dst(1, 1);
    dst.At(0, 0) = dest;
    Quad q = Rect(0, 0, 4, 4, 0, 0, 0, 0, 1, 1);
    q.t[0] = {u, v};
    q.t[1] = {0, 0};  // weight 0 at pixel (0, 0)
    q.t[2] = {0, 0};
    q.rate = rate;
    q.mul = mul;
    q.add = add;
    Draw(key, q, &dst, &src);
    return dst.At(0, 0);
}
// c has to be 0 to 255, or the multiplication carries into the neighbouring channel.
uint32_t Grey(int c, int a) { return uint32_t(c) * 0x010101u | uint32_t(a) << 24; }
// Puts c into alpha as well, unlike the form with two arguments.
uint32_t Grey(int c) { return uint32_t(c) * 0x01010101u; }

TEST(DrawQuadSampling, PointSampleClamps) {
    RecordingSurface src(4, 3);
    FillCoded(src, 4, 3);
    struct Case {
        // Truncation comes before the clamp: -1.5 becomes -1, then 0. A coordinate of 3.0e9 or
        // infinity does not fit an int; the scalar form ends at texel 0, as INT_MIN would when
        // clamped from below, while the SSE form ends at the last texel. NaN gives texel 0 in
        // both.
        float u, v;
        int scalarX, scalarY, sseX, sseY;
    } cases[] = {
        {-0.5f, 0, 0, 0, 0, 0},       {-1.5f, 0, 0, 0, 0, 0},       {4 + 3.2f, 1.5f, 3, 1, 3, 1},
        {3.0e9f, 0, 0, 0, 3, 0},      {-3.0e9f, 0, 0, 0, 0, 0},     {0, 3.0e9f, 0, 0, 0, 2},
        {std::numeric_limits<float>::quiet_NaN(), 2.5f, 0, 2, 0, 2},
        {std::numeric_limits<float>::infinity(), 0, 0, 0, 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrawOne(0, src, c.u, c.v, 0), Coded(c.scalarX, c.scalarY)) << c.u << "," << c.v;
        EXPECT_EQ(DrawOne(4, src, c.u, c.v, 0), Coded(c.sseX, c.sseY)) << c.u << "," << c.v;
    }
}

// The texture coordinates 3.0e9 at all three corners.
TEST(DrawQuadSampling, FarOutsideTheSource) {
    RecordingSurface src(4, 4), a(8, 8), b(8, 8);
    FillCoded(src, 4, 4);
    // All three coordinates share one u, so it stays far out of range at every pixel. The box
    // reaches column and row 8, and the clip cuts it to the 8 x 8 surface.
    Quad q = Rect(0, 0, 8, 8, 3.0e9f, 1, 3.0e9f, 1, 8, 8);
    Draw(0, q, &a, &src);
    Draw(4, q, &b, &src);
    for (int y = 0; y <= 7; ++y)
        for (int x = 0; x <= 7; ++x) {
            EXPECT_EQ(a.At(x, y), Coded(0, 1));
            EXPECT_EQ(b.At(x, y), Coded(3, 1));
        }
}

TEST(DrawQuadFilter, WorkedValuesBothForms) {
    RecordingSurface up(4, 1), down(4, 1), ramp(4, 1), uniform(3, 3);
    for (int x = 0; x < 4; ++x) {
        up.At(x, 0) = Grey(x == 3 ? 255 : 0);
        down.At(x, 0) = Grey(x == 3 ? 0 : 255);
        ramp.At(x, 0) = Grey(50 * x);
    }
    for (auto& p : uniform.Pixels()) p = 0x80402010;
    // The scalar values follow weights in 256ths, the SSE values weights in 128ths. For up at 2.1
    // the scalar weight is 537 - 512 = 25, and 255 * 25 / 256 truncates to 24; the SSE weight is
    // 12, and 255 * 12 / 128 truncates to 23. Just below 2 on the ramp, u + 1 rounds to 3 in
    // single precision, which fits the SSE value: (50 * 1 + 150 * 127) / 128 gives 149.
    struct Case {
        RecordingSurface* src;
        float u;
        int scalar, sse;
    } cases[] = {
        {&up, 2.1f, 24, 23},          {&down, 2.1f, 230, 231},   {&up, 2.99f, 252, 251},
        {&up, 2.5f, 127, 127},        {&down, 2.5f, 127, 127},   {&up, 2.75f, 191, 191},
        {&down, 2.75f, 63, 63},       {&up, 2.78125f, 199, 199}, {&up, 2.0f, 0, 0},
        {&up, std::nextafter(3.0f, 0.0f), 254, 253},
        {&down, std::nextafter(3.0f, 0.0f), 0, 1},
        {&ramp, std::nextafter(2.0f, 0.0f), 99, 149},
        {&ramp, 7.5f, 150, 150},      {&ramp, -0.25f, 0, 0},
        {&ramp, std::numeric_limits<float>::quiet_NaN(), 0, 0},
        {&ramp, 8388608.0f, 0, 150},  // scalar: u * 256 truncates to INT_MIN
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrawOne(2, *c.src, c.u, 0, 0), Grey(c.scalar)) << c.u;
        EXPECT_EQ(DrawOne(6, *c.src, c.u, 0, 0), Grey(c.sse)) << c.u;
    }
    // The weights must add up to the full scale: if they fell short, equal neighbours would come
    // out darker. The four channels differ, so a swapped channel would show as well.
    for (float u : {0.3f, 1.7f, 2.9f, -5.0f, 100.0f})
        for (unsigned key : {2u, 6u}) EXPECT_EQ(DrawOne(key, uniform, u, u / 2, 0), 0x80402010u);
}

// Opaque white beside transparent black at half weight, and the vertical
// weighting at the left column; colour modulation comes before the filter.
TEST(DrawQuadFilter, StraightAlphaAndModulationFirst) {
    RecordingSurface pair(2, 1), square(2, 2), mod(4, 1);
    // Colour is not weighted by alpha, so the hidden black of the transparent texel darkens the
    // result: all four channels become 255 * 128 / 256, truncated to 127.
    pair.At(0, 0) = 0xFFFFFFFF;
    pair.At(1, 0) = 0;
    for (unsigned key : {2u, 6u}) EXPECT_EQ(DrawOne(key, pair, 0.5f, 0, 0), Grey(127));

    for (auto& p : square.Pixels()) p = 0xFFFFFFFF;
    // Black but opaque, so the colour halves between the rows. Alpha is masked off below because
    // multiply 255 lowers it in the colour keys.
    square.At(0, 1) = 0xFF000000;
    for (unsigned key : {2u, 6u}) EXPECT_EQ(DrawOne(key, square, 0, 0.5f, 0) & 0xFFFFFF, Grey(127, 0)) << key;
    for (unsigned key : {3u, 7u})
        EXPECT_EQ(DrawOne(key, square, 0, 0.5f, 0, 255, {255, 255, 255, 255}, {0, 0, 0, 0}) & 0xFFFFFF, Grey(127, 0));

    // The order shows because the add saturates. Colour first turns 100 into 99 + 200, held at
    // 255, and 0 into 200, and their mean truncates to 227. Filtering first would give 50, then 49
    // + 200 = 249.
    mod.At(2, 0) = Grey(100);
    mod.At(3, 0) = Grey(0);
    for (unsigned key : {3u, 7u})
        EXPECT_EQ(DrawOne(key, mod, 2.5f, 0, 0, 255, {255, 255, 255, 255}, {200, 200, 200, 200}), Grey(227)) << key;
}

TEST(DrawQuadColour, WorkedTexelAndEdgeValuesSameInBothForms) {
    RecordingSurface texel(1, 1);
    texel.At(0, 0) = 10u | 200u << 8 | 255u << 16 | 128u << 24;
    // Each channel is t * m / 256, truncated, plus the add. Red is 255 * 255 / 256 = 254, green
    // 100 + 10, blue 2 + 20 and alpha 127, which also fixes the order of QuadColor as red, green,
    // blue, alpha.
    const uint32_t want = 22u | 110u << 8 | 254u << 16 | 127u << 24;
    for (unsigned key : {1u, 5u}) EXPECT_EQ(DrawOne(key, texel, 0, 0, 0, 255, {255, 128, 64, 255}, {0, 10, 20, 0}), want);

    // The sum saturates at 255, but the multiplier keeps only its low byte: 256 acts as 0, 300 as
    // 44 (255 * 44 / 256 = 43) and -1 as 255.
    struct Case {
        int t, m, a, out;
    } cases[] = {{255, 255, 0, 254}, {128, 255, 0, 127}, {1, 255, 0, 0},   {0, 255, 1, 1},   {200, 255, 1, 200},
                 {255, 128, 0, 127}, {128, 128, 0, 64},  {77, 0, 33, 33},  {9, 77, 255, 255}, {255, 256, 0, 0},
                 {255, 300, 0, 43},  {255, -1, 0, 254},  {0, 0, 0, 0}};
    for (const Case& c : cases) {
        texel.At(0, 0) = Grey(c.t);
        for (unsigned key : {1u, 5u})
            EXPECT_EQ(DrawOne(key, texel, 0, 0, 0, 255, {c.m, c.m, c.m, c.m}, {c.a, c.a, c.a, c.a}), Grey(c.out))
                << c.t << " " << c.m << " " << c.a;
    }
}

// t.c over d.c at each rate; the destination's alpha byte stays.
TEST(DrawQuadComposite, BlendRateTable) {
    // Each value is (t * rate + d * (256 - rate)) / 256, truncated once after the sum. 200 over
    // 100 at rate 64 is (12800 + 19200) / 256 = 125. At rate 1, truncating each product separately
    // would give 99 instead of 100.
    const int rates[] = {1, 64, 128, 192, 255};
    const int pairs[][2] = {{255, 0}, {0, 255}, {200, 100}, {100, 200}, {1, 0}, {0, 1}};
    const int want[5][6] = {{0, 254, 100, 199, 0, 0},
                            {63, 191, 125, 175, 0, 0},
                            {127, 127, 150, 150, 0, 0},
                            {191, 63, 175, 125, 0, 0},
                            {254, 0, 199, 100, 0, 0}};
    RecordingSurface src(1, 1);
    for (int r = 0; r < 5; ++r)
        for (int p = 0; p < 6; ++p)
            for (unsigned key : {32u, 36u}) {
                // The source alpha of 17 must have no effect on these keys, which weigh by rate
                // alone.
                src.At(0, 0) = Grey(pairs[p][0], 17);
                EXPECT_EQ(DrawOne(key, src, 0, 0, Grey(pairs[p][1], 99), rates[r]), Grey(want[r][p], 99))
                    << key << " rate " << rates[r] << " " << pairs[p][0] << " over " << pairs[p][1];
            }
    // White over black at rate 255 through multiply 255: 253.
    src.At(0, 0) = Grey(255);
    // Two truncations in a row: the multiply makes 254 of 255, then 254 * 255 / 256 gives 253.
    for (unsigned key : {33u, 37u}) EXPECT_EQ(DrawOne(key, src, 0, 0, Grey(0), 255, {255, 255, 255, 255}), Grey(253, 0));
}

// Rates outside 1..255 never reach the members from the sprite engine; they
// are held to 0..255.
TEST(DrawQuadComposite, RateOutsideTheRangeIsHeld) {
    RecordingSurface src(1, 1);
    src.At(0, 0) = Grey(255);
    for (unsigned key : {32u, 36u, 96u, 100u}) {
        // Held at the ends, not cut to a byte: 1000 would otherwise act as 232 and give a darker
        // result than 255. On the line below, -7 acts as 0 and leaves the destination as it was.
        EXPECT_EQ(DrawOne(key, src, 0, 0, Grey(0, 9), 1000), DrawOne(key, src, 0, 0, Grey(0, 9), 255)) << key;
        EXPECT_EQ(DrawOne(key, src, 0, 0, Grey(40, 9), -7), Grey(40, 9)) << key;
    }
}

TEST(DrawQuadComposite, SourceAlphaBothForms) {
    // The scalar form weighs by alpha in 256ths, the SSE form by alpha / 2 in 128ths, which loses
    // the lowest bit. Alpha 3 with 255 over 0 gives 765 / 256 = 2 in the scalar form, but weight 1
    // and 255 / 128 = 1 in the SSE form. Alpha 1 has no effect at all in the SSE form.
    struct Case {
        int a, t, d, scalar, sse;
    } cases[] = {
        {0, 255, 0, 0, 0},       {0, 0, 255, 255, 255},   {1, 0, 255, 254, 255},   {1, 255, 0, 0, 0},
        {128, 255, 0, 127, 127}, {128, 0, 255, 127, 127}, {255, 255, 0, 254, 253}, {255, 0, 255, 0, 1},
        {255, 0, 127, 0, 0},     {2, 255, 0, 1, 1},       {3, 255, 0, 2, 1},
    };
    RecordingSurface src(1, 1);
    for (const Case& c : cases) {
        src.At(0, 0) = Grey(c.t, c.a);
        const uint32_t scalar = DrawOne(64, src, 0, 0, Grey(c.d, 77));
        const uint32_t sse = DrawOne(68, src, 0, 0, Grey(c.d, 77));
        EXPECT_EQ(scalar, Grey(c.scalar, 77)) << c.a << " " << c.t << " over " << c.d;
        // Alpha is left out here because the SSE form changes it; the cases below check it.
        EXPECT_EQ(sse & 0xFFFFFF, Grey(c.sse, 0)) << c.a << " " << c.t << " over " << c.d;
    }
    // The SSE form composites the destination's alpha as a colour.
    struct AlphaCase {
        int a, da, out;
    } alphas[] = {{255, 0, 253}, {255, 255, 255}, {255, 127, 254}, {255, 126, 253}, {128, 0, 64}, {0, 90, 90}};
    for (const AlphaCase& c : alphas) {
        src.At(0, 0) = Grey(0, c.a);
        EXPECT_EQ(DrawOne(68, src, 0, 0, Grey(0, c.da)) >> 24, uint32_t(c.out)) << c.a << " over " << c.da;
        EXPECT_EQ(DrawOne(64, src, 0, 0, Grey(0, c.da)) >> 24, uint32_t(c.da));
    }
    // Opaque white under multiply 255 composites with alpha 254 over black: 252.
    src.At(0, 0) = Grey(255);
    // Multiply 255 lowers colour and alpha alike to 254. 254 * 254 / 256 and 254 * 127 / 128 both
    // truncate to 252, so the forms agree here.
    for (unsigned key : {65u, 69u}) EXPECT_EQ(DrawOne(key, src, 0, 0, Grey(0)) & 0xFF, 252u) << key;
    // Filtered: white beside transparent black at half weight over black: 63 and 62.
    RecordingSurface pair(2, 1);
    pair.At(0, 0) = 0xFFFFFFFF;
    // Filtering leaves both colour and alpha at 127. The scalar form takes 127 * 127 / 256 = 63;
    // the SSE form below halves alpha to 63 and takes 127 * 63 / 128 = 62.
    EXPECT_EQ(DrawOne(66, pair, 0.5f, 0, 0xFF000000) & 0xFF, 63u);
    EXPECT_EQ(DrawOne(70, pair, 0.5f, 0, 0xFF000000) & 0xFF, 62u);
}

TEST(DrawQuadComposite, AlphaAndRateTableSameInBothForms) {
    // The weight is a * rate / 256, truncated, and is then used like a plain rate. 128 at rate 255
    // weighs 127, so 255 over 0 gives 255 * 127 / 256 = 126. 255 at rate 1 weighs 0 and leaves the
    // destination unchanged.
    struct Case {
        int a, rate;
        int out[4];
    } cases[] = {
        {0, 200, {0, 255, 100, 200}},    {255, 1, {0, 255, 100, 200}},   {128, 128, {63, 191, 125, 175}},
        {128, 255, {126, 128, 149, 150}}, {255, 128, {126, 128, 149, 150}}, {255, 255, {253, 1, 199, 100}},
    };
    const int pairs[][2] = {{255, 0}, {0, 255}, {200, 100}, {100, 200}};
    RecordingSurface src(1, 1);
    for (const Case& c : cases)
        for (int p = 0; p < 4; ++p)
            for (unsigned key : {96u, 100u}) {
                src.At(0, 0) = Grey(pairs[p][0], c.a);
                EXPECT_EQ(DrawOne(key, src, 0, 0, Grey(pairs[p][1], 33), c.rate), Grey(c.out[p], 33))
                    << key << " a " << c.a << " rate " << c.rate;
            }
    // Modulated alpha: 255 through multiply 255 weighs 253 at rate 255; add alpha 255 makes alpha 0 weigh 254.
    src.At(0, 0) = Grey(255, 255);
    // Colour and alpha are both 254 after the multiply. The weight is 254 * 255 / 256 = 253, and
    // 254 * 253 / 256 gives 251.
    for (unsigned key : {97u, 101u}) EXPECT_EQ(DrawOne(key, src, 0, 0, Grey(0), 255) & 0xFF, 251u);
    src.At(0, 0) = 0x00FFFFFF;
    // Multiply 256 acts as 0, so the colour comes from the add alone: 255 at weight 254 gives 253.
    // Alpha must be modulated before it is used as a weight, or its 0 would draw nothing.
    for (unsigned key : {97u, 101u})
        EXPECT_EQ(DrawOne(key, src, 0, 0, Grey(0, 5), 255, {256, 256, 256, 255}, {255, 255, 255, 255}),
                  Grey(253, 5));
    // Filtered alpha: 127 at rate 255 weighs 126: 62 over black, 192 over white.
    RecordingSurface pair(2, 1);
    pair.At(0, 0) = 0xFFFFFFFF;
    EXPECT_EQ(DrawOne(98, pair, 0.5f, 0, 0xFF000000), 0xFF000000u | Grey(62, 0));
    // (127 * 126 + 255 * 130) / 256 is exactly 192.
    EXPECT_EQ(DrawOne(98, pair, 0.5f, 0, 0xFFFFFFFF), 0xFF000000u | Grey(192, 0));
}

// ---- perspective ----
Quad PerspectiveExample() {
    Quad q;
    q.c[0] = {1, 1, 0, 1};
    q.c[1] = {9, 1, 0, 4};
    q.c[2] = {1, 7, 0, 1};
    q.c[3] = {9, 7, 0, 4};
    q.t[0] = {0, 0};
    q.t[1] = {4, 0};
    q.t[2] = {0, 4};
    q.clip = {0, 0, 16, 16};
    q.tables = &Tables();
    return q;
}

TEST(DrawQuadPerspective, TopRowColumns) {
    const int columns[] = {0, 0, 0, 0, 0, 1, 1, 2, 3};
    for (unsigned key : {16u, 20u, 24u, 28u}) {
        RecordingSurface src(4, 4), dst(16, 16);
        FillCoded(src, 4, 4);
        Draw(key, PerspectiveExample(), &dst, &src);
        for (int x = 1; x <= 9; ++x) EXPECT_EQ(dst.At(x, 1), Coded(columns[x - 1], 0)) << key << " x " << x;
    }
    RecordingSurface src(4, 4), dst(16, 16);
    FillCoded(src, 4, 4);
    Draw(0, PerspectiveExample(), &dst, &src);
    // Halfway across, the affine mapping gives u = 2, where the perspective keys are still at 0.8
    // and take texel 0.
    EXPECT_EQ(dst.At(5, 1), Coded(2, 0));  // the affine sibling
}

TEST(DrawQuadPerspective, ZeroQTakesTexelZero) {
    for (int corner = 0; corner < 3; ++corner)
        for (unsigned key : {16u, 20u, 24u, 28u}) {
            RecordingSurface src(4, 4), dst(16, 16);
            FillCoded(src, 4, 4);
            // A value no coded texel has, so every drawn pixel must have come from texel (0, 0).
            // The count at the end makes sure that the loop had pixels to check.
            src.At(0, 0) = 0x12345678;
            Quad q = PerspectiveExample();
            q.c[corner].q = 0;
            Draw(key, q, &dst, &src);
            int drawn = 0;
            for (uint32_t p : dst.Pixels()) {
                if (!p) continue;
                EXPECT_EQ(p, 0x12345678u) << key;
                ++drawn;
            }
            EXPECT_GT(drawn, 40);
        }
}

// The pixel-exact perspective mapping: the SSE form moves by one texel exactly
// when its estimate of 1/1 lies below 1.
template <float (*F)(float)>
struct EstimateEachLane {
    static float Estimate(float s) { return F(s); }
    static __m128 Estimate4(__m128 s) {
        // _mm_store_ps and _mm_load_ps need an address aligned to 16 bytes.
        alignas(16) float v[4];
        _mm_store_ps(v, s);
        for (float& x : v) x = F(x);
        return _mm_load_ps(v);
    }
};
float Exact(float s) { return 1.0f / s; }
// One float step below the rounded quotient, the smallest error an estimate can have on that side.
float Low(float s) { return std::nextafter(1.0f / s, 0.0f); }
using ExactReciprocal = EstimateEachLane<Exact>;
using LowReciprocal = EstimateEachLane<Low>;

TEST(DrawQuadPerspective, WholeNumberMappingAndTheEstimate) {
    RecordingSurface src(16, 16);
    FillCoded(src, 16, 16);
    Quad q = Rect(0, 0, 16, 16, 0, 0, 16, 16, 32, 32);
    // z is set to show that it plays no part in the mapping; q stays 1 at all corners, so the true
    // reciprocal is 1 everywhere.
    q.c[1].z = 5;
    RecordingSurface scalar(32, 32), exact(32, 32), low(32, 32);
    Draw(16, q, &scalar, &src);
    quad::DrawQuadMember<20, ExactReciprocal>(q.Args(&exact, &src));
    quad::DrawQuadMember<20, LowReciprocal>(q.Args(&low, &src));
    for (int y = 0; y <= 16; ++y)
        for (int x = 0; x <= 16; ++x) {
            EXPECT_EQ(scalar.At(x, y), Coded(std::min(x, 15), std::min(y, 15))) << x << "," << y;
            EXPECT_EQ(exact.At(x, y), scalar.At(x, y)) << x << "," << y;
            // An estimate just under 1 puts a whole coordinate x slightly below x, and truncation
            // gives x - 1. Zero stays zero, so the first column and row do not move, and column 16
            // lands on 15 without clamping.
            EXPECT_EQ(low.At(x, y), Coded(x ? std::min(x - 1, 15) : 0, y ? std::min(y - 1, 15) : 0)) << x << "," << y;
        }
}

// The hardware estimate stays within its error bound, with its special values.
TEST(DrawQuadPerspective, HardwareEstimateBound) {
    // Steps by a constant factor, so small and large values are covered alike. e is a double,
    // which holds the product of two floats exactly, so the check adds no rounding of its own.
    for (float s = 0.001f; s < 4000.0f; s *= 1.0137f) {
        const double e = quad::HardwareReciprocal::Estimate(s);
        EXPECT_LE(std::abs(e * s - 1.0), 1.5 / 4096) << s;
    }
    EXPECT_TRUE(std::isinf(quad::HardwareReciprocal::Estimate(0.0f)));
    EXPECT_TRUE(std::isnan(quad::HardwareReciprocal::Estimate(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(quad::HardwareReciprocal::Estimate(std::numeric_limits<float>::infinity()), 0.0f);
}

// ---- the SSE forms ----
// Row 25 from double-precision intermediates, row 24 from single roundings.
TEST(DrawQuadSIMD, RowStartRoundingExample) {
    RecordingSurface src(64, 64), scalar(16, 16), sse(16, 16);
    FillCoded(src, 64, 64);
    Quad q;
    q.c[0] = {0, 2, 0, 1};
    q.c[1] = {9, 2, 0, 1};
    q.c[2] = {0, 6, 0, 1};
    q.c[3] = {9, 6, 0, 1};
    // From 28.3 to 15.1 over four rows is -3.3 a row, which puts v at row 3 on 25 almost exactly.
    // The last bit of rounding then decides between texel rows 25 and 24.
    q.t[0] = {13.6f, 28.3f};
    q.t[1] = {22.3f, 26.7f};
    q.t[2] = {13.5f, 15.1f};
    q.clip = {0, 0, 16, 16};
    q.tables = &Tables();
    Draw(0, q, &scalar, &src);
    Draw(4, q, &sse, &src);
    // Green holds the source row, so this reads which row was sampled.
    EXPECT_EQ(scalar.At(0, 3) >> 8 & 255, 25u);
    EXPECT_EQ(sse.At(0, 3) >> 8 & 255, 24u);
    int differ = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) differ += scalar.At(x, y) != sse.At(x, y);
    // Only that one pixel sits close enough to a texel border; elsewhere in the quad the two ways
    // of rounding truncate to the same texel.
    EXPECT_EQ(differ, 1);
}

}  // namespace
}  // namespace dravel
