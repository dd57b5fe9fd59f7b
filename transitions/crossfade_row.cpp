/*
 * Mixes two rows of 4-byte pixels into a third, weighting the colours of n by k and those of o by
 * 255 - k and taking alpha from o. CrossFadeRow handles eight pixels at a time, then four, then
 * single ones for the rest. The vector and the scalar Div255 both round down, so a pixel's result
 * does not depend on its place in the row.
 */
#include "transitions/crossfade_row.h"

#include <emmintrin.h>

namespace viewtrans {
namespace {

// floor(x / 255) for 0 <= x <= 65535.
inline __m128i Div255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(short(0x8081))), 7); }
// The high half of a product is a shift by 16, and 7 more make 23. 254 gives 8355838 >> 23 = 0,
// and 255 gives 8388735 >> 23 = 1.
inline int Div255(int x) { return int((uint32_t(x) * 0x8081u) >> 23); }

}  // namespace

// k has to be within 0 to 255, which keeps each product at 65025 or less.
void CrossFadeRow(uint8_t* d, const uint8_t* o, const uint8_t* n, int count, int k) {
    // Per 16-bit lane of two pixels: colour weights k and 255 - k, alpha 0 and 255.
    const __m128i wn = _mm_set_epi16(0, short(k), short(k), short(k), 0, short(k), short(k), short(k));
    const short ki = short(255 - k);
    const __m128i wo = _mm_set_epi16(255, ki, ki, ki, 255, ki, ki, ki);
    const __m128i zero = _mm_setzero_si128();
    auto four = [&](const uint8_t* op, const uint8_t* np) {
        const __m128i ov = _mm_loadu_si128(reinterpret_cast<const __m128i*>(op));
        const __m128i nv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(np));
        const __m128i lo = _mm_add_epi16(Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(nv, zero), wn)),
                                         Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(ov, zero), wo)));
        const __m128i hi = _mm_add_epi16(Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(nv, zero), wn)),
                                         Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(ov, zero), wo)));
        return _mm_packus_epi16(lo, hi);
    };
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i a = four(o + 4 * i, n + 4 * i);
        const __m128i b = four(o + 4 * i + 16, n + 4 * i + 16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i + 16), b);
    }
    for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), four(o + 4 * i, n + 4 * i));
    for (; i < count; ++i) {
        uint8_t* p = d + 4 * i;
        const uint8_t *a = o + 4 * i, *b = n + 4 * i;
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(Div255(b[c] * k) + Div255(a[c] * (255 - k)));
        p[3] = a[3];
    }
}

}  // namespace viewtrans
