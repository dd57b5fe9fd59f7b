// Inner loops of the bilinear stretches.
#include <emmintrin.h>
#include <xmmintrin.h>

#include <vector>

#include "graph/engine/mapping.h"
#include "graph/engine/pixels.h"

namespace graph::mapping {

using px::Load32;
using px::Store32;

void BilinearReference(const BilinearPlan& p) {
    uint8_t* dRow = p.d;
    for (const Tap& ty : p.rows) {
        const uint8_t* r0 = p.s + ptrdiff_t(ty.p0) * p.sPitch;
        const uint8_t* r1 = p.s + ptrdiff_t(ty.p1) * p.sPitch;
        uint8_t* d = dRow;
        for (const Tap& tx : p.cols) {
            const uint8_t *p00 = r0 + ptrdiff_t(tx.p0) * 4, *p10 = r0 + ptrdiff_t(tx.p1) * 4;
            const uint8_t *p01 = r1 + ptrdiff_t(tx.p0) * 4, *p11 = r1 + ptrdiff_t(tx.p1) * 4;
            uint8_t out[4];
            for (int c = 0; c < 4; ++c) {
                const int top = p00[c] + (((p10[c] - p00[c]) * tx.f) >> 8);
                const int bottom = p01[c] + (((p11[c] - p01[c]) * tx.f) >> 8);
                out[c] = uint8_t(top + (((bottom - top) * ty.f) >> 8));
            }
            Store32(d, (Load32(d) & ~p.mask) | (Load32(out) & p.mask));
            d += 4;
        }
        dRow += p.dPitch;
    }
}

namespace {

// Two pixels' bytes as eight 16-bit lanes.
inline __m128i Widen2(const uint8_t* a, const uint8_t* b) {
    const __m128i v = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(Load32(a))), _mm_cvtsi32_si128(int(Load32(b))));
    return _mm_unpacklo_epi8(v, _mm_setzero_si128());
}

// (a * wa + b * wb) >> 8 with wa + wb = 256: the sum stays below 65536, so
// unsigned 16-bit lanes hold it.
inline __m128i Mix(__m128i a, __m128i b, __m128i wa, __m128i wb) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, wa), _mm_mullo_epi16(b, wb)), 8);
}

// A vector as a plain element type for containers.
struct Vec {
    __m128i v;
};

}  // namespace

void BilinearRows(const BilinearPlan& p) {
    const size_t w = p.cols.size();
    if (w == 0 || p.rows.empty()) return;
    // Columns padded to whole groups of four pixels (the padding repeats the
    // last column and is never stored).
    const size_t groups = (w + 3) / 4, padded = groups * 4;
    // Each column reads two neighbouring source pixels with one 8-byte load:
    // its own pair where it has a right neighbour, else a pair that holds it
    // with the whole weight on it (the same integers: (p * 256) >> 8 = p).
    // A one-pixel-wide source has no pairs; it reads single pixels.
    const bool pairs = p.sWidth >= 2;
    std::vector<int32_t> base(padded), off1(padded);
    std::vector<int> wa(padded), wb(padded);
    for (size_t i = 0; i < padded; ++i) {
        const Tap& t = p.cols[i < w ? i : w - 1];
        base[i] = t.p0 * 4, off1[i] = t.p1 * 4, wa[i] = 256 - t.f, wb[i] = t.f;
        if (!pairs || t.p1 != t.p0) continue;
        if (t.p0 + 1 < p.sWidth)
            wa[i] = 256, wb[i] = 0;
        else
            base[i] -= 4, wa[i] = 0, wb[i] = 256;
    }
    std::vector<Vec> weights(padded);  // per column pair: first-pixel lanes, second-pixel lanes
    for (size_t i = 0; i < padded; i += 2) {
        const short a0 = short(wa[i]), a1 = short(wa[i + 1]), b0 = short(wb[i]), b1 = short(wb[i + 1]);
        weights[i].v = _mm_setr_epi16(a0, a0, a0, a0, a1, a1, a1, a1);
        weights[i + 1].v = _mm_setr_epi16(b0, b0, b0, b0, b1, b1, b1, b1);
    }
    // Two source rows interpolated along x, as 16-bit lanes (two pixels per vector).
    std::vector<Vec> buf[2] = {std::vector<Vec>(padded / 2), std::vector<Vec>(padded / 2)};
    int64_t key[2] = {-1, -1};
    auto horizontal = [&](int32_t row, std::vector<Vec>& out) {
        const uint8_t* r = p.s + ptrdiff_t(row) * p.sPitch;
        if (!pairs) {
            for (size_t i = 0; i < padded; i += 2) {
                const __m128i a = Widen2(r + base[i], r + base[i + 1]);
                const __m128i b = Widen2(r + off1[i], r + off1[i + 1]);
                out[i / 2].v = Mix(a, b, weights[i].v, weights[i + 1].v);
            }
            return;
        }
        const __m128i zero = _mm_setzero_si128();
        for (size_t i = 0; i < padded; i += 2) {
            const __m128i qa = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + base[i]));
            const __m128i qb = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + base[i + 1]));
            const __m128i x = _mm_unpacklo_epi32(qa, qb);  // first pixels of both, then second pixels
            out[i / 2].v = Mix(_mm_unpacklo_epi8(x, zero), _mm_unpackhi_epi8(x, zero), weights[i].v, weights[i + 1].v);
        }
    };
    auto slotFor = [&](int32_t row, int avoid) {
        for (int k = 0; k < 2; ++k)
            if (key[k] == row) return k;
        const int k = avoid == 0 ? 1 : 0;
        horizontal(row, buf[k]);
        key[k] = row;
        return k;
    };
    const __m128i keep = _mm_set1_epi32(int(~p.mask)), take = _mm_set1_epi32(int(p.mask));
    const bool whole = p.mask == 0xFFFFFFFFu;
    uint8_t* dRow = p.d;
    for (const Tap& ty : p.rows) {
        const int hold1 = key[0] == ty.p1 ? 0 : key[1] == ty.p1 ? 1 : -1;
        const int k0 = slotFor(ty.p0, ty.p1 == ty.p0 ? -1 : hold1);
        const int k1 = ty.p1 == ty.p0 ? k0 : slotFor(ty.p1, k0);
        const Vec* top = buf[k0].data();
        const Vec* bottom = buf[k1].data();
        const __m128i wt = _mm_set1_epi16(short(256 - ty.f)), wb = _mm_set1_epi16(short(ty.f));
        uint8_t* d = dRow;
        size_t i = 0;
        for (size_t g = 0; g < groups; ++g, i += 4, d += 16) {
            // Destination lines are fetched well ahead: the loop is bound by
            // their arrival, not by the arithmetic.
            // (A prefetch of an address past the buffer is harmless.)
            if ((g & 3) == 0)
                _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(d) + 4096), _MM_HINT_T0);
            const __m128i lo = Mix(top[2 * g].v, bottom[2 * g].v, wt, wb);
            const __m128i hi = Mix(top[2 * g + 1].v, bottom[2 * g + 1].v, wt, wb);
            __m128i px4 = _mm_packus_epi16(lo, hi);
            if (i + 4 <= w) {
                if (!whole) {
                    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
                    px4 = _mm_or_si128(_mm_and_si128(px4, take), _mm_and_si128(old, keep));
                }
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), px4);
            } else {
                alignas(16) uint32_t lanes[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(lanes), px4);
                for (size_t t = 0; i + t < w; ++t)
                    Store32(d + 4 * t, (Load32(d + 4 * t) & ~p.mask) | (lanes[t] & p.mask));
            }
        }
        dRow += p.dPitch;
    }
}

}  // namespace graph::mapping
