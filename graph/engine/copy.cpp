// Copies, key copies and mirror copies.
#include "graph/engine/cgraph.h"
#include "graph/engine/pixels.h"
#include "graph/engine/simd.h"

namespace graph {

using px::Load32;
using px::Store32;

namespace {

// Rewrites the whole 32-bit word but puts the destination's own top byte back, so its AMap value
// survives.
inline void CopyColour(uint8_t* d, const uint8_t* s) {
    Store32(d, (Load32(d) & 0xFF000000u) | (Load32(s) & 0x00FFFFFFu));
}

}  // namespace

void CGraph::Copy(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    if (w <= 0 || h <= 0) return;
    const px::Block b = px::MakeBlock(dst, dx, dy, src, sx, sy, w, h);
    // CopySSE2 moves all four bytes, so it may run only where byte 3 carries no AMap.
    if (!dst->HasAMap() && sse2_) {
        simd::CopySSE2(b);
        return;
    }
    simd::CopyColourExact(b);
}

void CGraph::CopyWithAlphaMap(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    if (w <= 0 || h <= 0) return;
    const px::Block b = px::MakeBlock(dst, dx, dy, src, sx, sy, w, h);
    // HasAMap is not asked here, since byte 3 is meant to be copied.
    if (sse2_) {
        simd::CopySSE2(b);
        return;
    }
    px::EachPixel(b, [](uint8_t* d, const uint8_t* s) { Store32(d, Load32(s)); });
}

void CGraph::CopyAMap(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    if (w <= 0 || h <= 0) return;
    px::EachPixel(px::MakeBlock(dst, dx, dy, src, sx, sy, w, h), [](uint8_t* d, const uint8_t* s) { d[3] = s[3]; });
}

void CGraph::CopyBright(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int bright) {
    if (w <= 0 || h <= 0) return;
    // bright 255 copies the colour unchanged and lower values darken it: 128 turns 200 into 100.
    const uint8_t* m = mulRows_[bright];
    px::EachPixel(px::MakeBlock(dst, dx, dy, src, sx, sy, w, h), [m](uint8_t* d, const uint8_t* s) {
        d[0] = m[s[0]];
        d[1] = m[s[1]];
        d[2] = m[s[2]];
    });
}

void CGraph::SpriteCopyAMap(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int key) {
    if (w <= 0 || h <= 0) return;
    // Cut to a byte, so a key of 256 means 0 and no value switches the key off.
    const uint8_t k = uint8_t(key);
    px::EachPixel(px::MakeBlock(dst, dx, dy, src, sx, sy, w, h), [k](uint8_t* d, const uint8_t* s) {
        if (s[3] != k) d[3] = s[3];
    });
}

void CGraph::CopySprite(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int r, int g, int b) {
    if (w <= 0 || h <= 0) return;
    // Same order as a pixel loaded as a word: r = 1, g = 2, b = 3 gives 0x010203. The byte casts
    // come first so that a value above 255 cannot spill into the next colour.
    const uint32_t key = uint32_t(uint8_t(b)) | uint32_t(uint8_t(g)) << 8 | uint32_t(uint8_t(r)) << 16;
    px::EachPixel(px::MakeBlock(dst, dx, dy, src, sx, sy, w, h), [key](uint8_t* d, const uint8_t* s) {
        // The source's alpha is masked out, so a pixel of the key colour is skipped whatever its
        // alpha.
        if ((Load32(s) & 0x00FFFFFFu) != key) CopyColour(d, s);
    });
}

void CGraph::CopyReverseLR(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    if (w <= 0 || h <= 0) return;
    // Reads start at the row's last pixel and step back four bytes: sx = 10, w = 4 reads 13, 12,
    // 11, 10. Pixels are written one by one, so mirroring a block onto itself is no swap: A B C D
    // becomes D C C D.
    px::EachPixel(px::MakeBlock(dst, dx, dy, src, sx + w - 1, sy, w, h), CopyColour, -4);
}

void CGraph::CopyReverseUD(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    if (w <= 0 || h <= 0) return;
    px::Block b = px::MakeBlock(dst, dx, dy, src, sx, sy + h - 1, w, h);
    // Turned round only after MakeBlock has found the last row; sy = 5, h = 3 then reads rows 7,
    // 6, 5.
    b.sPitch = -b.sPitch;
    px::EachPixel(b, CopyColour);
}

void CGraph::CopyReverseAMapLR(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    if (w <= 0 || h <= 0) return;
    px::EachPixel(px::MakeBlock(dst, dx, dy, src, sx + w - 1, sy, w, h),
                  [](uint8_t* d, const uint8_t* s) { d[3] = s[3]; }, -4);
}

void CGraph::CopyReverseAMapUD(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    if (w <= 0 || h <= 0) return;
    px::Block b = px::MakeBlock(dst, dx, dy, src, sx, sy + h - 1, w, h);
    b.sPitch = -b.sPitch;
    px::EachPixel(b, [](uint8_t* d, const uint8_t* s) { d[3] = s[3]; });
}

void CGraph::CopyUseAMapUnder(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int border) {
    if (w <= 0 || h <= 0) return;
    const uint8_t k = uint8_t(border);
    px::EachPixel(px::MakeBlock(dst, dx, dy, src, sx, sy, w, h), [k](uint8_t* d, const uint8_t* s) {
        // Equality passes here and in CopyUseAMapBorder, so a pixel with alpha exactly at border
        // is copied by both.
        if (s[3] <= k) CopyColour(d, s);
    });
}

void CGraph::CopyUseAMapBorder(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int border) {
    if (w <= 0 || h <= 0) return;
    const uint8_t k = uint8_t(border);
    px::EachPixel(px::MakeBlock(dst, dx, dy, src, sx, sy, w, h), [k](uint8_t* d, const uint8_t* s) {
        if (s[3] >= k) CopyColour(d, s);
    });
}

void CGraph::CopyAMapMax(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    if (w <= 0 || h <= 0) return;
    px::EachPixel(px::MakeBlock(dst, dx, dy, src, sx, sy, w, h), [](uint8_t* d, const uint8_t* s) {
        if (s[3] > d[3]) d[3] = s[3];
    });
}

void CGraph::CopyAMapMin(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    if (w <= 0 || h <= 0) return;
    px::EachPixel(px::MakeBlock(dst, dx, dy, src, sx, sy, w, h), [](uint8_t* d, const uint8_t* s) {
        if (s[3] < d[3]) d[3] = s[3];
    });
}

void CGraph::CopyColorReverse(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    if (w <= 0 || h <= 0) return;
    px::EachPixel(px::MakeBlock(dst, dx, dy, src, sx, sy, w, h), [](uint8_t* d, const uint8_t* s) {
        // The inversion covers the whole word and the mask then drops the inverted alpha, so the
        // destination keeps its own; a colour byte of 200 becomes 55.
        Store32(d, (Load32(d) & 0xFF000000u) | (~Load32(s) & 0x00FFFFFFu));
    });
}

// Colour is left out on both sides; a source value of 0 is stored as 255 and 200 as 55.
void CGraph::CopyAMapReverse(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    if (w <= 0 || h <= 0) return;
    px::EachPixel(px::MakeBlock(dst, dx, dy, src, sx, sy, w, h),
                  [](uint8_t* d, const uint8_t* s) { d[3] = uint8_t(255 - s[3]); });
}

}  // namespace graph
