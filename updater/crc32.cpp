// CRC-32 (reflected, polynomial 0xEDB88320, as zlib and PNG have it). Long runs
// are folded 64 bytes at a time with carry-less multiplication where the
// processor has it; the rest, and processors without it, go through zlib.
#include <immintrin.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>

#include "updater/update_worker.h"

namespace updater {
namespace {

// Folding constants of the polynomial: x^(4*128+32), x^(4*128-32) mod P, then
// x^(128+32), x^(128-32), x^64, and for the reduction P' and P (all bit-reflected).
alignas(16) const uint64_t kK1K2[2] = {0x0154442bd4, 0x01c6e41596};
alignas(16) const uint64_t kK3K4[2] = {0x01751997d0, 0x00ccaa009e};
alignas(16) const uint64_t kK5K0[2] = {0x0163cd6124, 0x0000000000};
alignas(16) const uint64_t kPoly[2] = {0x01db710641, 0x01f7011641};

__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i a, __m128i k, __m128i next) {
    const __m128i lo = _mm_clmulepi64_si128(a, k, 0x00);
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x11), next), lo);
}

// len >= 64 and a multiple of 16; crc is the running register (not complemented).
__attribute__((target("pclmul,sse2"))) uint32_t FoldClmul(const uint8_t* buf, size_t len, uint32_t crc) {
    auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    __m128i x1 = load(buf), x2 = load(buf + 16), x3 = load(buf + 32), x4 = load(buf + 48);
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(int(crc)));
    __m128i x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(kK1K2));
    buf += 64;
    len -= 64;
    while (len >= 64) {
        const __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00), x6 = _mm_clmulepi64_si128(x2, x0, 0x00);
        const __m128i x7 = _mm_clmulepi64_si128(x3, x0, 0x00), x8 = _mm_clmulepi64_si128(x4, x0, 0x00);
        x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x2 = _mm_clmulepi64_si128(x2, x0, 0x11);
        x3 = _mm_clmulepi64_si128(x3, x0, 0x11);
        x4 = _mm_clmulepi64_si128(x4, x0, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), load(buf));
        x2 = _mm_xor_si128(_mm_xor_si128(x2, x6), load(buf + 16));
        x3 = _mm_xor_si128(_mm_xor_si128(x3, x7), load(buf + 32));
        x4 = _mm_xor_si128(_mm_xor_si128(x4, x8), load(buf + 48));
        buf += 64;
        len -= 64;
    }
    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(kK3K4));
    x1 = Fold(x1, x0, x2);
    x1 = Fold(x1, x0, x3);
    x1 = Fold(x1, x0, x4);
    while (len >= 16) {
        x1 = Fold(x1, x0, load(buf));
        buf += 16;
        len -= 16;
    }
    // 128 bits to 64.
    __m128i t2 = _mm_clmulepi64_si128(x1, x0, 0x10);
    const __m128i mask = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t2);
    x0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kK5K0));
    t2 = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, mask);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, x0, 0x00), t2);
    // Barrett reduction to 32 bits.
    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(kPoly));
    t2 = _mm_and_si128(x1, mask);
    t2 = _mm_clmulepi64_si128(t2, x0, 0x10);
    t2 = _mm_and_si128(t2, mask);
    t2 = _mm_clmulepi64_si128(t2, x0, 0x00);
    x1 = _mm_xor_si128(x1, t2);
    return uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
}

bool HasClmul() {
    static const bool has = __builtin_cpu_supports("pclmul");
    return has;
}

uint32_t ZlibCrc(uint32_t crc, const uint8_t* data, size_t n) {
    while (n > 0) {
        const uInt part = n > (1u << 30) ? (1u << 30) : uInt(n);
        crc = uint32_t(crc32(crc, data, part));
        data += part;
        n -= part;
    }
    return crc;
}

}  // namespace

uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t n) {
    if (n >= 64 && HasClmul() && !CrcFallbackForTest()) {
        const size_t bulk = n & ~size_t(15);
        crc = ~FoldClmul(data, bulk, ~crc);
        data += bulk;
        n -= bulk;
    }
    return ZlibCrc(crc, data, n);
}

bool& CrcFallbackForTest() {
    static bool fallback = false;
    return fallback;
}

}  // namespace updater
