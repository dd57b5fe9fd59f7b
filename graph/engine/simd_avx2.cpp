// The AVX2 forms: eight pixels per aligned 32-byte block with the arithmetic
// of the SSE2 forms, so their bytes are the SSE2 forms' bytes on every input.
// Built with -mavx2 alone; reached only where the processor has AVX2.
#include <immintrin.h>

#include "graph/engine/simd.h"

namespace graph::simd {
namespace {

using px::Load32;
using px::Store32;

inline bool Aligned32(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 31) == 0; }

// BlendAMap of the SSE2 form: w = SA >> 1, each colour byte
// d + floor((s - d) * w / 128) on even and odd bytes as 16-bit lanes, DA = 0.
inline __m256i BlendAMap8(__m256i s, __m256i d) {
    const __m256i low = _mm256_set1_epi16(0x00FF);
    const __m256i w32 = _mm256_srli_epi32(s, 25);
    const __m256i w = _mm256_or_si256(w32, _mm256_slli_epi32(w32, 16));
    auto lerp = [w](__m256i s16, __m256i d16) {
        return _mm256_add_epi16(d16, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(s16, d16), w), 7));
    };
    const __m256i even = lerp(_mm256_and_si256(s, low), _mm256_and_si256(d, low));
    const __m256i odd = lerp(_mm256_srli_epi16(s, 8), _mm256_srli_epi16(d, 8));
    return _mm256_and_si256(_mm256_or_si256(even, _mm256_slli_epi16(odd, 8)), _mm256_set1_epi32(0x00FFFFFF));
}

inline uint32_t BlendAMap1(uint32_t s, uint32_t d) {
    const __m256i r = BlendAMap8(_mm256_castsi128_si256(_mm_cvtsi32_si128(int(s))),
                                 _mm256_castsi128_si256(_mm_cvtsi32_si128(int(d))));
    return uint32_t(_mm_cvtsi128_si32(_mm256_castsi256_si128(r)));
}

}  // namespace

void BlendAMapAVX2(const px::Block& b) {
    // Overlapping rows must be read in the order the pixel-by-pixel form reads them.
    if (px::Overlaps(b)) return BlendAMapSSE2(b);
    uint8_t* dRow = b.d;
    const uint8_t* sRow = b.s;
    for (int j = 0; j < b.h; ++j, dRow += b.dPitch, sRow += b.sPitch) {
        uint8_t* d = dRow;
        const uint8_t* s = sRow;
        int n = b.w;
        for (; n > 0 && !Aligned32(d); --n, d += 4, s += 4) Store32(d, BlendAMap1(Load32(s), Load32(d)));
        for (; n >= 16; n -= 16, d += 64, s += 64) {
            auto* dv = reinterpret_cast<__m256i*>(d);
            auto* sv = reinterpret_cast<const __m256i*>(s);
            const __m256i r0 = BlendAMap8(_mm256_loadu_si256(sv), _mm256_load_si256(dv));
            const __m256i r1 = BlendAMap8(_mm256_loadu_si256(sv + 1), _mm256_load_si256(dv + 1));
            _mm256_store_si256(dv, r0);
            _mm256_store_si256(dv + 1, r1);
        }
        for (; n >= 8; n -= 8, d += 32, s += 32) {
            auto* dv = reinterpret_cast<__m256i*>(d);
            _mm256_store_si256(dv, BlendAMap8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)),
                                              _mm256_load_si256(dv)));
        }
        for (; n > 0; --n, d += 4, s += 4) Store32(d, BlendAMap1(Load32(s), Load32(d)));
    }
    _mm256_zeroupper();
}

}  // namespace graph::simd
