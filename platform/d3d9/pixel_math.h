#pragma once
// The one rounding rule of the CPU device: every stage operation and every
// blend computes its exact integer result over 255 and rounds it once to the
// nearest step, round(x / 255) = (x + 127) / 255 (no ties occur, since 255 is
// odd), then saturates to 0..255. Bilinear weights are quantised to 1/256 and
// the filtered value is rounded to nearest.
#include <emmintrin.h>

#include <cstdint>

namespace d3d9::cpu {

inline uint32_t Div255(uint32_t x) { return (x + 127) / 255; }
inline uint32_t Sat255(uint32_t x) { return x > 255 ? 255 : x; }

inline uint32_t Ch(uint32_t c, int i) { return (c >> (i * 8)) & 0xFF; }
inline uint32_t Pack(uint32_t b, uint32_t g, uint32_t r, uint32_t a) { return b | (g << 8) | (r << 16) | (a << 24); }

// Round(x / 255) on eight 16-bit lanes, exact for 0 <= x <= 65025 (checked by a test).
inline __m128i Div255x8(__m128i x) {
    // ((x + 128) * 257) >> 16 equals ((x + 128) + ((x + 128) >> 8)) >> 8.
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Floor of a double as int64, for values well inside the int64 range.
inline int64_t FloorToInt(double x) {
    const int64_t i = static_cast<int64_t>(x);
    return i - (static_cast<double>(i) > x ? 1 : 0);
}

}  // namespace d3d9::cpu
