#pragma once
// The FreeType renderer both back ends use: the window system adds nothing
// to glyph drawing, and headless tests need the real faces.
#include <cstdint>
#include <memory>

#include "platform/glyphs/glyphs.h"

namespace platform {

std::unique_ptr<GlyphService> MakeFreeTypeGlyphs();

// A monochrome bitmap as FreeType renders it: rows pitch bytes apart, each
// width pixels, most significant bit first.
struct MonoBitmap {
    const uint8_t* bits;
    int64_t pitch, width, height;
};
// Places the bitmap with its top-left at (left, top), clipped to the raster:
// BlitMono sets its ink bytes to 255, BlitMonoBits its ink bits; nothing else
// is written.
void BlitMono(const MonoBitmap& bm, int left, int top, const GlyphRaster& raster);
void BlitMonoBits(const MonoBitmap& bm, int left, int top, const GlyphBits& raster);

}  // namespace platform
