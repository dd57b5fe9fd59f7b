// The AVX2 form of the bitmap row conversion: eight pixels a step with the
// arithmetic of the SSE2 form, so its bytes are that form's bytes on every
// input. Built with -mavx2 alone; reached only where the processor has AVX2.
#include <immintrin.h>

#include "parts/flash/flash_movie.h"

namespace fenna {

void ConvertBitmapRowAVX2(const uint8_t* argb, uint8_t* bgra, int count, bool hasAlpha) {
    int i = 0;
    // A, R, G, B to B, G, R, A within each pixel.
    const __m256i reverse = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12,  //
                                             3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    if (!hasAlpha) {
        const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
        for (; i + 8 <= count; i += 8) {
            const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(argb + size_t(i) * 4));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(bgra + size_t(i) * 4),
                                _mm256_or_si256(_mm256_shuffle_epi8(px, reverse), opaque));
        }
    } else {
        const __m256i low = _mm256_set1_epi32(0xFF);
        const __m256 limit = _mm256_set1_ps(255.0f), margin = _mm256_set1_ps(0.001f);
        for (; i + 8 <= count; i += 8) {
            const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(argb + size_t(i) * 4));
            const __m256i a = _mm256_and_si256(px, low);
            const __m256i keep =
                _mm256_or_si256(_mm256_cmpeq_epi32(a, _mm256_setzero_si256()), _mm256_cmpeq_epi32(a, low));
            __m256i out;
            if (_mm256_movemask_epi8(keep) == -1) {
                // Clear and opaque pixels only (most of a real picture): nothing to divide.
                out = _mm256_shuffle_epi8(px, reverse);
            } else {
                const __m256 scale =
                    _mm256_div_ps(limit, _mm256_cvtepi32_ps(_mm256_or_si256(a, _mm256_and_si256(keep, low))));
                auto channel = [&](__m256i c) {
                    const __m256 f =
                        _mm256_min_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(c), scale), margin), limit);
                    return _mm256_or_si256(_mm256_and_si256(keep, c), _mm256_andnot_si256(keep, _mm256_cvttps_epi32(f)));
                };
                const __m256i r = channel(_mm256_and_si256(_mm256_srli_epi32(px, 8), low));
                const __m256i g = channel(_mm256_and_si256(_mm256_srli_epi32(px, 16), low));
                const __m256i b = channel(_mm256_srli_epi32(px, 24));
                out = _mm256_or_si256(_mm256_or_si256(b, _mm256_slli_epi32(g, 8)),
                                      _mm256_or_si256(_mm256_slli_epi32(r, 16), _mm256_slli_epi32(a, 24)));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(bgra + size_t(i) * 4), out);
        }
    }
    // The last few pixels by the SSE2 form.
    if (i < count) ConvertBitmapRow(argb + size_t(i) * 4, bgra + size_t(i) * 4, count - i, hasAlpha);
}

}  // namespace fenna
