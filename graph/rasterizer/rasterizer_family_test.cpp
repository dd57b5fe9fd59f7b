// Every key, scalar and SSE forms alike, against the reference model on a set
// of quads: upright, turned, perspective, clipped, mirrored and degenerate,
// onto guarded surfaces whose every byte outside the pixels is compared too.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "graph/engine/surface_test_support.h"
#include "graph/rasterizer/rasterizer_test_support.h"
#include "include/sprite_rasterizer.h"

namespace dravel {
namespace {

using graph::testing::GuardedSurface;
using graph::testing::Layout;

// A quad and the size of the source it samples. q carries only corners, texture coordinates and
// clip: each test copies it and adds the tables, and the reference comparison adds a rate and
// colours as well.
struct Fixture {
    const char* name;
    testing::Quad q;
    int sw, sh;
};

// Corners run upper left, upper right, lower left, lower right for an upright sprite, and the
// texture coordinates belong to corners 0, 1 and 2. Corner 3 has none, since the mapping follows
// from the other three. Pass four corners and three coordinates: the running index goes straight
// into the arrays.
testing::Quad Make(std::initializer_list<QuadCorner> corners, std::initializer_list<TexCoord> tex, ClipRect clip) {
    testing::Quad q;
    int i = 0;
    for (const QuadCorner& c : corners) q.c[i++] = c;
    i = 0;
    for (const TexCoord& t : tex) q.t[i++] = t;
    q.clip = clip;
    return q;
}

std::vector<Fixture> Fixtures() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Matches the 40 x 32 destinations created in both tests, so keep the sizes in step when one
    // changes.
    const ClipRect all = {0, 0, 40, 32};
    std::vector<Fixture> f;
    f.push_back({"upright", Make({{3.3f, 2.7f, 0, 1}, {20.6f, 2.7f, 0, 1}, {3.3f, 18.2f, 0, 1}, {20.6f, 18.2f, 0, 1}},
                                 {{0.5f, 0.25f}, {13.7f, 0.25f}, {0.5f, 11.9f}}, all),
                 16, 12});
    {
        // A 16 x 16 sprite turned by 30 degrees about (20, 15), scaled by 1.3.
        const double a = 30.0 * M_PI / 180.0, s = 1.3;
        // Rotates (x, y), scales it and moves it to the centre. at(-8, -8) gives about (16.2, 0.8)
        // and at(8, 8) about (23.8, 29.2), so the whole sprite stays within the clip.
        auto at = [&](double x, double y) {
            return QuadCorner{float(20 + s * (x * std::cos(a) - y * std::sin(a))),
                              float(15 + s * (x * std::sin(a) + y * std::cos(a))), 0, 1};
        };
        f.push_back({"turned", Make({at(-8, -8), at(8, -8), at(-8, 8), at(8, 8)}, {{0, 0}, {16, 0}, {0, 16}}, all),
                     16, 16});
    }
    f.push_back({"perspective",
                 Make({{4, 3, 0, 1}, {28, 5.5f, 0, 2.5f}, {2.2f, 25, 0, 0.7f}, {30, 27, 0, 1.9f}},
                      {{0, 0}, {16, 0}, {0, 16}}, all),
                 16, 16});
    // Both edges from corner 0 are reversed, so the doubled area stays positive (-24 * -21 = 504)
    // and the quad is drawn, unlike the mirrored one.
    f.push_back({"turned 180", Make({{30, 25, 0, 1}, {6, 25, 0, 1}, {30, 4, 0, 1}, {6, 4, 0, 1}},
                                    {{0, 0}, {10, 0}, {0, 9}}, all),
                 10, 9});
    // Corners lie outside the clip on several sides, and the clip is smaller than the surface, so
    // pixels outside the clip but inside the surface must stay as they were.
    f.push_back({"clipped", Make({{-5.5f, -3, 0, 1}, {18, -6, 0, 1.2f}, {-2, 20, 0, 0.9f}, {25, 17, 0, 1}},
                                 {{-2, -1.5f}, {14, 0}, {1, 15}}, {2, 3, 20, 18}),
                 12, 12});
    f.push_back({"beyond the source", Make({{1, 1, 0, 1}, {39, 2, 0, 1}, {0, 31, 0, 1}, {38, 30, 0, 1}},
                                           {{-7.3f, -4.2f}, {23.9f, -2}, {-5, 19.6f}}, all),
                 8, 8});
    // Corner 3 is not where a parallelogram would put it, (24, 26). The affine mapping carried on
    // to (36, 30) gives u of about 14.5 in a source 9 wide, so texels near that corner are
    // clamped.
    f.push_back({"kite", Make({{10, 2, 0, 1}, {30, 8, 0, 1}, {4, 20, 0, 1}, {36, 30, 0, 1}},
                              {{0, 0}, {9, 0}, {0, 9}}, all),
                 9, 9});
    // Only the x direction is reversed, which makes the doubled area -16 * 18 = -288, and the quad
    // fails the area test.
    f.push_back({"mirrored", Make({{20, 2, 0, 1}, {4, 2, 0, 1}, {20, 20, 0, 1}, {4, 20, 0, 1}},
                                  {{0, 0}, {8, 0}, {0, 8}}, all),
                 8, 8});
    // The first triangle is fine, but (6, 6) lies on corner 0's side of the line from corner 1 to
    // corner 2, so the second area comes out negative.
    f.push_back({"corner 3 inside", Make({{2, 2, 0, 1}, {20, 2, 0, 1}, {2, 20, 0, 1}, {6, 6, 0, 1}},
                                         {{0, 0}, {8, 0}, {0, 8}}, all),
                 8, 8});
    f.push_back({"NaN corner", Make({{2, 2, 0, 1}, {20, 2, 0, 1}, {2, 20, 0, 1}, {nan, 20, 0, 1}},
                                    {{0, 0}, {8, 0}, {0, 8}}, all),
                 8, 8});
    f.push_back({"infinite corner 3",
                 Make({{1, 1, 0, 1}, {9, 1.5f, 0, 1}, {1.5f, 9, 0, 1},
                       {std::numeric_limits<float>::infinity(), 9.5f, 0, 1}},
                      {{0, 0}, {8, 0}, {0, 8}}, all),
                 8, 8});
    // q = 0 at corner 1 matters to the perspective keys only; the others draw this as an ordinary
    // quad.
    f.push_back({"zero q", Make({{3, 3, 0, 1}, {30, 4, 0, 0}, {2, 28, 0, 1}, {31, 29, 0, 1}},
                                {{0, 0}, {8, 0}, {0, 8}}, all),
                 8, 8});
    // Whatever the mapping gives, the sample and its bilinear neighbours must all clamp to the
    // single texel.
    f.push_back({"one pixel source", Make({{5, 5, 0, 1}, {25, 7, 0, 1.5f}, {3, 22, 0, 1}, {27, 24, 0, 1}},
                                          {{0, 0}, {1, 0}, {0, 1}}, all),
                 1, 1});
    return f;
}

TEST(DrawQuadFamily, EveryKeyMatchesTheReferenceModel) {
    auto tables = testing::MakeTables();
    int fixtureIndex = 0;
    for (Fixture& fx : Fixtures()) {
        ++fixtureIndex;
        for (unsigned key = 0; key < kRasterizerKeys; ++key) {
            // There are fewer than 131 fixtures, so each pair of key and fixture gets its own
            // seed, and a failure repeats with the same data.
            std::mt19937 rng(key * 131 + fixtureIndex);
            testing::Quad q = fx.q;
            q.tables = tables.get();
            q.rate = std::uniform_int_distribution<int>(1, 255)(rng);
            // Reaches below 0 and above 255 on purpose, so that both sides must also agree on
            // colours that do not fit a byte. A braced list evaluates left to right, which keeps
            // the order of the draws fixed for a seed.
            std::uniform_int_distribution<int> colour(-20, 300);
            q.mul = {colour(rng), colour(rng), colour(rng), colour(rng)};
            q.add = {colour(rng) / 3, colour(rng) / 3, colour(rng) / 3, colour(rng) / 3};
            // Multiply 255 with add 0 still changes texels in the colour members: 255 becomes 254.
            if (key % 3 == 0) q.mul = {255, 255, 255, 255}, q.add = {0, 0, 0, 0};

            GuardedSurface src(fx.sw, fx.sh, true, true, Layout::Tight);
            src.Randomise(rng);
            // Both destinations are filled from generators with this one seed. They must start out
            // equal byte for byte, since blending reads the old pixels and the guard bytes are
            // compared too.
            const uint32_t seed = rng();
            GuardedSurface mine(40, 32, true, true), theirs(40, 32, true, true);
            std::mt19937 r1(seed), r2(seed);
            mine.Randomise(r1);
            theirs.Randomise(r2);
            const auto source = src.Snapshot();

            kDrawQuad[key](q.Args(&mine, &src));
            testing::ReferenceDraw(key, q.Args(&theirs, &src));

            const auto a = mine.Snapshot(), b = theirs.Snapshot();
            ASSERT_EQ(a.size(), b.size());
            // Stays at a.size() when nothing differs; otherwise the loop lowers it to the smallest
            // differing index.
            size_t first = a.size();
            int differ = 0;
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i] != b[i]) first = std::min(first, i), ++differ;
            EXPECT_EQ(differ, 0) << fx.name << ": key " << key << " (" << DrawQuadName(key)
                                 << "), first different byte " << first;
            EXPECT_EQ(src.Snapshot(), source) << fx.name << ": key " << key << " wrote into its source";
        }
    }
}

// The fixtures above draw something where they should: the reference is not
// trivially empty.
TEST(DrawQuadFamily, FixturesDrawWhatTheyShould) {
    auto tables = testing::MakeTables();
    for (Fixture& fx : Fixtures()) {
        testing::Quad q = fx.q;
        q.tables = tables.get();
        GuardedSurface src(fx.sw, fx.sh, true, true), dst(40, 32, true, true);
        std::mt19937 rng(1);
        src.Randomise(rng);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 40; ++x) std::memset(dst.Pixel(x, y), 0, 4);
        // The plain scalar and SSE members: no edge test, blending or colour, so a drawn pixel is
        // a copied texel and shows up against the cleared ones.
        for (unsigned key : {0u, 4u}) {
            // Cleared again for each key, or the second would be compared with what the first had
            // drawn.
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 40; ++x) std::memset(dst.Pixel(x, y), 0, 4);
            const auto before = dst.Snapshot();
            kDrawQuad[key](q.Args(&dst, &src));
            // Checked in both directions: these three must leave the surface alone and every other
            // fixture must change it. The infinite corner 3 counts as drawn because keys 0 and 4
            // have no edge test. Renaming a fixture means renaming it here.
            const bool none = std::string(fx.name) == "mirrored" || std::string(fx.name) == "corner 3 inside" ||
                              std::string(fx.name) == "NaN corner";
            EXPECT_EQ(dst.Snapshot() == before, none) << fx.name << " key " << key;
        }
    }
}

}  // namespace
}  // namespace dravel
