#pragma once
// Rectangle walkers shared by the operation families. Rows go top to bottom,
// each row left to right, pixel by pixel, so a source that overlaps its
// destination is read in the order in which it is written.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "include/surface.h"

namespace graph::px {

struct Block {
    uint8_t* d;
    ptrdiff_t dPitch;
    const uint8_t* s;
    ptrdiff_t sPitch;
    int w, h;
};

inline Block MakeBlock(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    return {dst->GetPixelAddress(dx, dy), dst->GetPitch(), src->GetPixelAddress(sx, sy), src->GetPitch(), w, h};
}

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Whether the bytes spanned by the source rows and the destination rows share
// an address. Where they do, the block forms step pixel by pixel, so each
// pixel still reads what the pixels before it have written.
inline bool Overlaps(const Block& b) {
    auto span = [&](const uint8_t* p, ptrdiff_t pitch, uintptr_t& lo, uintptr_t& hi) {
        const uintptr_t a = reinterpret_cast<uintptr_t>(p);
        const uintptr_t z = a + uintptr_t(ptrdiff_t(b.h - 1) * pitch);
        lo = a < z ? a : z;
        hi = (a < z ? z : a) + uintptr_t(b.w) * 4;
    };
    uintptr_t dlo, dhi, slo, shi;
    span(b.d, b.dPitch, dlo, dhi);
    span(b.s, b.sPitch, slo, shi);
    return dlo < shi && slo < dhi;
}

// f(uint8_t* d, const uint8_t* s) for each pixel pair; sStep is the source's
// step from one pixel to the next (negative for left-right mirrors).
template <class F>
inline void EachPixel(const Block& b, F f, ptrdiff_t sStep = 4) {
    uint8_t* dRow = b.d;
    const uint8_t* sRow = b.s;
    for (int j = 0; j < b.h; ++j, dRow += b.dPitch, sRow += b.sPitch) {
        uint8_t* d = dRow;
        const uint8_t* s = sRow;
        for (int i = 0; i < b.w; ++i, d += 4, s += sStep) f(d, s);
    }
}

// f(uint8_t* d) for each pixel of an area.
template <class F>
inline void EachAreaPixel(ISurface* dst, int x, int y, int w, int h, F f) {
    uint8_t* dRow = dst->GetPixelAddress(x, y);
    const ptrdiff_t pitch = dst->GetPitch();
    for (int j = 0; j < h; ++j, dRow += pitch) {
        uint8_t* d = dRow;
        for (int i = 0; i < w; ++i, d += 4) f(d);
    }
}

}  // namespace graph::px
