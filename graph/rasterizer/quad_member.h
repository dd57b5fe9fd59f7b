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

// RCPSS: relative error at most 1.5 * 2^-12, not refined. Tests put in
// estimates of their own, so pixels do not depend on the processor's maker.
struct HardwareReciprocal {
    static float Estimate(float s) { return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(s))); }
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

    auto fetch = [&](int32_t ix, int32_t iy) { return Load32(base + ptrdiff_t(iy) * spitch + ptrdiff_t(ix) * 4); };

    // The texel for the pixel's u, v, as 32 bits (scalar forms) or widened to
    // 16-bit lanes (SSE forms).
    auto texelScalar = [&](float u, float v) -> uint32_t {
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
    auto texelSSE = [&](float u, float v) -> __m128i {
        if constexpr (!kBilinear) {
            const int32_t iu = Trunc(Min(Max(u, 0.0f), fwmax)), iv = Trunc(Min(Max(v, 0.0f), fhmax));
            __m128i t = Widen(fetch(iu, iv));
            if constexpr (kColor) t = vcolour.Apply16(t);
            return t;
        } else {
            const int32_t tu = Trunc(Min(Max(u, 0.0f), fwmax) * 128.0f);
            const int32_t tv = Trunc(Min(Max(v, 0.0f), fhmax) * 128.0f);
            const int32_t ix0 = tu >> 7, iy0 = tv >> 7;
            const int32_t ix1 = Trunc(Min(Max(u + 1.0f, 0.0f), fwmax));
            const int32_t iy1 = Trunc(Min(Max(v + 1.0f, 0.0f), fhmax));
            const __m128i fu = _mm_set1_epi16(short(tu & 127)), fv = _mm_set1_epi16(short(tv & 127));
            // Left texels of both rows against the right texels of both rows.
            __m128i left = Widen(fetch(ix0, iy0), fetch(ix0, iy1));
            __m128i rightT = Widen(fetch(ix1, iy0), fetch(ix1, iy1));
            if constexpr (kColor) left = vcolour.Apply16(left), rightT = vcolour.Apply16(rightT);
            const __m128i h = _mm_add_epi16(left, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(rightT, left), fu), 7));
            const __m128i bot = _mm_unpackhi_epi64(h, h);
            return _mm_add_epi16(h, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(bot, h), fv), 7));
        }
    };

    // Sample and write or composite the pixel at p.
    auto drawPixel = [&](uint8_t* p, float u, float v) {
        if constexpr (kSIMD) {
            const __m128i t16 = texelSSE(u, v);
            if constexpr (!kBlend && !kAlpha) {
                Store32(p, Narrow(t16));
            } else if constexpr (kAlpha && !kBlend) {
                Store32(p, AlphaSSE(t16, Load32(p)));
            } else {
                const uint32_t t = Narrow(t16);
                const int32_t w = kAlpha ? ((int32_t(t >> 24) * rate) >> 8) : rate;
                Store32(p, ChannelUpdateSSE(t, Load32(p), w));
            }
        } else {
            const uint32_t t = texelScalar(u, v);
            if constexpr (!kBlend && !kAlpha) {
                Store32(p, t);
            } else {
                const int32_t w = kAlpha ? (kBlend ? (int32_t(t >> 24) * rate) >> 8 : int32_t(t >> 24)) : rate;
                Store32(p, ChannelUpdate(t, Load32(p), w));
            }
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
    auto inside = [](float l1, float l2, float m1, float m2) {
        if constexpr (kSIMD)
            return l1 >= 0.0f && l2 >= 0.0f && m1 >= 0.0f && m2 >= 0.0f;
        else
            return !(l1 < 0.0f) && !(l2 < 0.0f) && !(m1 < 0.0f) && !(m2 < 0.0f);
    };

    const double u0 = t0.u, u1 = t1.u, u2 = t2.u, v0 = t0.v, v1 = t1.v, v2 = t2.v;
    if constexpr (!kPersp) {
        const float dU = float((double(A1) * u1 + double(A0) * u0) + double(A2) * u2);
        const float dV = float((double(A1) * v1 + double(A0) * v0) + double(A2) * v2);
        for (int64_t j = 0; j < rows; ++j, row += dpitch) {
            const float l0 = XA0 + E0, l1s = XA1 + E1, l2s = XA2 + E2;
            float u, v;
            if constexpr (kSIMD) {
                u = (l0 * t0.u + l1s * t1.u) + l2s * t2.u;
                v = (l0 * t0.v + l1s * t1.v) + l2s * t2.v;
            } else {
                u = float((double(l1s) * u1 + double(l0) * u0) + double(l2s) * u2);
                v = float((double(l1s) * v1 + double(l0) * v0) + double(l2s) * v2);
            }
            uint8_t* p = row;
            if constexpr (kEdge) {
                float l1 = l1s, l2 = l2s, m1 = XM1 + F1, m2 = XM2 + F2;
                for (int64_t i = 0; i < cols; ++i, p += 4) {
                    if (inside(l1, l2, m1, m2)) drawPixel(p, u, v);
                    u += dU, v += dV;
                    l1 += A1, l2 += A2, m1 += Am1, m2 += Am2;
                }
                F1 += Bm1, F2 += Bm2;
            } else {
                for (int64_t i = 0; i < cols; ++i, p += 4) {
                    drawPixel(p, u, v);
                    u += dU, v += dV;
                }
            }
            E0 += B0, E1 += B1, E2 += B2;
        }
    } else {
        for (int64_t j = 0; j < rows; ++j, row += dpitch) {
            float l0 = XA0 + E0, l1 = XA1 + E1, l2 = XA2 + E2;
            [[maybe_unused]] float m1 = 0, m2 = 0;
            if constexpr (kEdge) m1 = XM1 + F1, m2 = XM2 + F2;
            uint8_t* p = row;
            for (int64_t i = 0; i < cols; ++i, p += 4) {
                if (!kEdge || inside(l1, l2, m1, m2)) {
                    float u, v;
                    if constexpr (kSIMD) {
                        const float s = (l0 * P0 + l1 * P1) + l2 * P2;
                        const float t = Recip::Estimate(s);
                        u = ((l0 * U0 + l1 * U1) + l2 * U2) * t;
                        v = ((l0 * V0 + l1 * V1) + l2 * V2) * t;
                    } else {
                        const double s = (double(l1) * P1 + double(l0) * P0) + double(l2) * P2;
                        const double t = float(1.0 / s);
                        u = float(((double(l1) * U1 + double(l0) * U0) + double(l2) * U2) * t);
                        v = float(((double(l1) * V1 + double(l0) * V0) + double(l2) * V2) * t);
                    }
                    drawPixel(p, u, v);
                }
                l0 += A0, l1 += A1, l2 += A2;
                if constexpr (kEdge) m1 += Am1, m2 += Am2;
            }
            E0 += B0, E1 += B1, E2 += B2;
            if constexpr (kEdge) F1 += Bm1, F2 += Bm2;
        }
    }
}

}  // namespace dravel::quad
