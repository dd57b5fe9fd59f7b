#pragma once
// Float-to-fixed conversions and the clipping and reading helpers of the
// mapping and rotation families. These operations are called without any
// clipping in front of them, so every write is kept inside the destination
// surface and every read inside the source surface (a read beyond an edge
// takes the edge pixel); inside both surfaces the results are unchanged.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "common/floatconv.h"
#include "include/surface.h"

namespace graph::fx {

// Nearest integer, ties to even (the conversion's default rounding); INT_MIN
// for NaN and out-of-range values, as the processor gives it.
inline int32_t RoundToInt(float x) { return _mm_cvtss_si32(_mm_set_ss(x)); }

// n * scale + trunc((x - n) * scale) with n the nearest integer to x, in
// 32-bit wrap-around arithmetic.
inline int32_t ToFixed(float x, float scale, int shift) {
    const int32_t n = RoundToInt(x);
    const int32_t frac = FloatToIntX86((x - float(n)) * scale);
    return int32_t((uint32_t(n) << shift) + uint32_t(frac));
}
inline int32_t F16(float x) { return ToFixed(x, 65536.0f, 16); }
inline int32_t F8(float x) { return ToFixed(x, 256.0f, 8); }

// Truncation of a double into [INT32_MIN + 1, INT32_MAX]; NaN gives 0. Used
// where a huge or undefined factor would otherwise wrap into nonsense sizes.
inline int64_t TruncSaturated(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483647.0) return -2147483647;
    return int64_t(v);
}

// The part [lo, hi) of 0..n-1 whose positions start + k fall inside 0..limit-1.
struct Span {
    int64_t lo, hi;
    bool Empty() const { return lo >= hi; }
};
inline Span Visible(int64_t start, int64_t n, int64_t limit) {
    return {std::max<int64_t>(0, -start), std::min<int64_t>(n, limit - start)};
}

inline int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// A surface's pixels with reads held inside it.
struct View {
    uint8_t* base;
    ptrdiff_t pitch;
    int w, h;
    explicit View(ISurface* s)
        : base(s->GetPixelAddress(0, 0)), pitch(s->GetPitch()), w(s->GetWidth()), h(s->GetHeight()) {}
    bool Empty() const { return w <= 0 || h <= 0 || !base; }
    uint8_t* At(int64_t x, int64_t y) const { return base + ptrdiff_t(y) * pitch + ptrdiff_t(x) * 4; }
    const uint8_t* Read(int64_t x, int64_t y) const { return At(Clamp64(x, 0, w - 1), Clamp64(y, 0, h - 1)); }
    bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

}  // namespace graph::fx
