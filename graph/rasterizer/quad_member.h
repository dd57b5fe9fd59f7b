#pragma once
// The one template behind the 128 transformed-sprite members. Every feature is
// a compile-time bit of the key, so no pixel loop tests a feature.
//
// Scalar forms (kKeySIMD clear) evaluate every formula in double and round to
// single where a value is stored. SSE forms round every operation of the pixel
// path to single, take the processor's reciprocal estimate instead of dividing,
// clamp coordinates as floats before truncating and count NaN as outside the
// edge test. The setup is the same double-precision code for both.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/floatconv.h"
#include "include/sprite_rasterizer.h"

namespace dravel::quad {

// RCPPS: relative error at most 1.5 * 2^-12, not refined, the same in every
// lane. Tests put in estimates of their own, so pixels do not depend on the
// processor's maker.
struct HardwareReciprocal {
    static float Estimate(float s) { return _mm_cvtss_f32(_mm_rcp_ps(_mm_set1_ps(s))); }
    static __m128 Estimate4(__m128 s) { return _mm_rcp_ps(s); }
};

// min and max as MINSS and MAXSS: the second operand wins ties and NaN.
inline float Min(float a, float b) { return b > a ? a : b; }
inline float Max(float a, float b) { return b < a ? a : b; }
inline int32_t Trunc(float x) { return FloatToIntX86(x); }

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// The smallest doubled area that is drawn: the single-precision 0.0001.
// The member's pieces are lambdas; one call per chunk would cost more than its pixels.
#define MOORVALE_QUAD_INLINE __attribute__((always_inline))

inline constexpr float kAreaMin = 0.0001f;
// Above this size float(width - 1) no longer holds every column index exactly.
inline constexpr int32_t kSIMDSourceLimit = 1 << 24;

// Colour modulation, out = min(255, ((t * m) >> 8) + a) on every channel.
struct ScalarColour {
    int m[4], a[4];  // blue, green, red, alpha
    const uint8_t* saturation;
    void Init(const QuadArgs& args) {
        const QuadColor& mc = *args.multiplyColor;
        const QuadColor& ac = *args.addColor;
        const int32_t mv[4] = {mc.b, mc.g, mc.r, mc.a}, av[4] = {ac.b, ac.g, ac.r, ac.a};
        for (int i = 0; i < 4; ++i) m[i] = mv[i] & 255, a[i] = av[i] & 255;
        saturation = args.tables->saturation;
    }
    uint32_t Apply(uint32_t t) const {
        uint32_t out = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = int(t >> (8 * i)) & 255;
            out |= uint32_t(saturation[((c * m[i]) >> 8) + a[i]]) << (8 * i);
        }
        return out;
    }
};

// The same values from packed 16-bit lanes; the saturating byte add becomes a
// minimum with 255 (no product shifted by 8 exceeds 254).
struct SSEColour {
    __m128i mul, add;  // two pixels' worth of 16-bit lanes, B, G, R, A
    void Init(const QuadArgs& args) {
        const QuadColor& mc = *args.multiplyColor;
        const QuadColor& ac = *args.addColor;
        mul = _mm_setr_epi16(short(mc.b & 255), short(mc.g & 255), short(mc.r & 255), short(mc.a & 255),
                             short(mc.b & 255), short(mc.g & 255), short(mc.r & 255), short(mc.a & 255));
        add = _mm_setr_epi16(short(ac.b & 255), short(ac.g & 255), short(ac.r & 255), short(ac.a & 255),
                             short(ac.b & 255), short(ac.g & 255), short(ac.r & 255), short(ac.a & 255));
    }
    __m128i Apply16(__m128i t) const {
        const __m128i x = _mm_srli_epi16(_mm_mullo_epi16(t, mul), 8);
        return _mm_min_epi16(_mm_add_epi16(x, add), _mm_set1_epi16(255));
    }
};

// Widened pixels: bytes to 16-bit lanes and back.
inline __m128i Widen(uint32_t lo, uint32_t hi) {
    return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(lo)), _mm_cvtsi32_si128(int(hi))),
                             _mm_setzero_si128());
}
inline __m128i Widen(uint32_t p) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), _mm_setzero_si128()); }
inline uint32_t Narrow(__m128i x) { return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(x, x))); }

// d.c + (((t.c - d.c) * w) >> 8) on blue, green and red; the destination's
// alpha byte stays.
inline uint32_t ChannelUpdate(uint32_t t, uint32_t d, int32_t w) {
    uint32_t out = d & 0xFF000000u;
    for (int i = 0; i < 24; i += 8) {
        const int32_t tc = int32_t(t >> i) & 255, dc = int32_t(d >> i) & 255;
        out |= (uint32_t(dc + (((tc - dc) * w) >> 8)) & 255) << i;
    }
    return out;
}

// The same update in 32-bit lanes: a signed 16-bit difference against a weight
// in the low half of each lane multiplies exactly through PMADDWD.
inline uint32_t ChannelUpdateSSE(uint32_t t, uint32_t d, int32_t w) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i t32 = _mm_unpacklo_epi16(Widen(t), zero);
    const __m128i d32 = _mm_unpacklo_epi16(Widen(d), zero);
    const __m128i diff = _mm_sub_epi32(t32, d32);
    const __m128i step = _mm_srai_epi32(_mm_madd_epi16(diff, _mm_set1_epi32(w & 0xFFFF)), 8);
    const __m128i r = _mm_add_epi32(d32, step);
    const uint32_t v = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(r, r), zero)));
    return (v & 0x00FFFFFFu) | (d & 0xFF000000u);
}

// The SSE source-alpha step: weight a >> 1 over 128 on all four bytes.
inline uint32_t AlphaSSE(__m128i t16, uint32_t d) {
    const __m128i d16 = Widen(d);
    const __m128i h = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t16, 0xFF), 0xFF);
    const __m128i step = _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(t16, d16), _mm_srli_epi16(h, 1)), 7);
    return Narrow(_mm_add_epi16(d16, step));
}

template <unsigned Key, class Recip = HardwareReciprocal>
void DrawQuadMember(const QuadArgs& args) {
    constexpr bool kColor = (Key & kKeyColor) != 0;
    constexpr bool kBilinear = (Key & kKeyBilinear) != 0;
    constexpr bool kSIMD = (Key & kKeySIMD) != 0;
    constexpr bool kEdge = (Key & kKeyEdgeTest) != 0;
    constexpr bool kPersp = (Key & kKeyPerspective) != 0;
    constexpr bool kBlend = (Key & kKeyBlend) != 0;
    constexpr bool kAlpha = (Key & kKeyAlpha) != 0;

    const QuadCorner& k0 = *args.corner0;
    const QuadCorner& k1 = *args.corner1;
    const QuadCorner& k2 = *args.corner2;
    const QuadCorner& k3 = *args.corner3;
    // Floats widen to double exactly, and the product of two floats is exact in double.
    const double x0 = k0.x, y0 = k0.y, x1 = k1.x, y1 = k1.y, x2 = k2.x, y2 = k2.y, x3 = k3.x, y3 = k3.y;

    // Planes of corners 0, 1, 2 (zero on the opposite side) and of the right edge.
    const float a0 = float(y1 - y2), b0 = float(x2 - x1), c0 = float(y2 * x1 - x2 * y1);
    const float a1 = float(y2 - y0), b1 = float(x0 - x2), c1 = float(y0 * x2 - x0 * y2);
    const float a2 = float(y0 - y1), b2 = float(x1 - x0), c2 = float(y1 * x0 - x1 * y0);
    const float a3 = float(y1 - y3), b3 = float(x3 - x1), c3 = float(x1 * y3 - y1 * x3);

    // Twice the signed areas of triangles 0, 1, 2 and 1, 3, 2; NaN passes.
    const float area = float((double(b2) * y2 + double(a2) * x2) + c2);
    const float area2 = float((x2 * double(a3) + y2 * double(b3)) + c3);
    if (area < kAreaMin) return;
    if (area2 < kAreaMin) return;

    const float inv = float(1.0 / area);
    const float A0 = float(double(a0) * inv), B0 = float(double(b0) * inv), C0 = float(double(c0) * inv);
    const float A1 = float(double(a1) * inv), B1 = float(double(b1) * inv), C1 = float(double(c1) * inv);
    const float A2 = float(double(a2) * inv), B2 = float(double(b2) * inv), C2 = float(double(c2) * inv);
    float Am1 = 0, Bm1 = 0, Cm1 = 0, Am2 = 0, Bm2 = 0, Cm2 = 0;
    if constexpr (kEdge) {
        const float inv2 = float(1.0 / area2);
        Am1 = float(double(float(y3 - y2)) * inv2);
        Bm1 = float(double(float(x2 - x3)) * inv2);
        Cm1 = float(double(float(x3 * y2 - y3 * x2)) * inv2);
        Am2 = float(double(a3) * inv2);
        Bm2 = float(double(b3) * inv2);
        Cm2 = float(double(c3) * inv2);
    }

    ISurface* src = args.source;
    const uint8_t* base = src->GetPixelAddress(0, 0);
    const ptrdiff_t spitch = src->GetPitch();
    const int32_t width = src->GetWidth();
    const int32_t height = src->GetHeight();
    // Never read through a missing buffer or from a source without a pixel;
    // the SSE clamps need every index exact as a float.
    if (!base || width <= 0 || height <= 0) return;
    if (kSIMD && (width > kSIMDSourceLimit || height > kSIMDSourceLimit)) return;
    const int32_t wmax = width - 1, hmax = height - 1;
    const float fwmax = float(wmax), fhmax = float(hmax);

    const TexCoord& t0 = *args.tex0;
    const TexCoord& t1 = *args.tex1;
    const TexCoord& t2 = *args.tex2;
    float U0 = 0, U1 = 0, U2 = 0, V0 = 0, V1 = 0, V2 = 0, P0 = 0, P1 = 0, P2 = 0;
    if constexpr (kPersp) {
        U0 = float(double(t0.u) / k0.q), U1 = float(double(t1.u) / k1.q), U2 = float(double(t2.u) / k2.q);
        V0 = float(double(t0.v) / k0.q), V1 = float(double(t1.v) / k1.q), V2 = float(double(t2.v) / k2.q);
        P0 = float(1.0 / k0.q), P1 = float(1.0 / k1.q), P2 = float(1.0 / k2.q);
    }

    // Bounding box: the second operand of each min and max wins ties and NaN,
    // and the right and bottom ends are raised by 1 before truncation.
    const ClipRect& clip = *args.clip;
    const float minX = Min(Min(k0.x, k1.x), Min(k2.x, k3.x)), maxX = Max(Max(k0.x, k1.x), Max(k2.x, k3.x));
    const float minY = Min(Min(k0.y, k1.y), Min(k2.y, k3.y)), maxY = Max(Max(k0.y, k1.y), Max(k2.y, k3.y));
    const int32_t right = int32_t(uint32_t(clip.left) + uint32_t(clip.width));
    const int32_t bottom = int32_t(uint32_t(clip.top) + uint32_t(clip.height));
    const int32_t xs = Trunc(Max(float(clip.left), minX));
    const int32_t xe = Trunc(Min(float(right), maxX + 1.0f));
    const int32_t ys = Trunc(Max(float(clip.top), minY));
    const int32_t ye = Trunc(Min(float(bottom), maxY + 1.0f));

    uint8_t* row = args.destination->GetPixelAddress(xs, ys);
    const ptrdiff_t dpitch = args.destination->GetPitch();
    if (xs == INT32_MIN || xe == INT32_MIN || ys == INT32_MIN || ye == INT32_MIN) return;
    const int64_t cols = int64_t(xe) - xs, rows = int64_t(ye) - ys;
    if (cols <= 0 || rows <= 0) return;

    // Per-call pixel state.
    [[maybe_unused]] int32_t rate = 0;
    if constexpr (kBlend) rate = args.blendRate < 0 ? 0 : args.blendRate > 255 ? 255 : args.blendRate;
    [[maybe_unused]] ScalarColour scolour;
    [[maybe_unused]] SSEColour vcolour;
    if constexpr (kColor) {
        if constexpr (kSIMD)
            vcolour.Init(args);
        else
            scolour.Init(args);
    }

    auto fetch = [&](int32_t ix, int32_t iy) MOORVALE_QUAD_INLINE { return Load32(base + ptrdiff_t(iy) * spitch + ptrdiff_t(ix) * 4); };

    // The texel for the pixel's u, v, as 32 bits (scalar forms) or widened to
    // 16-bit lanes (SSE forms).
    auto texelScalar = [&](float u, float v) MOORVALE_QUAD_INLINE -> uint32_t {
        if constexpr (!kBilinear) {
            int32_t iu = Trunc(u), iv = Trunc(v);
            iu = iu < 0 ? 0 : iu > wmax ? wmax : iu;
            iv = iv < 0 ? 0 : iv > hmax ? hmax : iv;
            uint32_t t = fetch(iu, iv);
            if constexpr (kColor) t = scolour.Apply(t);
            return t;
        } else {
            const int32_t tu = Trunc(u * 256.0f), tv = Trunc(v * 256.0f);
            const int32_t fu = tu & 255, fv = tv & 255;
            int32_t ix0 = tu >> 8, iy0 = tv >> 8, ix1 = ix0 + 1, iy1 = iy0 + 1;
            ix0 = ix0 < 0 ? 0 : ix0 > wmax ? wmax : ix0;
            ix1 = ix1 < 0 ? 0 : ix1 > wmax ? wmax : ix1;
            iy0 = iy0 < 0 ? 0 : iy0 > hmax ? hmax : iy0;
            iy1 = iy1 < 0 ? 0 : iy1 > hmax ? hmax : iy1;
            uint32_t p00 = fetch(ix0, iy0), p10 = fetch(ix1, iy0), p01 = fetch(ix0, iy1), p11 = fetch(ix1, iy1);
            if constexpr (kColor) {
                p00 = scolour.Apply(p00), p10 = scolour.Apply(p10);
                p01 = scolour.Apply(p01), p11 = scolour.Apply(p11);
            }
            uint32_t out = 0;
            for (int i = 0; i < 32; i += 8) {
                const int32_t c00 = int32_t(p00 >> i) & 255, c10 = int32_t(p10 >> i) & 255;
                const int32_t c01 = int32_t(p01 >> i) & 255, c11 = int32_t(p11 >> i) & 255;
                const int32_t top = c00 + (((c10 - c00) * fu) >> 8);
                const int32_t bot = c01 + (((c11 - c01) * fu) >> 8);
                out |= uint32_t(top + (((bot - top) * fv) >> 8)) << i;
            }
            return out;
        }
    };
    // Sample and write or composite the pixel at p (scalar forms).
    auto drawPixel = [&](uint8_t* p, float u, float v) MOORVALE_QUAD_INLINE {
        const uint32_t t = texelScalar(u, v);
        if constexpr (!kBlend && !kAlpha) {
            Store32(p, t);
        } else {
            const int32_t w = kAlpha ? (kBlend ? (int32_t(t >> 24) * rate) >> 8 : int32_t(t >> 24)) : rate;
            Store32(p, ChannelUpdate(t, Load32(p), w));
        }
    };

    // The walk starts at the clipped box's first column and row; every plane
    // uses absolute destination coordinates.
    const float X = float(xs), Y = float(ys);
    float E0 = float(double(Y) * B0 + C0), E1 = float(double(Y) * B1 + C1), E2 = float(double(Y) * B2 + C2);
    const float XA0 = float(double(X) * A0), XA1 = float(double(X) * A1), XA2 = float(double(X) * A2);
    [[maybe_unused]] float F1 = 0, F2 = 0, XM1 = 0, XM2 = 0;
    if constexpr (kEdge) {
        F1 = float(double(Y) * Bm1 + Cm1), F2 = float(double(Y) * Bm2 + Cm2);
        XM1 = float(double(X) * Am1), XM2 = float(double(X) * Am2);
    }

    // The walk goes four pixels at a time. The stepped values of a pixel sit
    // in lanes of two registers and are stepped by one lane-wise addition per
    // pixel, which rounds every lane as the single additions do: affine
    // members keep {u, v, l1, l2} and {m1, m2}, perspective members
    // {l0, l1, l2, m1} and {m2}. Lanes a member does not step are never read.
    // The SSE forms then turn the four pixels' coordinates into texel indices
    // at once and filter and composite two pixels per register.
    const double u0 = t0.u, u1 = t1.u, u2 = t2.u, v0 = t0.v, v1 = t1.v, v2 = t2.v;
    __m128 step0, step1 = _mm_setzero_ps();
    if constexpr (!kPersp) {
        const float dU = float((double(A1) * u1 + double(A0) * u0) + double(A2) * u2);
        const float dV = float((double(A1) * v1 + double(A0) * v0) + double(A2) * v2);
        step0 = _mm_setr_ps(dU, dV, A1, A2);
        if constexpr (kEdge) step1 = _mm_setr_ps(Am1, Am2, 0, 0);
    } else {
        step0 = _mm_setr_ps(A0, A1, A2, Am1);
        if constexpr (kEdge) step1 = _mm_setr_ps(Am2, 0, 0, 0);
    }
    const __m128 zero = _mm_setzero_ps();
    // The edge test of four pixels as a bit mask: NaN is inside in the scalar
    // forms and outside in the SSE forms.
    auto insideMask = [&](__m128 l1, __m128 l2, __m128 m1, __m128 m2) MOORVALE_QUAD_INLINE {
        __m128 in;
        if constexpr (kSIMD)
            in = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(l1, zero), _mm_cmpge_ps(l2, zero)),
                            _mm_and_ps(_mm_cmpge_ps(m1, zero), _mm_cmpge_ps(m2, zero)));
        else
            in = _mm_and_ps(_mm_and_ps(_mm_cmpnlt_ps(l1, zero), _mm_cmpnlt_ps(l2, zero)),
                            _mm_and_ps(_mm_cmpnlt_ps(m1, zero), _mm_cmpnlt_ps(m2, zero)));
        return _mm_movemask_ps(in);
    };

    // SSE: byte offsets of the left (xa) and right (xb) columns, the upper
    // (ya) and lower (yb) rows, and the weights of two pixels per register.
    alignas(16) int32_t xa[4], ya[4];
    [[maybe_unused]] alignas(16) int32_t xb[4], yb[4];
    [[maybe_unused]] __m128i wu01, wu23, wv01, wv23;
    auto indicesSSE = [&](__m128 u4, __m128 v4) MOORVALE_QUAD_INLINE {
        const __m128 fw = _mm_set1_ps(fwmax), fh = _mm_set1_ps(fhmax);
        // MAXPS and MINPS take the second operand for NaN, as Max and Min do.
        const __m128 cu = _mm_min_ps(_mm_max_ps(u4, zero), fw), cv = _mm_min_ps(_mm_max_ps(v4, zero), fh);
        if constexpr (!kBilinear) {
            _mm_store_si128(reinterpret_cast<__m128i*>(xa), _mm_slli_epi32(_mm_cvttps_epi32(cu), 2));
            _mm_store_si128(reinterpret_cast<__m128i*>(ya), _mm_cvttps_epi32(cv));
        } else {
            const __m128 k128 = _mm_set1_ps(128.0f), one = _mm_set1_ps(1.0f);
            const __m128i tu = _mm_cvttps_epi32(_mm_mul_ps(cu, k128)), tv = _mm_cvttps_epi32(_mm_mul_ps(cv, k128));
            _mm_store_si128(reinterpret_cast<__m128i*>(xa), _mm_slli_epi32(_mm_srai_epi32(tu, 7), 2));
            _mm_store_si128(reinterpret_cast<__m128i*>(ya), _mm_srai_epi32(tv, 7));
            const __m128 nu = _mm_min_ps(_mm_max_ps(_mm_add_ps(u4, one), zero), fw);
            const __m128 nv = _mm_min_ps(_mm_max_ps(_mm_add_ps(v4, one), zero), fh);
            _mm_store_si128(reinterpret_cast<__m128i*>(xb), _mm_slli_epi32(_mm_cvttps_epi32(nu), 2));
            _mm_store_si128(reinterpret_cast<__m128i*>(yb), _mm_cvttps_epi32(nv));
            // Weights 0..127 in 16-bit lanes: four lanes of pixel 0 then four of pixel 1, and so on.
            const __m128i m127 = _mm_set1_epi32(127);
            const __m128i fu = _mm_and_si128(tu, m127), fv = _mm_and_si128(tv, m127);
            const __m128i w = _mm_unpacklo_epi16(_mm_packs_epi32(fu, fu), _mm_packs_epi32(fu, fu));
            const __m128i x = _mm_unpacklo_epi16(_mm_packs_epi32(fv, fv), _mm_packs_epi32(fv, fv));
            wu01 = _mm_unpacklo_epi32(w, w), wu23 = _mm_unpackhi_epi32(w, w);
            wv01 = _mm_unpacklo_epi32(x, x), wv23 = _mm_unpackhi_epi32(x, x);
        }
    };
    auto row0 = [&](int i) MOORVALE_QUAD_INLINE { return base + ptrdiff_t(ya[i]) * spitch; };
    [[maybe_unused]] auto row1 = [&](int i) MOORVALE_QUAD_INLINE { return base + ptrdiff_t(yb[i]) * spitch; };
    // The texels of pixels i and j, widened: pixel i in the low four lanes.
    auto texelPair = [&](int i, int j, __m128i fu, __m128i fv) MOORVALE_QUAD_INLINE -> __m128i {
        if constexpr (!kBilinear) {
            (void)fu, (void)fv;
            __m128i t = Widen(Load32(row0(i) + xa[i]), Load32(row0(j) + xa[j]));
            if constexpr (kColor) t = vcolour.Apply16(t);
            return t;
        } else {
            const uint8_t *ai = row0(i), *bi = row1(i), *aj = row0(j), *bj = row1(j);
            __m128i l0 = Widen(Load32(ai + xa[i]), Load32(aj + xa[j])), r0 = Widen(Load32(ai + xb[i]), Load32(aj + xb[j]));
            __m128i l1 = Widen(Load32(bi + xa[i]), Load32(bj + xa[j])), r1 = Widen(Load32(bi + xb[i]), Load32(bj + xb[j]));
            if constexpr (kColor) {
                l0 = vcolour.Apply16(l0), r0 = vcolour.Apply16(r0);
                l1 = vcolour.Apply16(l1), r1 = vcolour.Apply16(r1);
            }
            const __m128i top = _mm_add_epi16(l0, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(r0, l0), fu), 7));
            const __m128i bot = _mm_add_epi16(l1, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(r1, l1), fu), 7));
            return _mm_add_epi16(top, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(bot, top), fv), 7));
        }
    };
    auto compositeOne = [&](uint8_t* d, __m128i t16) MOORVALE_QUAD_INLINE {
        if constexpr (!kBlend && !kAlpha) {
            Store32(d, Narrow(t16));
        } else if constexpr (kAlpha && !kBlend) {
            Store32(d, AlphaSSE(t16, Load32(d)));
        } else {
            const uint32_t t = Narrow(t16);
            const int32_t w = kAlpha ? ((int32_t(t >> 24) * rate) >> 8) : rate;
            Store32(d, ChannelUpdateSSE(t, Load32(d), w));
        }
    };
    auto compositePair = [&](uint8_t* di, uint8_t* dj, __m128i t16) MOORVALE_QUAD_INLINE {
        if constexpr (kAlpha && !kBlend) {
            const __m128i d16 = Widen(Load32(di), Load32(dj));
            const __m128i h = _mm_srli_epi16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(t16, 0xFF), 0xFF), 1);
            const __m128i r = _mm_add_epi16(d16, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(t16, d16), h), 7));
            const __m128i packed = _mm_packus_epi16(r, r);
            Store32(di, uint32_t(_mm_cvtsi128_si32(packed)));
            Store32(dj, uint32_t(_mm_cvtsi128_si32(_mm_srli_epi64(packed, 32))));
        } else {
            compositeOne(di, t16);
            compositeOne(dj, _mm_unpackhi_epi64(t16, t16));
        }
    };
    // One pixel of the four alone (at an edge of the quad or of the row).
    auto drawOneSSE = [&](uint8_t* d, int i) MOORVALE_QUAD_INLINE {
        __m128i fu = _mm_setzero_si128(), fv = fu;
        if constexpr (kBilinear) {
            const __m128i wu = i < 2 ? wu01 : wu23, wv = i < 2 ? wv01 : wv23;
            fu = (i & 1) ? _mm_unpackhi_epi64(wu, wu) : _mm_unpacklo_epi64(wu, wu);
            fv = (i & 1) ? _mm_unpackhi_epi64(wv, wv) : _mm_unpacklo_epi64(wv, wv);
        }
        compositeOne(d, texelPair(i, i, fu, fv));
    };

    for (int64_t j = 0; j < rows; ++j, row += dpitch) {
        const float l0 = XA0 + E0, l1 = XA1 + E1, l2 = XA2 + E2;
        __m128 lanes0, lanes1 = _mm_setzero_ps();
        if constexpr (!kPersp) {
            float u, v;
            if constexpr (kSIMD) {
                u = (l0 * t0.u + l1 * t1.u) + l2 * t2.u;
                v = (l0 * t0.v + l1 * t1.v) + l2 * t2.v;
            } else {
                u = float((double(l1) * u1 + double(l0) * u0) + double(l2) * u2);
                v = float((double(l1) * v1 + double(l0) * v0) + double(l2) * v2);
            }
            lanes0 = _mm_setr_ps(u, v, l1, l2);
            if constexpr (kEdge) lanes1 = _mm_setr_ps(XM1 + F1, XM2 + F2, 0, 0);
        } else {
            lanes0 = _mm_setr_ps(l0, l1, l2, kEdge ? XM1 + F1 : 0.0f);
            if constexpr (kEdge) lanes1 = _mm_setr_ps(XM2 + F2, 0, 0, 0);
        }
        uint8_t* p = row;
        for (int64_t done = 0; done < cols; done += 4, p += 16) {
            const int n = cols - done < 4 ? int(cols - done) : 4;
            // Four pixels' stepped values; those past the row's end are never drawn.
            __m128 r0 = lanes0, r1 = _mm_add_ps(r0, step0), r2 = _mm_add_ps(r1, step0), r3 = _mm_add_ps(r2, step0);
            lanes0 = _mm_add_ps(r3, step0);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);  // r0 = lane 0 of the four pixels, ...
            int mask = 15;
            __m128 e0 = zero, e1 = zero;
            if constexpr (kEdge) {
                const __m128 q0 = lanes1, q1 = _mm_add_ps(q0, step1), q2 = _mm_add_ps(q1, step1),
                             q3 = _mm_add_ps(q2, step1);
                lanes1 = _mm_add_ps(q3, step1);
                const __m128 lo = _mm_unpacklo_ps(q0, q1), hi = _mm_unpacklo_ps(q2, q3);
                e0 = _mm_movelh_ps(lo, hi), e1 = _mm_movehl_ps(hi, lo);
                mask = kPersp ? insideMask(r1, r2, r3, e0) : insideMask(r2, r3, e0, e1);
            }
            (void)e1;
            if (n < 4) mask &= (1 << n) - 1;
            if (!mask) continue;

            alignas(16) float us[4], vs[4];
            __m128 u4 = r0, v4 = r1;
            if constexpr (kPersp) {
                if constexpr (kSIMD) {
                    const __m128 P0v = _mm_set1_ps(P0), P1v = _mm_set1_ps(P1), P2v = _mm_set1_ps(P2);
                    const __m128 sv = _mm_add_ps(_mm_add_ps(_mm_mul_ps(r0, P0v), _mm_mul_ps(r1, P1v)), _mm_mul_ps(r2, P2v));
                    const __m128 t = Recip::Estimate4(sv);
                    const __m128 nu = _mm_add_ps(_mm_add_ps(_mm_mul_ps(r0, _mm_set1_ps(U0)), _mm_mul_ps(r1, _mm_set1_ps(U1))),
                                                 _mm_mul_ps(r2, _mm_set1_ps(U2)));
                    const __m128 nv = _mm_add_ps(_mm_add_ps(_mm_mul_ps(r0, _mm_set1_ps(V0)), _mm_mul_ps(r1, _mm_set1_ps(V1))),
                                                 _mm_mul_ps(r2, _mm_set1_ps(V2)));
                    u4 = _mm_mul_ps(nu, t), v4 = _mm_mul_ps(nv, t);
                } else {
                    alignas(16) float w0[4], w1[4], w2[4];
                    _mm_store_ps(w0, r0), _mm_store_ps(w1, r1), _mm_store_ps(w2, r2);
                    for (int i = 0; i < 4; ++i) {
                        if (!(mask >> i & 1)) continue;
                        const double s = (double(w1[i]) * P1 + double(w0[i]) * P0) + double(w2[i]) * P2;
                        const double t = float(1.0 / s);
                        us[i] = float(((double(w1[i]) * U1 + double(w0[i]) * U0) + double(w2[i]) * U2) * t);
                        vs[i] = float(((double(w1[i]) * V1 + double(w0[i]) * V0) + double(w2[i]) * V2) * t);
                    }
                }
            }
            if constexpr (kSIMD) {
                indicesSSE(u4, v4);
                if (mask == 15) {
                    compositePair(p, p + 4, texelPair(0, 1, wu01, wv01));
                    compositePair(p + 8, p + 12, texelPair(2, 3, wu23, wv23));
                } else {
                    for (int i = 0; i < 4; ++i)
                        if (mask >> i & 1) drawOneSSE(p + 4 * i, i);
                }
            } else {
                if constexpr (!kPersp) _mm_store_ps(us, u4), _mm_store_ps(vs, v4);
                for (int i = 0; i < 4; ++i)
                    if (mask >> i & 1) drawPixel(p + 4 * i, us[i], vs[i]);
            }
        }
        E0 += B0, E1 += B1, E2 += B2;
        if constexpr (kEdge) F1 += Bm1, F2 += Bm2;
    }
}

}  // namespace dravel::quad
