// Every deformed-sprite variant of both families and the three triangle
// rasterizers against a plain reference, written per pixel with the modes as
// run-time flags, on a set of outlines: upright, turned, perspective, clipped,
// mirrored, concave, non-finite and huge. Every byte of the guarded surfaces
// is compared, padding and guards included.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/floatconv.h"
#include "graph/drawgraph/shapes.h"
#include "graph/engine/surface_test_support.h"

namespace drawgraph {
namespace {

using graph::testing::GuardedSurface;

// The reference's own helpers: the x86 conversion, MINSS and MAXSS.
int32_t Trunc(float v) { return FloatToIntX86(v); }
// Like MINSS, this returns the second operand when either is NaN, and MaxS does the same.
// MaxS(NaN, 0) is 0 but MaxS(0, NaN) is NaN, so argument order matters wherever these are called.
float MinS(float a, float b) { return b > a ? a : b; }
float MaxS(float a, float b) { return b < a ? a : b; }
int32_t Clamp(int64_t v, int64_t lo, int64_t hi) { return int32_t(v < lo ? lo : v > hi ? hi : v); }
// The hardware estimate is only approximate, so a true division here would give different texture
// positions from a variant that uses the instruction.
float RcpS(float q) { return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(q))); }

// One flag per key bit, plus the family. general asks for the outline test at each pixel; amap
// weights by the texel's alpha, rated by the call's rate, and both together by their product.
struct Mode {
    bool bilinear, simd, general, persp, rated, amap;
};

// Key 22 is 16 + 4 + 2: alpha map, perspective and general outline, without rate or SIMD.
Mode FromDeformedKey(unsigned k) { return {false, bool(k & 1), bool(k & 2), bool(k & 4), bool(k & 8), bool(k & 16)}; }
// Bit 8 means blending by alpha map here, not a rate as in the other family; no bilinear variant
// is rated.
Mode FromBilinearKey(unsigned k) { return {true, bool(k & 1), bool(k & 2), bool(k & 4), false, bool(k & 8)}; }

// Source and destination bytes as plain arrays.
struct View {
    ISurface* s;
    uint8_t* At(int x, int y) { return s->GetPixelAddress(0, 0) + ptrdiff_t(y) * s->GetPitch() + ptrdiff_t(x) * 4; }
};

// Builds linear weights over the plane from the corners, clips the bounding box, then steps the
// weights pixel by pixel to test the outline, find the texel and blend it. The order and precision
// of the sums are part of the expected result, since the comparison is byte for byte.
void Reference(const Mode& m, const DeformedCall& c) {
    const ShapeCorner *P = c.corner;
    const double x1 = P[0].x, y1 = P[0].y, x2 = P[1].x, y2 = P[1].y, x3 = P[2].x, y3 = P[2].y, x4 = P[3].x,
                 y4 = P[3].y;
    auto f = [](double v) { return float(v); };
    // A is twice the signed area of corners 1, 2, 3 and B that of corners 2, 4, 3, the two halves
    // along the diagonal from 2 to 3.
    const float A = f(double(y3) * f(x2 - x1) + double(x3) * f(y1 - y2) + f(x1 * y2 - y1 * x2));
    const float B = f(double(y3) * f(x4 - x2) + double(x3) * f(y2 - y4) + f(x2 * y4 - y2 * x4));
    // Mirrored, collapsed and concave outlines end here. NaN compares false and passes, so it has
    // to be caught by the box or the outline test further down.
    if (A < 0.0001f || B < 0.0001f) return;
    const float a = f(1.0 / A), b = f(1.0 / B);
    // gx, gy, g0 of w1, w2, w3, e2, e3.
    const float G[5][3] = {
        {f(f(y2 - y3) * double(a)), f(f(x3 - x2) * double(a)), f(f(x2 * y3 - y2 * x3) * double(a))},
        {f(f(y3 - y1) * double(a)), f(f(x1 - x3) * double(a)), f(f(x3 * y1 - x1 * y3) * double(a))},
        {f(f(y1 - y2) * double(a)), f(f(x2 - x1) * double(a)), f(f(x1 * y2 - y1 * x2) * double(a))},
        {f(f(y4 - y3) * double(b)), f(f(x3 - x4) * double(b)), f(f(x4 * y3 - x3 * y4) * double(b))},
        {f(f(y2 - y4) * double(b)), f(f(x4 - x2) * double(b)), f(f(x2 * y4 - y2 * x4) * double(b))},
    };
    View src{c.source}, dst{c.destination};
    const int W = c.source->GetWidth(), H = c.source->GetHeight();
    // Paired (1 with 2) with (3 with 4): with NaN the pairing decides.
    const float mnx = MinS(MinS(P[0].x, P[1].x), MinS(P[2].x, P[3].x));
    const float mxx = MaxS(MaxS(P[0].x, P[1].x), MaxS(P[2].x, P[3].x));
    const float mny = MinS(MinS(P[0].y, P[1].y), MinS(P[2].y, P[3].y));
    const float mxy = MaxS(MaxS(P[0].y, P[1].y), MaxS(P[2].y, P[3].y));
    const ShapeRect& r = c.rect;
    // Clipping is done in floats, so corners far outside the int range still give a usable box.
    // The right and bottom ends are exclusive: x from 3.3 to 20.6 gives left 3 and right 21, hence
    // columns 3 to 20.
    const int32_t left = Trunc(MaxS(float(r.left), mnx)), right = Trunc(MinS(float(r.left + r.width), mxx + 1));
    const int32_t top = Trunc(MaxS(float(r.top), mny)), bottom = Trunc(MinS(float(r.top + r.height), mxy + 1));
    // INT32_MIN is what the x86 conversion yields for NaN or an unrepresentable value; without
    // this return the loops could start at that coordinate.
    if (left == INT32_MIN || right == INT32_MIN || top == INT32_MIN || bottom == INT32_MIN) return;

    const float U[3] = {c.tex[0].u, c.tex[1].u, c.tex[2].u}, V[3] = {c.tex[0].v, c.tex[1].v, c.tex[2].v};
    float Z[3], UZ[3], VZ[3];
    // Across the screen 1/z, u/z and v/z are linear while u and v are not, so these are what
    // perspective interpolates. The fourth corner's depth is not read. A zero depth gives
    // infinities here and is carried on.
    for (int i = 0; i < 3; ++i) Z[i] = f(1.0 / P[i].z), UZ[i] = f(U[i] / double(P[i].z)), VZ[i] = f(V[i] / double(P[i].z));
    // In an affine mapping u and v change by a constant per column, so they are stepped on their
    // own instead of being rebuilt from the weights.
    const float dU = f(double(U[0]) * G[0][0] + double(U[1]) * G[1][0] + double(U[2]) * G[2][0]);
    const float dV = f(double(V[0]) * G[0][0] + double(V[1]) * G[1][0] + double(V[2]) * G[2][0]);

    float rowv[5];
    // Only the top row is evaluated directly; later rows add the y gradient in single precision.
    // Recomputing each row would round differently and change bytes.
    for (int k = 0; k < 5; ++k) rowv[k] = f(double(G[k][1]) * top + G[k][2]);
    for (int y = top; y < bottom; ++y) {
        float w[5];
        for (int k = 0; k < 5; ++k) w[k] = rowv[k] + f(double(G[k][0]) * left);
        float u, v;
        // SIMD modes round after each product and sum in single precision; the others sum in
        // double and round once. The two can differ in the last bit, enough to move a sample to
        // the next texel.
        if (m.simd)
            u = U[0] * w[0] + U[1] * w[1] + U[2] * w[2], v = V[0] * w[0] + V[1] * w[1] + V[2] * w[2];
        else
            u = f(double(U[0]) * w[0] + double(U[1]) * w[1] + double(U[2]) * w[2]),
            v = f(double(V[0]) * w[0] + double(V[1]) * w[1] + double(V[2]) * w[2]);
        for (int x = left; x < right; ++x) {
            // The four tested weights vanish on edges 1-3, 1-2, 3-4 and 2-4 in turn. w[0] is left
            // out because it vanishes on the diagonal and turns negative in the second half.
            // Upright modes skip the test and fill the whole box.
            const bool in = !m.general || (w[1] >= 0 && w[2] >= 0 && w[3] >= 0 && w[4] >= 0);
            if (in) {
                float su = u, sv = v;
                if (m.persp && m.simd) {
                    // The interpolated 1/z is inverted to recover the depth, which turns u/z and
                    // v/z back into u and v.
                    const float k = RcpS(w[0] * Z[0] + w[1] * Z[1] + w[2] * Z[2]);
                    su = (w[0] * UZ[0] + w[1] * UZ[1] + w[2] * UZ[2]) * k;
                    sv = (w[0] * VZ[0] + w[1] * VZ[1] + w[2] * VZ[2]) * k;
                } else if (m.persp) {
                    const double k = f(1.0 / (double(w[0]) * Z[0] + double(w[1]) * Z[1] + double(w[2]) * Z[2]));
                    su = f((double(w[0]) * UZ[0] + double(w[1]) * UZ[1] + double(w[2]) * UZ[2]) * k);
                    sv = f((double(w[0]) * VZ[0] + double(w[1]) * VZ[1] + double(w[2]) * VZ[2]) * k);
                }
                uint8_t t[4];
                if (!m.bilinear) {
                    // Clamped as floats: NaN gives 0, beyond the int range the edge.
                    const int cx = Clamp(Trunc(MinS(MaxS(su, 0), float(W - 1))), 0, W - 1);
                    const int cy = Clamp(Trunc(MinS(MaxS(sv, 0), float(H - 1))), 0, H - 1);
                    std::memcpy(t, src.At(cx, cy), 4);
                } else {
                    int xa, xb, ya, yb, fu, fv, n;
                    if (!m.simd) {
                        // Eight fraction bits, split before clamping: 2.75 becomes 704, texel 2
                        // with fraction 192. The arithmetic shift rounds down, so -0.5 gives texel
                        // -1, clamped to 0. A product beyond the int range becomes INT32_MIN and
                        // so selects texel 0.
                        const int iu = Trunc(256 * su), iv = Trunc(256 * sv);
                        fu = iu & 255, fv = iv & 255, n = 8;
                        xa = Clamp(iu >> 8, 0, W - 1), xb = Clamp(int64_t(iu >> 8) + 1, 0, W - 1);
                        ya = Clamp(iv >> 8, 0, H - 1), yb = Clamp(int64_t(iv >> 8) + 1, 0, H - 1);
                    } else {
                        // Seven fraction bits, clamped before scaling: 2.75 becomes 352, texel 2
                        // with fraction 96. A position far past the right edge therefore selects
                        // the last column, where the scalar mode falls back to the first.
                        const int iu = Trunc(128 * MinS(MaxS(su, 0), float(W - 1)));
                        const int iv = Trunc(128 * MinS(MaxS(sv, 0), float(H - 1)));
                        fu = iu & 127, fv = iv & 127, n = 7;
                        xa = iu >> 7, ya = iv >> 7;
                        // The neighbour comes from the unclamped position plus one, so at -0.5
                        // both columns are 0 and no blending takes place.
                        xb = Trunc(MinS(MaxS(su + 1, 0), float(W - 1)));
                        yb = Trunc(MinS(MaxS(sv + 1, 0), float(H - 1)));
                    }
                    for (int ch = 0; ch < 4; ++ch) {
                        const int p00 = src.At(xa, ya)[ch], p10 = src.At(xb, ya)[ch];
                        const int p01 = src.At(xa, yb)[ch], p11 = src.At(xb, yb)[ch];
                        // Horizontal first, then vertical, each rounding down: from 10 to 9 with
                        // fraction 1 of 256 already gives 9. Swapping the passes can change the
                        // result.
                        const int tp = p00 + (((p10 - p00) * fu) >> n), bt = p01 + (((p11 - p01) * fu) >> n);
                        t[ch] = uint8_t(tp + (((bt - tp) * fv) >> n));
                    }
                }
                uint8_t* d = dst.At(x, y);
                // A plain copy takes the texel's alpha byte along with its colour.
                if (!m.rated && !m.amap) {
                    std::memcpy(d, t, 4);
                } else if (m.amap && !m.rated && m.simd) {
                    // The alpha is halved to a 7-bit weight and the destination's alpha byte is
                    // blended too. With alpha 255, a channel going from 0 to 255 ends at 253,
                    // since 255 * 127 >> 7 is 253.
                    for (int ch = 0; ch < 4; ++ch) d[ch] = uint8_t(d[ch] + (((t[ch] - d[ch]) * (t[3] >> 1)) >> 7));
                } else {
                    // These modes leave the destination's alpha byte alone. Alpha 255 at rate 128
                    // gives weight 127. At weight 255 a channel rising from 0 to 255 stops at 254,
                    // while one falling from 255 to 0 reaches 0, because the shift rounds down.
                    const int64_t wgt = m.amap && m.rated ? (int64_t(t[3]) * c.rate) >> 8 : m.amap ? t[3] : c.rate;
                    for (int ch = 0; ch < 3; ++ch) d[ch] = uint8_t(d[ch] + ((wgt * (t[ch] - d[ch])) >> 8));
                }
            }
            // Stepping stays outside the outline test: skipped pixels must advance the sums as
            // well, or all later pixels in the row would shift.
            for (int k = 0; k < 5; ++k) w[k] += G[k][0];
            u += dU, v += dV;
        }
        for (int k = 0; k < 5; ++k) rowv[k] += G[k][1];
    }
}

// A destination outline with its texture positions, clip rectangle and source size. Each fixture
// runs through every variant, including those whose assumptions about the outline it does not
// meet.
struct Fixture {
    const char* name;
    ShapeCorner c[4];
    ShapeTex t[3];
    ShapeRect rect;  // width or height 0: the whole destination
    int sw, sh;
};

constexpr int kDW = 40, kDH = 32;

// RunFamily looks for the names "upright" and "perspective" to require that something is drawn;
// renaming either drops that check without any failure.
std::vector<Fixture> Fixtures() {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<Fixture> f;
    f.push_back({"upright", {{3.3f, 2.7f, 1}, {20.6f, 2.7f, 1}, {3.3f, 18.2f, 1}, {20.6f, 18.2f, 1}},
                 {{0.5f, 0.25f}, {13.7f, 0.25f}, {0.5f, 11.9f}}, {}, 16, 12});
    {
        // A 16 by 16 square centred on (20, 15), scaled by 1.3 and turned by 30 degrees.
        const double a = 30.0 * M_PI / 180.0, s = 1.3;
        auto at = [&](double x, double y) {
            return ShapeCorner{float(20 + s * (x * std::cos(a) - y * std::sin(a))),
                               float(15 + s * (x * std::sin(a) + y * std::cos(a))), 1};
        };
        f.push_back({"turned", {at(-8, -8), at(8, -8), at(-8, 8), at(8, 8)}, {{0, 0}, {16, 0}, {0, 16}}, {}, 16, 16});
    }
    // The corners are whole numbers, so the slanted edges run exactly through pixel positions and
    // exercise the tie at weight zero.
    f.push_back({"45 degrees", {{20, 2, 1}, {32, 14, 1}, {8, 14, 1}, {20, 26, 1}}, {{0, 0}, {12, 0}, {0, 12}}, {}, 12, 12});
    f.push_back({"perspective", {{4, 3, 1}, {28, 5.5f, 2.5f}, {2.2f, 25, 0.7f}, {30, 27, 1.9f}},
                 {{0, 0}, {16, 0}, {0, 16}}, {}, 16, 16});
    f.push_back({"upright in perspective", {{2, 2, 1}, {30, 2, 3}, {2, 28, 1}, {30, 28, 3}},
                 {{0, 0}, {24, 0}, {0, 24}}, {}, 24, 24});
    // Turning by 180 degrees keeps the winding, so unlike the mirrored outline this one has a
    // positive area, 504, and is drawn.
    f.push_back({"turned 180", {{30, 25, 1}, {6, 25, 1}, {30, 4, 1}, {6, 4, 1}}, {{0, 0}, {10, 0}, {0, 9}}, {}, 10, 9});
    f.push_back({"clipped", {{-5.5f, -3, 1}, {18, -6, 1.2f}, {-2, 20, 0.9f}, {45, 37, 1}},
                 {{-2, -1.5f}, {14, 0}, {1, 15}}, {2, 3, 20, 18}, 12, 12});
    f.push_back({"beyond the source", {{1, 1, 1}, {39, 2, 1}, {0, 31, 1}, {38, 30, 1}},
                 {{-7.3f, -4.2f}, {23.9f, -2}, {-5, 19.6f}}, {}, 8, 8});
    // Corner 4 lies on the wrong side of the diagonal: B is -180, so nothing may be drawn.
    f.push_back({"concave", {{2, 2, 1}, {20, 2, 1}, {2, 20, 1}, {6, 6, 1}}, {{0, 0}, {8, 0}, {0, 8}}, {}, 8, 8});
    // Reversed winding: A is -288, and again the destination must stay as it was.
    f.push_back({"mirrored", {{20, 2, 1}, {4, 2, 1}, {20, 20, 1}, {4, 20, 1}}, {{0, 0}, {8, 0}, {0, 8}}, {}, 8, 8});
    f.push_back({"NaN corner", {{2, 2, 1}, {20, 2, 1}, {2, 20, 1}, {nan, 20, 1}}, {{0, 0}, {8, 0}, {0, 8}}, {}, 8, 8});
    // Only perspective modes read the depths, so the affine variants draw this one normally.
    f.push_back({"NaN depth", {{2, 2, nan}, {20, 2, 1}, {2, 20, 1}, {20, 20, 1}}, {{0, 0}, {8, 0}, {0, 8}}, {}, 8, 8});
    f.push_back({"infinite corner", {{2, 2, 1}, {20, 2, 1}, {2, 20, 1}, {inf, inf, 1}}, {{0, 0}, {8, 0}, {0, 8}}, {},
                 8, 8});
    // The corners do not fit an int32, yet the whole destination is covered because the box is
    // clipped before conversion.
    f.push_back({"huge", {{-3e9f, -2e9f, 1}, {3e9f, -2e9f, 1}, {-3e9f, 2e9f, 1}, {3e9f, 2e9f, 1}},
                 {{0, 0}, {8, 0}, {0, 8}}, {}, 8, 8});
    // The NaN in the third u makes every interpolated u NaN, whereas v is finite but far outside
    // the source.
    f.push_back({"huge texture", {{1, 1, 1}, {30, 1, 1}, {1, 30, 1}, {30, 30, 1}}, {{-3e9f, 1e10f}, {3e9f, -1e20f}, {nan, 0}},
                 {}, 8, 8});
    f.push_back({"zero and negative depths", {{3, 3, 0}, {30, 4, -2}, {2, 28, 1}, {31, 29, 1}},
                 {{0, 0}, {16, 0}, {0, 16}}, {}, 16, 16});
    return f;
}

// A destination and a source filled from one generator in fixed order, so two scenes with equal
// sizes and seed start with identical bytes.
struct Scene {
    GuardedSurface d{kDW, kDH, true, true}, s;
    Scene(int sw, int sh, unsigned seed) : s(sw, sh, true, true) {
        std::mt19937 rng(seed);
        d.Randomise(rng);
        s.Randomise(rng);
    }
    // The call holds pointers into this scene, which must outlive it. The width alone decides
    // whether the fixture's rectangle or the whole destination is used.
    DeformedCall Call(const Fixture& fx, int rate) {
        const ShapeRect rect = fx.rect.width ? fx.rect : ShapeRect{0, 0, kDW, kDH};
        return {&d, rect, {fx.c[0], fx.c[1], fx.c[2], fx.c[3]}, {fx.t[0], fx.t[1], fx.t[2]}, rate, &s};
    }
};

testing::AssertionResult SameBytes(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    if (got.size() != want.size()) return testing::AssertionFailure() << "sizes differ";
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            return testing::AssertionFailure() << "byte " << i << ": " << int(got[i]) << " want " << int(want[i]);
    return testing::AssertionSuccess();
}

// Runs the variant and the reference on twin scenes and compares the complete destinations.
void RunFamily(unsigned keys, const DeformedFn* table, Mode (*mode)(unsigned)) {
    const auto fixtures = Fixtures();
    for (unsigned key = 0; key < keys; ++key)
        for (const Fixture& fx : fixtures)
            for (int rate : {128, 1, 254, 77}) {
                SCOPED_TRACE(std::string(fx.name) + " key " + std::to_string(key) + " rate " + std::to_string(rate));
                Scene got(fx.sw, fx.sh, key * 131 + rate), want(fx.sw, fx.sh, key * 131 + rate);
                const auto before = got.d.Snapshot();
                const auto source = got.s.Snapshot();
                table[key](got.Call(fx, rate));
                Reference(mode(key), want.Call(fx, rate));
                EXPECT_TRUE(SameBytes(got.d.Snapshot(), want.d.Snapshot()));
                EXPECT_EQ(got.s.Snapshot(), source) << "the source is only read";
                // (With the alpha map and rate 1 every weight is 0.)
                const bool drawn = std::string(fx.name) == "upright" || std::string(fx.name) == "perspective";
                // Without this, a variant and a reference that both drew nothing would count as a
                // match.
                if (drawn && rate != 1) {
                    EXPECT_NE(got.d.Snapshot(), before) << "a fixture that must draw";
                }
                if (!mode(key).rated) break;  // the rate is not read
            }
}

TEST(DeformedSpriteFamily, EveryVariantMatchesTheReference) {
    RunFamily(kDeformedKeys, kDeformedVariants, FromDeformedKey);
}

TEST(DeformedSpriteFamily, EveryBilinearVariantMatchesTheReference) {
    RunFamily(kBilinearKeys, kBilinearVariants, FromBilinearKey);
}

TEST(DeformedSpriteFamily, NamesFollowTheKeyBits) {
    for (unsigned k = 0; k < kDeformedKeys; ++k) {
        // Indexed by the two top key bits, rate as 1 and alpha map as 2. Key 27 gives index 3,
        // then Affine, Quad and SIMD.
        static const char* blends[] = {"Copy", "Blend", "BlendAMap", "BlendAMapAlpha"};
        const std::string want = std::string("RasterizeDeformed") + blends[k >> 3] + (k & 4 ? "Persp" : "Affine") +
                                 (k & 2 ? "Quad" : "Rect") + (k & 1 ? "SIMD" : "");
        EXPECT_EQ(DeformedVariantName(k), want);
    }
    for (unsigned k = 0; k < kBilinearKeys; ++k) {
        const std::string want = std::string("RasterizeDeformedBilinear") + (k & 8 ? "BlendAMap" : "Copy") +
                                 (k & 4 ? "Persp" : "Affine") + (k & 2 ? "Quad" : "Rect") + (k & 1 ? "SIMD" : "");
        EXPECT_EQ(BilinearVariantName(k), want);
    }
    // The first key past each table must yield a null name.
    EXPECT_EQ(DeformedVariantName(32), nullptr);
    EXPECT_EQ(BilinearVariantName(16), nullptr);
}

// Checks only the choice of variant: the selector's output must equal that of the table entry for
// the computed key.
TEST(DeformedSpriteFamily, SelectorsCallTheVariantOfTheirKey) {
    for (const Fixture& fx : Fixtures()) {
        for (bool amap : {false, true})
            for (int rate : {255, 100}) {
                SCOPED_TRACE(fx.name);
                Scene got(fx.sw, fx.sh, 5), want(fx.sw, fx.sh, 5);
                const DeformedCall g = got.Call(fx, rate);
                // The call without an app is expected to take the plain path, hence the false for
                // simd in the key below.
                RasterizeDeformedSprite(nullptr, g.destination, g.rect, fx.c, fx.t, rate, g.source, amap);
                kDeformedVariants[DeformedKey(fx.c, rate, amap, false)](want.Call(fx, rate));
                EXPECT_EQ(got.d.Snapshot(), want.d.Snapshot());
            }
        for (bool blend : {false, true})
            for (bool simd : {false, true}) {
                Scene got(fx.sw, fx.sh, 6), want(fx.sw, fx.sh, 6);
                const DeformedCall g = got.Call(fx, 255);
                RasterizeDeformedSpriteBilinear(g.destination, g.rect, fx.c, fx.t, g.source, blend, simd);
                kBilinearVariants[BilinearKey(fx.c, blend, simd)](want.Call(fx, 255));
                EXPECT_EQ(got.d.Snapshot(), want.d.Snapshot());
            }
    }
}

// The triangles: e_i = z_j z_k E(P_j -> P_k)(p) / D from homogeneous corners.
template <class Put>
void TriangleReference(ISurface* d, const float (&x)[3], const float (&y)[3], const float (&z)[3], Put put) {
    auto f = [](double v) { return float(v); };
    float X[3], Y[3];
    for (int i = 0; i < 3; ++i) X[i] = f(double(x[i]) * z[i]), Y[i] = f(double(y[i]) * z[i]);
    float a[3], b[3], c[3];
    for (int k = 0; k < 3; ++k) {
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        a[k] = f(double(z[j]) * Y[i] - double(z[i]) * Y[j]);
        b[k] = f(double(z[i]) * X[j] - double(z[j]) * X[i]);
        c[k] = f(double(X[i]) * Y[j] - double(Y[i]) * X[j]);
    }
    const float D = f(double(X[2]) * a[2] + double(Y[2]) * b[2] + double(z[2]) * c[2]);
    // Accepts either winding and, through the negation, refuses a NaN determinant.
    if (!(std::fabs(D) >= 0.0001f)) return;
    const float inv = f(1.0 / D);
    for (int k = 0; k < 3; ++k) a[k] = f(double(a[k]) * inv), b[k] = f(double(b[k]) * inv), c[k] = f(double(c[k]) * inv);
    const int W = d->GetWidth(), H = d->GetHeight();
    // The nesting order matters: a NaN in the third corner survives, while one in the first or
    // second is replaced by the next value.
    int xs = Trunc(MinS(MinS(x[0], x[1]), x[2])), ys = Trunc(MinS(MinS(y[0], y[1]), y[2]));
    int xe = Trunc(MaxS(MaxS(x[0], x[1]), x[2])), ye = Trunc(MaxS(MaxS(y[0], y[1]), y[2]));
    if (xs >= W || ys >= H || xe < 0 || ye < 0) return;
    xs = xs < 0 ? 0 : xs, ys = ys < 0 ? 0 : ys, xe = xe > W - 1 ? W - 1 : xe, ye = ye > H - 1 ? H - 1 : ye;
    View v{d};
    for (int py = ys; py <= ye; ++py)
        for (int px = xs; px <= xe; ++px) {
            float e[3];
            // Evaluated afresh at each pixel, unlike the sprite reference, which accumulates its
            // weights.
            for (int k = 0; k < 3; ++k) e[k] = f(double(a[k]) * px + double(b[k]) * py + c[k]);
            if (!(e[0] >= 0 && e[1] >= 0 && e[2] >= 0)) continue;
            const float t = f(1.0 / (double(e[0]) + e[1] + e[2]));
            put(v.At(px, py), f(double(e[0]) * t), f(double(e[1]) * t), f(double(e[2]) * t));
        }
}

TEST(PolygonFamily, AllThreeMatchTheReference) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The first two are one triangle in both windings. The fifth, at depth 0.01, has a determinant
    // of about 0.000225, just above the limit. The NaN and infinite corners make the determinant
    // NaN. The eighth reaches 3e9, whose conversion turns negative, so nothing is drawn; the last
    // starts at column 45, right of the 40 columns.
    struct Tri {
        float x[3], y[3], z[3], u[3], v[3];
    } tris[] = {
        {{3.2f, 30.5f, 8}, {2.5f, 6, 27.7f}, {1, 1, 1}, {0, 15.5f, 2}, {0, 3, 11.9f}},
        {{3.2f, 8, 30.5f}, {2.5f, 27.7f, 6}, {1, 1, 1}, {0, 2, 15.5f}, {0, 11.9f, 3}},
        {{-10, 50, 10}, {-5, 10, 45}, {1, 3.5f, 0.6f}, {-3, 20, 4}, {-2, 5, 19}},
        {{0, 39, 0}, {0, 0, 31}, {2, 2, 2}, {0, 15, 0}, {0, 0, 15}},
        {{5, 20, 5}, {5, 5, 20}, {0.01f, 0.01f, 0.01f}, {0, 8, 0}, {0, 0, 8}},
        {{5, 20, nan}, {5, 5, 20}, {1, 1, 1}, {0, 8, 0}, {0, 0, 8}},
        {{5, inf, 5}, {5, 5, 20}, {1, 1, 1}, {0, 8, 0}, {0, 0, 8}},
        {{-3e9f, 3e9f, 0}, {-3e9f, -3e9f, 3e9f}, {1, 1, 1}, {0, 8, 0}, {0, 0, 8}},
        {{2, 30, 4}, {2, 5, 28}, {1, -1, 2}, {1e10f, -1e10f, nan}, {3, 4, 5}},
        {{45, 60, 45}, {2, 2, 20}, {1, 1, 1}, {0, 8, 0}, {0, 0, 8}},
    };
    int n = 0;
    for (const Tri& t : tris) {
        SCOPED_TRACE(n++);
        for (int kind = 0; kind < 3; ++kind) {
            Scene got(9, 7, 40 + kind), want(9, 7, 40 + kind);
            TexturedCorner tc[3];
            ColouredCorner cc[3];
            for (int i = 0; i < 3; ++i) {
                tc[i] = {t.x[i], t.y[i], t.z[i], t.u[i], t.v[i]};
                // Red runs 300, 100, -100 and green -20, 80, 180, so mixing passes both limits of
                // a byte; blue is constant and alpha is 0, 255, 0.
                cc[i] = {t.x[i], t.y[i], t.z[i], 300 - 200 * i, 100 * i - 20, 77, 255 * (i & 1)};
            }
            if (kind == 0) RasterizePolygon(&got.d, &got.s, tc);
            if (kind == 1) RasterizePolygonAMap(&got.d, &got.s, tc);
            if (kind == 2) RasterizeColorPolygon(&got.d, cc);
            View s{&want.s};
            TriangleReference(&want.d, t.x, t.y, t.z, [&](uint8_t* p, float w0, float w1, float w2) {
                if (kind < 2) {
                    // The limits 8 and 6 are the last column and row of the 9 by 7 source and must
                    // change with it. Conversion precedes the clamp, so 1e10 ends in column 0, not
                    // at the right edge as in the nearest sprite modes.
                    const int su = Clamp(Trunc(float(double(w0) * t.u[0] + double(w1) * t.u[1] + double(w2) * t.u[2])), 0, 8);
                    const int sv = Clamp(Trunc(float(double(w0) * t.v[0] + double(w1) * t.v[1] + double(w2) * t.v[2])), 0, 6);
                    const uint8_t* q = s.At(su, sv);
                    p[0] = q[0], p[1] = q[1], p[2] = q[2], p[3] = kind == 1 ? q[3] : 255;
                } else {
                    // Rows follow the byte order in memory: blue, green, red, alpha.
                    const int32_t ch[4][3] = {{cc[0].b, cc[1].b, cc[2].b}, {cc[0].g, cc[1].g, cc[2].g},
                                              {cc[0].r, cc[1].r, cc[2].r}, {cc[0].a, cc[1].a, cc[2].a}};
                    for (int k = 0; k < 4; ++k)
                        p[k] = uint8_t(Clamp(Trunc(float(double(w0) * ch[k][0] + double(w1) * ch[k][1] +
                                                          double(w2) * ch[k][2])),
                                             0, 255));
                }
            });
            EXPECT_TRUE(SameBytes(got.d.Snapshot(), want.d.Snapshot())) << "kind " << kind;
        }
    }
}

}  // namespace
}  // namespace drawgraph
