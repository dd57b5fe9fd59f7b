#pragma once
// The accelerated forms. Each keeps the arithmetic of its own form (7-bit
// weights where the form has them), works four pixels per aligned 16-byte block
// and single pixels elsewhere, and never reads beyond a row's last pixel.
#include <cstdint>

#include "graph/engine/pixels.h"

namespace graph::simd {

void CopySSE2(const px::Block& b);                        // whole pixels
void FillSSE2(uint8_t* d, ptrdiff_t pitch, int w, int h, uint32_t pixel);
void BlendAMapSSE2(const px::Block& b);                   // DA = 0
void BlendAMapAVX2(const px::Block& b);                   // the SSE2 form's bytes, eight pixels at a time
void BlendAMapMMX(const px::Block& b);                    // DA blended as a colour byte
void BlendAMapAlphaSSE2(const px::Block& b, int rate);    // DA = 0
void AddSaturWithAlphaMapSSE2(const px::Block& b);
void BlendWithAlphaMapSSE2(const px::Block& b, int rate);
void BlendAddSaturWithAlphaMapSSE2(const px::Block& b, int rate);
void BlendAMapAddSSE2(const px::Block& b);                // DA left
void BlendAMapAlphaAddSSE2(const px::Block& b, int rate); // DA left

}  // namespace graph::simd

namespace graph::simd {

// Scalar forms computed four pixels at a time with
// the same integers (floor(x / 255) = (x * 0x8081) >> 23 for 16-bit x);
// byte 3 is left. Results are those of the per-byte code, overlap included.
void BlendExact(const px::Block& b, int rate);
void CopyColourExact(const px::Block& b);  // bytes 0-2 of the source, byte 3 left
void FillColourExact(uint8_t* d, ptrdiff_t pitch, int w, int h, uint32_t colour);
void BlendAMapExact(const px::Block& b);
// Dc = floor((255 - SA) x Dc / 255) + floor(col x SA / 255), col = {b, g, r}:
// the table form's bytes, its SA = 0 and 255 shortcuts included.
void BlendAMapColorExact(const px::Block& b, const uint8_t col[3]);

}  // namespace graph::simd
