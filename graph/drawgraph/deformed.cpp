// The deformed-sprite rasterizers: one loop template over the key bits, with
// nearest or bilinear sampling as a further compile-time choice, so that no
// pixel loop tests a mode.
//
// Scalar forms keep their sums in double and round to single precision where
// a value is stored. SIMD forms round every multiply and add of the per-pixel
// coordinate path to single precision and take the processor's reciprocal
// estimate instead of dividing. Set-up, box, walk and edge tests are the same
// code for both.
#include <emmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "common/floatconv.h"
#include "graph/drawgraph/app.h"
#include "graph/drawgraph/shapes.h"

namespace drawgraph {
namespace {

constexpr float kAreaMin = 0.0001f;
constexpr float kDepthMin = 0.0001f;

// As MINSS and MAXSS: the second operand wins ties and NaN.
inline float Min(float a, float b) { return b > a ? a : b; }
inline float Max(float a, float b) { return b < a ? a : b; }
inline float R(double v) { return float(v); }

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

struct Plane {
    float gx, gy, g0;
};
// Barycentric weights of P1 P2 P3 (w1..w3) and of P2 P4 P3 (e2, e3).
struct Geometry {
    Plane w1, w2, w3, e2, e3;
};

// Planes from the corners; false when either doubled area is below the
// minimum (mirrored, degenerate or crossed outlines). NaN areas pass.
bool SetUp(const ShapeCorner* p, Geometry& g) {
    // Products of two floats are exact in double.
    const double x1 = p[0].x, y1 = p[0].y, x2 = p[1].x, y2 = p[1].y;
    const double x3 = p[2].x, y3 = p[2].y, x4 = p[3].x, y4 = p[3].y;
    const float w3x = R(y1 - y2), w3y = R(x2 - x1), w3c = R(x1 * y2 - y1 * x2);
    const float e3x = R(y2 - y4), e3y = R(x4 - x2), e3c = R(x2 * y4 - y2 * x4);
    const float A = R((y3 * w3y + x3 * w3x) + w3c);
    const float B = R((y3 * e3y + x3 * e3x) + e3c);
    if (A < kAreaMin) return false;
    if (B < kAreaMin) return false;
    const double a = R(1.0 / A), b = R(1.0 / B);
    auto plane = [](float gx, float gy, float g0, double k) {
        return Plane{R(gx * k), R(gy * k), R(g0 * k)};
    };
    g.w1 = plane(R(y2 - y3), R(x3 - x2), R(x2 * y3 - y2 * x3), a);
    g.w2 = plane(R(y3 - y1), R(x1 - x3), R(x3 * y1 - x1 * y3), a);
    g.w3 = plane(w3x, w3y, w3c, a);
    g.e2 = plane(R(y4 - y3), R(x3 - x4), R(x4 * y3 - x3 * y4), b);
    g.e3 = plane(e3x, e3y, e3c, b);
    return true;
}

struct Box {
    int32_t left, top, right, bottom;  // right and bottom exclusive
};

// The corners' box with its right and bottom raised by one, cut to the
// rectangle. NaN corners truncate to INT_MIN and draw nothing.
bool MakeBox(const ShapeCorner* p, const ShapeRect& r, Box& b) {
    const float minX = Min(Min(p[0].x, p[1].x), Min(p[2].x, p[3].x));
    const float maxX = Max(Max(p[0].x, p[1].x), Max(p[2].x, p[3].x));
    const float minY = Min(Min(p[0].y, p[1].y), Min(p[2].y, p[3].y));
    const float maxY = Max(Max(p[0].y, p[1].y), Max(p[2].y, p[3].y));
    const int64_t rr = int64_t(r.left) + r.width, rb = int64_t(r.top) + r.height;
    const int32_t left = FloatToIntX86(Max(float(r.left), minX));
    const int32_t right = FloatToIntX86(Min(float(rr), maxX + 1.0f));
    const int32_t top = FloatToIntX86(Max(float(r.top), minY));
    const int32_t bottom = FloatToIntX86(Min(float(rb), maxY + 1.0f));
    if (left == INT32_MIN || right == INT32_MIN || top == INT32_MIN || bottom == INT32_MIN) return false;
    // The float bounds of a rectangle beyond 2^24 can round outward.
    const int64_t l = left < r.left ? r.left : left, t = top < r.top ? r.top : top;
    const int64_t rt = right > rr ? rr : right, bt = bottom > rb ? rb : bottom;
    if (rt <= l || bt <= t) return false;
    b = {int32_t(l), int32_t(t), int32_t(rt), int32_t(bt)};
    return true;
}

// A texel index clamped as a float before the one conversion: NaN gives 0,
// values beyond the int range the nearest edge.
inline int32_t Index(float u, int32_t max) {
    const int32_t i = FloatToIntX86(Min(Max(u, 0.0f), float(max)));
    return i < 0 ? 0 : i > max ? max : i;
}
inline int32_t ClampTo(int32_t i, int32_t max) { return i < 0 ? 0 : i > max ? max : i; }

// d + ((w * (s - d)) >> 8) on blue, green and red; the alpha byte stays.
inline uint32_t ChannelUpdate(uint32_t s, uint32_t d, int64_t w) {
    uint32_t out = d & 0xFF000000u;
    for (int i = 0; i < 24; i += 8) {
        const int64_t sc = (s >> i) & 255, dc = (d >> i) & 255;
        out |= (uint32_t(dc + ((w * (sc - dc)) >> 8)) & 255u) << i;
    }
    return out;
}

inline __m128i Widen(uint32_t p) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), _mm_setzero_si128()); }
inline uint32_t Narrow(__m128i x) { return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(x, x))); }
// a + (((b - a) * f) >> 7) in 16-bit lanes.
inline __m128i Lerp7(__m128i a, __m128i b, __m128i f) {
    return _mm_add_epi16(a, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(b, a), f), 7));
}

// The packed alpha blend: weight (alpha >> 1) / 128 on all four bytes.
inline uint32_t PackedAlphaBlend(uint32_t s, uint32_t d) {
    const __m128i h = _mm_set1_epi16(short((s >> 24) >> 1));
    return Narrow(Lerp7(Widen(d), Widen(s), h));
}

inline float Reciprocal(float q) { return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(q))); }

struct Source {
    const uint8_t* base;
    ptrdiff_t pitch;
    int32_t wmax, hmax;
    const uint8_t* At(int32_t x, int32_t y) const { return base + ptrdiff_t(y) * pitch + ptrdiff_t(x) * 4; }
};

inline uint32_t SampleNearest(const Source& s, float u, float v) {
    return Load32(s.At(Index(u, s.wmax), Index(v, s.hmax)));
}

// 8-bit weights, indices clamped as integers.
inline uint32_t SampleBilinearScalar(const Source& s, float u, float v) {
    const int32_t iu = FloatToIntX86(256.0f * u), iv = FloatToIntX86(256.0f * v);
    const int32_t fu = iu & 255, fv = iv & 255;
    const int32_t xa = ClampTo(iu >> 8, s.wmax), xb = ClampTo((iu >> 8) + 1, s.wmax);
    const int32_t ya = ClampTo(iv >> 8, s.hmax), yb = ClampTo((iv >> 8) + 1, s.hmax);
    const uint32_t p00 = Load32(s.At(xa, ya)), p10 = Load32(s.At(xb, ya));
    const uint32_t p01 = Load32(s.At(xa, yb)), p11 = Load32(s.At(xb, yb));
    uint32_t out = 0;
    for (int i = 0; i < 32; i += 8) {
        const int32_t c00 = (p00 >> i) & 255, c10 = (p10 >> i) & 255, c01 = (p01 >> i) & 255, c11 = (p11 >> i) & 255;
        const int32_t top = c00 + (((c10 - c00) * fu) >> 8), bottom = c01 + (((c11 - c01) * fu) >> 8);
        out |= uint32_t(top + (((bottom - top) * fv) >> 8)) << i;
    }
    return out;
}

// 7-bit weights from coordinates clamped as floats; the second column and row
// come from u + 1 and v + 1.
inline uint32_t SampleBilinearSIMD(const Source& s, float u, float v) {
    const float fw = float(s.wmax), fh = float(s.hmax);
    const int32_t iu = FloatToIntX86(128.0f * Min(Max(u, 0.0f), fw));
    const int32_t iv = FloatToIntX86(128.0f * Min(Max(v, 0.0f), fh));
    const int32_t xa = ClampTo(iu >> 7, s.wmax), ya = ClampTo(iv >> 7, s.hmax);
    const int32_t xb = ClampTo(FloatToIntX86(Min(Max(u + 1.0f, 0.0f), fw)), s.wmax);
    const int32_t yb = ClampTo(FloatToIntX86(Min(Max(v + 1.0f, 0.0f), fh)), s.hmax);
    const __m128i fu = _mm_set1_epi16(short(iu & 127)), fv = _mm_set1_epi16(short(iv & 127));
    const __m128i top = Lerp7(Widen(Load32(s.At(xa, ya))), Widen(Load32(s.At(xb, ya))), fu);
    const __m128i bottom = Lerp7(Widen(Load32(s.At(xa, yb))), Widen(Load32(s.At(xb, yb))), fu);
    return Narrow(Lerp7(top, bottom, fv));
}

constexpr unsigned kSIMDBit = 1, kGeneralBit = 2, kPerspBit = 4, kRatedBit = 8, kAMapBit = 16;

template <bool kBilinear, unsigned Key>
void Variant(const DeformedCall& c) {
    constexpr bool kSIMD = (Key & kSIMDBit) != 0;
    constexpr bool kGeneral = (Key & kGeneralBit) != 0;
    constexpr bool kPersp = (Key & kPerspBit) != 0;
    constexpr bool kRated = (Key & kRatedBit) != 0;
    constexpr bool kAMap = (Key & kAMapBit) != 0;

    Geometry g;
    if (!SetUp(c.corner, g)) return;
    ISurface* src = c.source;
    Source s;
    s.base = src->GetPixelAddress(0, 0);
    s.pitch = src->GetPitch();
    const int32_t sw = src->GetWidth(), sh = src->GetHeight();
    if (!s.base || sw <= 0 || sh <= 0) return;
    s.wmax = sw - 1, s.hmax = sh - 1;
    Box box;
    if (!MakeBox(c.corner, c.rect, box)) return;
    uint8_t* row = c.destination->GetPixelAddress(box.left, box.top);
    const ptrdiff_t dpitch = c.destination->GetPitch();

    const float U1 = c.tex[0].u, U2 = c.tex[1].u, U3 = c.tex[2].u;
    const float V1 = c.tex[0].v, V2 = c.tex[1].v, V3 = c.tex[2].v;
    [[maybe_unused]] float dU = 0, dV = 0;
    [[maybe_unused]] float iz1 = 0, iz2 = 0, iz3 = 0, Uz1 = 0, Uz2 = 0, Uz3 = 0, Vz1 = 0, Vz2 = 0, Vz3 = 0;
    if constexpr (!kPersp) {
        dU = R((double(U1) * g.w1.gx + double(U2) * g.w2.gx) + double(U3) * g.w3.gx);
        dV = R((double(V1) * g.w1.gx + double(V2) * g.w2.gx) + double(V3) * g.w3.gx);
    } else {
        const double z1 = c.corner[0].z, z2 = c.corner[1].z, z3 = c.corner[2].z;
        iz1 = R(1.0 / z1), iz2 = R(1.0 / z2), iz3 = R(1.0 / z3);
        Uz1 = R(U1 / z1), Uz2 = R(U2 / z2), Uz3 = R(U3 / z3);
        Vz1 = R(V1 / z1), Vz2 = R(V2 / z2), Vz3 = R(V3 / z3);
    }
    [[maybe_unused]] int32_t rate = c.rate;

    // Row values before the first row and the column offsets of the box's
    // first column; every running value is rounded after each addition.
    const double X = box.left, Y = box.top;
    auto rowValue = [&](const Plane& p) { return R(double(p.gy) * Y + p.g0); };
    auto colOffset = [&](const Plane& p) { return R(double(p.gx) * X); };
    float r1 = rowValue(g.w1), r2 = rowValue(g.w2), r3 = rowValue(g.w3), re2 = rowValue(g.e2), re3 = rowValue(g.e3);
    const float c1 = colOffset(g.w1), c2 = colOffset(g.w2), c3 = colOffset(g.w3);
    const float ce2 = colOffset(g.e2), ce3 = colOffset(g.e3);

    for (int32_t y = box.top; y < box.bottom; ++y, row += dpitch) {
        float w1 = r1 + c1, w2 = r2 + c2, w3 = r3 + c3, e2 = re2 + ce2, e3 = re3 + ce3;
        [[maybe_unused]] float u = 0, v = 0;
        if constexpr (!kPersp) {
            if constexpr (kSIMD) {
                u = (U1 * w1 + U2 * w2) + U3 * w3;
                v = (V1 * w1 + V2 * w2) + V3 * w3;
            } else {
                u = R((double(U1) * w1 + double(U2) * w2) + double(U3) * w3);
                v = R((double(V1) * w1 + double(V2) * w2) + double(V3) * w3);
            }
        }
        uint8_t* p = row;
        for (int32_t x = box.left; x < box.right; ++x, p += 4) {
            bool inside = true;
            if constexpr (kGeneral) inside = w2 >= 0.0f && w3 >= 0.0f && e2 >= 0.0f && e3 >= 0.0f;
            if (inside) {
                float su = u, sv = v;
                if constexpr (kPersp) {
                    if constexpr (kSIMD) {
                        const float k = Reciprocal((w1 * iz1 + w2 * iz2) + w3 * iz3);
                        su = ((w1 * Uz1 + w2 * Uz2) + w3 * Uz3) * k;
                        sv = ((w1 * Vz1 + w2 * Vz2) + w3 * Vz3) * k;
                    } else {
                        const double k = R(1.0 / ((double(w1) * iz1 + double(w2) * iz2) + double(w3) * iz3));
                        su = R(((double(w1) * Uz1 + double(w2) * Uz2) + double(w3) * Uz3) * k);
                        sv = R(((double(w1) * Vz1 + double(w2) * Vz2) + double(w3) * Vz3) * k);
                    }
                }
                uint32_t t;
                if constexpr (!kBilinear)
                    t = SampleNearest(s, su, sv);
                else if constexpr (kSIMD)
                    t = SampleBilinearSIMD(s, su, sv);
                else
                    t = SampleBilinearScalar(s, su, sv);
                if constexpr (!kRated && !kAMap)
                    Store32(p, t);
                else if constexpr (kRated && !kAMap)
                    Store32(p, ChannelUpdate(t, Load32(p), rate));
                else if constexpr (!kRated && kSIMD)
                    Store32(p, PackedAlphaBlend(t, Load32(p)));
                else if constexpr (!kRated)
                    Store32(p, ChannelUpdate(t, Load32(p), t >> 24));
                else
                    Store32(p, ChannelUpdate(t, Load32(p), (int64_t(t >> 24) * rate) >> 8));
            }
            // Stepped for skipped pixels too.
            if constexpr (!kPersp) u += dU, v += dV;
            if constexpr (kPersp) w1 += g.w1.gx;
            if constexpr (kPersp || kGeneral) w2 += g.w2.gx, w3 += g.w3.gx;
            if constexpr (kGeneral) e2 += g.e2.gx, e3 += g.e3.gx;
        }
        r1 += g.w1.gy, r2 += g.w2.gy, r3 += g.w3.gy, re2 += g.e2.gy, re3 += g.e3.gy;
    }
}

// The bilinear keys' blend bit takes the place of the alpha-map bit.
constexpr unsigned FromBilinearKey(unsigned k) { return (k & 7u) | ((k & 8u) << 1); }

// Perspective and shape bits as both selectors compute them.
unsigned ShapeBits(const ShapeCorner (&c)[4]) {
    bool persp = false;
    for (int i = 1; i < 4; ++i)
        if (std::fabs(c[0].z - c[i].z) >= kDepthMin) persp = true;
    auto T = FloatToIntX86;
    const bool rect = T(c[0].x) == T(c[2].x) && T(c[3].x) == T(c[1].x) && T(c[0].y) == T(c[1].y) &&
                      T(c[2].y) == T(c[3].y);
    return (persp ? kPerspBit : 0u) | (rect ? 0u : kGeneralBit);
}

#define MOORVALE_DEFORMED_NAME(key, name) #name,
constexpr const char* kDeformedNames[kDeformedKeys] = {MOORVALE_DEFORMED_VARIANTS(MOORVALE_DEFORMED_NAME)};
constexpr const char* kBilinearNames[kBilinearKeys] = {MOORVALE_BILINEAR_VARIANTS(MOORVALE_DEFORMED_NAME)};
#undef MOORVALE_DEFORMED_NAME

}  // namespace

#define MOORVALE_DEFINE_DEFORMED(key, name) \
    void name(const DeformedCall& call) { Variant<false, key>(call); }
MOORVALE_DEFORMED_VARIANTS(MOORVALE_DEFINE_DEFORMED)
#undef MOORVALE_DEFINE_DEFORMED
#define MOORVALE_DEFINE_BILINEAR(key, name) \
    void name(const DeformedCall& call) { Variant<true, FromBilinearKey(key)>(call); }
MOORVALE_BILINEAR_VARIANTS(MOORVALE_DEFINE_BILINEAR)
#undef MOORVALE_DEFINE_BILINEAR

#define MOORVALE_SHAPE_ENTRY(key, name) &name,
const DeformedFn kDeformedVariants[kDeformedKeys] = {MOORVALE_DEFORMED_VARIANTS(MOORVALE_SHAPE_ENTRY)};
const DeformedFn kBilinearVariants[kBilinearKeys] = {MOORVALE_BILINEAR_VARIANTS(MOORVALE_SHAPE_ENTRY)};
#undef MOORVALE_SHAPE_ENTRY

const char* DeformedVariantName(unsigned key) { return key < kDeformedKeys ? kDeformedNames[key] : nullptr; }
const char* BilinearVariantName(unsigned key) { return key < kBilinearKeys ? kBilinearNames[key] : nullptr; }

unsigned DeformedKey(const ShapeCorner (&c)[4], int32_t rate, bool alphaMap, bool simd) {
    return (alphaMap ? kAMapBit : 0u) | (rate < 255 ? kRatedBit : 0u) | ShapeBits(c) | (simd ? kSIMDBit : 0u);
}

unsigned BilinearKey(const ShapeCorner (&c)[4], bool blend, bool simd) {
    return (blend ? 8u : 0u) | ShapeBits(c) | (simd ? kSIMDBit : 0u);
}

namespace {
DeformedCall MakeCall(ISurface* d, const ShapeRect& rect, const ShapeCorner (&c)[4], const ShapeTex (&t)[3],
                      int32_t rate, ISurface* s) {
    DeformedCall call{d, rect, {c[0], c[1], c[2], c[3]}, {t[0], t[1], t[2]}, rate, s};
    return call;
}
}  // namespace

void RasterizeDeformedSprite(const CApp* app, ISurface* destination, const ShapeRect& rect,
                             const ShapeCorner (&c)[4], const ShapeTex (&t)[3], int32_t rate, ISurface* source,
                             bool alphaMap) {
    const unsigned key = DeformedKey(c, rate, alphaMap, app && app->simd);
    kDeformedVariants[key](MakeCall(destination, rect, c, t, rate, source));
}

void RasterizeDeformedSpriteBilinear(ISurface* destination, const ShapeRect& rect, const ShapeCorner (&c)[4],
                                     const ShapeTex (&t)[3], ISurface* source, bool blend, bool simd) {
    kBilinearVariants[BilinearKey(c, blend, simd)](MakeCall(destination, rect, c, t, 255, source));
}

}  // namespace drawgraph
