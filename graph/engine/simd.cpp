#include "graph/engine/simd.h"

#include <emmintrin.h>
#include <mmintrin.h>
#include <xmmintrin.h>

namespace graph::simd {
namespace {

using px::Load32;
using px::Store32;

inline bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

// Runs op(source, destination) over four pixels at once where the destination
// is 16-byte aligned and four remain, else over one pixel in the low lane; the
// lanes above a single pixel are zero and their results dropped.
template <class Op>
void Walk(const px::Block& b, Op op) {
    const bool overlap = px::Overlaps(b);
    uint8_t* dRow = b.d;
    const uint8_t* sRow = b.s;
    for (int j = 0; j < b.h; ++j, dRow += b.dPitch, sRow += b.sPitch) {
        uint8_t* d = dRow;
        const uint8_t* s = sRow;
        int n = b.w;
        auto one = [&] {
            const __m128i sv = _mm_cvtsi32_si128(int(Load32(s)));
            const __m128i dv = _mm_cvtsi32_si128(int(Load32(d)));
            Store32(d, uint32_t(_mm_cvtsi128_si32(op(sv, dv))));
            d += 4, s += 4, --n;
        };
        while (n > 0 && (overlap || !Aligned16(d))) one();
        for (; n >= 4; n -= 4, d += 16, s += 16) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            const __m128i dv = _mm_load_si128(reinterpret_cast<const __m128i*>(d));
            _mm_store_si128(reinterpret_cast<__m128i*>(d), op(sv, dv));
        }
        while (n > 0) one();
    }
}

// The even bytes (blue, red) and the odd bytes (green, alpha) of four pixels
// as 16-bit lanes, worked separately and put back together: no shuffles.
const __m128i kLowBytes = _mm_set1_epi16(0x00FF);
const __m128i kColourMask32 = _mm_set1_epi32(0x00FFFFFF);
// Odd lanes with the alpha lanes cleared.
const __m128i kOddColour = _mm_set1_epi32(0x0000FFFF);

template <class F>
inline __m128i EvenOdd(__m128i s, __m128i d, __m128i wEven, __m128i wOdd, F f) {
    const __m128i even = f(_mm_and_si128(s, kLowBytes), _mm_and_si128(d, kLowBytes), wEven);
    const __m128i odd = f(_mm_srli_epi16(s, 8), _mm_srli_epi16(d, 8), wOdd);
    return _mm_or_si128(even, _mm_slli_epi16(odd, 8));
}

// A per-pixel weight in the low half of each 32-bit lane, copied to the high half.
inline __m128i PerPixel(__m128i w32) { return _mm_or_si128(w32, _mm_slli_epi32(w32, 16)); }

// d + floor((s - d) * w / 128); |s - d| * w stays within 255 * 127.
inline __m128i Lerp7(__m128i s16, __m128i d16, __m128i w16) {
    return _mm_add_epi16(d16, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(s16, d16), w16), 7));
}

// min(d + floor(s * w / 128), 255).
inline __m128i AddScaled7(__m128i s16, __m128i d16, __m128i w16) {
    return _mm_min_epi16(_mm_add_epi16(d16, _mm_srli_epi16(_mm_mullo_epi16(s16, w16), 7)), kLowBytes);
}

// floor(SA * rate / 512) per pixel, in the low half of each 32-bit lane.
inline __m128i AlphaRateWeight(__m128i s, __m128i rate32) {
    return _mm_srli_epi32(_mm_mullo_epi16(_mm_srli_epi32(s, 24), rate32), 9);
}

// floor(x / 255) in each unsigned 16-bit lane: (x * 0x8081) >> 23 is exact for
// every 16-bit x.
inline __m128i Div255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(short(0x8081))), 7); }

inline __m128i KeepAlpha(__m128i res, __m128i d) {
    return _mm_or_si128(_mm_and_si128(res, kColourMask32), _mm_andnot_si128(kColourMask32, d));
}

}  // namespace

void CopySSE2(const px::Block& b) {
    if (px::Overlaps(b)) {
        px::EachPixel(b, [](uint8_t* d, const uint8_t* s) { Store32(d, Load32(s)); });
        return;
    }
    uint8_t* dRow = b.d;
    const uint8_t* sRow = b.s;
    for (int j = 0; j < b.h; ++j, dRow += b.dPitch, sRow += b.sPitch) {
        uint8_t* d = dRow;
        const uint8_t* s = sRow;
        int n = b.w;
        for (; n > 0 && !Aligned16(d); --n, d += 4, s += 4) Store32(d, Load32(s));
        for (; n >= 16; n -= 16, d += 64, s += 64) {
            auto* dv = reinterpret_cast<__m128i*>(d);
            auto* sv = reinterpret_cast<const __m128i*>(s);
            _mm_store_si128(dv + 0, _mm_loadu_si128(sv + 0));
            _mm_store_si128(dv + 1, _mm_loadu_si128(sv + 1));
            _mm_store_si128(dv + 2, _mm_loadu_si128(sv + 2));
            _mm_store_si128(dv + 3, _mm_loadu_si128(sv + 3));
        }
        for (; n >= 4; n -= 4, d += 16, s += 16)
            _mm_store_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
        for (; n > 0; --n, d += 4, s += 4) Store32(d, Load32(s));
    }
}

void CopyColourExact(const px::Block& b) {
    Walk(b, [](__m128i s, __m128i d) { return KeepAlpha(s, d); });
}

void FillColourExact(uint8_t* dRow, ptrdiff_t pitch, int w, int h, uint32_t colour) {
    const __m128i c = _mm_set1_epi32(int(colour));
    for (int j = 0; j < h; ++j, dRow += pitch) {
        uint8_t* d = dRow;
        int n = w;
        for (; n > 0 && !Aligned16(d); --n, d += 4) Store32(d, (Load32(d) & 0xFF000000u) | colour);
        for (; n >= 4; n -= 4, d += 16) {
            auto* dv = reinterpret_cast<__m128i*>(d);
            _mm_store_si128(dv, KeepAlpha(c, _mm_load_si128(dv)));
        }
        for (; n > 0; --n, d += 4) Store32(d, (Load32(d) & 0xFF000000u) | colour);
    }
}

void FillSSE2(uint8_t* dRow, ptrdiff_t pitch, int w, int h, uint32_t pixel) {
    const __m128i v = _mm_set1_epi32(int(pixel));
    for (int j = 0; j < h; ++j, dRow += pitch) {
        uint8_t* d = dRow;
        int n = w;
        for (; n > 0 && !Aligned16(d); --n, d += 4) Store32(d, pixel);
        for (; n >= 16; n -= 16, d += 64) {
            auto* dv = reinterpret_cast<__m128i*>(d);
            _mm_store_si128(dv + 0, v);
            _mm_store_si128(dv + 1, v);
            _mm_store_si128(dv + 2, v);
            _mm_store_si128(dv + 3, v);
        }
        for (; n >= 4; n -= 4, d += 16) _mm_store_si128(reinterpret_cast<__m128i*>(d), v);
        for (; n > 0; --n, d += 4) Store32(d, pixel);
    }
}

void BlendAMapSSE2(const px::Block& b) {
    Walk(b, [](__m128i s, __m128i d) {
        const __m128i w = PerPixel(_mm_srli_epi32(s, 25));
        return _mm_and_si128(EvenOdd(s, d, w, w, Lerp7), kColourMask32);
    });
}

void BlendAMapMMX(const px::Block& b) {
    const __m64 zero = _mm_setzero_si64();
    uint8_t* dRow = b.d;
    const uint8_t* sRow = b.s;
    for (int j = 0; j < b.h; ++j, dRow += b.dPitch, sRow += b.sPitch) {
        uint8_t* d = dRow;
        const uint8_t* s = sRow;
        for (int i = 0; i < b.w; ++i, d += 4, s += 4) {
            const __m64 s16 = _mm_unpacklo_pi8(_mm_cvtsi32_si64(int(Load32(s))), zero);
            const __m64 d16 = _mm_unpacklo_pi8(_mm_cvtsi32_si64(int(Load32(d))), zero);
            // The source alpha in all four lanes, halved: the alpha byte is
            // weighted like the colour bytes.
            const __m64 w = _mm_srli_pi16(_mm_shuffle_pi16(s16, 0xFF), 1);
            const __m64 r = _mm_add_pi16(d16, _mm_srai_pi16(_mm_mullo_pi16(_mm_sub_pi16(s16, d16), w), 7));
            Store32(d, uint32_t(_mm_cvtsi64_si32(_mm_packs_pu16(r, zero))));
        }
    }
    _mm_empty();
}

void BlendAMapAlphaSSE2(const px::Block& b, int rate) {
    const __m128i rate32 = _mm_set1_epi32(rate & 0xFFFF);
    Walk(b, [rate32](__m128i s, __m128i d) {
        const __m128i w = PerPixel(AlphaRateWeight(s, rate32));
        return _mm_and_si128(EvenOdd(s, d, w, w, Lerp7), kColourMask32);
    });
}

void AddSaturWithAlphaMapSSE2(const px::Block& b) {
    Walk(b, [](__m128i s, __m128i d) { return _mm_adds_epu8(d, s); });
}

void BlendWithAlphaMapSSE2(const px::Block& b, int rate) {
    const __m128i w = _mm_set1_epi16(short(rate >> 1));
    Walk(b, [w](__m128i s, __m128i d) { return EvenOdd(s, d, w, w, Lerp7); });
}

void BlendAddSaturWithAlphaMapSSE2(const px::Block& b, int rate) {
    const __m128i w = _mm_set1_epi16(short(rate >> 1));
    Walk(b, [w](__m128i s, __m128i d) { return EvenOdd(s, d, w, w, AddScaled7); });
}

void BlendAMapAddSSE2(const px::Block& b) {
    Walk(b, [](__m128i s, __m128i d) {
        const __m128i w = PerPixel(_mm_srli_epi32(s, 25));
        return EvenOdd(s, d, w, _mm_and_si128(w, kOddColour), AddScaled7);
    });
}

void BlendAMapAlphaAddSSE2(const px::Block& b, int rate) {
    const __m128i rate32 = _mm_set1_epi32(rate & 0xFFFF);
    Walk(b, [rate32](__m128i s, __m128i d) {
        const __m128i w = PerPixel(AlphaRateWeight(s, rate32));
        return EvenOdd(s, d, w, _mm_and_si128(w, kOddColour), AddScaled7);
    });
}

// The alpha lanes get weights under which a lane keeps its destination byte,
// so byte 3 comes out as it was without a separate merge.
void BlendExact(const px::Block& b, int rate) {
    const __m128i r = _mm_set1_epi16(short(rate));
    const __m128i ri = _mm_set1_epi16(short(255 - rate));
    const __m128i rOdd = _mm_and_si128(r, kOddColour);                          // alpha: 0 x s
    const __m128i riOdd = _mm_or_si128(_mm_and_si128(ri, kOddColour), _mm_set1_epi32(255 << 16));  // 255 x d
    auto f = [](__m128i s16, __m128i d16, __m128i w, __m128i wi) {
        return _mm_add_epi16(Div255(_mm_mullo_epi16(s16, w)), Div255(_mm_mullo_epi16(d16, wi)));
    };
    Walk(b, [=](__m128i s, __m128i d) {
        const __m128i even = f(_mm_and_si128(s, kLowBytes), _mm_and_si128(d, kLowBytes), r, ri);
        const __m128i odd = f(_mm_srli_epi16(s, 8), _mm_srli_epi16(d, 8), rOdd, riOdd);
        return _mm_or_si128(even, _mm_slli_epi16(odd, 8));
    });
}

// d + floor((s - d) * a / 256): (s - d) * 128 and 2a keep the signed
// multiply-high exact.
inline __m128i Lerp8(__m128i s16, __m128i d16, __m128i a2) {
    return _mm_add_epi16(d16, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(s16, d16), 7), a2));
}

void BlendAMapExact(const px::Block& b) {
    Walk(b, [](__m128i s, __m128i d) {
        const __m128i a2 = PerPixel(_mm_slli_epi32(_mm_srli_epi32(s, 24), 1));
        return EvenOdd(s, d, a2, _mm_and_si128(a2, kOddColour), Lerp8);  // alpha weight 0: byte 3 kept
    });
}

// The two products of the table form, each floored by itself; with SA = 0 the
// first keeps Dc and the second is 0, with SA = 255 the first is 0 and the
// second is the colour, so the shortcuts need no branch. The alpha lanes weigh
// the destination by 255 and a zero colour: byte 3 comes out as it was.
void BlendAMapColorExact(const px::Block& b, const uint8_t col[3]) {
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i colEven = _mm_set1_epi32(int(col[0]) | int(col[2]) << 16);
    const __m128i colOdd = _mm_set1_epi32(int(col[1]));
    const __m128i alphaKeep = _mm_set1_epi32(255 << 16);
    Walk(b, [=](__m128i s, __m128i d) {
        const __m128i a = PerPixel(_mm_srli_epi32(s, 24));
        const __m128i ia = _mm_sub_epi16(k255, a);
        const __m128i iaOdd = _mm_or_si128(_mm_and_si128(ia, kOddColour), alphaKeep);
        const __m128i even = _mm_add_epi16(Div255(_mm_mullo_epi16(_mm_and_si128(d, kLowBytes), ia)),
                                           Div255(_mm_mullo_epi16(colEven, a)));
        const __m128i odd = _mm_add_epi16(Div255(_mm_mullo_epi16(_mm_srli_epi16(d, 8), iaOdd)),
                                          Div255(_mm_mullo_epi16(colOdd, a)));
        return _mm_or_si128(even, _mm_slli_epi16(odd, 8));
    });
}

}  // namespace graph::simd
