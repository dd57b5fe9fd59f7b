// Fills and the arithmetic between two alpha maps.
#include "graph/engine/cgraph.h"
#include "graph/engine/pixels.h"
#include "graph/engine/simd.h"

namespace graph {

// Both macros rely on the same eight names: a method declared with GRAPH_BLOCK_ARGS can pass
// GRAPH_BLOCK to px::EachPixel as it stands. They are undefined at the end, so the short names
// stay local.
#define GRAPH_BLOCK_ARGS ISurface *dst, int dx, int dy, ISurface *src, int sx, int sy, int w, int h
#define GRAPH_BLOCK px::MakeBlock(dst, dx, dy, src, sx, sy, w, h)

using px::Load32;
using px::Store32;

namespace {
// Each channel is cut to its low byte, so 256 becomes 0 instead of spilling into the next channel.
// Blue is lowest: Pixel(10, 20, 30, 255) is 0xFF0A141E, stored as the bytes 30, 20, 10, 255.
inline uint32_t Pixel(int r, int g, int b, int a) {
    return uint32_t(uint8_t(b)) | uint32_t(uint8_t(g)) << 8 | uint32_t(uint8_t(r)) << 16 | uint32_t(uint8_t(a)) << 24;
}
}  // namespace

void CGraph::Fill(ISurface* dst, int x, int y, int w, int h, int r, int g, int b) {
    if (w <= 0 || h <= 0) return;
    // The SSE2 form stores whole pixels and sets byte 3 to 255, so it is taken only where that
    // byte holds no alpha map. The other form leaves byte 3 as it was.
    if (!dst->HasAMap() && sse2_) {
        simd::FillSSE2(dst->GetPixelAddress(x, y), dst->GetPitch(), w, h, Pixel(r, g, b, 255));
        return;
    }
    simd::FillColourExact(dst->GetPixelAddress(x, y), dst->GetPitch(), w, h, Pixel(r, g, b, 0));
}

// Byte 3 is part of what is written here, so unlike Fill the SSE2 form needs no test for an alpha
// map.
void CGraph::FillWithAlpha(ISurface* dst, int x, int y, int w, int h, int r, int g, int b, int a) {
    if (w <= 0 || h <= 0) return;
    const uint32_t pixel = Pixel(r, g, b, a);
    if (sse2_) {
        simd::FillSSE2(dst->GetPixelAddress(x, y), dst->GetPitch(), w, h, pixel);
        return;
    }
    px::EachAreaPixel(dst, x, y, w, h, [pixel](uint8_t* d) { Store32(d, pixel); });
}

void CGraph::FillAMap(ISurface* dst, int x, int y, int w, int h, int value) {
    if (w <= 0 || h <= 0) return;
    const uint8_t v = uint8_t(value);
    px::EachAreaPixel(dst, x, y, w, h, [v](uint8_t* d) { d[3] = v; });
}

// rate picks rows from both ends of the table and must lie in 0..255. The fill colour's share is
// the same for every pixel, so it is looked up once; only the destination's share is looked up per
// pixel.
void CGraph::FillAlphaColor(ISurface* dst, int x, int y, int w, int h, int r, int g, int b, int rate) {
    if (w <= 0 || h <= 0) return;
    const uint8_t* mi = mulRows_[255 - rate];
    const uint8_t* mr = mulRows_[rate];
    const uint8_t add[3] = {mr[uint8_t(b)], mr[uint8_t(g)], mr[uint8_t(r)]};
    px::EachAreaPixel(dst, x, y, w, h, [&](uint8_t* d) {
        for (int c = 0; c < 3; ++c) d[c] = uint8_t(add[c] + mi[d[c]]);
    });
}

void CGraph::FillScreen(ISurface* dst, int x, int y, int w, int h, int r, int g, int b) {
    if (w <= 0 || h <= 0) return;
    // Rows are listed blue, green, red to match bytes 0, 1, 2 of a pixel.
    const uint8_t* rows[3] = {scrRows_[uint8_t(b)], scrRows_[uint8_t(g)], scrRows_[uint8_t(r)]};
    px::EachAreaPixel(dst, x, y, w, h, [&](uint8_t* d) {
        for (int c = 0; c < 3; ++c) d[c] = rows[c][d[c]];
    });
}

void CGraph::FillMultiply(ISurface* dst, int x, int y, int w, int h, int r, int g, int b) {
    if (w <= 0 || h <= 0) return;
    const int col[3] = {uint8_t(b), uint8_t(g), uint8_t(r)};
    px::EachAreaPixel(dst, x, y, w, h, [&](uint8_t* d) {
        // The shift divides by 256, not 255, so a white fill still darkens slightly: 255 * 255 >>
        // 8 is 254, and 128 becomes 127.
        for (int c = 0; c < 3; ++c) d[c] = uint8_t((d[c] * col[c]) >> 8);
    });
}

void CGraph::BrightDestOnly(ISurface* dst, int x, int y, int w, int h, int bright) {
    if (w <= 0 || h <= 0) return;
    const uint8_t* m = mulRows_[bright];
    px::EachAreaPixel(dst, x, y, w, h, [m](uint8_t* d) {
        d[0] = m[d[0]], d[1] = m[d[1]], d[2] = m[d[2]];
    });
}

// value is cut to a byte but border is compared as a full int, and the test includes equality:
// border 0 changes every pixel, border 256 none.
void CGraph::FillAMapOverBorder(ISurface* dst, int x, int y, int w, int h, int value, int border) {
    if (w <= 0 || h <= 0) return;
    const uint8_t v = uint8_t(value);
    px::EachAreaPixel(dst, x, y, w, h, [=](uint8_t* d) {
        if (d[3] >= border) d[3] = v;
    });
}

// The mirror of FillAMapOverBorder, also with equality: a pixel exactly at border matches both
// methods. Border 255 changes every pixel, a negative one none.
void CGraph::FillAMapUnderBorder(ISurface* dst, int x, int y, int w, int h, int value, int border) {
    if (w <= 0 || h <= 0) return;
    const uint8_t v = uint8_t(value);
    px::EachAreaPixel(dst, x, y, w, h, [=](uint8_t* d) {
        if (d[3] <= border) d[3] = v;
    });
}

void CGraph::FillAMapGradationLR(ISurface* dst, int x, int y, int w, int h, int from, int to) {
    if (w <= 0 || h <= 0) return;
    uint8_t* row = dst->GetPixelAddress(x, y);
    const ptrdiff_t pitch = dst->GetPitch();
    const int64_t delta = int64_t(to) - from;
    int64_t acc = 0;  // i * (to - from)
    // The division truncates toward zero and the last column stops one step short of to: 0 to 255
    // over four columns gives 0, 63, 127, 191.
    for (int i = 0; i < w; ++i, acc += delta) row[4 * i + 3] = uint8_t(from + acc / w);
    // Every row has the same ramp, so later rows copy byte 3 from the row above and need no
    // division.
    for (int j = 1; j < h; ++j) {
        const uint8_t* above = row + (j - 1) * pitch;
        uint8_t* cur = row + j * pitch;
        for (int i = 0; i < w; ++i) cur[4 * i + 3] = above[4 * i + 3];
    }
}

void CGraph::FillAMapGradationUD(ISurface* dst, int x, int y, int w, int h, int from, int to) {
    if (w <= 0 || h <= 0) return;
    const int64_t delta = int64_t(to) - from;
    uint8_t* row = dst->GetPixelAddress(x, y);
    const ptrdiff_t pitch = dst->GetPitch();
    for (int j = 0; j < h; ++j, row += pitch) {
        // The value depends on the row alone. With from 200, to 100 and h 4 the rows get 200, 175,
        // 150, 125; to itself is not reached.
        const uint8_t v = uint8_t(from + j * delta / h);
        for (int i = 0; i < w; ++i) row[4 * i + 3] = v;
    }
}

// The source's alpha, not its colour, is added to all three colour bytes. The sum indexes clamp_,
// so that table must cover 0..510.
void CGraph::SaturDP_DPxSA(GRAPH_BLOCK_ARGS) {
    if (w <= 0 || h <= 0) return;
    const uint8_t* c = clamp_.data();
    px::EachPixel(GRAPH_BLOCK, [c](uint8_t* d, const uint8_t* s) {
        d[0] = c[d[0] + s[3]], d[1] = c[d[1] + s[3]], d[2] = c[d[2] + s[3]];
    });
}

void CGraph::ScreenDA_DAxSA(GRAPH_BLOCK_ARGS) {
    if (w <= 0 || h <= 0) return;
    const uint8_t* const* scr = scrRows_.data();
    px::EachPixel(GRAPH_BLOCK, [scr](uint8_t* d, const uint8_t* s) { d[3] = scr[d[3]][s[3]]; });
}

void CGraph::AddDA_DAxSA(GRAPH_BLOCK_ARGS) {
    if (w <= 0 || h <= 0) return;
    const uint8_t* c = clamp_.data();
    px::EachPixel(GRAPH_BLOCK, [c](uint8_t* d, const uint8_t* s) { d[3] = c[d[3] + s[3]]; });
}

void CGraph::BlendDA_DAxInvSA(GRAPH_BLOCK_ARGS) {
    if (w <= 0 || h <= 0) return;
    const uint8_t* const* mul = mulRows_.data();
    // Inverting the source's alpha picks the column, so s[3] = 255 reads column 0 and s[3] = 0
    // reads column 255.
    px::EachPixel(GRAPH_BLOCK, [mul](uint8_t* d, const uint8_t* s) { d[3] = mul[d[3]][255 - s[3]]; });
}

void CGraph::MaxDA_DAxSA(GRAPH_BLOCK_ARGS) {
    if (w <= 0 || h <= 0) return;
    px::EachPixel(GRAPH_BLOCK, [](uint8_t* d, const uint8_t* s) {
        if (s[3] > d[3]) d[3] = s[3];
    });
}

void CGraph::BlendDA_DAxSA(GRAPH_BLOCK_ARGS) {
    if (w <= 0 || h <= 0) return;
    const uint8_t* const* mul = mulRows_.data();
    px::EachPixel(GRAPH_BLOCK, [mul](uint8_t* d, const uint8_t* s) { d[3] = mul[d[3]][s[3]]; });
}

void CGraph::SubDA_DAxSA(GRAPH_BLOCK_ARGS) {
    if (w <= 0 || h <= 0) return;
    // The comparison stops the difference at 0. Without it 100 - 150 would wrap to 206 in a byte.
    px::EachPixel(GRAPH_BLOCK, [](uint8_t* d, const uint8_t* s) { d[3] = uint8_t(d[3] > s[3] ? d[3] - s[3] : 0); });
}

#undef GRAPH_BLOCK
#undef GRAPH_BLOCK_ARGS

}  // namespace graph
