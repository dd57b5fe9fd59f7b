// The clipping routines: the worked cases, then extreme script values, which
// must either be refused or come back inside the surfaces.
#include "graph/drawgraph/clip.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "graph/engine/surface_test_support.h"

namespace drawgraph {
namespace {

using graph::testing::GuardedSurface;

// Only the x axis varies; y is a fixed 10 rows that fit. The rows cover a cut at each near edge, a
// cut at the far edge, a start one past the last column, and widths of zero and below.
TEST(DrawGraphClip, BlockCases) {
    GuardedSurface d(100, 100, true, true), s(100, 100, true, true);
    struct Case {
        int dx, sx, w;
        bool ok;
        int dx2, sx2, w2;
    } cases[] = {
        {-10, 0, 50, true, 0, 10, 40}, {0, -10, 50, true, 10, 0, 40}, {90, 0, 50, true, 90, 0, 10},
        {100, 0, 50, false, 0, 0, 0},  {0, 0, 0, false, 0, 0, 0},     {0, 0, -3, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int dx = c.dx, dy = 0, sx = c.sx, sy = 0, w = c.w, h = 10;
        EXPECT_EQ(ClipBlock(&d, &s, dx, dy, sx, sy, w, h), c.ok) << c.dx << " " << c.sx << " " << c.w;
        // The resulting values are compared only on success, since the contract promises nothing
        // about them after a refusal.
        if (c.ok) {
            EXPECT_EQ((std::array{dx, sx, w}), (std::array{c.dx2, c.sx2, c.w2}));
        }
    }
    // The x axis fits here, so the refusal has to come from the zero height.
    int dx = 0, dy = 0, sx = 0, sy = 0, w = 5, h = 0;
    EXPECT_FALSE(ClipBlock(&d, &s, dx, dy, sx, sy, w, h));
    // The assignment h = 5 yields an lvalue that binds to the reference parameter and makes the
    // rectangle valid, leaving the null destination as the only reason to refuse.
    EXPECT_FALSE(ClipBlock(nullptr, &s, dx, dy, sx, sy, w, h = 5));
}

TEST(DrawGraphClip, AreaCases) {
    GuardedSurface d(100, 100, true, true);
    // Columns -5 to -1 lie wholly outside. One more column of width, tried next, reaches column 0
    // and leaves a width of 1.
    int x = -5, y = 0, w = 5, h = 5;
    EXPECT_FALSE(ClipArea(&d, x, y, w, h));
    x = -5, w = 6;
    ASSERT_TRUE(ClipArea(&d, x, y, w, h));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(w, 1);
}

// In the second row, cutting 50 of 200 destination columns drops 25 source columns, leaving 150
// from 75. The far edge then cuts 150 to 100 and 75 to 50, so the scale stays 2. In the last row
// the source ends before column 0 and nothing remains.
TEST(DrawGraphClip, StretchKeepsTheScale) {
    GuardedSurface d(100, 100, true, true), s(100, 100, true, true);
    struct Case {
        int dx, dw, sx, sw;
        bool ok;
        int dx2, dw2, sx2, sw2;
    } cases[] = {
        {0, 100, -10, 100, true, 10, 90, 0, 90},
        {-50, 200, 0, 100, true, 0, 100, 25, 50},
        {0, 200, 0, 100, true, 0, 100, 0, 50},
        {0, 100, -200, 100, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int dx = c.dx, dy = 0, dw = c.dw, dh = 10, sx = c.sx, sy = 0, sw = c.sw, sh = 10;
        EXPECT_EQ(ClipStretch(&d, dx, dy, dw, dh, &s, sx, sy, sw, sh), c.ok) << c.dx << " " << c.sx;
        if (c.ok) {
            EXPECT_EQ((std::array{dx, dw, sx, sw}), (std::array{c.dx2, c.dw2, c.sx2, c.sw2}));
        }
    }
    for (int bad : {0, -1}) {
        int dx = 0, dy = 0, dw = 10, dh = bad, sx = 0, sy = 0, sw = 10, sh = 10;
        EXPECT_FALSE(ClipStretch(&d, dx, dy, dw, dh, &s, sx, sy, sw, sh));
        // The height is made valid again so that the source width alone causes the second refusal.
        dh = 10, sw = bad;
        EXPECT_FALSE(ClipStretch(&d, dx, dy, dw, dh, &s, sx, sy, sw, sh));
    }
}

TEST(DrawGraphClip, LineCases) {
    GuardedSurface d(10, 10, true, true);
    int x0 = -5, y0 = 0, x1 = 5, y1 = 10;
    ASSERT_TRUE(ClipLine(&d, x0, y0, x1, y1));
    EXPECT_EQ((std::array{x0, y0, x1, y1}), (std::array{0, 5, 4, 9}));
    // The first, second and fourth segments lie wholly beyond one edge and fail the early test.
    // The third passes it: the x cut gives (0, -2)-(3, -5), then the y cuts move both ends to x =
    // -2, which the final range test refuses.
    for (auto seg : {std::array{-5, 0, -1, 9}, std::array{0, 10, 9, 12}, std::array{-5, 3, 3, -5} /* crosses only the corner region */,
                     std::array{10, 0, 10, 9}}) {
        int a = seg[0], b = seg[1], c = seg[2], e = seg[3];
        EXPECT_FALSE(ClipLine(&d, a, b, c, e)) << seg[0] << "," << seg[1] << " " << seg[2] << "," << seg[3];
    }
}

TEST(DrawGraphClip, LevelClamp) {
    // 255 and 256 sit on either side of the upper limit, and the int limits show that the clamp
    // does no arithmetic that could wrap.
    const int in[] = {-1, 0, 255, 256, 1000, INT_MIN, INT_MAX}, out[] = {0, 0, 255, 255, 255, 0, 255};
    for (size_t k = 0; k < std::size(in); ++k) {
        int v = in[k];
        ClampLevel(v);
        EXPECT_EQ(v, out[k]) << in[k];
    }
}

// Values near the int limits: wrapped 32-bit sums would pass the tests and
// hand an engine a rectangle outside its surface.
TEST(DrawGraphClip, ExtremeValuesStayInside) {
    // All four sizes differ, so mixing up width and height, or source and destination, would break
    // the bounds below.
    GuardedSurface d(37, 23, true, true), s(19, 41, true, true);
    // 46341 is the smallest int whose square exceeds INT_MAX, and 65536 squared is 2^32, which
    // wraps to 0 in 32 bits. 18 and 36 are the last columns of the two surfaces.
    const int edges[] = {INT_MIN, INT_MIN + 1, -65536, -46341, -1, 0, 1, 18, 36, 46341, 65536, INT_MAX - 1, INT_MAX};
    // The fixed seed repeats the same sequence, so a failure can be reproduced.
    std::mt19937 rng(11);
    // About two picks in three are edge values; the others run from -100 to 99, where partial
    // overlaps are common.
    auto pick = [&] { return rng() % 3 ? edges[rng() % std::size(edges)] : int(rng() % 200) - 100; };
    for (int n = 0; n < 200000; ++n) {
        int v[8];
        for (int& x : v) x = pick();
        int dx = v[0], dy = v[1], sx = v[2], sy = v[3], w = v[4], h = v[5];
        if (ClipBlock(&d, &s, dx, dy, sx, sy, w, h)) {
            ASSERT_TRUE(dx >= 0 && dy >= 0 && sx >= 0 && sy >= 0 && w > 0 && h > 0);
            // The sums are widened so that the check itself cannot wrap and hide a bad result.
            ASSERT_TRUE(int64_t(dx) + w <= 37 && int64_t(dy) + h <= 23 && int64_t(sx) + w <= 19 &&
                        int64_t(sy) + h <= 41);
        }
        int x = v[0], y = v[1], aw = v[2], ah = v[3];
        if (ClipArea(&d, x, y, aw, ah)) {
            ASSERT_TRUE(x >= 0 && y >= 0 && aw > 0 && ah > 0 && int64_t(x) + aw <= 37 && int64_t(y) + ah <= 23);
        }
        int a = v[0], b = v[1], c = v[2], e = v[3], f = v[4], g = v[5], k = v[6], l = v[7];
        // Testing c > 0 first meets the caller's duty to pass a positive destination width.
        if (c > 0 && ClipStretch(&d, a, b, c, e, &s, f, g, k, l)) {
            ASSERT_TRUE(a >= 0 && b >= 0 && c > 0 && e > 0 && int64_t(a) + c <= 37 && int64_t(b) + e <= 23 &&
                        f >= 0 && g >= 0 && k > 0 && l > 0 && int64_t(f) + k <= 19 && int64_t(g) + l <= 41)
                << v[0] << " " << v[1] << " " << v[2] << " " << v[3] << " " << v[4] << " " << v[5] << " " << v[6]
                << " " << v[7];
        }
        int x0 = v[4], y0 = v[5], x1 = v[6], y1 = v[7];
        // A refusal is accepted without question here, as for the other routines; only a true
        // result must have both ends inside.
        if (ClipLine(&d, x0, y0, x1, y1)) {
            ASSERT_TRUE(x0 >= 0 && x0 < 37 && x1 >= 0 && x1 < 37 && y0 >= 0 && y0 < 23 && y1 >= 0 && y1 < 23);
        }
    }
}

}  // namespace
}  // namespace drawgraph
