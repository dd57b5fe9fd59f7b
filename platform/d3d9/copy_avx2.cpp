// The device's whole-pixel row copy with 32-byte moves, the destination
// aligned first; built with -mavx2 alone and reached only where the processor
// has AVX2.
#include <immintrin.h>

#include <cstdint>

namespace d3d9::cpu {

void CopyRowAVX2(uint32_t* dst, const uint32_t* src, int n) {
    int k = 0;
    for (; k < n && (reinterpret_cast<uintptr_t>(dst + k) & 31) != 0; ++k) dst[k] = src[k];
    for (; k + 32 <= n; k += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k + 8));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k + 16));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k + 24));
        _mm256_store_si256(reinterpret_cast<__m256i*>(dst + k), a);
        _mm256_store_si256(reinterpret_cast<__m256i*>(dst + k + 8), b);
        _mm256_store_si256(reinterpret_cast<__m256i*>(dst + k + 16), c);
        _mm256_store_si256(reinterpret_cast<__m256i*>(dst + k + 24), d);
    }
    for (; k + 8 <= n; k += 8)
        _mm256_store_si256(reinterpret_cast<__m256i*>(dst + k),
                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k)));
    for (; k < n; ++k) dst[k] = src[k];
    _mm256_zeroupper();
}

}  // namespace d3d9::cpu
