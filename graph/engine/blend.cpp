// Blends: at a rate, through the source AMap, colour through the AMap, screen,
// multiply and saturating additions.
#include "graph/engine/cgraph.h"
#include "graph/engine/pixels.h"
#include "graph/engine/simd.h"

namespace graph {

// GRAPH_BLOCK picks these parameters up by name where it is expanded, so a method may order them
// differently but has to keep the names.
#define GRAPH_BLOCK_ARGS ISurface *dst, int dx, int dy, ISurface *src, int sx, int sy, int w, int h
#define GRAPH_BLOCK px::MakeBlock(dst, dx, dy, src, sx, sy, w, h)

namespace {

// Dc = f(Dc, Sc) for the three colour bytes.
template <class F>
inline void Colour(uint8_t* d, const uint8_t* s, F f) {
    d[0] = uint8_t(f(d[0], s[0]));
    d[1] = uint8_t(f(d[1], s[1]));
    d[2] = uint8_t(f(d[2], s[2]));
}

}  // namespace

void CGraph::Blend(GRAPH_BLOCK_ARGS, int rate) {
    if (w <= 0 || h <= 0) return;
    simd::BlendExact(GRAPH_BLOCK, rate);
}

void CGraph::BlendSrcBright(GRAPH_BLOCK_ARGS, int rate, int bright) {
    if (w <= 0 || h <= 0) return;
    // The two weights add up to 255 and both lookups round down, so the sum fits a byte. At rate
    // 128 and bright 255, Sc = 200 over Dc = 100 gives 100 + 49 = 149, while 100 over 100 gives 50
    // + 49 = 99.
    const uint8_t *mr = mulRows_[rate], *mi = mulRows_[255 - rate], *mb = mulRows_[bright];
    px::EachPixel(GRAPH_BLOCK, [=](uint8_t* d, const uint8_t* s) {
        Colour(d, s, [=](int dc, int sc) { return mr[mb[sc]] + mi[dc]; });
    });
}

void CGraph::BlendAddSatur(GRAPH_BLOCK_ARGS) {
    if (w <= 0 || h <= 0) return;
    const uint8_t* c = clamp_.data();
    px::EachPixel(GRAPH_BLOCK, [c](uint8_t* d, const uint8_t* s) {
        // The largest sum is 255 + 255 = 510, the last entry of the 511-entry table.
        Colour(d, s, [c](int dc, int sc) { return c[dc + sc]; });
    });
}

void CGraph::BlendAMap(GRAPH_BLOCK_ARGS) {
    if (w <= 0 || h <= 0) return;
    const px::Block b = GRAPH_BLOCK;
    // As the engine test models them, the vector forms also rewrite byte 3, so they serve only
    // destinations without an AMap. They weigh with a / 2 in 128ths and the exact form with a in
    // 256ths: Dc = 0, Sc = 255, a = 255 gives 253 and 254.
    if (!dst->HasAMap()) {
        if (avx2_) return simd::BlendAMapAVX2(b);
        if (sse2_) return simd::BlendAMapSSE2(b);
        if (mmxSse_) return simd::BlendAMapMMX(b);
    }
    simd::BlendAMapExact(b);
}

void CGraph::BlendAMapSrcOnly(GRAPH_BLOCK_ARGS) {
    if (w <= 0 || h <= 0) return;
    const uint8_t* const* mul = mulRows_.data();
    px::EachPixel(GRAPH_BLOCK, [mul](uint8_t* d, const uint8_t* s) {
        const int a = s[3];
        if (a == 0) return;
        const uint8_t* ma = mul[a];
        Colour(d, s, [a, ma](int dc, int sc) {
            // The destination keeps its full weight and the weighted source goes on top, hence the
            // cap: Dc = 220, Sc = 100, a = 128 gives 220 + 50 = 270, stored as 255.
            const int v = dc + (a == 255 ? sc : ma[sc]);
            return v < 255 ? v : 255;
        });
    });
}

namespace {

// Dc = mul[255 - a][Dc] + mul[col][a], the colour itself at a = 255.
inline void LayColour(const uint8_t* const* mul, uint8_t* d, int a, const uint8_t col[3]) {
    // Both shortcuts give what the tables would give, as mul[255][x] is x and mul[0][x] is 0; they
    // only save the lookups.
    if (a == 0) return;
    if (a == 255) {
        d[0] = col[0], d[1] = col[1], d[2] = col[2];
        return;
    }
    const uint8_t* mi = mul[255 - a];
    for (int c = 0; c < 3; ++c) d[c] = uint8_t(mi[d[c]] + mul[col[c]][a]);
}

// Dc = mul[a][mul[bright][Sc]] + mul[255 - a][Dc], the brightened source at a = 255.
inline void LayBright(const uint8_t* const* mul, uint8_t* d, const uint8_t* s, int a, const uint8_t* mb) {
    if (a == 0) return;
    if (a == 255) {
        d[0] = mb[s[0]], d[1] = mb[s[1]], d[2] = mb[s[2]];
        return;
    }
    // The brightness goes in before the weight, and each lookup rounds down, so the order shows in
    // the result: Sc = 3, bright 170, a = 128 gives 2 and then 1, while the other order gives 1
    // and then 0.
    const uint8_t *ma = mul[a], *mi = mul[255 - a];
    for (int c = 0; c < 3; ++c) d[c] = uint8_t(ma[mb[s[c]]] + mi[d[c]]);
}

}  // namespace

void CGraph::BlendAMapColor(GRAPH_BLOCK_ARGS, int r, int g, int b) {
    if (w <= 0 || h <= 0) return;
    const uint8_t* const* mul = mulRows_.data();
    // Colour bytes lie blue, green, red in memory, so the arguments are turned round to match d[0]
    // to d[2].
    const uint8_t col[3] = {uint8_t(b), uint8_t(g), uint8_t(r)};
    // The same bytes four pixels at a time; capped probes keep the table form.
    if (sse2_) return simd::BlendAMapColorExact(GRAPH_BLOCK, col);
    px::EachPixel(GRAPH_BLOCK, [&](uint8_t* d, const uint8_t* s) { LayColour(mul, d, s[3], col); });
}

void CGraph::BlendAMapColorAlpha(GRAPH_BLOCK_ARGS, int r, int g, int b, int rate) {
    if (w <= 0 || h <= 0) return;
    const uint8_t* const* mul = mulRows_.data();
    // The rate scales the pixel's alpha before LayColour sees it: rate 128 turns alpha 255 into
    // 128, and rate 0 leaves the destination as it was.
    const uint8_t* mr = mul[rate];
    const uint8_t col[3] = {uint8_t(b), uint8_t(g), uint8_t(r)};
    px::EachPixel(GRAPH_BLOCK, [&](uint8_t* d, const uint8_t* s) { LayColour(mul, d, mr[s[3]], col); });
}

void CGraph::BlendAMapAlpha(GRAPH_BLOCK_ARGS, int rate) {
    if (w <= 0 || h <= 0) return;
    const px::Block blk = GRAPH_BLOCK;
    // The SSE2 form clears byte 3, so a destination with an AMap has to take the loop below.
    if (!dst->HasAMap() && sse2_) return simd::BlendAMapAlphaSSE2(blk, rate);
    px::EachPixel(blk, [rate](uint8_t* d, const uint8_t* s) {
        const int a = (s[3] * rate) >> 8;
        // The right shift of a negative difference rounds down, not towards zero: Dc = 100, Sc =
        // 99, a = 1 gives 100 + (-1 >> 8) = 99.
        Colour(d, s, [a](int dc, int sc) { return dc + (((sc - dc) * a) >> 8); });
    });
}

void CGraph::BlendAMapBright(GRAPH_BLOCK_ARGS, int bright) {
    if (w <= 0 || h <= 0) return;
    const uint8_t* const* mul = mulRows_.data();
    const uint8_t* mb = mul[bright];
    px::EachPixel(GRAPH_BLOCK, [=](uint8_t* d, const uint8_t* s) { LayBright(mul, d, s, s[3], mb); });
}

void CGraph::BlendAMapAlphaSrcBright(GRAPH_BLOCK_ARGS, int rate, int bright) {
    if (w <= 0 || h <= 0) return;
    const uint8_t* const* mul = mulRows_.data();
    const uint8_t *mb = mul[bright], *mr = mul[rate];
    px::EachPixel(GRAPH_BLOCK, [=](uint8_t* d, const uint8_t* s) { LayBright(mul, d, s, mr[s[3]], mb); });
}

void CGraph::BlendUseAMapColor(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, int sx, int sy, int r,
                               int g, int b, int border) {
    if (w <= 0 || h <= 0) return;
    const uint8_t* const* mul = mulRows_.data();
    const int32_t* step = step_;
    const uint8_t col[3] = {uint8_t(b), uint8_t(g), uint8_t(r)};
    const int low = uint8_t(border);
    px::EachPixel(GRAPH_BLOCK, [&](uint8_t* d, const uint8_t* s) {
        const int a = s[3];
        if (a < low) {
            d[0] = col[0], d[1] = col[1], d[2] = col[2];
        } else if (a < border + 16) {
            // For border = 100, alpha 99 and below takes the plain colour, 100 gives step[16] =
            // 255, 108 gives step[8] = 127, 115 gives step[1] = 15, and 116 and up leaves the
            // pixel alone. With border in 0 to 255 the index stays within 1 to 16.
            const int k = step[border + 16 - a];
            const uint8_t *mi = mul[255 - k], *mk = mul[k];
            for (int c = 0; c < 3; ++c) d[c] = uint8_t(mi[d[c]] + mk[col[c]]);
        }
    });
}

void CGraph::BlendScreen(GRAPH_BLOCK_ARGS) {
    if (w <= 0 || h <= 0) return;
    const uint8_t* const* scr = scrRows_.data();
    px::EachPixel(GRAPH_BLOCK, [scr](uint8_t* d, const uint8_t* s) {
        Colour(d, s, [scr](int dc, int sc) { return scr[dc][sc]; });
    });
}

void CGraph::BlendMultiply(GRAPH_BLOCK_ARGS) {
    if (w <= 0 || h <= 0) return;
    const uint8_t* const* mul = mulRows_.data();
    px::EachPixel(GRAPH_BLOCK, [mul](uint8_t* d, const uint8_t* s) {
        Colour(d, s, [mul](int dc, int sc) { return mul[dc][sc]; });
    });
}

void CGraph::BlendScreenAlpha(GRAPH_BLOCK_ARGS, int rate) {
    if (w <= 0 || h <= 0) return;
    const uint8_t* const* scr = scrRows_.data();
    const uint8_t* mr = mulRows_[rate];
    px::EachPixel(GRAPH_BLOCK, [=](uint8_t* d, const uint8_t* s) {
        // The rate pulls the source towards black, the value that leaves a screen blend unchanged,
        // so rate 0 changes nothing.
        Colour(d, s, [=](int dc, int sc) { return scr[dc][mr[sc]]; });
    });
}

void CGraph::BlendMultiplyAlpha(GRAPH_BLOCK_ARGS, int rate) {
    if (w <= 0 || h <= 0) return;
    const uint8_t* const* mul = mulRows_.data();
    const uint8_t* mr = mulRows_[rate];
    px::EachPixel(GRAPH_BLOCK, [=](uint8_t* d, const uint8_t* s) {
        // White leaves a multiply unchanged, so the rate fades the source towards 255 by scaling
        // its inverse. Rate 128 and Sc = 55 give 255 - 100 = 155, and Dc = 200 then becomes 121.
        Colour(d, s, [=](int dc, int sc) { return mul[dc][255 - mr[255 - sc]]; });
    });
}

void CGraph::AddSaturWithAlphaMap(GRAPH_BLOCK_ARGS) {
    if (w <= 0 || h <= 0) return;
    const px::Block b = GRAPH_BLOCK;
    if (sse2_) return simd::AddSaturWithAlphaMapSSE2(b);
    const uint8_t* c = clamp_.data();
    px::EachPixel(b, [c](uint8_t* d, const uint8_t* s) {
        for (int k = 0; k < 4; ++k) d[k] = c[d[k] + s[k]];
    });
}

void CGraph::BlendWithAlphaMap(GRAPH_BLOCK_ARGS, int rate) {
    if (w <= 0 || h <= 0) return;
    const px::Block b = GRAPH_BLOCK;
    // The SSE2 form works with rate / 2 in 128ths, so the two forms differ slightly: at rate 255,
    // a source byte of 255 over 0 gives 253 there and 255 from the tables.
    if (sse2_) return simd::BlendWithAlphaMapSSE2(b, rate);
    const uint8_t *mr = mulRows_[rate], *mi = mulRows_[255 - rate];
    px::EachPixel(b, [=](uint8_t* d, const uint8_t* s) {
        for (int k = 0; k < 4; ++k) d[k] = uint8_t(mr[s[k]] + mi[d[k]]);
    });
}

void CGraph::BlendAddSaturWithAlphaMap(GRAPH_BLOCK_ARGS, int rate) {
    if (w <= 0 || h <= 0) return;
    const px::Block b = GRAPH_BLOCK;
    if (sse2_) return simd::BlendAddSaturWithAlphaMapSSE2(b, rate);
    const uint8_t *mr = mulRows_[rate], *c = clamp_.data();
    px::EachPixel(b, [=](uint8_t* d, const uint8_t* s) {
        for (int k = 0; k < 4; ++k) d[k] = c[d[k] + mr[s[k]]];
    });
}

void CGraph::BlendAMapAdd(GRAPH_BLOCK_ARGS) {
    if (w <= 0 || h <= 0) return;
    const px::Block b = GRAPH_BLOCK;
    if (sse2_) return simd::BlendAMapAddSSE2(b);
    const uint8_t* c = clamp_.data();
    px::EachPixel(b, [c](uint8_t* d, const uint8_t* s) {
        const int a = s[3];
        // Byte 3 stays as it is in both forms, so HasAMap plays no part in the choice. The added
        // part reaches at most 254.
        Colour(d, s, [=](int dc, int sc) { return c[dc + ((sc * a) >> 8)]; });
    });
}

void CGraph::BlendAMapAlphaAdd(GRAPH_BLOCK_ARGS, int rate) {
    if (w <= 0 || h <= 0) return;
    const px::Block b = GRAPH_BLOCK;
    if (sse2_) return simd::BlendAMapAlphaAddSSE2(b, rate);
    const uint8_t* c = clamp_.data();
    px::EachPixel(b, [c, rate](uint8_t* d, const uint8_t* s) {
        const int a = (rate * s[3]) >> 8;
        Colour(d, s, [=](int dc, int sc) { return c[dc + ((sc * a) >> 8)]; });
    });
}

#undef GRAPH_BLOCK
#undef GRAPH_BLOCK_ARGS

}  // namespace graph
