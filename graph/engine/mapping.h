#pragma once
// The inner loops of the bilinear stretches, given each destination column's
// and row's two source positions and 8-bit fraction.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace graph::mapping {

struct Tap {
    int32_t p0, p1;  // absolute source positions; p1 == p0 where there is no neighbour
    int32_t f;       // fraction in 1/256
};

struct BilinearPlan {
    uint8_t* d = nullptr;  // first destination pixel written
    ptrdiff_t dPitch = 0;
    const uint8_t* s = nullptr;  // source pixel (0, 0)
    ptrdiff_t sPitch = 0;
    int sWidth = 0;  // source surface width: reads stay below it
    uint32_t mask = 0;  // bytes of each pixel written (0x00FFFFFF colour, 0xFF000000 AMap)
    std::vector<Tap> cols, rows;
};

// Pixel by pixel in the order of the writes: right where source and
// destination share memory.
void BilinearReference(const BilinearPlan& p);
// Each source row interpolated along x once and reused by the destination
// rows that need it, then blended down four pixels at a time. The same
// integers as the reference: a + ((b - a) * f >> 8) == (a * (256 - f) + b * f) >> 8.
void BilinearRows(const BilinearPlan& p);

}  // namespace graph::mapping
