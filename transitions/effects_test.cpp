// The effects' worked cases on an 800 x 600 view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "transitions/crossfade_row.h"
#include "transitions/effects.h"
#include "transitions/transition_test_support.h"

namespace viewtrans {
namespace {

using testing::Engines;
using testing::Pattern;
using testing::View;

// Gives every test fresh engines and an 800 x 600 view. engines_ is declared before v_, so it is
// built first and destroyed last, and the view can count on it throughout.
class Effects : public ::testing::Test {
protected:
    Engines engines_;
    View v_{800, 600};
    // Takes the weights from the product table in the transition's own context, so expected pixels
    // use its rounding and not a second formula.
    const uint8_t* T(int k) { return v_.T()->Context().product[k]; }
    // Pixel (x, y) of D is O and N mixed at level k.
    bool Mixed(int x, int y, int k) {
        // Level k is the weight of O and 255 - k that of N, so 254 is almost pure O and 1 almost
        // pure N. The three colour bytes are compared and alpha is left out.
        const uint8_t *d = v_.Px(v_.D(), x, y), *o = v_.Px(v_.O(), x, y), *n = v_.Px(v_.N(), x, y);
        for (int c = 0; c < 3; ++c)
            if (d[c] != uint8_t(T(k)[o[c]] + T(255 - k)[n[c]])) return false;
        return true;
    }
    bool RowIs(int y, ISurface* s) {
        for (int x = 0; x < 800; ++x)
            if (!v_.Same(x, y, s)) return false;
        return true;
    }
    bool ColumnIs(int x, ISurface* s) {
        for (int y = 0; y < 600; ++y)
            if (!v_.Same(x, y, s)) return false;
        return true;
    }
};

TEST_F(Effects, CrossFadeBlendsAt127ThroughTheEngine) {
    // 0.5 x 255 is 127.5, cut to 127, which is the blend level used for the expected picture
    // below.
    ASSERT_TRUE(v_.Frame(53, 0.5f));
    ISurface* want = testing::Factory()->CreatePixelOnly(800, 600, 32);
    IGraph3* g = graph::GetInterface(IID_Graph3);
    g->Copy(want, 0, 0, v_.O(), 0, 0, 800, 600);
    g->Blend(want, 0, 0, v_.N(), 0, 0, 800, 600, 127);
    // EXPECT and not ASSERT, so that a mismatch still reaches the Release below.
    EXPECT_EQ(testing::Pixels(v_.D()), testing::Pixels(want));
    want->Release();
}

TEST_F(Effects, CrossFadeTBBand) {
    // The band edge is (600 + 255) x 0.5 = 427.5, cut to 427. The 254 mixed rows before it, 173 to
    // 426, carry levels 1 to 254, since level = y - (b - 255).
    ASSERT_TRUE(v_.Frame(12, 0.5f));  // b = 427
    for (int y = 0; y < 173; ++y) ASSERT_TRUE(RowIs(y, v_.N())) << y;
    // Three columns stand for the row: both ends and one in the middle.
    for (int y = 173; y <= 426; ++y)
        for (int x : {0, 399, 799}) ASSERT_TRUE(Mixed(x, y, y - 172)) << y;
    for (int y = 427; y < 600; ++y) ASSERT_TRUE(RowIs(y, v_.O())) << y;
    // Early on the band starts at row 0 with level 255 - b.
    ASSERT_TRUE(v_.Frame(12, 0.1f));  // b = 85
    // With b = 85 the band would begin above the view, so row 0 already has level 0 - (85 - 255) =
    // 170.
    EXPECT_TRUE(Mixed(5, 0, 170));
    EXPECT_TRUE(Mixed(5, 84, 254));
    EXPECT_TRUE(RowIs(85, v_.O()));
}

TEST_F(Effects, CrossFadeBTBand) {
    ASSERT_TRUE(v_.Frame(13, 0.5f));  // b = 427, band rows 173.. at levels 254 down
    for (int y = 0; y < 173; ++y) ASSERT_TRUE(RowIs(y, v_.O())) << y;
    // The levels fall down the view here, from 254 at row 173 to 254 - 253 = 1 at row 426, because
    // N enters from the bottom.
    for (int y = 173; y < 427; ++y) ASSERT_TRUE(Mixed(7, y, 254 - (y - 173))) << y;
    for (int y = 427; y < 600; ++y) ASSERT_TRUE(RowIs(y, v_.N())) << y;
}

TEST_F(Effects, CrossFadeLRAndRLBands) {
    // The width takes the place of the height: (800 + 255) x 0.5 = 527.5, cut to 527, and 527 -
    // 254 = 273 is the first mixed column.
    ASSERT_TRUE(v_.Frame(45, 0.5f));  // b = 527: N left of 273, band to 526, O beyond
    EXPECT_TRUE(ColumnIs(272, v_.N()));
    EXPECT_TRUE(Mixed(273, 10, 1));
    EXPECT_TRUE(Mixed(526, 599, 254));
    EXPECT_TRUE(ColumnIs(527, v_.O()));
    EXPECT_TRUE(ColumnIs(799, v_.O()));

    // Fills the target with a known pattern first, so that pixels the effect leaves alone can be
    // told from pixels it wrote.
    Pattern(v_.D(), 7);
    const auto before = testing::Pixels(v_.D());
    ASSERT_TRUE(v_.Frame(46, 0.5f));  // b = 527: band from 273 at levels 254 down, N from 527
    // Type 46 does not touch the columns left of the band; the caller's pixels must survive there,
    // alpha included, hence four bytes compared.
    for (int y : {0, 300, 599})
        for (int x = 0; x < 273; ++x)
            ASSERT_EQ(std::memcmp(v_.Px(v_.D(), x, y), &before[size_t(y * 800 + x) * 4], 4), 0) << x;
    EXPECT_TRUE(Mixed(273, 3, 254));
    EXPECT_TRUE(Mixed(526, 3, 1));
    EXPECT_TRUE(ColumnIs(527, v_.N()));
}

TEST_F(Effects, MosaicCells) {
    Pattern(v_.D(), 7);
    const auto before = testing::Pixels(v_.D());
    // The cell grid has a line at the view's centre, so what is left over lands in the first
    // column and row. Columns then start at 0, 12, 109 and so on, rows at 0, 9, 106.
    ASSERT_TRUE(v_.Frame(6, 0.5f));  // cells of 97, the first 400 % 97 = 12 wide and 300 % 97 = 9 high
    const int k = 127;
    // Compares pixel (x, y) with the mix taken at the cell's top left pixel (x0, y0). Unlike
    // Mixed, k weighs N here: 127 for N and 128 for O.
    auto colourAt = [&](int x0, int y0, int x, int y) {
        const uint8_t *n = v_.Px(v_.N(), x0, y0), *o = v_.Px(v_.O(), x0, y0), *d = v_.Px(v_.D(), x, y);
        for (int c = 0; c < 3; ++c)
            if (d[c] != uint8_t(T(k)[n[c]] + T(255 - k)[o[c]])) return false;
        return true;
    };
    EXPECT_TRUE(colourAt(0, 0, 11, 8));
    EXPECT_TRUE(colourAt(12, 0, 12, 0));
    EXPECT_TRUE(colourAt(12, 9, 108, 105));
    EXPECT_TRUE(colourAt(12, 9, 12, 9));
    // Needs a pattern whose colours at the two cell corners differ; with a plain picture this
    // check would fail.
    EXPECT_FALSE(colourAt(12, 9, 109, 9));  // the next cell
    EXPECT_TRUE(colourAt(109, 9, 205, 105));
    // 12 + 8 x 97 = 788 and 9 + 6 x 97 = 591, so the last cell would run to column 884 and row 687
    // if it were not cut.
    EXPECT_TRUE(colourAt(788, 591, 799, 599));  // the last cells are cut at the edges
    // Alpha is never written by the effect.
    const auto after = testing::Pixels(v_.D());
    // Alpha is the fourth byte of each pixel, so the walk starts at 3 and steps by 4.
    for (size_t i = 3; i < after.size(); i += 4) ASSERT_EQ(after[i], before[i]);
}

TEST_F(Effects, ZoomInCrossFadeStretchesTheMiddleOfO) {
    ASSERT_TRUE(v_.Frame(48, 0.5f));
    // q = 0.25: a 600 x 450 rectangle at (100, 75) over the view, then N at 127.
    ISurface* want = testing::Factory()->CreatePixelOnly(800, 600, 32);
    IGraph3* g = graph::GetInterface(IID_Graph3);
    // The rectangle is 1 - 0.25 of each side, 600 x 450, and centred: (800 - 600) / 2 = 100 and
    // (600 - 450) / 2 = 75.
    g->CopyStretch(want, 0, 0, 800, 600, v_.O(), 100, 75, 600, 450);
    g->Blend(want, 0, 0, v_.N(), 0, 0, 800, 600, 127);
    EXPECT_EQ(testing::Colour(v_.D()), testing::Colour(want));
    want->Release();
}

TEST_F(Effects, BlockDissolve) {
    // Restarts the sequence, so the levels are the same on each run and the draw count below
    // covers Begin alone.
    ResetRandom();
    ASSERT_TRUE(v_.T()->Begin(24));
    // One draw for each table entry. The height is rounded up to a multiple of 16, 600 to 608,
    // while 800 already is one.
    EXPECT_EQ(RandomDraws(), 608u * 800u);
    const auto& levels = static_cast<CTransitionBlockDissolve*>(v_.T()->Effect())->Levels();
    EXPECT_EQ(levels.Height(), 608);
    EXPECT_EQ(levels.Width(), 800);
    ASSERT_TRUE(v_.T()->Update(v_.D(), 1.0f));
    int kept = 0;
    // 600 / 16 is 37, so the partial block row from 592 down is not checked.
    for (int by = 0; by < 600 / 16; ++by)
        for (int bx = 0; bx < 50; ++bx) {
            // The comparison is strict: at rate 1 the threshold is 255, and a block of level 255
            // is not below it and stays old.
            const bool old = levels[by][bx] == 255;
            kept += old;
            ASSERT_TRUE(v_.Same(bx * 16 + 15, by * 16 + 3, old ? v_.O() : v_.N()));
        }
    EXPECT_GT(kept, 0);  // some of the 1850 blocks draw 255 at this seed
    ASSERT_TRUE(v_.T()->Update(v_.D(), 0.5f));
    for (int by = 0; by < 37; ++by)
        for (int bx = 0; bx < 50; ++bx)
            ASSERT_TRUE(v_.Same(bx * 16, by * 16, levels[by][bx] < 127 ? v_.N() : v_.O()));
    EXPECT_TRUE(v_.T()->End());
}

TEST_F(Effects, BlindLRAtHalf) {
    // (800 + 224) x 0.5 = 512, already a multiple of 16, less 224 gives 288.
    ASSERT_TRUE(v_.Frame(8, 0.5f));  // x0 = 288
    for (int x = 0; x < 288; ++x) ASSERT_TRUE(ColumnIs(x, v_.N())) << x;
    // Fifteen slats of 16 columns, each one column less open than the one before: slat 0 shows 15
    // columns of N, slat 14 just one. They end at 288 + 240 = 528.
    for (int k = 0; k < 15; ++k) {
        const int x = 288 + 16 * k;
        for (int i = 0; i < 16; ++i) ASSERT_TRUE(ColumnIs(x + i, i < 15 - k ? v_.N() : v_.O())) << x + i;
    }
    for (int x = 528; x < 800; ++x) ASSERT_TRUE(ColumnIs(x, v_.O())) << x;
    ASSERT_TRUE(v_.Frame(8, 0.0f));
    // At rate 0 the slats start at -224, so the last one begins at column 0 with its single column
    // of N.
    EXPECT_TRUE(ColumnIs(0, v_.N()));
    EXPECT_TRUE(ColumnIs(1, v_.O()));
}

TEST_F(Effects, BlindTBAndTBLR) {
    ASSERT_TRUE(v_.Frame(7, 0.5f));  // y0 = ((412 + 15) & ~15) - 224 = 192
    EXPECT_TRUE(RowIs(191, v_.N()));
    EXPECT_TRUE(RowIs(192 + 14, v_.N()));
    EXPECT_TRUE(RowIs(192 + 15, v_.O()));
    ASSERT_TRUE(v_.Frame(9, 0.5f));
    // In the two-way blind N shows where either blind is open; O is left where both are shut, as
    // at (700, 500), past 528 across and 432 down.
    EXPECT_TRUE(v_.Same(100, 500, v_.N()));  // left of x0
    EXPECT_TRUE(v_.Same(700, 100, v_.N()));  // above y0
    EXPECT_TRUE(v_.Same(700, 500, v_.O()));
}

TEST_F(Effects, TurnPageAtAQuarter) {
    ASSERT_TRUE(v_.Frame(36, 0.25f));  // d = 400, count = 300
    for (int y = 0; y < 300; ++y) ASSERT_TRUE(RowIs(y, v_.O())) << y;
    for (int i : {0, 1, 150, 299}) {
        // n is the width of N uncovered in row y. At i = 150 it is 200: O up to column 399, the
        // turned page from 400 to 599 and N from 600 on.
        const int n = 400 * i / 300, y = 300 + i;
        for (int x = 0; x < 400; ++x) ASSERT_TRUE(v_.Same(x, y, v_.O())) << x;
        // The turned page is O read backwards on both axes from its bottom right corner, that is,
        // turned by 180 degrees.
        for (int x = 400; x < 800 - n; ++x)
            ASSERT_EQ(std::memcmp(v_.Px(v_.D(), x, y), v_.Px(v_.O(), 799 - (x - 400), 599 - i), 3), 0) << x;
        for (int x = 800 - n; x < 800; ++x) ASSERT_TRUE(v_.Same(x, y, v_.N())) << x;
    }
}

TEST_F(Effects, RotateOutAndIn) {
    Pattern(v_.D(), 7);
    const auto before = testing::Pixels(v_.D());
    ASSERT_TRUE(v_.Frame(20, 0.995f));
    // So close to its vanishing end neither effect writes a pixel, and the pattern must come
    // through unchanged.
    EXPECT_EQ(testing::Pixels(v_.D()), before);
    ASSERT_TRUE(v_.Frame(21, 0.0f));
    EXPECT_EQ(testing::Pixels(v_.D()), before);

    // Half size and turned by 180 degrees: (400 + dx, 300 + dy) shows O at (400 - 2dx, 300 - 2dy).
    ASSERT_TRUE(v_.Frame(20, 0.5f));
    for (auto [dx, dy] : {std::pair{0, 0}, {100, 0}, {0, 50}, {-150, -100}, {190, 140}}) {
        // Accepts a match one pixel off either way, as rotation and scaling may round to a
        // neighbour of the exact source.
        bool near = false;
        for (int ex = -1; ex <= 1; ++ex)
            for (int ey = -1; ey <= 1; ++ey)
                near |= std::memcmp(v_.Px(v_.D(), 400 + dx, 300 + dy), v_.Px(v_.O(), 400 - 2 * dx + ex, 300 - 2 * dy + ey),
                                    3) == 0;
        EXPECT_TRUE(near) << dx << "," << dy;
    }
    EXPECT_TRUE(v_.Same(0, 0, v_.N()));  // outside the shrunken picture
    EXPECT_TRUE(v_.Same(799, 599, v_.N()));
}

TEST_F(Effects, FlipsAreBlackHalfWay) {
    for (int type : {28, 29, 25, 26}) {
        // Half way is a turn of 90 degrees: the picture is edge-on, its height or width is 0, and
        // black is left.
        ASSERT_TRUE(v_.Frame(type, 0.5f));
        const auto c = testing::Colour(v_.D());
        EXPECT_TRUE(std::all_of(c.begin(), c.end(), [](uint8_t b) { return b == 0; })) << type;
    }
    // Just past half way the new picture shows as a thin band: a = 91.8,
    // g = (int)(cos a x 600) = -18, so 18 rows of N from row (600 - 18) / 2.
    ASSERT_TRUE(v_.Frame(28, 0.51f));
    std::vector<int> shown;
    for (int y = 0; y < 600; ++y) {
        const uint8_t* p = v_.Px(v_.D(), 400, y);
        // A row counts as shown when its pixel is not black, so N must have no black in column 400
        // of the band.
        if (p[0] | p[1] | p[2]) shown.push_back(y);
    }
    ASSERT_EQ(shown.size(), 18u);
    EXPECT_EQ(shown.front(), 291);
    EXPECT_EQ(shown.back(), 308);
}

TEST_F(Effects, ZoomStarReachAndEnds) {
    // Five points need a far larger star to cover the view than six do, hence the separate
    // reaches.
    EXPECT_NEAR(CTransitionZoomStar::Reach(800, 600, false), 1231.0f, 1.0f);
    EXPECT_NEAR(CTransitionZoomStar::Reach(800, 600, true), 693.0f, 1.0f);
    ASSERT_TRUE(v_.Frame(14, 0.0f));
    EXPECT_EQ(testing::Colour(v_.D()), testing::Colour(v_.O()));
    ASSERT_TRUE(v_.Frame(14, 1.0f));
    EXPECT_EQ(testing::Colour(v_.D()), testing::Colour(v_.N()));
    ASSERT_TRUE(v_.Frame(16, 1.0f));
    EXPECT_EQ(testing::Colour(v_.D()), testing::Colour(v_.N()));
    // Half way the star is there but does not reach the corners.
    ASSERT_TRUE(v_.Frame(14, 0.5f));
    EXPECT_TRUE(v_.Same(400, 300, v_.N()));
    EXPECT_TRUE(v_.Same(0, 0, v_.O()));
    EXPECT_TRUE(v_.Same(799, 599, v_.O()));
}

}  // namespace
}  // namespace viewtrans

namespace viewtrans {
namespace {

// The one-pass cross-fade gives what the engine's Copy and Blend give, alpha
// included, at every level and for rows of every length around the SIMD steps.
TEST(CrossFadeRow, EqualsCopyThenBlendAtEveryLevel) {
    // This test has no fixture, so it must hold the engines alive itself.
    testing::Engines engines;
    IGraph3* g = graph::GetInterface(IID_Graph3);
    for (int w : {1, 3, 4, 7, 8, 9, 15, 16, 17, 61}) {
        ISurface* o = testing::Factory()->CreatePixelOnly(w, 3, 32);
        ISurface* n = testing::Factory()->CreatePixelOnly(w, 3, 32);
        ISurface* want = testing::Factory()->CreatePixelOnly(w, 3, 32);
        ISurface* got = testing::Factory()->CreatePixelOnly(w, 3, 32);
        uint32_t s = 12345u + uint32_t(w);
        // Fills all four bytes of each pixel, alpha too. The generator wraps at 32 bits and bits
        // 23 to 30 are taken. Going through each row's address keeps the fill independent of the
        // pitch.
        for (ISurface* x : {o, n})
            for (int y = 0; y < 3; ++y)
                for (int i = 0; i < 4 * w; ++i) x->GetPixelAddress(0, y)[i] = uint8_t((s = s * 1103515245u + 12345u) >> 23);
        for (int k = 0; k < 256; ++k) {
            // Blend mixes into what is already there, so the expected picture must be copied
            // afresh from o for every level.
            g->Copy(want, 0, 0, o, 0, 0, w, 3);
            g->Blend(want, 0, 0, n, 0, 0, w, 3, k);
            for (int y = 0; y < 3; ++y) CrossFadeRow(got->GetPixelAddress(0, y), o->GetPixelAddress(0, y), n->GetPixelAddress(0, y), w, k);
            ASSERT_EQ(testing::Pixels(got), testing::Pixels(want)) << "w " << w << " k " << k;
        }
        for (ISurface* x : {o, n, want, got}) x->Release();
    }
}

}  // namespace
}  // namespace viewtrans
