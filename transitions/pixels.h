#pragma once
// Pixel access shared by the effects' own loops, which write only the blue,
// green and red bytes of the destination.
#include <cstdint>

#include "common/floatconv.h"
#include "include/surface.h"

namespace viewtrans::pixels {

inline uint8_t* At(ISurface* s, int x, int y) { return s->GetPixelAddress(x, y); }

inline void CopyColour(uint8_t* d, const uint8_t* s) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
}

// d = ko[o] + kn[n] per colour byte over count pixels.
inline void MixRow(uint8_t* d, const uint8_t* o, const uint8_t* n, int count, const uint8_t* ko, const uint8_t* kn) {
    for (int i = 0; i < count; ++i, d += 4, o += 4, n += 4) {
        d[0] = uint8_t(ko[o[0]] + kn[n[0]]);
        d[1] = uint8_t(ko[o[1]] + kn[n[1]]);
        d[2] = uint8_t(ko[o[2]] + kn[n[2]]);
    }
}

// Truncation toward zero as the x86 conversion does (out of range: INT_MIN).
inline int Trunc(float v) { return FloatToIntX86(v); }

}  // namespace viewtrans::pixels
