// Tables, component entries, the worked values of each family, blurs, and
// exhaustive channel checks of the forms that compute differently.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <random>
#include <vector>

#include "graph/engine/cgraph.h"
#include "graph/engine/surface_test_support.h"

namespace graph {
namespace {

using testing::GuardedSurface;
using testing::Layout;

struct FormGuard {
    explicit FormGuard(const char* f) { setenv("MOORVALE_CPU", f, 1); }
    ~FormGuard() { unsetenv("MOORVALE_CPU"); }
};

// All tests share one CGraph. Each call re-selects its form, so a reference from an earlier call
// changes form too; a caller must finish work in one form before asking for the next. The variable
// is set only around SetCPUExtensions, so that call is where the choice has to take effect.
CGraph& Engine(const char* form) {
    static CGraph g;
    // Init runs once, on the first call, but its result is checked on each call, so a failed Init
    // shows up in each test that uses the engine.
    static bool ready = g.Init();
    EXPECT_TRUE(ready);
    setenv("MOORVALE_CPU", form, 1);
    g.SetCPUExtensions(true);
    unsetenv("MOORVALE_CPU");
    return g;
}

// Bytes lie in the order blue, green, red, alpha, while the engine's colour arguments run red,
// green, blue: Fill with 1, 2, 3 is expected to read back as 3, 2, 1. Values are cut to their low
// eight bits.
void SetPixel(GuardedSurface& s, int x, int y, int b, int g, int r, int a) {
    uint8_t* p = s.Pixel(x, y);
    p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r), p[3] = uint8_t(a);
}
// Returns blue, green, red, alpha as ints, so that a failed comparison prints the whole pixel as
// numbers rather than characters.
std::vector<int> Px(GuardedSurface& s, int x, int y) {
    const uint8_t* p = s.Pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

TEST(Tables, HoldTheirFormulas) {
    CGraph& g = Engine("sse2");
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            // Adding half a unit before the division never changes the truncated quotient, because
            // 2ab + 1 is odd and cannot reach the next multiple of 510. For 128 and 255 it is
            // 65281 / 510 = 128, the same as 32640 / 255.
            ASSERT_EQ(g.Mul()[a][b], (2 * a * b + 1) / 510);
            ASSERT_EQ(g.Mul()[a][b], a * b / 255);
            ASSERT_EQ(g.Scr()[a][b], a + b - a * b / 255);
        }
    EXPECT_EQ(g.Mul()[255][255], 255);
    EXPECT_EQ(g.Mul()[128][255], 128);
    EXPECT_EQ(g.Mul()[1][255], 1);
    // 254 * 254 = 64516 lies one above 253 * 255, so a slightly low approximation of the division
    // would give 252 here.
    EXPECT_EQ(g.Mul()[254][254], 253);
    EXPECT_EQ(g.Scr()[0][0], 0);
    EXPECT_EQ(g.Scr()[255][0], 255);
    // 128 + 128 - 16384 / 255 = 256 - 64 = 192; the product is truncated before it is subtracted.
    EXPECT_EQ(g.Scr()[128][128], 192);
    // 510 is the largest sum of two bytes, so the table has to answer for each index from 0 to 510
    // inclusive.
    for (int i = 0; i <= 510; ++i) ASSERT_EQ(g.Clamp()[i], std::min(i, 255));
    // The three values fit 16 * i - 1: entry 0 is negative, so the table's element type must be
    // signed and wider than a byte to hold both -1 and 255.
    EXPECT_EQ(g.Step()[0], -1);
    EXPECT_EQ(g.Step()[1], 15);
    EXPECT_EQ(g.Step()[16], 255);
    // The rows lie in one block of 65,536 bytes.
    for (int a = 0; a < 256; ++a) ASSERT_EQ(g.Mul()[a], g.Mul()[0] + 256 * a);
}

// The identity the vectorised table forms rely on.
TEST(Tables, DivisionBy255Identity) {
    // The range covers each 16-bit value, beyond the largest byte product of 65025. The product
    // needs 64 bits in this check: 65535 * 0x8081 is 2155904895, which is past the range of a
    // signed 32-bit int.
    for (int x = 0; x <= 65535; ++x) ASSERT_EQ(x / 255, (int64_t(x) * 0x8081) >> 23) << x;
}

// CreateComponent has to come first, and the object lives until DestroyComponent, not until a
// Release that returns 0: the loop goes on using g after such a Release, and so does Init.
TEST(Component, OneEngineForThreeIdentifiers) {
    ASSERT_TRUE(CreateComponent());
    IGraph3* g = GetInterface(IID_Graph3);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GetInterface(IID_Graph), g);
    EXPECT_EQ(GetInterface(IID_Graph2), g);
    // An identifier that this component does not serve gives null rather than the engine pointer.
    EXPECT_EQ(GetInterface(IID_SurfaceFactoryShared), nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g->AddRef(), 1);
        EXPECT_EQ(g->Release(), 0);
    }
    EXPECT_TRUE(g->Init());
    EXPECT_TRUE(g->Init());  // again, in fresh storage
    DestroyComponent();
    EXPECT_EQ(GetInterface(IID_Graph3), nullptr);
}

// One-pixel operations on fresh surfaces: {form, destination has AMap}.
struct One {
    // The constructor initialises d itself, so the default written here for d is not used; s keeps
    // its default and has an AMap in each case.
    GuardedSurface d{4, 1, true, true}, s{4, 1, true, true};
    One(bool dstHasAMap) : d(4, 1, true, dstHasAMap) {}
};

TEST(Copies, WorkedValues) {
    for (const char* form : {"scalar", "sse2"}) {
        CGraph& g = Engine(form);
        const bool sse2 = std::string(form) == "sse2";
        // Copy into a destination without AMap copies byte 3 in the SSE2 form only.
        for (bool hasAMap : {false, true}) {
            One o(hasAMap);
            SetPixel(o.s, 0, 0, 1, 2, 3, 77);
            SetPixel(o.d, 0, 0, 9, 9, 9, 5);
            g.Copy(&o.d, 0, 0, &o.s, 0, 0, 1, 1);
            EXPECT_EQ(Px(o.d, 0, 0), (std::vector<int>{1, 2, 3, (!hasAMap && sse2) ? 77 : 5})) << form;
        }
        One o(true);
        // This pixel matches the colour key 0, 0, 0 although its alpha is 1, so the key test must
        // look at the three colour bytes only. The next pixel differs in red alone and is copied,
        // with the destination's alpha left at 9.
        SetPixel(o.s, 0, 0, 0, 0, 0, 1);
        SetPixel(o.s, 1, 0, 0, 0, 1, 1);
        SetPixel(o.d, 0, 0, 9, 9, 9, 9);
        SetPixel(o.d, 1, 0, 9, 9, 9, 9);
        g.CopySprite(&o.d, 0, 0, &o.s, 0, 0, 2, 1, 0, 0, 0);
        EXPECT_EQ(Px(o.d, 0, 0), (std::vector<int>{9, 9, 9, 9}));
        EXPECT_EQ(Px(o.d, 1, 0), (std::vector<int>{0, 0, 1, 9}));
        // Key 256 acts as key 0.
        SetPixel(o.s, 0, 0, 0, 0, 0, 0);
        // Alpha 0 matches the wrapped key and is skipped, so pixel 0 still shows the 9 written
        // before CopySprite; alpha 3 does not match and is copied.
        SetPixel(o.s, 1, 0, 0, 0, 0, 3);
        g.SpriteCopyAMap(&o.d, 0, 0, &o.s, 0, 0, 2, 1, 256);
        EXPECT_EQ(o.d.Pixel(0, 0)[3], 9);
        EXPECT_EQ(o.d.Pixel(1, 0)[3], 3);
        // Under and Border with the same border both copy SA == border.
        SetPixel(o.s, 0, 0, 50, 50, 50, 100);
        SetPixel(o.d, 0, 0, 0, 0, 0, 0);
        g.CopyUseAMapUnder(&o.d, 0, 0, &o.s, 0, 0, 1, 1, 100);
        EXPECT_EQ(o.d.Pixel(0, 0)[0], 50);
        // The colour is cleared between the two calls, so that the 50 left by the Under copy
        // cannot satisfy the check on the Border copy.
        SetPixel(o.d, 0, 0, 0, 0, 0, 0);
        g.CopyUseAMapBorder(&o.d, 0, 0, &o.s, 0, 0, 1, 1, 100);
        EXPECT_EQ(o.d.Pixel(0, 0)[0], 50);
        // CopyBright 128 turns 255 into 128 and 1 into 0; 0 writes black.
        SetPixel(o.s, 0, 0, 255, 1, 200, 0);
        // Each channel is value * 128 / 255, truncated: 255 gives 128, 1 gives 0, and 200 gives
        // 25600 / 255 = 100.
        g.CopyBright(&o.d, 0, 0, &o.s, 0, 0, 1, 1, 128);
        EXPECT_EQ(Px(o.d, 0, 0), (std::vector<int>{128, 0, 100, 0}));
        g.CopyBright(&o.d, 0, 0, &o.s, 0, 0, 1, 1, 0);
        EXPECT_EQ(Px(o.d, 0, 0), (std::vector<int>{0, 0, 0, 0}));
    }
}

TEST(Blends, WorkedValues) {
    struct Case {
        const char* form;
        bool dstHasAMap;
        int want, wantA;  // BlendAMap of 255 over 0 at SA 255, destination alpha 40
    };
    // The scalar result is 255 * 255 / 256 = 254. The SIMD result first halves the alpha to 127,
    // giving 255 * 127 / 128 = 253. With an AMap the expected colour is 254 in each listed form
    // and destination alpha stays 40; without one, sse blends alpha as a fourth channel and sse2
    // writes 0.
    for (const Case& c : {Case{"scalar", false, 254, 40}, Case{"scalar", true, 254, 40}, Case{"mmx", false, 254, 40},
                          Case{"sse", false, 253, 40 + (255 - 40) * 127 / 128}, Case{"sse", true, 254, 40},
                          Case{"sse2", false, 253, 0}, Case{"sse2", true, 254, 40}}) {
        CGraph& g = Engine(c.form);
        One o(c.dstHasAMap);
        SetPixel(o.s, 0, 0, 255, 255, 255, 255);
        SetPixel(o.d, 0, 0, 0, 0, 0, 40);
        g.BlendAMap(&o.d, 0, 0, &o.s, 0, 0, 1, 1);
        EXPECT_EQ(Px(o.d, 0, 0), (std::vector<int>{c.want, c.want, c.want, c.wantA})) << c.form << c.dstHasAMap;
    }
    CGraph& g = Engine("sse2");
    One o(true);
    // Blend: rate 128 of 255 over 0.
    SetPixel(o.s, 0, 0, 255, 255, 255, 255);
    SetPixel(o.d, 0, 0, 0, 0, 0, 0);
    // The colour is 128 * 255 / 255 + 127 * 0 / 255 = 128. The source alpha of 255 does not reach
    // the destination, whose alpha stays 0.
    g.Blend(&o.d, 0, 0, &o.s, 0, 0, 1, 1, 128);
    EXPECT_EQ(Px(o.d, 0, 0), (std::vector<int>{128, 128, 128, 0}));
    // BlendWithAlphaMap rate 255: a copy in the scalar form, 253 in the SSE2 form.
    for (auto [form, want] : {std::pair{"scalar", 255}, {"sse2", 253}}) {
        // This is the same object as g above. The loop ends on sse2, so the calls on g after it
        // run in the SSE2 form again; reordering the list would change what they test.
        CGraph& e = Engine(form);
        SetPixel(o.d, 0, 0, 0, 0, 0, 0);
        e.BlendWithAlphaMap(&o.d, 0, 0, &o.s, 0, 0, 1, 1, 255);
        EXPECT_EQ(Px(o.d, 0, 0), (std::vector<int>{want, want, want, want})) << form;
    }
    // BlendUseAMapColor, border 100: 99 and 100 colour, 101 weight 239, 115 weight 15, 116 left.
    GuardedSurface d(6, 1, true, true), s(6, 1, true, true);
    const int sa[5] = {99, 100, 101, 115, 116};
    for (int i = 0; i < 5; ++i) {
        SetPixel(s, i, 0, 0, 0, 0, sa[i]);
        SetPixel(d, i, 0, 200, 200, 200, 7);
    }
    // Above the border the colour's weight is 255 - 16 * (SA - border), and pixels whose weight
    // would fall below 0 are left alone: 116 gives -1. The two products are truncated separately,
    // so SA 101 gives 12 + 28 = 40 and SA 115 gives 188 + 1 = 189.
    g.BlendUseAMapColor(&d, 0, 0, 5, 1, &s, 0, 0, 10, 20, 30, 100);
    EXPECT_EQ(Px(d, 0, 0), (std::vector<int>{30, 20, 10, 7}));
    EXPECT_EQ(Px(d, 1, 0), (std::vector<int>{30, 20, 10, 7}));
    EXPECT_EQ(d.Pixel(2, 0)[0], 16 * 200 / 255 + 239 * 30 / 255);
    EXPECT_EQ(d.Pixel(3, 0)[0], 240 * 200 / 255 + 15 * 30 / 255);
    EXPECT_EQ(Px(d, 4, 0), (std::vector<int>{200, 200, 200, 7}));
    // BlendAMapAlphaSrcBright at rate 255, SA 255, bright 128 equals BlendAMapBright 128.
    SetPixel(o.s, 0, 0, 255, 100, 3, 255);
    SetPixel(o.d, 0, 0, 9, 9, 9, 9);
    // At full rate and full alpha nothing of the destination colour remains: 100 * 128 / 255 = 50
    // and 3 * 128 / 255 = 1, while destination alpha 9 is kept.
    g.BlendAMapAlphaSrcBright(&o.d, 0, 0, &o.s, 0, 0, 1, 1, 255, 128);
    EXPECT_EQ(Px(o.d, 0, 0), (std::vector<int>{128, 50, 1, 9}));
    // BlendAddSatur of 200 and 100.
    SetPixel(o.s, 0, 0, 100, 100, 100, 0);
    SetPixel(o.d, 0, 0, 200, 200, 200, 0);
    g.BlendAddSatur(&o.d, 0, 0, &o.s, 0, 0, 1, 1);
    EXPECT_EQ(o.d.Pixel(0, 0)[0], 255);
}

TEST(Fills, WorkedValues) {
    for (const char* form : {"scalar", "sse2"}) {
        CGraph& g = Engine(form);
        const bool sse2 = std::string(form) == "sse2";
        for (bool hasAMap : {false, true}) {
            GuardedSurface d(3, 1, true, hasAMap);
            SetPixel(d, 0, 0, 0, 0, 0, 33);
            g.Fill(&d, 0, 0, 1, 1, 1, 2, 3);
            // The fill sets byte 3 to 255 only in the SSE2 form on a surface without an AMap;
            // otherwise the 33 put there beforehand must survive.
            EXPECT_EQ(Px(d, 0, 0), (std::vector<int>{3, 2, 1, (!hasAMap && sse2) ? 255 : 33}));
        }
        GuardedSurface d(3, 3, true, true);
        // The step is divided by the height and not by height - 1, so the end value is never
        // reached: three rows from 255 to 0 give 255, 170 and 85.
        g.FillAMapGradationUD(&d, 0, 0, 3, 3, 255, 0);
        EXPECT_EQ(d.Pixel(2, 0)[3], 255);
        EXPECT_EQ(d.Pixel(2, 1)[3], 170);
        EXPECT_EQ(d.Pixel(2, 2)[3], 85);
        GuardedSurface wide(256, 2, true, true);
        // The last of 256 columns holds 255 * 255 / 256 = 254, one short of the end value. Reading
        // row 1 shows that the gradient is repeated on rows after the first.
        g.FillAMapGradationLR(&wide, 0, 0, 256, 2, 0, 255);
        EXPECT_EQ(wide.Pixel(0, 1)[3], 0);
        EXPECT_EQ(wide.Pixel(255, 1)[3], 254);
        SetPixel(d, 0, 0, 200, 0, 255, 128);
        // Multiplying by 255 is not an identity here: 200 becomes 199 and 255 becomes 254, as with
        // value * 255 / 256. Zero stays zero and alpha is kept.
        g.FillMultiply(&d, 0, 0, 1, 1, 255, 255, 255);
        EXPECT_EQ(Px(d, 0, 0), (std::vector<int>{199, 0, 254, 128}));
        // The pixel's alpha is 128, equal to the border, and both the Over and the Under fill
        // replace it, so the border belongs to both sides.
        g.FillAMapOverBorder(&d, 0, 0, 1, 1, 7, 128);
        EXPECT_EQ(d.Pixel(0, 0)[3], 7);
        // The Over fill left alpha at 7; it is put back on the border so that the Under fill is
        // tested at equality too.
        d.Pixel(0, 0)[3] = 128;
        g.FillAMapUnderBorder(&d, 0, 0, 1, 1, 9, 128);
        EXPECT_EQ(d.Pixel(0, 0)[3], 9);
        GuardedSurface s(3, 1, true, true);
        SetPixel(s, 0, 0, 0, 0, 0, 20);
        d.Pixel(0, 0)[3] = 10;
        // 10 - 20 has to stop at 0 rather than wrap to 246; the addition below has to stop at 255
        // in the same way.
        g.SubDA_DAxSA(&d, 0, 0, &s, 0, 0, 1, 1);
        EXPECT_EQ(d.Pixel(0, 0)[3], 0);
        SetPixel(s, 0, 0, 0, 0, 0, 100);
        d.Pixel(0, 0)[3] = 200;
        g.AddDA_DAxSA(&d, 0, 0, &s, 0, 0, 1, 1);
        EXPECT_EQ(d.Pixel(0, 0)[3], 255);
        d.Pixel(0, 0)[3] = 0;
        // Screening 0 with 100 gives 0 + 100 - 0 = 100, by the formula checked for the Scr table.
        g.ScreenDA_DAxSA(&d, 0, 0, &s, 0, 0, 1, 1);
        EXPECT_EQ(d.Pixel(0, 0)[3], 100);
    }
}

// ---- Box blurs ----

int ClampedRadius(int r, int n) {
    // A radius below 1 becomes 1 and skips the upper limit, so the order of the tests matters for
    // short lines: on a line of two, radius 0 works as 1 but radius 1 works as 0. On a line of
    // ten, radius 7 becomes 10 / 2 - 1 = 4.
    if (r < 1)
        r = 1;
    else if (r >= n / 2)
        r = n / 2 - 1;
    // On a line of one pixel the upper limit is 0 / 1 rounded down less one, or -1; this raises it
    // to 0, a window of one pixel.
    return std::max(r, 0);
}

// Mean of the 2r + 1 window with the edge pixels repeated, for one line.
std::vector<int> BlurLine(const std::vector<int>& p, int radius) {
    const int n = int(p.size()), r = ClampedRadius(radius, n);
    std::vector<int> out(n);
    for (int i = 0; i < n; ++i) {
        int sum = 0;
        for (int k = i - r; k <= i + r; ++k) sum += p[std::clamp(k, 0, n - 1)];
        // The divisor is the full window even at the ends, because repeated edge pixels are
        // counted once per repeat. The sum is truncated only here, after all terms are added.
        out[i] = sum / (2 * r + 1);
    }
    return out;
}

// The expected image is built by summing each window afresh, so it shares no running sum with the
// engine. Even trials blur rows and odd trials columns, and the fixed seed makes a failing trial
// repeatable.
TEST(Blurs, MatchTheWindowMeanOnRandomRectangles) {
    CGraph& g = Engine("sse2");
    std::mt19937 rng(99);
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int t = 0; t < 300; ++t) {
        const bool rows = t % 2 == 0;
        const int w = uni(1, 30), h = uni(1, 12);
        // The range reaches below 1 and beyond half of many lines, so both limits of the radius
        // are exercised.
        const int radius = uni(-3, 20);
        GuardedSurface d(w + uni(0, 4), h + uni(0, 2), true, true, uni(0, 3) ? Layout::Standard : Layout::Tight);
        GuardedSurface s(w + uni(0, 4), h + uni(0, 2), true, true, uni(0, 3) ? Layout::Standard : Layout::Tight);
        d.Randomise(rng);
        s.Randomise(rng);
        const int dx = uni(0, d.GetWidth() - w), dy = uni(0, d.GetHeight() - h);
        const int sx = uni(0, s.GetWidth() - w), sy = uni(0, s.GetHeight() - h);
        // The expectation starts as a copy of the destination and only colour bytes inside the
        // rectangle are replaced. Comparing whole snapshots therefore also catches a changed alpha
        // byte or a write outside the rectangle.
        std::vector<uint8_t> want = d.Snapshot();
        const auto srcBefore = s.Snapshot();
        const int lines = rows ? h : w, len = rows ? w : h;
        for (int l = 0; l < lines; ++l)
            for (int c = 0; c < 3; ++c) {
                std::vector<int> p(len);
                for (int k = 0; k < len; ++k)
                    p[k] = srcBefore[rows ? s.Offset(sx + k, sy + l) + c : s.Offset(sx + l, sy + k) + c];
                const auto out = BlurLine(p, radius);
                for (int k = 0; k < len; ++k)
                    want[rows ? d.Offset(dx + k, dy + l) + c : d.Offset(dx + l, dy + k) + c] = uint8_t(out[k]);
            }
        if (rows)
            g.CopyWidthBlur(&d, dx, dy, &s, sx, sy, w, h, radius);
        else
            g.CopyHeightBlur(&d, dx, dy, &s, sx, sy, w, h, radius);
        ASSERT_EQ(want, d.Snapshot()) << (rows ? "rows " : "columns ") << w << "x" << h << " radius " << radius;
        ASSERT_EQ(srcBefore, s.Snapshot());
    }
}

TEST(Blurs, WorkedValues) {
    CGraph& g = Engine("sse2");
    // A white pixel in a black row of nine, radius 1: 85 in it and both neighbours.
    GuardedSurface s(9, 1, true, true), d(9, 1, true, true);
    // Only this pixel is written; the zeros expected further off rest on a new GuardedSurface
    // being black.
    SetPixel(s, 4, 0, 255, 255, 255, 0);
    for (int i = 0; i < 9; ++i) d.Pixel(i, 0)[3] = 66;
    g.CopyWidthBlur(&d, 0, 0, &s, 0, 0, 9, 1, 1);
    for (int i = 0; i < 9; ++i) {
        const int want = (i >= 3 && i <= 5) ? 85 : 0;
        EXPECT_EQ(Px(d, i, 0), (std::vector<int>{want, want, want, 66})) << i;
    }
    // Width 10 with radius 7 works as radius 4: a window of nine.
    GuardedSurface s10(10, 1, true, true), d10(10, 1, true, true);
    SetPixel(s10, 9, 0, 9 * 20, 0, 0, 0);
    g.CopyWidthBlur(&d10, 0, 0, &s10, 0, 0, 10, 1, 7);
    EXPECT_EQ(d10.Pixel(0, 0)[0], 0);   // window 0..4 (edge repeated) holds no bright pixel
    EXPECT_EQ(d10.Pixel(5, 0)[0], 20);  // window 1..9
    // The window is 5..13; pixel 9 is counted once for itself and four times as the repeated edge,
    // so the mean is 5 * 180 / 9 = 100.
    EXPECT_EQ(d10.Pixel(9, 0)[0], 5 * 180 / 9);
    // Radius 0 and below work as radius 1.
    g.CopyWidthBlur(&d, 0, 0, &s, 0, 0, 9, 1, -5);
    EXPECT_EQ(d.Pixel(3, 0)[0], 85);
    // Constant rows stay constant.
    for (int i = 0; i < 9; ++i) SetPixel(s, i, 0, 17, 200, 3, 0);
    // Radius 3 is below 9 / 2 = 4 and so stands. Seven equal values divided by seven must return
    // the value exactly, at the edges as well.
    g.CopyWidthBlur(&d, 0, 0, &s, 0, 0, 9, 1, 3);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Px(d, i, 0), (std::vector<int>{17, 200, 3, 66}));
}

// A one-pixel line with a radius of at least one would get radius -1 from the
// clamp; it is a plain copy instead, and touches nothing else.
TEST(Blurs, OnePixelLineIsACopy) {
    CGraph& g = Engine("sse2");
    for (int radius : {-1, 0, 1, 5, 1000}) {
        GuardedSurface s(1, 1, true, true, Layout::Tight), d(1, 1, true, true, Layout::Tight);
        SetPixel(s, 0, 0, 10, 20, 30, 40);
        SetPixel(d, 0, 0, 0, 0, 0, 99);
        g.CopyWidthBlur(&d, 0, 0, &s, 0, 0, 1, 1, radius);
        EXPECT_EQ(Px(d, 0, 0), (std::vector<int>{10, 20, 30, 99})) << radius;
        SetPixel(d, 0, 0, 0, 0, 0, 99);
        g.CopyHeightBlur(&d, 0, 0, &s, 0, 0, 1, 1, radius);
        EXPECT_EQ(Px(d, 0, 0), (std::vector<int>{10, 20, 30, 99})) << radius;
    }
    // Here the columns are one pixel long although the row has five, so the limit must follow the
    // blurred direction. The five distinct values would expose any mixing between neighbours in
    // the row.
    GuardedSurface s(5, 1, true, true, Layout::Tight), d(5, 1, true, true, Layout::Tight);
    for (int i = 0; i < 5; ++i) SetPixel(s, i, 0, 50 * i, 0, 0, 0);
    g.CopyHeightBlur(&d, 0, 0, &s, 0, 0, 5, 1, 3);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d.Pixel(i, 0)[0], 50 * i);
}

// ---- Exhaustive channel checks ----

// Every (source, destination, alpha) triple through BlendAMap, in each form:
// source colour = column, destination colour = row, source alpha = a.
TEST(Exhaustive, BlendAMapEveryForm) {
    GuardedSurface s(256, 256, true, true);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) SetPixel(s, x, y, x, x, x, 0);
    // Without an AMap the destination takes the forms that compute differently; with one, the
    // worked values above are the same for scalar, sse and sse2.
    GuardedSurface d(256, 256, true, false);
    for (const char* form : {"scalar", "sse", "sse2", "avx2"}) {
        CGraph& g = Engine(form);
        const std::string f = form;
        const int kind = f == "scalar" ? 0 : f == "sse" ? 1 : 2;  // scalar, MMX, SSE2 or AVX2 form
        for (int a = 0; a < 256; ++a) {
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) {
                    s.Pixel(x, y)[3] = uint8_t(a);
                    // The blend works in place, so the destination must be rebuilt for each alpha;
                    // otherwise the row number would no longer be the destination value. Its alpha
                    // byte also starts as the row number.
                    SetPixel(d, x, y, y, y, y, y);
                }
            g.BlendAMap(&d, 0, 0, &s, 0, 0, 256, 256);
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) {
                    const int diff = x - y;
                    // Negative differences round down, as an arithmetic shift does, whereas C++
                    // division rounds toward zero; hence the two branches. With source 0,
                    // destination 1 and alpha 1 the term is -((1 + 255) / 256) = -1, and the
                    // result is 0.
                    const int scalar = y + (diff >= 0 ? diff * a / 256 : -((-diff * a + 255) / 256));
                    const int half = a / 2;
                    // The alpha loses its lowest bit, so alphas 0 and 1 both leave the colour
                    // unchanged. The largest product, 255 * 127 = 32385, fits a signed 16-bit
                    // lane.
                    const int simd = y + (diff >= 0 ? diff * half / 128 : -((-diff * half + 127) / 128));
                    const int adiff = a - y;
                    // The MMX form treats byte 3 like a colour, moving the destination alpha
                    // toward the source alpha with that same alpha as weight.
                    const int mmxA = y + (adiff >= 0 ? adiff * half / 128 : -((-adiff * half + 127) / 128));
                    const uint8_t* p = d.Pixel(x, y);
                    const int wantC = kind == 0 ? scalar : simd;
                    const int wantA = kind == 0 ? y : kind == 1 ? mmxA : 0;
                    // Each form runs through 256 * 256 * 256 pixels, so the bytes are compared
                    // directly and a message is built only on a mismatch, which ends the test.
                    if (p[0] != wantC || p[1] != wantC || p[2] != wantC || p[3] != wantA)
                        FAIL() << form << " s " << x << " d " << y << " a " << a << ": " << int(p[0]) << "/"
                               << int(p[3]) << " want " << wantC << "/" << wantA;
                }
        }
    }
}

// The AVX2 form against the SSE2 form on random pixels, over widths and
// offsets that leave every mix of aligned blocks and single pixels, and over
// overlapping rectangles.
TEST(Forms, BlendAMapAVX2EqualsSSE2) {
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 here";
    std::mt19937 rng(7);
    auto fill = [&](GuardedSurface& g) {
        for (int y = 0; y < g.GetHeight(); ++y)
            for (int x = 0; x < g.GetWidth(); ++x) SetPixel(g, x, y, rng() & 255, rng() & 255, rng() & 255, rng() & 255);
    };
    GuardedSurface s(80, 12, true, true);
    fill(s);
    // An AVX2 register holds eight of these four-byte pixels, so the widths lie on and around
    // multiples of eight. The largest, 70 at offset 5, still ends inside the 80 columns.
    for (int w : {1, 3, 7, 8, 9, 15, 16, 17, 31, 33, 64, 70})
        for (int dx : {0, 1, 3, 5}) {
            GuardedSurface a(80, 12, true, false), b(80, 12, true, false);
            fill(a);
            // The second surface is copied rather than filled again, because another fill would
            // draw new random numbers and the two forms would start from different pixels.
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 80; ++x) std::copy_n(a.Pixel(x, y), 4, b.Pixel(x, y));
            // The source starts at column 2 while the destination offset varies, so the two rows
            // are often not aligned alike. Each call must finish before the next one switches the
            // shared engine.
            Engine("sse2").BlendAMap(&a, dx, 1, &s, 2, 0, w, 10);
            Engine("avx2").BlendAMap(&b, dx, 1, &s, 2, 0, w, 10);
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 80; ++x)
                    ASSERT_EQ(Px(a, x, y), Px(b, x, y)) << "w " << w << " dx " << dx << " at " << x << "," << y;
        }
    // One surface as source and destination, shifted by a pixel each way.
    for (int shift : {-1, 1}) {
        GuardedSurface a(80, 4, true, false), b(80, 4, true, false);
        fill(a);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 80; ++x) std::copy_n(a.Pixel(x, y), 4, b.Pixel(x, y));
        // With shift 1 each pixel written is also the source of the next one, so the result
        // depends on how many pixels are loaded before a store. The forms must agree on that as
        // well as on the arithmetic.
        Engine("sse2").BlendAMap(&a, 10 + shift, 0, &a, 10, 0, 40, 4);
        Engine("avx2").BlendAMap(&b, 10 + shift, 0, &b, 10, 0, 40, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 80; ++x) ASSERT_EQ(Px(a, x, y), Px(b, x, y)) << "shift " << shift;
    }
}

// Every (rate, source, destination) through Blend, whose table form is computed
// four pixels at a time.
TEST(Exhaustive, BlendEveryRate) {
    CGraph& g = Engine("sse2");
    GuardedSurface s(256, 256, true, true), d(256, 256, true, true);
    for (int rate = 0; rate < 256; ++rate) {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                // Green runs its source backwards and, in the next line, red its destination, so a
                // mix-up of channels changes the result instead of going unnoticed.
                SetPixel(s, x, y, x, 255 - x, x, 1);
                SetPixel(d, x, y, y, y, 255 - y, 200);
            }
        g.Blend(&d, 0, 0, &s, 0, 0, 256, 256, rate);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const uint8_t* p = d.Pixel(x, y);
                // Each product is truncated before the sum, so blending equal colours can darken
                // them: rate 128 of 1 over 1 gives 0 + 0 = 0. An expectation that divides the sum
                // once would be wrong.
                const int b = rate * x / 255 + (255 - rate) * y / 255;
                const int gg = rate * (255 - x) / 255 + (255 - rate) * y / 255;
                const int r = rate * x / 255 + (255 - rate) * (255 - y) / 255;
                if (p[0] != b || p[1] != gg || p[2] != r || p[3] != 200)
                    FAIL() << "rate " << rate << " s " << x << " d " << y;
            }
    }
}

// BlendAMapColor's SSE2 form against its table form and the formula, over
// every (alpha, colour, destination) triple: source alpha = column, each
// destination channel and alpha a different function of the row, and each
// colour channel a different function of the colour step, so every channel
// meets every colour value.
TEST(Exhaustive, BlendAMapColorFormsAgree) {
    GuardedSurface s(256, 256, true, true);
    // The source colours vary although the expected values never use them, so a form that reads
    // more than the source alpha is caught.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) SetPixel(s, x, y, 255 - x, y, x ^ 0x55, x);
    GuardedSurface d(256, 256, true, true);
    // The factors 7 and 13 are odd, so modulo 256 each channel still passes through all 256 values
    // over the rows, in a different order.
    auto dest = [](int y) { return std::vector<int>{y, 255 - y, (y * 7) & 255, (y * 13 + 5) & 255}; };
    auto fill = [&] {
        for (int y = 0; y < 256; ++y) {
            const auto v = dest(y);
            for (int x = 0; x < 256; ++x) SetPixel(d, x, y, v[0], v[1], v[2], v[3]);
        }
    };
    for (int c = 0; c < 256; ++c) {
        const int r = c, g = 255 - c, b = (c * 3 + 1) & 255;
        fill();
        // The scalar result is saved before the destination is refilled, because both forms blend
        // into the same surface and the second must start from the same contents.
        Engine("scalar").BlendAMapColor(&d, 0, 0, &s, 0, 0, 256, 256, r, g, b);
        const auto table = d.Snapshot();
        fill();
        Engine("sse2").BlendAMapColor(&d, 0, 0, &s, 0, 0, 256, 256, r, g, b);
        if (table != d.Snapshot()) FAIL() << "forms differ at colour step " << c;
        for (int y = 0; y < 256; ++y) {
            const auto v = dest(y);
            for (int a = 0; a < 256; ++a) {
                const int col[3] = {b, g, r};
                const uint8_t* p = d.Pixel(a, y);
                for (int k = 0; k < 3; ++k) {
                    // The shares are truncated one by one: alpha 128 with colour and destination
                    // both 100 gives 49 + 50 = 99.
                    const int want = (255 - a) * v[k] / 255 + col[k] * a / 255;
                    if (p[k] != want)
                        FAIL() << "channel " << k << " a " << a << " d " << v[k] << " col " << col[k] << ": "
                               << int(p[k]) << " want " << want;
                }
                if (p[3] != v[3]) FAIL() << "alpha byte changed at a " << a << " row " << y;
            }
        }
    }
}

// The same agreement on random surfaces: odd widths, rows that start off the
// 16-byte grid, tight rows, a destination with and without AMap, colour
// arguments outside a byte, and source and destination as one surface with
// overlapping rectangles.
TEST(RandomSurfaces, BlendAMapColorFormsAgree) {
    std::mt19937 rng(99);
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int t = 0; t < 400; ++t) {
        const int w = 2 * uni(0, 30) + 1, h = uni(1, 7);
        // Every fifth trial uses the destination as its own source.
        const bool same = t % 5 == 4;
        const Layout dl = uni(0, 2) == 0 ? Layout::Tight : Layout::Standard;
        const Layout sl = uni(0, 2) == 0 ? Layout::Tight : Layout::Standard;
        const int dw = w + uni(0, 5), dh = h + uni(0, 3), shift = 8 * uni(0, 1);
        const bool amap = uni(0, 1);
        const int sw = w + uni(0, 5), sh = h + uni(0, 3), sshift = 8 * uni(0, 1);
        const int dx = uni(0, dw - w), dy = uni(0, dh - h);
        // In a shared surface both rectangles must fit the destination's size, so the source
        // position is clamped to that. It lies at most two columns and one row away, which makes
        // most such rectangles overlap.
        const int sx = same ? std::clamp(dx + uni(-2, 2), 0, dw - w) : uni(0, sw - w);
        const int sy = same ? std::clamp(dy + uni(-1, 1), 0, dh - h) : uni(0, sh - h);
        const int r = uni(-300, 600), g = uni(0, 255), b = uni(0, 255);
        // The seed is drawn once per trial, outside the loop over the forms, so both forms get
        // identical starting contents.
        const unsigned seed = unsigned(rng());
        std::vector<uint8_t> got[2];
        int k = 0;
        for (const char* form : {"scalar", "sse2"}) {
            GuardedSurface dst(dw, dh, true, amap, dl, shift);
            GuardedSurface src(sw, sh, true, true, sl, sshift);
            std::mt19937 fill(seed);
            // Destination and source draw from one generator, so their order must be the same for
            // both forms.
            dst.Randomise(fill);
            src.Randomise(fill);
            GuardedSurface& from = same ? dst : src;
            const auto srcBefore = src.Snapshot();
            Engine(form).BlendAMapColor(&dst, dx, dy, &from, sx, sy, w, h, r, g, b);
            // When the source is the destination itself, writing into it is expected, so the check
            // applies to separate surfaces only.
            if (!same) {
                EXPECT_EQ(srcBefore, src.Snapshot()) << form << " wrote into its source";
            }
            got[k++] = dst.Snapshot();
        }
        // The forms are compared with each other and not with the formula, over the whole
        // snapshot, so a stray write by one form outside the rectangle also fails.
        ASSERT_EQ(got[0], got[1]) << "trial " << t << ": " << w << "x" << h << " at " << dx << "," << dy << " from "
                                  << sx << "," << sy << " same " << same << " amap " << amap;
    }
}

}  // namespace
}  // namespace graph
