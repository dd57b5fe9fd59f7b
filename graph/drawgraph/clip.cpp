/*
 * Cuts blocks, areas, scaled transfers and segments down to what fits the surfaces. The rectangle
 * routines treat x and y as independent axes, while a segment is cut by x first and then by y. All
 * of them work on wider copies and write the caller's ints back only on success.
 */
#include "graph/drawgraph/clip.h"

#include <cstdint>

namespace drawgraph {

namespace {

// One axis of an equal-size block.
bool BlockAxis(int64_t D, int64_t S, int64_t& d, int64_t& s, int64_t& n) {
    // d = -10, s = 0, n = 50 becomes d = 0, s = 10, n = 40: both starts move together, so each
    // pixel keeps its partner.
    if (d < 0) {
        s -= d;
        n += d;
        d = 0;
    }
    // Runs after the cut above, which may already have raised s. It only increases d, so d stays
    // non-negative.
    if (s < 0) {
        d -= s;
        n += s;
        s = 0;
    }
    // A start at or past the far edge makes n zero or negative here, which the final test refuses.
    if (d + n > D) n = D - d;
    if (s + n > S) n = S - s;
    return n > 0;
}

// One axis of a scaled transfer. Every product below has factors of at most
// 2^32 in magnitude, so int64 holds it.
bool StretchAxis(int64_t D, int64_t S, int64_t& d, int64_t& dn, int64_t& s, int64_t& sn) {
    // Needs dn and sn positive on entry. With s = -10, sn = 100, d = 0, dn = 200, t is -20,
    // leaving d = 20, dn = 180, s = 0, sn = 90.
    if (s < 0) {
        const int64_t t = s * dn / sn;
        d -= t;
        dn += t;
        // Guards the division by dn below. It also keeps sn positive, since s <= -sn would make t
        // <= -dn.
        if (dn <= 0) return false;
        sn += s;
        s = 0;
    }
    if (d < 0) {
        const int64_t u = d * sn / dn;
        s -= u;
        sn += u;
        if (sn <= 0) return false;
        dn += d;
        d = 0;
    }
    if (s + sn > S) {
        const int64_t n = S - s;
        // A start at or past the edge leaves nothing, whatever the other width.
        if (n <= 0) return false;
        // dn must be scaled before sn is overwritten. The division can round to nothing: dn = 1
        // with half of sn left gives 0, refused below.
        dn = dn * n / sn;
        sn = n;
        if (dn <= 0) return false;
    }
    if (d + dn > D) {
        const int64_t n = D - d;
        if (n <= 0) return false;
        sn = sn * n / dn;
        dn = n;
        if (sn <= 0) return false;
    }
    return true;
}

}  // namespace

bool ClipBlock(ISurface* dst, ISurface* src, int& dx, int& dy, int& sx, int& sy, int& w, int& h) {
    if (!dst || !src) return false;
    int64_t x = dx, y = dy, u = sx, v = sy, cw = w, ch = h;
    if (!BlockAxis(dst->GetWidth(), src->GetWidth(), x, u, cw)) return false;
    if (!BlockAxis(dst->GetHeight(), src->GetHeight(), y, v, ch)) return false;
    dx = int(x), dy = int(y), sx = int(u), sy = int(v), w = int(cw), h = int(ch);
    return true;
}

bool ClipArea(ISurface* surface, int& x, int& y, int& w, int& h) {
    const int64_t W = surface->GetWidth(), H = surface->GetHeight();
    int64_t cx = x, cy = y, cw = w, ch = h;
    if (cx < 0) {
        cw += cx;
        cx = 0;
    }
    if (cx + cw > W) cw = W - cx;
    if (cw <= 0) return false;
    if (cy < 0) {
        ch += cy;
        cy = 0;
    }
    if (cy + ch > H) ch = H - cy;
    if (ch <= 0) return false;
    x = int(cx), y = int(cy), w = int(cw), h = int(ch);
    return true;
}

bool ClipStretch(ISurface* dst, int& dx, int& dy, int& dw, int& dh, ISurface* src, int& sx, int& sy, int& sw,
                 int& sh) {
    if (dh <= 0 || sw <= 0 || sh <= 0) return false;
    if (!dst || !src) return false;
    const int64_t DW = dst->GetWidth(), DH = dst->GetHeight(), SW = src->GetWidth(), SH = src->GetHeight();
    if (DW <= 0 || DH <= 0 || SW <= 0 || SH <= 0) return false;
    int64_t x = dx, y = dy, w = dw, h = dh, u = sx, v = sy, uw = sw, vh = sh;
    if (w <= 0) return false;
    if (!StretchAxis(DW, SW, x, w, u, uw)) return false;
    if (!StretchAxis(DH, SH, y, h, v, vh)) return false;
    dx = int(x), dy = int(y), dw = int(w), dh = int(h), sx = int(u), sy = int(v), sw = int(uw), sh = int(vh);
    return true;
}

bool ClipLine(ISurface* surface, int& x0, int& y0, int& x1, int& y1) {
    const int64_t W = surface->GetWidth(), H = surface->GetHeight();
    if ((x0 < 0 && x1 < 0) || (x0 >= W && x1 >= W) || (y0 < 0 && y1 < 0) || (y0 >= H && y1 >= H)) return false;
    // Cuts move an end point along the segment and can scale a coordinate by
    // the other axis' span: 128 bits hold every intermediate value.
    __int128 a = x0, b = y0, c = x1, d = y1;
    // A vertical segment needs no x cut, because the test above has refused one outside the
    // columns, and c - a would be a zero divisor.
    if (a != c) {
        if (a < 0) {
            // On a 10 x 10 surface, (-5, 0)-(5, 10) gets b = 0 - 10 * -5 / 10 = 5 at a = 0. The
            // later cut at d >= H gives c = 0 + 4 * 5 / 5 = 4, so the result is (0, 5)-(4, 9).
            b = b - (d - b) * a / (c - a);
            a = 0;
        }
        if (c < 0) {
            d = b - (d - b) * a / (c - a);
            c = 0;
        }
        if (a >= W) {
            b = b + (W - 1 - a) * (d - b) / (c - a);
            a = W - 1;
        }
        if (c >= W) {
            d = b + (W - 1 - a) * (d - b) / (c - a);
            c = W - 1;
        }
    }
    // Compared after the x cuts, which may have changed b and d.
    if (b != d) {
        if (b < 0) {
            a = a - (c - a) * b / (d - b);
            b = 0;
        }
        if (d < 0) {
            c = a - (c - a) * b / (d - b);
            d = 0;
        }
        if (b >= H) {
            a = a + (H - 1 - b) * (c - a) / (d - b);
            b = H - 1;
        }
        if (d >= H) {
            c = a + (H - 1 - b) * (c - a) / (d - b);
            d = H - 1;
        }
    }
    // Catches segments that pass the first test yet miss the surface, such as one crossing only
    // the area beyond a corner, where the y cuts push x back outside.
    if (a < 0 || a >= W || c < 0 || c >= W || b < 0 || b >= H || d < 0 || d >= H) return false;
    x0 = int(a), y0 = int(b), x1 = int(c), y1 = int(d);
    return true;
}

}  // namespace drawgraph
