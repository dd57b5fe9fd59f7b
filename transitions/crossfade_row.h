#pragma once
// The cross-fade in one pass: what copying the leaving picture and then
// blending the coming one over it at a rate gives, pixel for pixel, without
// writing the destination twice.
#include <cstdint>

namespace viewtrans {

// d = floor(n x k / 255) + floor(o x (255 - k) / 255) per colour byte, d's
// alpha byte = o's; count pixels.
void CrossFadeRow(uint8_t* d, const uint8_t* o, const uint8_t* n, int count, int k);

}  // namespace viewtrans
