// Blurs, noise and waves: the worked cases on an 800 x 600 view, the ends of
// every new effect and their rate clamp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "transitions/explosion.h"
#include "transitions/filter.h"
#include "transitions/transition_test_support.h"

namespace viewtrans {
namespace {

using testing::Colour;
using testing::Engines;
using testing::Pattern;
using testing::Pixels;
using testing::View;

class Filters : public ::testing::Test {
protected:
    Engines engines_;
    IGraph3* G() { return graph::GetInterface(IID_Graph3); }
    ISurface* Surface(int w, int h) { return testing::Factory()->CreatePixelOnly(w, h, 32); }
    // O with N blended over it at (int)(r x 255), through the engine.
    ISurface* CrossFade(View& v, float r) {
        ISurface* s = Surface(v.W(), v.H());
        G()->Copy(s, 0, 0, v.O(), 0, 0, v.W(), v.H());
        G()->Blend(s, 0, 0, v.N(), 0, 0, v.W(), v.H(), int(r * 255.0f));
        return s;
    }
};

TEST_F(Filters, LineAndColumnBlurRadii) {
    struct {
        float rate;
        int radius;
    } cases[] = {{0.0f, 0}, {0.25f, 200}, {0.5f, 400}, {0.75f, 200}, {1.0f, 0}, {0.1f, 80}, {0.9f, 81}};  // 0.9f - 0.5f is just under 0.4
    for (auto c : cases) EXPECT_EQ(LineBlurRadius(c.rate, 800), c.radius) << c.rate;
    EXPECT_EQ(LineBlurRadius(0.5f, 801), 400);  // w / 2 is integer

    View v(800, 600);
    // The line blur is the engine's row blur of the cross-fade by that radius
    // (400 is held to 399 by the engine); the column blur takes its radius
    // from the width too.
    for (auto [type, rate] : {std::pair{40, 0.25f}, {40, 0.5f}, {41, 0.25f}, {41, 0.5f}}) {
        ASSERT_TRUE(v.Frame(type, rate));
        ISurface* fade = CrossFade(v, rate);
        ISurface* want = Surface(800, 600);
        const int b = LineBlurRadius(rate, 800);
        if (type == 40)
            G()->CopyWidthBlur(want, 0, 0, fade, 0, 0, 800, 600, b);
        else
            G()->CopyHeightBlur(want, 0, 0, fade, 0, 0, 800, 600, b);
        EXPECT_EQ(Colour(v.D()), Colour(want)) << type << " " << rate;
        fade->Release();
        want->Release();
    }
}

TEST_F(Filters, FadeOutAndCrossFadeBlur) {
    View v(800, 600);
    // Fade-out: O blurred both ways by 1 + 48r, N over it at a x a / 255.
    for (float rate : {0.5f, 1.0f}) {
        ASSERT_TRUE(v.Frame(50, rate));
        ISurface* w1 = Surface(800, 600);
        ISurface* want = Surface(800, 600);
        const int b = 1 + int(48 * rate), a = int(rate * 255.0f);
        G()->CopyWidthBlur(w1, 0, 0, v.O(), 0, 0, 800, 600, b);
        G()->CopyHeightBlur(want, 0, 0, w1, 0, 0, 800, 600, b);
        G()->Blend(want, 0, 0, v.N(), 0, 0, 800, 600, a * a / 255);
        EXPECT_EQ(Colour(v.D()), Colour(want)) << rate;
        w1->Release();
        want->Release();
    }
    ASSERT_TRUE(v.Frame(50, 1.0f));  // 255 x 255 / 255: N in full
    EXPECT_EQ(Colour(v.D()), Colour(v.N()));

    // Cross-fade blur: radius (int)(48r), folded back past 24.
    for (auto [rate, radius] : {std::pair{0.25f, 12}, {0.5f, 24}, {0.75f, 12}}) {
        ASSERT_TRUE(v.Frame(51, rate));
        ISurface* fade = CrossFade(v, rate);
        ISurface* w2 = Surface(800, 600);
        ISurface* want = Surface(800, 600);
        G()->CopyWidthBlur(w2, 0, 0, fade, 0, 0, 800, 600, radius);
        G()->CopyHeightBlur(want, 0, 0, w2, 0, 0, 800, 600, radius);
        EXPECT_EQ(Colour(v.D()), Colour(want)) << rate;
        for (ISurface* s : {fade, w2, want}) s->Release();
    }
}

TEST_F(Filters, SepiaPalette) {
    using S = CTransitionCrossFadeSepiaNoize;
    const auto top = S::Sepia(255);
    EXPECT_EQ(top.red, 247);
    EXPECT_EQ(top.green, 206);
    EXPECT_EQ(top.blue, 149);
    const auto zero = S::Sepia(0);
    EXPECT_EQ(zero.red | zero.green | zero.blue, 0);
    // Grey 1.03 v, then 240, 200 and 145 of 255 of it; nothing exceeds 255.
    for (int v = 0; v < 256; ++v) {
        const auto c = S::Sepia(v);
        const double g = 1.03 * v;
        EXPECT_NEAR(c.red, std::floor(g * 240 / 255), 1) << v;
        EXPECT_NEAR(c.green, std::floor(g * 200 / 255), 1) << v;
        EXPECT_NEAR(c.blue, std::floor(g * 145 / 255), 1) << v;
        EXPECT_GE(c.red, c.green);
        EXPECT_GE(c.green, c.blue);
    }
}

// The noise pictures take one draw per pixel at Init, each frame two more
// for its offset; at 0.5 the noise covers the view, at 0 and 1 it is gone.
TEST_F(Filters, NoiseLaysItsPictureFromTheDrawnOffset) {
    const int w = 160, h = 120;
    View v(w, h);
    for (int type : {35, 37}) {
        ResetRandom();
        ASSERT_TRUE(v.T()->Begin(type));
        EXPECT_EQ(RandomDraws(), uint64_t(w * h));
        ISurface* noise = static_cast<CNoiseTransition*>(v.T()->Effect())->Noise();
        ASSERT_NE(noise, nullptr);
        // Draw k's low byte is pixel k: grey in all three bytes, or its sepia colour.
        uint32_t state = 1;
        auto next = [&] {
            state = state * 214013u + 2531011u;
            return int((state >> 16) & 0x7FFF);
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int d = next() & 255;
                const uint8_t* p = noise->GetPixelAddress(x, y);
                if (type == 35) {
                    ASSERT_TRUE(p[0] == d && p[1] == d && p[2] == d) << x << "," << y;
                } else {
                    const auto c = CTransitionCrossFadeSepiaNoize::Sepia(d);
                    ASSERT_TRUE(p[0] == c.blue && p[1] == c.green && p[2] == c.red) << x << "," << y;
                }
            }
        const int ox = next() % w;
        const int oy = next() % h;
        ASSERT_TRUE(v.T()->Update(v.D(), 0.5f));
        EXPECT_EQ(RandomDraws(), uint64_t(w * h + 2));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(std::memcmp(v.Px(v.D(), x, y), noise->GetPixelAddress((x + ox) % w, (y + oy) % h), 3), 0)
                    << type << " " << x << "," << y;
        // Exactly the pictures at the ends, however the offsets fall.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(v.T()->Update(v.D(), 0.0f));
            EXPECT_EQ(Colour(v.D()), Colour(v.O()));
            ASSERT_TRUE(v.T()->Update(v.D(), 1.0f));
            EXPECT_EQ(Colour(v.D()), Colour(v.N()));
        }
        // Below the middle O shows through, from it N.
        ASSERT_TRUE(v.T()->Update(v.D(), 0.25f));
        ISurface* want = Surface(w, h);
        G()->Copy(want, 0, 0, v.O(), 0, 0, w, h);
        for (int i = 0; i < 12; ++i) next();  // six frames at the ends
        const int ox2 = next() % w;
        const int oy2 = next() % h;
        G()->CopyTextureWrapAlpha(want, 0, 0, w, h, noise, 0, 0, w, h, ox2, oy2, 127);
        EXPECT_EQ(Colour(v.D()), Colour(want)) << type;
        want->Release();
        EXPECT_TRUE(v.T()->End());
    }
}

TEST_F(Filters, UneuneWobblesBothWays) {
    View v(800, 600);
    Pattern(v.D(), 7);
    const auto untouched = Pixels(v.D());
    ASSERT_TRUE(v.Frame(31, 0.25f));
    // e = (int)(2 x 0.25 x 50) = 25, f = 9: offsets 0 at the middle column and
    // row, so the middle shows the mix of O and N at k = 63 in place.
    const auto& T = v.T()->Context().product;
    auto mixedFrom = [&](int x, int y, int sx, int sy) {
        const uint8_t *d = v.Px(v.D(), x, y), *o = v.Px(v.O(), sx, sy), *n = v.Px(v.N(), sx, sy);
        for (int c = 0; c < 3; ++c)
            if (d[c] != uint8_t(T[192][o[c]] + T[63][n[c]])) return false;
        return true;
    };
    EXPECT_TRUE(mixedFrom(400, 300, 400, 300));
    // Row 300 has no sideways offset: each of its pixels comes from its own
    // column, moved up or down by that column's offset, within 25 rows.
    for (int x = 0; x < 800; x += 37) {
        const double off = std::trunc(25.0 * std::sin((x - 400) / 800.0 * 360.0 * 9.0 * M_PI / 180.0));
        bool found = false;
        for (int e = -1; e <= 1 && !found; ++e) found = mixedFrom(x, 300, x, 300 + int(off) + e);
        EXPECT_TRUE(found) << x;
    }
    // Where the source point leaves the view nothing is written.
    int kept = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            kept += std::memcmp(v.Px(v.D(), x, y), &untouched[size_t(y * 800 + x) * 4], 4) == 0;
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 800 * 600 / 10);
}

TEST_F(Filters, UneuneYRows) {
    View v(800, 600);
    struct {
        int type;
        float amplitude;
    } amplitudes[] = {{39, 0.5f}, {54, 0.25f}, {55, 0.125f}, {56, 0.0625f},
                      {57, 0.5f}, {58, 0.25f}, {59, 0.125f}, {60, 0.0625f}};
    for (auto a : amplitudes) {
        ASSERT_TRUE(v.T()->Begin(a.type));
        EXPECT_EQ(static_cast<CTransitionCrossFadeUneuneY*>(v.T()->Effect())->Amplitude(), a.amplitude);
        EXPECT_TRUE(v.T()->End());
    }
    // Scrolling at 0.5: row 0 shows source row 300, O shifted by F1 and N by
    // F2 blended over black at 128 and 127.
    for (auto [type, row] : {std::pair{39, 300}, {57, 0}}) {
        ASSERT_TRUE(v.Frame(type, 0.5f));
        const float p = 0.5f * 800.0f, m = 1.0f, t = 720.0f;
        const int f1 = int(std::sin((t + 0.0f) * 3.1415927f / 180.0f) * p * m);
        const int f2 = int(m * p * std::sin((t + 90.0f) * 3.1415927f / 180.0f));
        const auto& T = v.T()->Context().product;
        (void)T;
        ISurface* want = Surface(800, 1);
        G()->Fill(want, 0, 0, 800, 1, 0, 0, 0);
        ISurface* o = Surface(800, 1);
        ISurface* n = Surface(800, 1);
        for (int x = 0; x < 800; ++x) {
            std::memcpy(o->GetPixelAddress(x, 0), v.Px(v.O(), ((x - f1) % 800 + 800) % 800, row), 4);
            std::memcpy(n->GetPixelAddress(x, 0), v.Px(v.N(), ((x - f2) % 800 + 800) % 800, row), 4);
        }
        G()->Blend(want, 0, 0, o, 0, 0, 800, 1, 128);
        G()->Blend(want, 0, 0, n, 0, 0, 800, 1, 127);
        for (int x = 0; x < 800; ++x)
            ASSERT_EQ(std::memcmp(v.Px(v.D(), x, 0), want->GetPixelAddress(x, 0), 3), 0) << type << " " << x;
        for (ISurface* s : {want, o, n}) s->Release();
    }
}

// Every new effect at rate 0 shows O and at rate 1 shows N, except the
// fade-out blur at 0 (O blurred by 1) and the shards at 1 (some are still in
// front of the near side).
TEST_F(Filters, EndsOfEveryNewEffect) {
    View v(64, 48);
    const int both[] = {31, 35, 37, 39, 40, 41, 47, 49, 51, 54, 55, 56, 57, 58, 59, 60};
    for (int type : both) {
        ASSERT_TRUE(v.Frame(type, 0.0f)) << type;
        EXPECT_EQ(Colour(v.D()), Colour(v.O())) << type;
        ASSERT_TRUE(v.Frame(type, 1.0f)) << type;
        EXPECT_EQ(Colour(v.D()), Colour(v.N())) << type;
    }
    ASSERT_TRUE(v.Frame(50, 1.0f));
    EXPECT_EQ(Colour(v.D()), Colour(v.N()));
    ASSERT_TRUE(v.Frame(34, 0.0f));
    EXPECT_EQ(Colour(v.D()), Colour(v.O()));
}

// Rates outside 0..1 draw as the nearest end; NaN as 0.
TEST_F(Filters, RatesAreClamped) {
    View v(40, 30);
    for (int type : {31, 34, 35, 37, 39, 40, 41, 47, 49, 50, 51, 57}) {
        struct {
            float given, as;
        } pairs[] = {{1.01f, 1.0f}, {1.6f, 1.0f}, {-0.51f, 0.0f},
                     {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {std::numeric_limits<float>::infinity(), 1.0f}};
        for (auto p : pairs) {
            Pattern(v.D(), 3);
            ASSERT_TRUE(v.Frame(type, p.as));
            const auto want = Pixels(v.D());
            Pattern(v.D(), 3);
            ASSERT_TRUE(v.Frame(type, p.given));
            EXPECT_EQ(Pixels(v.D()), want) << type << " " << p.given;
        }
    }
}

TEST_F(Filters, WorkSurfaces) {
    TransitionContext context;
    ASSERT_TRUE(BuildProductTable(context.product));
    context.graph = G();
    CTransitionCrossFadeBlur blur(&context, testing::Factory());
    EXPECT_FALSE(blur.Init(0, 10));
    EXPECT_FALSE(blur.Init(10, -1));
    ASSERT_TRUE(blur.Init(8, 6));
    ASSERT_TRUE(blur.Init(16, 12));  // the old surfaces go first
    View v(16, 12);
    EXPECT_TRUE(blur.Draw(v.D(), v.N(), v.O(), 0.5f));
    EXPECT_TRUE(blur.Finish());
    const auto before = Pixels(v.D());
    EXPECT_FALSE(blur.Draw(v.D(), v.N(), v.O(), 0.5f));  // nothing to draw with
    EXPECT_EQ(Pixels(v.D()), before);
    // Without a factory no surface can be made.
    CTransitionCrossFadeNoize noise(&context, nullptr);
    EXPECT_FALSE(noise.Init(8, 8));
    CTransitionCrossFadeUneune wave(&context, testing::Factory());
    EXPECT_FALSE(wave.Init(0, 8));
    EXPECT_FALSE(wave.Draw(v.D(), v.N(), v.O(), 0.5f));
}

}  // namespace
}  // namespace viewtrans
