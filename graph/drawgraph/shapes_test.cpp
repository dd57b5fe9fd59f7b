// The free-shape rasterizers at their worked values: which pixels are drawn,
// which texel each takes, and the blends of both forms.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "graph/drawgraph/shapes.h"
#include "graph/engine/surface_test_support.h"

namespace drawgraph {
namespace {

using graph::testing::GuardedSurface;
using Pixel = std::pair<int, int>;

// Draws small shapes onto surfaces prefilled with one marker colour and compares the resulting
// pixels with values worked out by hand. A deformed-sprite test builds a Quad, usually gets a
// variant number from DeformedKey or BilinearKey, and calls that entry of the matching table; the
// blend helper is given its number directly. Triangle tests call the rasterizers without a key.
// Written then reports the changed pixels and Get reads single ones back. The marker has to differ
// from every colour a coverage test draws, because a pixel drawn in exactly that colour would
// count as untouched.
constexpr uint32_t kMarker = 0x11223344u;

// memcpy moves the four bytes without assuming alignment or breaking aliasing rules. The constants
// in these tests read as 0xAARRGGBB, so blue is the lowest byte.
uint32_t Get(GuardedSurface& s, int x, int y) {
    uint32_t v;
    std::memcpy(&v, s.Pixel(x, y), 4);
    return v;
}
void Put(GuardedSurface& s, int x, int y, uint32_t v) { std::memcpy(s.Pixel(x, y), &v, 4); }
void FillAll(GuardedSurface& s, uint32_t v) {
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x) Put(s, x, y, v);
}
// Texel (i, j) of a pattern source: blue i, green j, red 100 + i + j, alpha 200.
uint32_t Texel(int i, int j) { return uint32_t(i) | uint32_t(j) << 8 | uint32_t(100 + i + j) << 16 | 200u << 24; }
// Blue holds the column and green the row, so on surfaces this small no two texels are equal and a
// wrong pixel value shows which texel was taken instead.
void Pattern(GuardedSurface& s) {
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x) Put(s, x, y, Texel(x, y));
}
// Works by difference from kMarker, so the surface must have been filled with kMarker before
// drawing.
std::set<Pixel> Written(GuardedSurface& d) {
    std::set<Pixel> out;
    for (int y = 0; y < d.GetHeight(); ++y)
        for (int x = 0; x < d.GetWidth(); ++x)
            if (Get(d, x, y) != kMarker) out.insert({x, y});
    return out;
}
// Both ends are inclusive: Box(2, 2, 10, 10) holds 9 x 9 = 81 pixels.
std::set<Pixel> Box(int x0, int y0, int x1, int y1) {
    std::set<Pixel> out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.insert({x, y});
    return out;
}

// Corners run top left, top right, bottom left, bottom right, not around the outline. Texture
// coordinates are given for the first three corners only.
struct Quad {
    ShapeCorner c[4];
    ShapeTex t[3];
};
// Gives all corners the same depth, so the quad selects no perspective unless a test changes a z
// afterwards. The lists are copied without a bounds check: more than four corners or three texture
// points would write past the arrays, and missing ones stay zero.
Quad Flat(std::initializer_list<std::pair<float, float>> xy, std::initializer_list<ShapeTex> tex, float z = 1) {
    Quad q{};
    int i = 0;
    for (auto [x, y] : xy) q.c[i++] = {x, y, z};
    i = 0;
    for (const ShapeTex& t : tex) q.t[i++] = t;
    return q;
}

// A deformed sprite through one variant; the rectangle is the whole destination.
void Deform(unsigned key, GuardedSurface& d, GuardedSurface& s, const Quad& q, int rate = 255) {
    // The key is not derived from the quad or the rate here, so a caller can force a variant; the
    // two must agree, as with key 8 for a rate of 128.
    DeformedCall call{&d, {0, 0, d.GetWidth(), d.GetHeight()}, {q.c[0], q.c[1], q.c[2], q.c[3]},
                      {q.t[0], q.t[1], q.t[2]}, rate, &s};
    kDeformedVariants[key](call);
}
void DeformBilinear(unsigned key, GuardedSurface& d, GuardedSurface& s, const Quad& q) {
    // The rate is fixed at 255, since BilinearKey takes no rate and has no bit for one.
    DeformedCall call{&d, {0, 0, d.GetWidth(), d.GetHeight()}, {q.c[0], q.c[1], q.c[2], q.c[3]},
                      {q.t[0], q.t[1], q.t[2]}, 255, &s};
    kBilinearVariants[key](call);
}

// Eight texels over eight pixel steps, so u = x - 2 and v = y - 2 and each step moves exactly one
// texel.
const Quad kSquare = Flat({{2, 2}, {10, 2}, {2, 10}, {10, 10}}, {{0, 0}, {8, 0}, {0, 8}});

TEST(DeformedSprite, UprightSquareCoversBothInclusiveEnds) {
    for (unsigned simd : {0u, 1u}) {
        GuardedSurface d(16, 16, true, true), s(8, 8, true, true);
        Pattern(s);
        FillAll(d, kMarker);
        const unsigned key = DeformedKey(kSquare.c, 255, false, simd);
        // Opaque, unrated, flat and rectangular leaves every bit clear but bit 0, which picks the
        // SIMD form.
        EXPECT_EQ(key, simd);
        Deform(key, d, s, kSquare);
        EXPECT_EQ(Written(d), Box(2, 2, 10, 10));
        // Nine pixels are drawn from eight texels: the inclusive last column has u = 8, which is
        // held at texel 7, and the last row likewise.
        for (int j = 0; j <= 8; ++j)
            for (int i = 0; i <= 8; ++i)
                EXPECT_EQ(Get(d, 2 + i, 2 + j), Texel(i < 8 ? i : 7, j < 8 ? j : 7)) << i << "," << j;
    }
}

TEST(DeformedSprite, OrientationDecidesWhetherAnythingIsDrawn) {
    // The cross product of the edges from corner 1 to corners 2 and 3 tells the cases apart.
    // Upright gives 8 * 8 = 64 and a half turn (-8) * (-8) = 64, while mirrored and upside down
    // give -64 and degenerate gives 0. Crossed passes at corner 1 but has its lower corners
    // swapped, so its other half has the opposite sign.
    struct Case {
        const char* name;
        Quad q;
        bool drawn;
    } cases[] = {
        {"mirrored", Flat({{10, 2}, {2, 2}, {10, 10}, {2, 10}}, {{0, 0}, {8, 0}, {0, 8}}), false},
        {"upside down", Flat({{2, 10}, {10, 10}, {2, 2}, {10, 2}}, {{0, 0}, {8, 0}, {0, 8}}), false},
        {"degenerate", Flat({{2, 2}, {10, 2}, {6, 2}, {10, 2}}, {{0, 0}, {8, 0}, {0, 8}}), false},
        {"crossed", Flat({{2, 2}, {10, 2}, {10, 10}, {2, 10}}, {{0, 0}, {8, 0}, {0, 8}}), false},
        {"turned 180", Flat({{10, 10}, {2, 10}, {10, 2}, {2, 2}}, {{0, 0}, {8, 0}, {0, 8}}), true},
    };
    for (const Case& c : cases)
        for (unsigned simd : {0u, 1u}) {
            SCOPED_TRACE(c.name);
            GuardedSurface d(16, 16, true, true), s(8, 8, true, true);
            Pattern(s);
            FillAll(d, kMarker);
            const unsigned key = DeformedKey(c.q.c, 255, false, simd);
            Deform(key, d, s, c.q);
            if (!c.drawn) {
                EXPECT_TRUE(Written(d).empty());
                continue;
            }
            EXPECT_EQ(key & 2u, 0u) << "a rectangle variant";
            EXPECT_EQ(Written(d), Box(2, 2, 10, 10));
            // Corner 1 at (10, 10) takes texel (0, 0); the image is turned.
            EXPECT_EQ(Get(d, 10, 10), Texel(0, 0));
            // Texture axes run backwards from corner 1: column 3 is seven steps left of 10, so u =
            // 7. In the same way row 3 gives v = 7.
            EXPECT_EQ(Get(d, 3, 10), Texel(7, 0));
            EXPECT_EQ(Get(d, 10, 3), Texel(0, 7));
        }
}

TEST(DeformedSprite, Selection) {
    // Varies the four depths only, so bit 2 (value 4) of the key shows whether perspective was
    // selected.
    auto depths = [](float a, float b, float c, float e) {
        Quad q = kSquare;
        q.c[0].z = a, q.c[1].z = b, q.c[2].z = c, q.c[3].z = e;
        return DeformedKey(q.c, 255, false, false);
    };
    // Depths are compared with a tolerance: a difference of 0.00005 still counts as flat, 0.0001
    // does not. Equal depths of 5 are flat too, so it is the difference that matters and not the
    // distance from 1.
    EXPECT_EQ(depths(1, 1, 1, 1.00005f) & 4u, 0u);
    EXPECT_EQ(depths(1, 1.0001f, 1, 1) & 4u, 4u);
    EXPECT_EQ(depths(5, 5, 5, 5) & 4u, 0u);
    EXPECT_EQ(depths(1, 1, 1, 1.5f) & 4u, 4u) << "corner 4's depth selects";
    // The left corners at 2.3 and 2.9 both truncate to column 2, so the quad counts as a rectangle
    // and bit 1 stays clear. The kite below shares no truncated row or column between its corners
    // and sets it.
    const Quad slant = Flat({{2.3f, 2}, {10, 2}, {2.9f, 10}, {10, 10}}, {{0, 0}, {8, 0}, {0, 8}});
    EXPECT_EQ(DeformedKey(slant.c, 255, false, false) & 2u, 0u);
    const Quad kite = Flat({{5, 2}, {10, 4}, {2, 8}, {11, 11}}, {{0, 0}, {8, 0}, {0, 8}});
    EXPECT_EQ(DeformedKey(kite.c, 255, false, false) & 2u, 2u);
    // Every rate below 255 is rated; the alpha map and the form are flags.
    for (int rate : {254, 1, 0, -1, INT32_MIN}) EXPECT_EQ(DeformedKey(kSquare.c, rate, false, false), 8u) << rate;
    for (int rate : {255, 256, INT32_MAX}) EXPECT_EQ(DeformedKey(kSquare.c, rate, false, false), 0u) << rate;
    // 25 = 16 (alpha map) + 8 (rated) + 1 (SIMD).
    EXPECT_EQ(DeformedKey(kSquare.c, 100, true, true), 25u);
    // The bilinear table numbers its variants differently: 8 is the alpha map here, not the rate.
    // 11 = 8 + 2 (not a rectangle) + 1 (SIMD).
    EXPECT_EQ(BilinearKey(kite.c, true, true), 11u);
}

TEST(DeformedSprite, SlantedEdgesOfAnAlignedRectangleFillTheBox) {
    const Quad slant = Flat({{2.3f, 2}, {10, 2}, {2.9f, 10}, {10, 10}}, {{0, 0}, {8, 0}, {0, 8}});
    GuardedSurface d(16, 16, true, true), s(8, 8, true, true);
    Pattern(s);
    FillAll(d, kMarker);
    Deform(DeformedKey(slant.c, 255, false, false), d, s, slant);
    // The rectangle loop fills column 2 in every row, although the exact left edge lies at 2.3 to
    // 2.9.
    EXPECT_EQ(Written(d), Box(2, 2, 10, 10));
}

TEST(DeformedSprite, BoxStartsAtTheRectangleAndOutsideDrawsNothing) {
    for (unsigned simd : {0u, 1u}) {
        GuardedSurface d(16, 16, true, true), s(8, 8, true, true);
        Pattern(s);
        FillAll(d, kMarker);
        // Eight texels span x = -3.5 to 4.5, so u = x + 3.5. Clipping at column 0 must advance u
        // by the skipped part; otherwise the image would start again at texel 0.
        const Quad left = Flat({{-3.5f, 2}, {4.5f, 2}, {-3.5f, 10}, {4.5f, 10}}, {{0, 0}, {8, 0}, {0, 8}});
        Deform(DeformedKey(left.c, 255, false, simd), d, s, left);
        EXPECT_EQ(Written(d), Box(0, 2, 4, 10));
        // Column 0 is the point x = 0, which is u = 3.5.
        EXPECT_EQ(Get(d, 0, 2), Texel(3, 0));
        // u = 4 + 3.5 = 7.5, which takes the last texel.
        EXPECT_EQ(Get(d, 4, 2), Texel(7, 0));
        // One quad starts at the first column right of the surface, one at the first row below it,
        // and one ends above and to the left: -1.5 truncates to -1, still outside.
        for (const Quad& q : {Flat({{16, 2}, {24, 2}, {16, 10}, {24, 10}}, {{0, 0}, {8, 0}, {0, 8}}),
                              Flat({{2, 16}, {10, 16}, {2, 30}, {10, 30}}, {{0, 0}, {8, 0}, {0, 8}}),
                              Flat({{-20, -20}, {-1.5f, -20}, {-20, -1.5f}, {-1.5f, -1.5f}}, {{0, 0}, {8, 0}, {0, 8}})}) {
            GuardedSurface e(16, 16, true, true);
            FillAll(e, kMarker);
            const auto before = e.Snapshot();
            Deform(DeformedKey(q.c, 255, false, simd), e, s, q);
            EXPECT_EQ(e.Snapshot(), before);
        }
    }
}

TEST(DeformedSprite, OutlinePixelsStayUndrawnWhereSteppedWeightsFallBelowZero) {
    const Quad q = Flat({{3, 5}, {14, 4}, {1, 13}, {15, 15}}, {{0, 0}, {8, 0}, {0, 8}});
    for (unsigned simd : {0u, 1u}) {
        GuardedSurface d(20, 20, true, true), s(8, 8, true, true);
        Pattern(s);
        FillAll(d, kMarker);
        const unsigned key = DeformedKey(q.c, 255, false, simd);
        // Bit 1 is set because the corners line up on no common rows or columns, so this runs the
        // general outline loop and not the rectangle one.
        EXPECT_EQ(key, 2u | simd);
        Deform(key, d, s, q);
        const auto w = Written(d);
        // These points lie exactly on the outline: the four corners, then the midpoints of the
        // left and bottom edges, e.g. (2, 9) halfway from (3, 5) to (1, 13). Their exact edge
        // weight is zero, so the rounding of the stepped weights decides, and a change to the
        // stepping can flip them.
        for (Pixel p : {Pixel{3, 5}, Pixel{14, 4}, Pixel{1, 13}, Pixel{15, 15}, Pixel{2, 9}, Pixel{8, 14}})
            EXPECT_EQ(w.count(p), 0u) << p.first << "," << p.second;
        // Pixels clearly inside the outline, which must be drawn whatever the rounding: at row 11
        // the left edge is at x = 1.5, so (3, 11) is well within.
        for (Pixel p : {Pixel{8, 9}, Pixel{4, 6}, Pixel{13, 13}, Pixel{3, 11}}) EXPECT_EQ(w.count(p), 1u) << p.first << "," << p.second;
        // Nothing outside the outline's box.
        for (Pixel p : w) EXPECT_TRUE(p.first >= 1 && p.first <= 15 && p.second >= 4 && p.second <= 15);
    }
}

// One opaque-colour texel over one destination pixel, through the square.
uint32_t BlendOne(unsigned key, uint32_t texel, uint32_t dest, int rate) {
    GuardedSurface d(4, 4, true, true), s(1, 1, true, true);
    Put(s, 0, 0, texel);
    FillAll(d, dest);
    // The quad covers all sixteen pixels. Along x, u = x / 3 reaches 1 at the last column, one
    // past the only texel, and is held at texel 0.
    Deform(key, d, s, Flat({{0, 0}, {3, 0}, {0, 3}, {3, 3}}, {{0, 0}, {1, 0}, {0, 1}}), rate);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Get(d, x, y), Get(d, 0, 0)) << "a 1 x 1 source everywhere";
    return Get(d, 0, 0);
}

TEST(DeformedSprite, Blends) {
    // Floor applies to the signed step, so both directions meet at 7F: up from 0 gives (255 * 128)
    // >> 8 = 127, and down from 255 gives 255 + ((-255 * 128) >> 8) = 255 - 128 = 127. With the
    // alpha map the scalar form gives (255 * 255) >> 8 = 254, while a SIMD weight of 127 out of
    // 128 gives (255 * 127) >> 7 = 253.
    struct Case {
        unsigned key;
        uint32_t texel, dest;
        int rate;
        uint32_t want;
    } cases[] = {
        // Rate 128 moves half way, floor; the destination alpha stays.
        {8, 0x00FFFFFF, 0x5A000000, 128, 0x5A7F7F7F},
        {9, 0x00FFFFFF, 0x5A000000, 128, 0x5A7F7F7F},
        {8, 0x00000000, 0x5AFFFFFF, 128, 0x5A7F7F7F},
        {9, 0x00000000, 0x5AFFFFFF, 128, 0x5A7F7F7F},
        // Alpha map, alpha 255: 254 and the alpha kept (x87); 253 with the alpha moved (SIMD).
        {16, 0xFFFFFFFF, 0x00000000, 255, 0x00FEFEFE},
        {17, 0xFFFFFFFF, 0x00000000, 255, 0xFDFDFDFD},
        {16, 0x00FFFFFF, 0x33445566, 255, 0x33445566},
        {17, 0x00FFFFFF, 0x33445566, 255, 0x33445566},
        // Alpha map with rate: weight (255 * 128) >> 8 = 127, both forms.
        {24, 0xFFFFFFFF, 0x9C000000, 128, 0x9C7E7E7E},
        {25, 0xFFFFFFFF, 0x9C000000, 128, 0x9C7E7E7E},
        // Copy takes all four bytes.
        {0, 0x12345678, 0x00000000, 255, 0x12345678},
        {1, 0x12345678, 0x00000000, 255, 0x12345678},
    };
    for (const Case& c : cases) EXPECT_EQ(BlendOne(c.key, c.texel, c.dest, c.rate), c.want) << "key " << c.key;
}

TEST(DeformedSprite, SourceAndDestinationMayBeOneSurface) {
    // Texel x - 1 onto column x: what is written is read back by the next column.
    GuardedSurface d(8, 4, true, true);
    // Here u = x - 1. Column 0 has u = -1, held at texel 0, and rewrites itself; column 1 then
    // reads column 0, and so on, so the first texel spreads along the row. This holds only while
    // pixels are read and stored one at a time from left to right; loading several before storing
    // would bring back old texels.
    Pattern(d);
    Deform(0, d, d, Flat({{0, 0}, {7, 0}, {0, 3}, {7, 3}}, {{-1, 0}, {6, 0}, {-1, 3}}));
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Get(d, x, 0), Texel(0, 0)) << x;
}

// Four texels over four pixel steps, so every sample lands on a whole texel with no fraction.
const Quad kBilinearSquare = Flat({{1, 1}, {5, 1}, {1, 5}, {5, 5}}, {{0, 0}, {4, 0}, {0, 4}});

TEST(DeformedSpriteBilinear, WholeTexelsCoverTheBox) {
    for (unsigned simd : {0u, 1u}) {
        GuardedSurface d(8, 8, true, true), s(4, 4, true, true);
        Pattern(s);
        FillAll(d, kMarker);
        const unsigned key = BilinearKey(kBilinearSquare.c, false, simd);
        EXPECT_EQ(key, simd);
        DeformBilinear(key, d, s, kBilinearSquare);
        EXPECT_EQ(Written(d), Box(1, 1, 5, 5));
        // With zero fractions the interpolation must return texels unchanged. The fifth row and
        // column sample at 4 and repeat texel 3.
        for (int j = 0; j <= 4; ++j)
            for (int i = 0; i <= 4; ++i) EXPECT_EQ(Get(d, 1 + i, 1 + j), Texel(i < 4 ? i : 3, j < 4 ? j : 3));
    }
}

TEST(DeformedSpriteBilinear, RejectedAndRectangularShapes) {
    for (unsigned simd : {0u, 1u}) {
        GuardedSurface s(4, 4, true, true);
        Pattern(s);
        // The first quad is wound the other way round at corner 1; the second has its first three
        // corners on one line and so no area there.
        for (const Quad& q : {Flat({{5, 1}, {1, 1}, {1, 5}, {5, 5}}, {{0, 0}, {4, 0}, {0, 4}}),
                              Flat({{1, 1}, {3, 1}, {5, 1}, {5, 5}}, {{0, 0}, {4, 0}, {0, 4}})}) {
            GuardedSurface d(8, 8, true, true);
            FillAll(d, kMarker);
            DeformBilinear(BilinearKey(q.c, false, simd), d, s, q);
            EXPECT_TRUE(Written(d).empty());
        }
        // Truncates to a rectangle: the whole box, outside the exact quad too.
        const Quad near = Flat({{1.2f, 1}, {5, 1}, {1.9f, 5}, {5, 5}}, {{0, 0}, {4, 0}, {0, 4}});
        GuardedSurface d(8, 8, true, true);
        FillAll(d, kMarker);
        EXPECT_EQ(BilinearKey(near.c, false, simd) & 2u, 0u);
        DeformBilinear(BilinearKey(near.c, false, simd), d, s, near);
        EXPECT_EQ(Written(d), Box(1, 1, 5, 5));
        // Turned by 180 degrees: a rectangle loop, drawn upside down.
        const Quad turned = Flat({{5, 5}, {1, 5}, {5, 1}, {1, 1}}, {{0, 0}, {4, 0}, {0, 4}});
        GuardedSurface t(8, 8, true, true);
        FillAll(t, kMarker);
        EXPECT_EQ(BilinearKey(turned.c, false, simd) & 2u, 0u);
        DeformBilinear(BilinearKey(turned.c, false, simd), t, s, turned);
        EXPECT_EQ(Written(t), Box(1, 1, 5, 5));
        EXPECT_EQ(Get(t, 5, 5), Texel(0, 0));
        // Column 2 is three steps left of corner 1 at x = 5, so u = 3.
        EXPECT_EQ(Get(t, 2, 5), Texel(3, 0));
        // A difference in the fourth depth alone selects perspective.
        Quad z3 = kBilinearSquare;
        z3.c[3].z = 2;
        EXPECT_EQ(BilinearKey(z3.c, false, simd), 4u | simd);
    }
}

TEST(DeformedSpriteBilinear, Blends) {
    // The scalar form weighs by alpha out of 256 and keeps the destination alpha; the SIMD form
    // weighs by alpha >> 1 out of 128 and blends the alpha byte too. For blue 200 under black of
    // alpha 3, scalar gives 200 + ((-200 * 3) >> 8) = 197 and SIMD 200 + ((-200 * 1) >> 7) = 198.
    // Alpha 1 halves to a SIMD weight of 0 and changes nothing.
    struct Case {
        uint32_t texel, dest, scalar, simd;
    } cases[] = {
        {0xFFFFFFFF, 0x00000000, 0x00FEFEFE, 0xFDFDFDFD},
        {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF010101},
        {0x80000000, 0xFFFFFFFF, 0xFF7F7F7F, 0xBF7F7F7F},
        // Blue 200, green 100, red 0, alpha 77 under black of alpha 1 and 3.
        {0x01000000, 0x4D0064C8, 0x4D0063C7, 0x4D0064C8},
        {0x03000000, 0x4D0064C8, 0x4D0062C5, 0x4C0063C6},
    };
    for (const Case& c : cases)
        for (unsigned simd : {0u, 1u}) {
            GuardedSurface d(8, 8, true, true), s(4, 4, true, true);
            FillAll(s, c.texel);
            FillAll(d, c.dest);
            DeformBilinear(BilinearKey(kBilinearSquare.c, true, simd), d, s, kBilinearSquare);
            EXPECT_EQ(Get(d, 3, 3), simd ? c.simd : c.scalar) << std::hex << c.texel << " over " << c.dest;
            // Pixel (0, 0) is outside the quad, which starts at (1, 1), and must keep its old
            // value.
            EXPECT_EQ(Get(d, 0, 0), c.dest);
        }
}

TEST(DeformedSpriteBilinear, InterpolatesBetweenTexels) {
    // Half a texel along u: the scalar form weighs 128/256, the SIMD form 64/128.
    GuardedSurface d(4, 2, true, true), s(2, 1, true, true);
    Put(s, 0, 0, 0x00000000);
    Put(s, 1, 0, 0xFFC86401);
    for (unsigned simd : {0u, 1u}) {
        FillAll(d, kMarker);
        const Quad q = Flat({{0, 0}, {2, 0}, {0, 1}, {2, 1}}, {{0.5f, 0}, {1.5f, 0}, {0.5f, 1}});
        DeformBilinear(simd, d, s, q);
        // u = 0.5 at column 0, so each byte is halved and floored: FF to 7F, C8 to 64, 64 to 32
        // and 01 to 00. Alpha is interpolated like the colours. The loop value serves as the key,
        // since a flat opaque rectangle has no other bit set.
        EXPECT_EQ(Get(d, 0, 0), 0x7F643200u) << simd;
    }
}

// Triangles.
TexturedCorner T(float x, float y, float z, float u, float v) { return {x, y, z, u, v}; }

std::set<Pixel> Triangle(std::initializer_list<Pixel> corners, float z) {
    GuardedSurface d(8, 8, true, true);
    FillAll(d, kMarker);
    ColouredCorner p[3];
    int i = 0;
    // The last four values are red, green, blue and alpha. They are written as 0x280A141E, which
    // differs from the marker, so Written sees every drawn pixel.
    for (Pixel c : corners) p[i++] = {float(c.first), float(c.second), z, 10, 20, 30, 40};
    RasterizeColorPolygon(&d, p);
    return Written(d);
}

TEST(Polygon, ClosedTriangleInEitherWinding) {
    std::set<Pixel> want;
    // The slanted edge x + y = 4 belongs to the triangle, which gives 5 + 4 + 3 + 2 + 1 = 15
    // pixels.
    for (int y = 0; y <= 4; ++y)
        for (int x = 0; x + y <= 4; ++x) want.insert({x, y});
    EXPECT_EQ(want.size(), 15u);
    EXPECT_EQ(Triangle({{0, 0}, {4, 0}, {0, 4}}, 1), want);
    EXPECT_EQ(Triangle({{0, 0}, {0, 4}, {4, 0}}, 1), want);
    // An equal depth at all corners leaves the shape alone, so depth 2 matches depth 1, but depths
    // of 0.01 and 0 draw nothing. The last triangle has its corners on one line.
    EXPECT_EQ(Triangle({{0, 0}, {4, 0}, {0, 4}}, 2), want);
    EXPECT_TRUE(Triangle({{0, 0}, {4, 0}, {0, 4}}, 0.01f).empty());
    EXPECT_TRUE(Triangle({{0, 0}, {4, 0}, {0, 4}}, 0).empty());
    EXPECT_TRUE(Triangle({{0, 0}, {4, 0}, {8, 0}}, 1).empty());
    // Cut at the destination; wholly right of or below it draws nothing.
    EXPECT_EQ(Triangle({{-2, -2}, {12, -2}, {-2, 12}}, 1).size(), 54u) << "x + y <= 10 inside 8 x 8";
    EXPECT_TRUE(Triangle({{8, 0}, {12, 0}, {8, 4}}, 1).empty());
    EXPECT_TRUE(Triangle({{0, 8}, {4, 8}, {0, 12}}, 1).empty());
}

TEST(Polygon, TexturedTakesNearestTexelAndItsAlpha) {
    for (bool amap : {false, true}) {
        GuardedSurface d(8, 8, true, true), s(4, 4, true, amap);
        Pattern(s);
        FillAll(d, kMarker);
        const TexturedCorner p[3] = {T(0, 0, 1, 0, 0), T(4, 0, 1, 4, 0), T(0, 4, 1, 0, 4)};
        (amap ? RasterizePolygonAMap : RasterizePolygon)(&d, &s, p);
        // The plain form writes alpha 255 whatever the texel holds; the alpha-map form copies the
        // texel's 200.
        const uint32_t a = amap ? 200u << 24 : 0xFF000000u;
        for (int i = 0; i <= 3; ++i) EXPECT_EQ(Get(d, i, 0), (Texel(i, 0) & 0xFFFFFF) | a) << i;
        // The corner pixel samples at u = 4, one past the source, and is held at texel 3.
        EXPECT_EQ(Get(d, 4, 0), (Texel(3, 0) & 0xFFFFFF) | a);
        EXPECT_EQ(Written(d).size(), 15u);
    }
}

TEST(Polygon, PerspectiveCompressesTowardsTheDeeperCorner) {
    GuardedSurface d(8, 8, true, true), s(8, 8, true, true);
    Pattern(s);
    FillAll(d, kMarker);
    const TexturedCorner p[3] = {T(0, 0, 1, 0, 0), T(4, 0, 4, 4, 0), T(0, 4, 1, 0, 4)};
    RasterizePolygonAMap(&d, &s, p);
    // 1/z and u/z are linear in x, not u itself. With t = x / 4, u = t / (1 - 0.75 t), which gives
    // 0, 0.31, 0.8, 1.71 and 4, truncated to these columns. Linear u would give 0, 1, 2, 3, 4.
    const int cols[5] = {0, 0, 0, 1, 4};
    for (int x = 0; x <= 4; ++x) EXPECT_EQ(Get(d, x, 0), Texel(cols[x], 0)) << x;
}

TEST(Polygon, Colours) {
    GuardedSurface d(8, 8, true, true);
    FillAll(d, kMarker);
    const ColouredCorner p[3] = {{0, 0, 1, 255, 0, 0, 255}, {4, 0, 1, 0, 255, 0, 128}, {0, 4, 1, 0, 0, 255, 0}};
    RasterizeColorPolygon(&d, p);
    // Three quarters of corner 1 and one quarter of corner 2: R 191.25, G 63.75, A 191.25 + 32 =
    // 223.25, each truncated.
    EXPECT_EQ(Get(d, 1, 0), 0xDFBF3F00u);  // A 223, R 191, G 63, B 0
    // Midway between corners 2 and 3 on the slanted edge, so corner 1 adds no red.
    EXPECT_EQ(Get(d, 2, 2), 0x40007F7Fu);  // A 64, R 0, G 127, B 127
    // Channels outside 0 to 255 are clamped and do not wrap: 300 and 1000 become 255, and -20
    // becomes 0.
    const ColouredCorner q[3] = {{0, 0, 1, 300, -20, 0, 1000}, {4, 0, 1, 300, -20, 0, 1000},
                                 {0, 4, 1, 300, -20, 0, 1000}};
    RasterizeColorPolygon(&d, q);
    EXPECT_EQ(Get(d, 1, 1), 0xFFFF0000u);
}

TEST(Polygon, SameSurfaceReadsBackWhatItWrote) {
    GuardedSurface d(8, 8, true, true);
    Pattern(d);
    // u = x - 1 again, so each column reads the one just written. The result carries alpha 255,
    // not the pattern's 200, because the plain form forces it.
    const TexturedCorner p[3] = {T(0, 0, 1, -1, 0), T(6, 0, 1, 5, 0), T(0, 6, 1, -1, 6)};
    RasterizePolygon(&d, &d, p);
    // (The corner pixel (6, 0) lies on two edges and may fall either way.)
    for (int x = 0; x <= 5; ++x) EXPECT_EQ(Get(d, x, 0), Texel(0, 0) | 0xFF000000u) << x;
}

}  // namespace
}  // namespace drawgraph
