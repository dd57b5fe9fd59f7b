// Cross-fades: the plain one, the four band wipes, the mosaic, the zoom-in and
// the block dissolve. O is the picture leaving (after), N the one coming in
// (before); mixing at level k gives T[k][O] + T[255 - k][N].
#include <algorithm>

#include "transitions/crossfade_row.h"
#include "transitions/effects.h"
#include "transitions/pixels.h"
#include "transitions/random.h"

namespace viewtrans {

using pixels::At;
using pixels::Trunc;

namespace {

// Rows [y, y + n) of O and N mixed at levels k0, k0 + 1, ...
void MixRows(const TransitionContext& c, ISurface* d, ISurface* o, ISurface* nw, int y, int n, int k0, int step,
             int w) {
    // Both k and 255 - k index the table, so callers have to keep every level within 0 to 255. A
    // count of zero draws nothing.
    for (int i = 0; i < n; ++i) {
        const int k = k0 + step * i;
        pixels::MixRow(At(d, 0, y + i), At(o, 0, y + i), At(nw, 0, y + i), w, c.product[k], c.product[255 - k]);
    }
}

// Columns [x, x + n) of O and N mixed at levels k0, k0 + step, ... over h
// rows, walked row by row.
void MixColumns(const TransitionContext& c, ISurface* d, ISurface* o, ISurface* nw, int x, int n, int k0, int step,
                int h) {
    // The level changes with each pixel, so MixRow is called for one pixel at a time, and k starts
    // again from k0 in every row.
    for (int y = 0; y < h; ++y) {
        uint8_t* p = At(d, x, y);
        const uint8_t *a = At(o, x, y), *b = At(nw, x, y);
        for (int j = 0, k = k0; j < n; ++j, k += step, p += 4, a += 4, b += 4)
            pixels::MixRow(p, a, b, 1, c.product[k], c.product[255 - k]);
    }
}

}  // namespace

bool CTransitionCrossFade::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    // Copy O, then Blend N at the rate: the engine's result, in one pass.
    const int w = d->GetWidth(), h = d->GetHeight(), k = Trunc(r * 255.0f);
    // Here k weighs the new picture, so 0 shows o and 255 shows nw, the reverse of the level in
    // MixRows.
    for (int y = 0; y < h; ++y) CrossFadeRow(At(d, 0, y), At(o, 0, y), At(nw, 0, y), w, k);
    return true;
}

bool CTransitionCrossFadeTB::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    const int w = d->GetWidth(), h = d->GetHeight();
    Graph()->Copy(d, 0, 0, o, 0, 0, w, h);
    // b is the lower edge of a 254-row band that moves down, c its upper edge. While c is negative
    // the band is partly above the picture and starts at a higher level: b = 100 mixes rows 0 to
    // 99 at levels 155 to 254. Rows below the band keep the old picture copied above.
    const int b = Trunc(float(h + 254) * r), c = b - 254;
    int start, n, k0;
    if (c < 0) {
        start = 0, n = b, k0 = 255 - b;
    } else {
        start = c, n = 254, k0 = 1;
    }
    n = std::min(n, h - start);
    if (start > 0) Graph()->Copy(d, 0, 0, nw, 0, 0, w, start);
    MixRows(*context_, d, o, nw, start, n, k0, 1, w);
    return true;
}

bool CTransitionCrossFadeBT::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    const int w = d->GetWidth(), h = d->GetHeight();
    Graph()->Copy(d, 0, 0, o, 0, 0, w, h);
    int b = Trunc(float(h + 254) * (1.0f - r));
    const int c = b - 254;
    int start = 0;
    // b is both the band's length and its first level, which falls by one per row down to the new
    // picture. With b = 100, rows 0 to 99 get levels 100 to 1; a band fully inside starts at 254.
    if (c >= 0) start = c, b = 254;
    const int n = start + b > h ? h - start : b;
    MixRows(*context_, d, o, nw, start, n, b, -1, w);
    if (h - (start + n) > 0) Graph()->Copy(d, 0, start + n, nw, 0, start + n, w, h - (start + n));
    return true;
}

bool CTransitionCrossFadeLR::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    const int w = width_, h = height_;
    const int b = Trunc(float(w + 254) * r), c = b - 254;
    int start, n, k0;
    if (c < 0) {
        start = 0, n = b, k0 = 255 - b;
    } else {
        start = c, n = 254, k0 = 1;
    }
    n = std::min(n, w - start);
    if (start > 0) Graph()->Copy(d, 0, 0, nw, 0, 0, start, h);
    MixColumns(*context_, d, o, nw, start, n, k0, 1, h);
    const int right = start + std::max(n, 0);
    // The old picture was not copied first, so the part right of the band has to be filled here.
    if (w - right > 0) Graph()->Copy(d, right, 0, o, right, 0, w - right, h);
    return true;
}

bool CTransitionCrossFadeRL::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    const int w = width_, h = height_;
    // The band moves left as r grows. With w = 800 and r = 0.5, b is 527 and c is 273, so columns
    // 273 to 526 get levels 254 to 1 and the new picture starts at 527.
    int b = Trunc(float(w + 254) * (1.0f - r));
    const int c = b - 254;
    int start = 0;
    if (c >= 0) start = c, b = 254;
    int n = start + b > w ? w - start : b;
    if (n < 0) n = 0;
    if (w - (start + n) > 0) Graph()->Copy(d, start + n, 0, nw, start + n, 0, w - (start + n), h);
    MixColumns(*context_, d, o, nw, start, n, b, -1, h);
    // Left of the band D keeps what it showed.
    return true;
}

bool CTransitionCrossFadeMosaic::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    const int w = d->GetWidth(), h = d->GetHeight();
    const float m = r < 0.5f ? r : 1.0f - r;
    // The block size grows from 1 to 97 at the halfway point and shrinks back. Setting the lowest
    // bit keeps it at least 1, so the remainders below never divide by zero.
    const int s = Trunc(2.0f * 96.0f * m) | 1;
    const int k = Trunc(r * 255.0f);
    const uint8_t *kn = Row(k), *ko = Row(255 - k);
    // The first block is cut so that a block edge falls on the picture's centre: with w = 800 and
    // s = 97 it is 12 wide, and four more blocks reach 400. A remainder of 0 means a full first
    // block, as a width of 0 would stall the loop.
    const int gx = (w / 2) % s, gy = (h / 2) % s;
    for (int y = 0; y < h;) {
        const int ch = std::min(y == 0 && gy ? gy : s, h - y);
        for (int x = 0; x < w;) {
            const int cw = std::min(x == 0 && gx ? gx : s, w - x);
            // The top left pixel of the block, mixed from both pictures, colours all of it.
            const uint8_t* a = At(nw, x, y);
            const uint8_t* b = At(o, x, y);
            const uint8_t colour[3] = {uint8_t(kn[a[0]] + ko[b[0]]), uint8_t(kn[a[1]] + ko[b[1]]),
                                       uint8_t(kn[a[2]] + ko[b[2]])};
            for (int j = 0; j < ch; ++j) {
                uint8_t* p = At(d, x, y + j);
                for (int i = 0; i < cw; ++i, p += 4) pixels::CopyColour(p, colour);
            }
            x += cw;
        }
        y += ch;
    }
    return true;
}

bool CTransitionZoomInCrossFade::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    const int w = width_, h = height_;
    const float q = r * r;
    // The part of the old picture that is shown shrinks around its centre: with w = 800 and r =
    // 0.5 it is 600 wide and starts at 100. The lower limit of 1 keeps it from being empty at r =
    // 1.
    const float sw = std::max(float(w) - float(w) * q, 1.0f);
    const float sh = std::max(float(h) - float(h) * q, 1.0f);
    Graph()->CopyStretch(d, 0, 0, w, h, o, (float(w) - sw) / 2.0f, (float(h) - sh) / 2.0f, sw, sh);
    Graph()->Blend(d, 0, 0, nw, 0, 0, w, h, Trunc(r * 255.0f));
    return true;
}

bool CTransitionBlockDissolve::Init(int w, int h) {
    // Rounded up to whole blocks, so a height of 600 gives 608 rows.
    const int cols = (w + 15) & ~15, rows = (h + 15) & ~15;
    if (cols <= 0) return false;
    if (!levels_.Allocate(rows, cols)) return false;
    // Every entry takes a draw, though only one per 16 x 16 block is read.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) levels_[y][x] = uint8_t(NextRandom());
    return true;
}

bool CTransitionBlockDissolve::Finish() {
    levels_.Release();
    return true;
}

bool CTransitionBlockDissolve::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    const int w = d->GetWidth(), h = d->GetHeight();
    // Init has to have run for a size that covers the destination; otherwise nothing is drawn.
    if (levels_.Empty() || levels_.Width() < w || levels_.Height() < h) return false;
    const int t = Trunc(r * 255.0f);
    for (int y = 0; y < h; ++y) {
        const uint8_t* level = levels_[y / 16];
        uint8_t* p = At(d, 0, y);
        const uint8_t *a = At(nw, 0, y), *b = At(o, 0, y);
        // A block switches as a whole once t exceeds its level. The levels stay fixed between
        // frames, so a switched block stays new while r grows, and at r = 0 none has switched.
        for (int x = 0; x < w; ++x, p += 4, a += 4, b += 4) pixels::CopyColour(p, level[x / 16] < t ? a : b);
    }
    return true;
}

}  // namespace viewtrans
