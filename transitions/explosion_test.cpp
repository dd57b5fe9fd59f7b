// Pixel explosion, pixel fall and the shard explosion: their random draws,
// their ends and the pixel move rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "transitions/explosion.h"
#include "transitions/transition_test_support.h"

namespace viewtrans {
namespace {

using testing::Colour;
using testing::Engines;
using testing::Pattern;
using testing::View;

// The generator's sequence from the start, computed here on its own.
std::vector<int> Draws(size_t n) {
    std::vector<int> v(n);
    uint32_t s = 1;
    for (int& d : v) {
        s = s * 214013u + 2531011u;
        d = int((s >> 16) & 0x7FFF);
    }
    return v;
}

class Explosion : public ::testing::Test {
protected:
    Engines engines_;
};

TEST_F(Explosion, DrawCountsAndTables) {
    View v(800, 600);
    struct {
        int type;
        uint64_t draws;
    } cases[] = {{47, 480000}, {49, 960000}, {34, 510}};
    for (auto c : cases) {
        ResetRandom();
        ASSERT_TRUE(v.T()->Begin(c.type)) << c.type;
        EXPECT_EQ(RandomDraws(), c.draws) << c.type;
        ASSERT_TRUE(v.T()->Update(v.D(), 0.5f));
        EXPECT_EQ(RandomDraws(), c.draws) << "Draw takes none";
        if (c.type == 47) {
            auto* e = static_cast<CPixelMoveTransition*>(v.T()->Effect());
            EXPECT_EQ(e->Offsets().size(), 1600u);
            EXPECT_EQ(e->Centre(), 400);
        }
        if (c.type == 49) {
            auto* e = static_cast<CPixelMoveTransition*>(v.T()->Effect());
            EXPECT_EQ(e->Offsets().size(), 1200u);  // max(2h, w + 256)
            EXPECT_EQ(e->Centre(), 0);
        }
        if (c.type == 34) {
            auto* e = static_cast<CTransitionPolyExplosion*>(v.T()->Effect());
            EXPECT_EQ(e->Shards().size(), 128u);
        }
        EXPECT_TRUE(v.T()->End());
    }
    // A tall view sizes the explosion's offsets by its height.
    View tall(30, 50);
    ASSERT_TRUE(tall.T()->Begin(47));
    EXPECT_EQ(static_cast<CPixelMoveTransition*>(tall.T()->Effect())->Offsets().size(), 100u);
    EXPECT_EQ(static_cast<CPixelMoveTransition*>(tall.T()->Effect())->Centre(), 25);
    EXPECT_TRUE(tall.T()->End());
    ASSERT_TRUE(tall.T()->Begin(49));
    EXPECT_EQ(static_cast<CPixelMoveTransition*>(tall.T()->Effect())->Offsets().size(), 286u);
    EXPECT_TRUE(tall.T()->End());
}

// The targets come from the draws in pixel order: one per pixel for the
// explosion, two (x, then y) for the fall.
TEST_F(Explosion, TargetsFollowTheDrawOrder) {
    const int w = 40, h = 30;
    View v(w, h);
    const std::vector<int> d = Draws(2 * w * h);
    ResetRandom();
    ASSERT_TRUE(v.T()->Begin(47));
    auto* e = static_cast<CPixelMoveTransition*>(v.T()->Effect());
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            const int f = d[size_t(i * w + j)] % 9 + 8;
            ASSERT_EQ(e->TargetX()[i][j], w / 2 + ((j - w / 2) * f) / 8);
            ASSERT_EQ(e->TargetY()[i][j], h / 2 + ((i - h / 2) * f) / 8);
        }
    EXPECT_TRUE(v.T()->End());
    ResetRandom();
    ASSERT_TRUE(v.T()->Begin(49));
    e = static_cast<CPixelMoveTransition*>(v.T()->Effect());
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            const size_t n = size_t(2 * (i * w + j));
            ASSERT_EQ(e->TargetX()[i][j], j + d[n] % 256);
            ASSERT_EQ(e->TargetY()[i][j], h + d[n + 1] % h);
        }
    EXPECT_TRUE(v.T()->End());
}

// At rate 0.5 the offsets are exact quarters of 65536, so a pixel moves a
// quarter of the way to its target, rounded down: the frame is rebuilt here
// from that rule over the engine's cross-fade.
TEST_F(Explosion, PixelsMoveAQuarterOfTheWayAtHalfRate) {
    const int w = 64, h = 48;
    for (int type : {47, 49}) {
        View v(w, h);
        ResetRandom();
        ASSERT_TRUE(v.T()->Begin(type));
        ASSERT_TRUE(v.T()->Update(v.D(), 0.5f));
        auto* e = static_cast<CPixelMoveTransition*>(v.T()->Effect());
        ISurface* want = testing::Factory()->CreatePixelOnly(w, h, 32);
        IGraph3* g = graph::GetInterface(IID_Graph3);
        g->Copy(want, 0, 0, v.O(), 0, 0, w, h);
        g->Blend(want, 0, 0, v.N(), 0, 0, w, h, 127);
        const auto& T = v.T()->Context().product;
        auto floorDiv4 = [](int a) { return a >= 0 ? a / 4 : -((-a + 3) / 4); };
        int landed = 0;
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j) {
                const int m = j + floorDiv4(e->TargetX()[i][j] - j), t = i + floorDiv4(e->TargetY()[i][j] - i);
                if (m < 0 || m >= w || t < 0 || t >= h) continue;
                ++landed;
                uint8_t* p = want->GetPixelAddress(m, t);
                const uint8_t* s = v.Px(v.O(), j, i);
                for (int c = 0; c < 3; ++c) p[c] = uint8_t(T[127][p[c]] + T[128][s[c]]);
            }
        EXPECT_GT(landed, 0) << type;
        EXPECT_EQ(Colour(v.D()), Colour(want)) << type;
        want->Release();
        EXPECT_TRUE(v.T()->End());
    }
}

TEST_F(Explosion, Ends) {
    View v(800, 600);
    ASSERT_TRUE(v.Frame(47, 0.0f));
    EXPECT_EQ(Colour(v.D()), Colour(v.O()));
    ASSERT_TRUE(v.Frame(47, 1.0f));
    EXPECT_EQ(Colour(v.D()), Colour(v.N()));
    ASSERT_TRUE(v.Frame(49, 0.0f));
    EXPECT_EQ(Colour(v.D()), Colour(v.O()));
    ASSERT_TRUE(v.Frame(49, 1.0f));
    EXPECT_EQ(Colour(v.D()), Colour(v.N()));
    // Every shard in place at the plane's depth, unrotated: the shards
    // together are O, texel for pixel.
    ASSERT_TRUE(v.Frame(34, 0.0f));
    EXPECT_EQ(Colour(v.D()), Colour(v.O()));
    View small(64, 48);
    ASSERT_TRUE(small.Frame(34, 0.0f));
    EXPECT_EQ(Colour(small.D()), Colour(small.O()));
}

TEST_F(Explosion, ShardsComeFromTheSplitsInOrder) {
    View v(800, 600);
    const std::vector<int> d = Draws(510);
    ResetRandom();
    ASSERT_TRUE(v.T()->Begin(34));
    auto* e = static_cast<CTransitionPolyExplosion*>(v.T()->Effect());
    const auto& shards = e->Shards();
    ASSERT_EQ(shards.size(), 128u);
    // The picture plane is the far plane's corner: depth about 1000.
    EXPECT_NEAR(e->PlaneDepth(), 1000.0f, 0.5f);
    // Three splits of three draws lead to the first leaf, which takes draws
    // 9, 10 and 11; the last leaf takes the last three.
    auto spin = [](int draw) { return float(720 - (draw % 360) * 4); };
    EXPECT_EQ(shards[0].spinY, spin(d[9]));
    EXPECT_EQ(shards[0].spinX, spin(d[10]));
    EXPECT_EQ(shards[0].speed, float(-(d[11] % 2000) - 1000));
    EXPECT_EQ(shards[127].spinY, spin(d[507]));
    EXPECT_EQ(shards[127].spinX, spin(d[508]));
    EXPECT_EQ(shards[127].speed, float(-(d[509] % 2000) - 1000));
    // The first leaf keeps the first corner and takes A = P0 + f (P1 - P0)
    // three times over, with the first factor of each split.
    auto f = [&](int i) { return ((d[size_t(i)] & 127) - 64) / 255.0 + 0.5; };
    const auto& s0 = shards[0];
    const double X = s0.corner[0].x + s0.cx, Y = s0.corner[0].y + s0.cy;
    EXPECT_EQ(s0.corner[0].u, 0.0f);
    EXPECT_EQ(s0.corner[0].v, 0.0f);
    EXPECT_NEAR(s0.corner[1].x + s0.cx, X + f(0) * f(3) * f(6) * (-2 * X), 0.01);
    EXPECT_NEAR(s0.corner[1].u, f(0) * f(3) * f(6), 1e-5);
    EXPECT_NEAR(s0.corner[1].y + s0.cy, Y, 0.01);
    for (const auto& s : shards) {
        for (const auto& c : s.corner) EXPECT_EQ(c.z, 0.0f);
        EXPECT_NEAR(s.corner[0].x + s.corner[1].x + s.corner[2].x, 0.0f, 0.01f);
        EXPECT_GE(s.spinY, -716.0f);
        EXPECT_LE(s.spinY, 720.0f);
        EXPECT_GE(s.speed, -2999.0f);
        EXPECT_LE(s.speed, -1000.0f);
    }
    EXPECT_TRUE(v.T()->End());
}

// Shards passing the near side project corners far outside the view; every
// rate draws without reading or writing outside the surfaces, and late in
// the transition most of the view shows N.
TEST_F(Explosion, ShardsCrossingTheNearSide) {
    View v(96, 72);
    ResetRandom();
    ASSERT_TRUE(v.T()->Begin(34));
    int lastNew = 0;
    for (int step = 0; step <= 100; ++step) {
        ASSERT_TRUE(v.T()->Update(v.D(), float(step) / 100.0f));
        int shown = 0;
        for (int y = 0; y < 72; ++y)
            for (int x = 0; x < 96; ++x) shown += v.Same(x, y, v.N());
        lastNew = shown;
    }
    EXPECT_GT(lastNew, 96 * 72 / 2);
    EXPECT_TRUE(v.T()->End());
}

TEST_F(Explosion, RefusedSizes) {
    TransitionContext context;
    ASSERT_TRUE(BuildProductTable(context.product));
    CTransitionPixelExplosion e(&context, testing::Factory());
    CTransitionPixelFall f(&context, testing::Factory());
    CTransitionPolyExplosion p(&context, testing::Factory());
    for (CTransitionType* t : std::initializer_list<CTransitionType*>{&e, &f, &p}) {
        EXPECT_FALSE(t->Init(0, 10));
        EXPECT_FALSE(t->Init(10, 0));
        EXPECT_FALSE(t->Init(-4, 10));
        EXPECT_TRUE(t->Init(1, 1));
        EXPECT_TRUE(t->Finish());
    }
    // Drawing without a successful Init draws nothing.
    View v(8, 8);
    const auto before = testing::Pixels(v.D());
    EXPECT_FALSE(e.Draw(v.D(), v.N(), v.O(), 0.5f));
    EXPECT_FALSE(p.Draw(v.D(), v.N(), v.O(), 0.5f));
    EXPECT_EQ(testing::Pixels(v.D()), before);
}

}  // namespace
}  // namespace viewtrans
