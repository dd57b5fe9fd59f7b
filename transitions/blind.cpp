// Blinds, the side-by-side stretch and the page turn: the new picture (N)
// replaces the old one (O) region by region, without blending.
#include <algorithm>
#include <cstdint>

#include "transitions/effects.h"
#include "transitions/pixels.h"

namespace viewtrans {

using pixels::At;
using pixels::Trunc;

namespace {

// The left edge of the finished part: a multiple of 16, -224 at rate 0.
int BlindEdge(int size, float r) { return ((Trunc(float(size + 224) * r) + 15) & ~15) - 224; }

// Ahead of the finished part lie 15 strips, 16 pixels apart and 15 down to 1 pixels wide. With x0
// = 32, columns 0 to 31 are new, then 15 pixels from 32, 14 from 48 and so on to 1 pixel at 256.
// When x0 moves on by 16, the strip at a given column grows by one pixel.
void BlindColumns(IGraph3* g, ISurface* d, ISurface* nw, int w, int h, float r) {
    const int x0 = BlindEdge(w, r);
    for (int k = 0; k < 15; ++k) {
        const int x = x0 + 16 * k;
        // x is a multiple of 16 and a strip at most 15 wide, so one that starts left of the
        // picture also ends there and needs no clipping.
        if (x >= 0 && x < w) g->Copy(d, x, 0, nw, x, 0, std::min(15 - k, w - x), h);
    }
    if (x0 > 0 && w > 0) g->Copy(d, 0, 0, nw, 0, 0, std::min(x0, w), h);
}

void BlindRows(IGraph3* g, ISurface* d, ISurface* nw, int w, int h, float r) {
    const int y0 = BlindEdge(h, r);
    for (int k = 0; k < 15; ++k) {
        const int y = y0 + 16 * k;
        if (y >= 0 && y < h) g->Copy(d, 0, y, nw, 0, y, w, std::min(15 - k, h - y));
    }
    if (y0 > 0 && h > 0) g->Copy(d, 0, 0, nw, 0, 0, w, std::min(y0, h));
}

}  // namespace

bool CTransitionBlindLR::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    const int w = d->GetWidth(), h = d->GetHeight();
    Graph()->Copy(d, 0, 0, o, 0, 0, w, h);
    BlindColumns(Graph(), d, nw, w, h, r);
    return true;
}

bool CTransitionBlindTB::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    const int w = d->GetWidth(), h = d->GetHeight();
    Graph()->Copy(d, 0, 0, o, 0, 0, w, h);
    BlindRows(Graph(), d, nw, w, h, r);
    return true;
}

bool CTransitionBlindTBLR::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    const int w = d->GetWidth(), h = d->GetHeight();
    Graph()->Copy(d, 0, 0, o, 0, 0, w, h);
    // Both passes draw over the old picture, so a pixel turns new as soon as either of them
    // reaches it.
    BlindColumns(Graph(), d, nw, w, h, r);
    BlindRows(Graph(), d, nw, w, h, r);
    return true;
}

bool CTransitionStretchLR::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    const int w = d->GetWidth(), h = d->GetHeight();
    const float s = side_ == 0 ? r : 1.0f - r;
    // With w = 800, r = 0.25 and side_ 0, the new picture is squeezed into columns 0 to 199 and
    // the old one into 200 to 799. A part of zero width is skipped below.
    const int dw = Trunc(float(w) * s);
    ISurface* left = side_ == 0 ? nw : o;
    ISurface* right = side_ == 0 ? o : nw;
    if (dw > 0) Graph()->CopyStretch(d, 0, 0, dw, h, left, 0, 0, float(w), float(h));
    if (w - dw > 0) Graph()->CopyStretch(d, dw, 0, w - dw, h, right, 0, 0, float(w), float(h));
    return true;
}

bool CTransitionTurnPage::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    const int w = d->GetWidth(), h = d->GetHeight();
    Graph()->Copy(d, 0, 0, o, 0, 0, w, h);
    const int dd = Trunc(float(2 * w) * r);
    const int count = Trunc(float(2 * h) * r);
    const int c0 = h - count;
    int i = 0;
    for (; i < count; ++i) {
        const int c = c0 + i;
        if (c < 0) continue;
        if (c >= h || i >= h) break;
        // In 64 bits because the product can outgrow an int. The loop condition keeps count above
        // 0 here.
        const int n = int(int64_t(i) * dd / count);
        uint8_t* row = At(d, 0, c);
        const uint8_t* back = At(o, 0, h - 1 - i);
        for (int j = 0; j < dd - n; ++j) {
            const int x = w - dd + j;
            if (x < 0) continue;
            if (x >= w || j >= w) break;
            // The old picture is read from its last row up and from right to left, turned by 180
            // degrees, as the back of the page.
            pixels::CopyColour(row + 4 * x, back + 4 * (w - 1 - j));
        }
        const uint8_t* front = At(nw, 0, c);
        for (int x = std::max(w - n, 0); x < w; ++x) pixels::CopyColour(row + 4 * x, front + 4 * x);
    }
    // Past the halfway point the loop stops at i = h, and the rows below are entirely new. With h
    // = 600 and r = 0.75, count is 900 and c0 is -300, so 300 rows from row 300 are copied.
    if (count - i > 0) Graph()->Copy(d, 0, c0 + i, nw, 0, c0 + i, w, count - i);
    return true;
}

}  // namespace viewtrans
