// Texture wraps, nearest-sample and bilinear stretches, and area-averaging
// reductions: a source rectangle mapped onto a destination area of another size.
#include <cstring>
#include <vector>

#include "graph/engine/cgraph.h"
#include "graph/engine/fixed.h"
#include "graph/engine/mapping.h"
#include "graph/engine/pixels.h"

namespace graph {

using fx::View;
using px::Load32;
using px::Store32;

namespace {

// Byte 3 of the destination survives, so colour can be mapped onto a surface without disturbing
// its alpha map.
inline void CopyColour(uint8_t* d, const uint8_t* s) {
    Store32(d, (Load32(d) & 0xFF000000u) | (Load32(s) & 0x00FFFFFFu));
}

// Both pointers are dereferenced, so callers test them for null first.
inline bool BothThirtyTwo(ISurface* a, ISurface* b) { return a->GetBitsPerPixel() == 32 && b->GetBitsPerPixel() == 32; }

// ---- Texture wrap ----

// (a mod m) in 0..m-1 for m > 0.
inline int64_t Wrap(int64_t a, int64_t m) {
    // The remainder takes the sign of a, so a negative offset needs m added: -1 with m = 8 gives
    // 7.
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

// Walks the visible destination pixels and hands op each one with its tile pixel. The tile starts
// at (sx, sy) in the source, and (ox, oy) is the tile position that falls on the destination's (x,
// y). A tile reaching past the source surface repeats the edge pixel, because the reads go through
// View::Read.
template <class Op>
void TextureWrap(ISurface* dst, int x, int y, int w, int h, ISurface* src, int sx, int sy, int tw, int th, int ox,
                 int oy, Op op) {
    if (!dst || !src || w <= 0 || h <= 0 || tw <= 0 || th <= 0) return;
    const View d(dst), s(src);
    if (d.Empty() || s.Empty()) return;
    const fx::Span cols = fx::Visible(x, w, d.w), rows = fx::Visible(y, h, d.h);
    if (cols.Empty() || rows.Empty()) return;
    for (int64_t j = rows.lo; j < rows.hi; ++j) {
        const int64_t ty = Wrap(int64_t(oy) + j, th);
        // The phase counts the clipped columns too, so clipping does not shift the pattern: with x
        // = -3, ox = 0 and tw = 4 the first visible column reads tile column 3, the next one
        // column 0.
        int64_t tx = Wrap(int64_t(ox) + cols.lo, tw);
        uint8_t* out = d.At(x + cols.lo, y + j);
        for (int64_t i = cols.lo; i < cols.hi; ++i, out += 4) {
            op(out, s.Read(int64_t(sx) + tx, int64_t(sy) + ty));
            if (++tx == tw) tx = 0;
        }
    }
}

// ---- Nearest-sample stretches ----

// Source positions of the 16.16 walk for the visible part of one axis: only
// the upper end is clamped by the walk itself, to the whole surface; the
// lower end is held at 0 so that no read leaves the surface.
std::vector<int32_t> NearestAxis(int32_t start, int32_t step, fx::Span span, int limit) {
    std::vector<int32_t> pos(size_t(span.hi - span.lo));
    // Starting at span.lo steps gives the visible pixels the positions they would have in an
    // unclipped walk. Unsigned arithmetic keeps wrap-around defined. With step 32768 (one half),
    // start 0 and span.lo 3, the positions run 1, 2, 2, 3.
    uint32_t acc = uint32_t(start) + uint32_t(step) * uint32_t(span.lo);
    for (size_t k = 0; k < pos.size(); ++k, acc += uint32_t(step)) {
        // The arithmetic shift rounds down, so a position of -0.5 becomes -1 and is then raised to
        // 0.
        int32_t p = int32_t(acc) >> 16;
        p = std::min(p, limit - 1);
        pos[k] = std::max(p, 0);
    }
    return pos;
}

// Source columns and rows are worked out once per axis, then combined for each visible pixel. The
// positions arrive already held inside the source, so the inner loop can address pixels directly
// without View::Read.
template <class Op>
void StretchNearest(ISurface* dst, int x, int y, int w, int h, ISurface* src, float sx, float sy, float sw, float sh,
                    Op op) {
    if (!dst || !src || w <= 0 || h <= 0) return;
    const View d(dst), s(src);
    if (d.Empty() || s.Empty()) return;
    const fx::Span cols = fx::Visible(x, w, d.w), rows = fx::Visible(y, h, d.h);
    if (cols.Empty() || rows.Empty()) return;
    // The step comes from the full w and h, not the visible part, so clipping leaves the scale
    // alone. Ten source pixels over four give 2.5, or 163840, and the walk picks 0, 2, 5, 7.
    const int32_t dX = fx::F16(sw / float(w)), dY = fx::F16(sh / float(h));
    const std::vector<int32_t> us = NearestAxis(fx::F16(sx), dX, cols, s.w);
    const std::vector<int32_t> vs = NearestAxis(fx::F16(sy), dY, rows, s.h);
    for (int64_t j = rows.lo; j < rows.hi; ++j) {
        const uint8_t* line = s.At(0, vs[size_t(j - rows.lo)]);
        uint8_t* out = d.At(x + cols.lo, y + j);
        for (size_t k = 0; k < us.size(); ++k, out += 4) op(out, line + ptrdiff_t(us[k]) * 4);
    }
}

// ---- Bilinear stretches ----

using mapping::Tap;

// Builds one Tap per visible destination position: two neighbouring source positions and a
// fraction in 256ths. n is the destination length, span the source length, frac0 the source
// start's fraction and origin its whole part. n must be above 0. With n = 4, span = 2 and frac0 =
// 0, g runs 0, 128, 256, 384: position 1 lies halfway between source 0 and 1, position 3 only on
// source 1.
std::vector<Tap> BilinearAxis(int64_t n, int64_t span, int32_t frac0, int32_t origin, fx::Span vis, int limit) {
    std::vector<Tap> taps(size_t(vis.hi - vis.lo));
    for (int64_t k = vis.lo; k < vis.hi; ++k) {
        // The product is taken in 128 bits because k, span and 256 together can exceed 64 bits.
        const int64_t g = int64_t(__int128(k) * span * 256 / n) + frac0;
        int64_t p = g >> 8;
        bool next = true;
        // g is negative when the source start has a negative fraction, as with sx = -0.5, which
        // truncates to 0 and leaves -128. Such a position has no left neighbour and stays on the
        // first source pixel.
        if (g < 0) {
            p = 0;
            next = false;
        } else if (p >= span - 1) {
            p = span - 1;
            next = false;
        }
        Tap& t = taps[size_t(k - vis.lo)];
        // The rules above keep p inside the source rectangle; this clamp keeps it inside the
        // surface, which the rectangle may overhang. When next is false both positions are equal,
        // so the fraction has nothing to mix.
        t.p0 = int32_t(fx::Clamp64(origin + p, 0, limit - 1));
        t.p1 = next ? int32_t(fx::Clamp64(origin + p + 1, 0, limit - 1)) : t.p0;
        t.f = int32_t(g & 255);
    }
    return taps;
}

// Which bytes of each destination pixel a bilinear stretch writes.
enum class Bytes : uint32_t { Colour = 0x00FFFFFFu, AMap = 0xFF000000u, All = 0xFFFFFFFFu };

// Truncates the rectangles to whole pixels, clips, builds a tap list per axis and passes the plan
// to one of two row loops. A fraction in the destination position or in any size is dropped; one
// in the source position is kept in 256ths by FX and FY.
void StretchBilinear(ISurface* dst, float x, float y, float w, float h, ISurface* src, float sx, float sy, float sw,
                     float sh, Bytes bytes) {
    if (!dst || !src) return;
    const int X = FloatToIntX86(x), Y = FloatToIntX86(y), W = FloatToIntX86(w), H = FloatToIntX86(h);
    const int SX = FloatToIntX86(sx), SY = FloatToIntX86(sy), RW = FloatToIntX86(sw), RH = FloatToIntX86(sh);
    // The test is on the truncated sizes, so a source width of 0.9 draws nothing. It also keeps
    // zero out of the division in BilinearAxis.
    if (W <= 0 || H <= 0 || RW <= 0 || RH <= 0) return;
    const int32_t FX = fx::F8(sx - float(SX)), FY = fx::F8(sy - float(SY));
    const View d(dst), s(src);
    if (d.Empty() || s.Empty()) return;
    const fx::Span cols = fx::Visible(X, W, d.w), rows = fx::Visible(Y, H, d.h);
    if (cols.Empty() || rows.Empty()) return;
    mapping::BilinearPlan plan;
    plan.d = d.At(int64_t(X) + cols.lo, int64_t(Y) + rows.lo);
    plan.dPitch = d.pitch;
    plan.s = s.base;
    plan.sPitch = s.pitch;
    plan.sWidth = s.w;
    plan.mask = uint32_t(bytes);
    plan.cols = BilinearAxis(W, RW, FX, SX, cols, s.w);
    plan.rows = BilinearAxis(H, RH, FY, SY, rows, s.h);
    const size_t pw = plan.cols.size(), ph = plan.rows.size();
    // Rows of the source that are also written are read pixel by pixel in
    // the order of the writes; otherwise rows are interpolated once and reused.
    const uint8_t* sEnd = s.At(0, s.h);
    const uint8_t* dFirst = plan.d;
    const uint8_t* dLast = plan.d + ptrdiff_t(ph - 1) * plan.dPitch + ptrdiff_t(pw) * 4;
    // The ranges are half-open, so surfaces that merely touch in memory do not count. The source
    // range is the whole surface, not just the rectangle read, so a stretch within one surface
    // counts as overlapping even when its two rectangles are apart.
    const bool overlap = dFirst < sEnd && s.base < dLast;
    if (overlap)
        mapping::BilinearReference(plan);
    else
        mapping::BilinearRows(plan);
}

// ---- Area-averaging reductions ----

// The source positions that share a destination position along one axis, with
// their overlaps. Positions outside the surface are folded into its edge
// position (their weights added up), so the work stays bounded by the surface.
struct Weight {
    // Already inside the surface, so ReduceWith uses it without clamping.
    int32_t pos;
    // Length of the overlap on a scale where a source position is n long and a destination
    // position sn long. The weights of one destination position add up to sn.
    int64_t w;
};

// Works in whole numbers by scaling both axes to a common length n * sn. With n = 2 and sn = 3,
// destination 0 covers [0, 3) and takes source 0 with weight 2 and source 1 with weight 1;
// destination 1 takes source 1 with weight 1 and source 2 with weight 2. Every list must keep its
// weights adding up to sn, since the caller divides by sw * sh.
std::vector<std::vector<Weight>> ReduceAxis(int64_t n, int64_t sn, int64_t origin, fx::Span vis, int limit) {
    std::vector<std::vector<Weight>> out(size_t(vis.hi - vis.lo));
    // Destination i spans [i*sn, (i+1)*sn); source k spans [k*n, (k+1)*n).
    auto overlap = [&](int64_t i, int64_t kLo, int64_t kHi) {  // source k in [kLo, kHi)
        const int64_t lo = std::max(i * sn, kLo * n), hi = std::min((i + 1) * sn, kHi * n);
        return hi > lo ? hi - lo : 0;
    };
    for (int64_t i = vis.lo; i < vis.hi; ++i) {
        std::vector<Weight>& list = out[size_t(i - vis.lo)];
        // When the destination's end falls exactly on a source boundary, last names a position
        // that is only touched. Its overlap is 0, and the weight tests below drop it.
        const int64_t first = i * sn / n, last = (i + 1) * sn / n;  // both ends included
        const int64_t inLo = std::max(first, -origin), inHi = std::min(last + 1, int64_t(limit) - origin);
        if (inLo >= inHi) {
            // Nothing of the surface: all of it reads one edge position.
            const int64_t wgt = overlap(i, first, last + 1);
            // first lies on the same side of the surface as the whole range, so clamping it picks
            // the right edge.
            if (wgt > 0) list.push_back({int32_t(fx::Clamp64(origin + first, 0, limit - 1)), wgt});
            continue;
        }
        // The part before the surface becomes one entry for position 0. The loop below may add
        // position 0 again with its own weight; the sums take both.
        if (first < inLo) {
            const int64_t wgt = overlap(i, first, inLo);
            if (wgt > 0) list.push_back({0, wgt});
        }
        for (int64_t k = inLo; k < inHi; ++k) {
            const int64_t wgt = overlap(i, k, k + 1);
            if (wgt > 0) list.push_back({int32_t(origin + k), wgt});
        }
        if (last + 1 > inHi) {
            const int64_t wgt = overlap(i, inHi, last + 1);
            if (wgt > 0) list.push_back({limit - 1, wgt});
        }
    }
    return out;
}

// Acc is the type of the running sums, picked by the caller to be wide enough. Only bytes c0 to c1
// - 1 are read and written; the others keep their values. The products of column and row weights
// add up to total, so an even area of 200 gives exactly 200 and no result exceeds 255.
template <class Acc>
void ReduceWith(const View& d, int x, int y, fx::Span cols, fx::Span rows, const View& s,
                const std::vector<std::vector<Weight>>& wx, const std::vector<std::vector<Weight>>& wy, Acc total,
                int c0, int c1) {
    for (int64_t j = rows.lo; j < rows.hi; ++j) {
        const std::vector<Weight>& ly = wy[size_t(j - rows.lo)];
        uint8_t* out = d.At(x + cols.lo, y + j);
        for (int64_t i = cols.lo; i < cols.hi; ++i, out += 4) {
            const std::vector<Weight>& lx = wx[size_t(i - cols.lo)];
            Acc sum[4] = {};
            for (const Weight& ry : ly) {
                const uint8_t* line = s.At(0, ry.pos);
                // The column weights add up to the source width, an int, so a row's sum is at most
                // 255 times that and fits 64 bits even when the full sum needs Acc to be wider.
                uint64_t rowSum[4] = {};
                for (const Weight& cx : lx) {
                    const uint8_t* p = line + ptrdiff_t(cx.pos) * 4;
                    for (int c = c0; c < c1; ++c) rowSum[c] += uint64_t(cx.w) * p[c];
                }
                for (int c = c0; c < c1; ++c) sum[c] += Acc(rowSum[c]) * Acc(ry.w);
            }
            for (int c = c0; c < c1; ++c) out[c] = uint8_t(sum[c] / total);
        }
    }
}

// Shared by the colour and alpha reductions, which differ only in the byte range c0 to c1. The
// null tests must come before BothThirtyTwo, and the size tests before ReduceAxis divides by w and
// h.
void Reduce(ISurface* dst, int x, int y, int w, int h, ISurface* src, int sx, int sy, int sw, int sh, int c0, int c1) {
    if (!dst || !src || !BothThirtyTwo(dst, src)) return;
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
    const View d(dst), s(src);
    if (d.Empty() || s.Empty()) return;
    const fx::Span cols = fx::Visible(x, w, d.w), rows = fx::Visible(y, h, d.h);
    if (cols.Empty() || rows.Empty()) return;
    const auto wx = ReduceAxis(w, sw, sx, cols, s.w);
    const auto wy = ReduceAxis(h, sh, sy, rows, s.h);
    const uint64_t total = uint64_t(sw) * uint64_t(sh);
    // Sums reach total * 255: 64 bits hold them up to total < 2^56.
    if (total < (uint64_t(1) << 56))
        ReduceWith<uint64_t>(d, x, y, cols, rows, s, wx, wy, total, c0, c1);
    else
        ReduceWith<unsigned __int128>(d, x, y, cols, rows, s, wx, wy, total, c0, c1);
}

}  // namespace

void CGraph::CopyTextureWrap(ISurface* dst, int x, int y, int w, int h, ISurface* src, int sx, int sy, int tileW,
                             int tileH, int offsetX, int offsetY) {
    TextureWrap(dst, x, y, w, h, src, sx, sy, tileW, tileH, offsetX, offsetY, CopyColour);
}

void CGraph::CopyTextureWrapAlpha(ISurface* dst, int x, int y, int w, int h, ISurface* src, int sx, int sy, int tileW,
                                  int tileH, int offsetX, int offsetY, int rate) {
    // The rows are picked before TextureWrap checks anything, so rate must lie in 0..255 even when
    // the rectangle is empty.
    const uint8_t* mr = mulRows_[rate];
    const uint8_t* mi = mulRows_[255 - rate];
    TextureWrap(dst, x, y, w, h, src, sx, sy, tileW, tileH, offsetX, offsetY, [=](uint8_t* d, const uint8_t* s) {
        for (int c = 0; c < 3; ++c) d[c] = uint8_t(mr[s[c]] + mi[d[c]]);
    });
}

void CGraph::CopyStretch(ISurface* dst, int x, int y, int w, int h, ISurface* src, float sx, float sy, float sw,
                         float sh) {
    StretchNearest(dst, x, y, w, h, src, sx, sy, sw, sh, CopyColour);
}

// One rate serves the whole rectangle and the source's byte 3 is not used; CopyStretchBlendAMap
// takes its rate from that byte instead.
void CGraph::CopyStretchBlend(ISurface* dst, int x, int y, int w, int h, ISurface* src, float sx, float sy, float sw,
                              float sh, int rate) {
    const uint8_t* mr = mulRows_[rate];
    const uint8_t* mi = mulRows_[255 - rate];
    StretchNearest(dst, x, y, w, h, src, sx, sy, sw, sh, [=](uint8_t* d, const uint8_t* s) {
        for (int c = 0; c < 3; ++c) d[c] = uint8_t(mr[s[c]] + mi[d[c]]);
    });
}

void CGraph::CopyStretchBlendAMap(ISurface* dst, int x, int y, int w, int h, ISurface* src, float sx, float sy,
                                  float sw, float sh) {
    StretchNearest(dst, x, y, w, h, src, sx, sy, sw, sh, [](uint8_t* d, const uint8_t* s) {
        const int a = s[3];
        // The shift divides by 256 and rounds down, so at a = 255 a rise falls one short while a
        // drop arrives: 100 toward 200 gives 199, 200 toward 100 gives 100.
        for (int c = 0; c < 3; ++c) d[c] = uint8_t(d[c] + ((a * (s[c] - d[c])) >> 8));
    });
}

void CGraph::CopyStretchAMap(ISurface* dst, int x, int y, int w, int h, ISurface* src, float sx, float sy, float sw,
                             float sh) {
    if (!dst || !src || !BothThirtyTwo(dst, src)) return;
    StretchNearest(dst, x, y, w, h, src, sx, sy, sw, sh, [](uint8_t* d, const uint8_t* s) { d[3] = s[3]; });
}

void CGraph::CopyStretchWithAlphaMap(ISurface* dst, int x, int y, int w, int h, ISurface* src, float sx, float sy,
                                     float sw, float sh) {
    if (!dst || !src || w <= 0 || h <= 0) return;
    const int SW = src->GetWidth(), SH = src->GetHeight();
    // True when the whole source is enlarged by whole factors on both axes. SW and SH are tested
    // above 0 before they serve as divisors. The source start is compared after truncation, so 0.7
    // counts as 0.
    const bool exact = FloatToIntX86(sx) == 0 && FloatToIntX86(sy) == 0 && SW > 0 && SH > 0 && sw == float(SW) &&
                       sh == float(SH) && w > SW && h > SH && w % SW == 0 && h % SH == 0;
    if (!exact) {
        StretchNearest(dst, x, y, w, h, src, sx, sy, sw, sh,
                       [](uint8_t* d, const uint8_t* s) { Store32(d, Load32(s)); });
        return;
    }
    // Whole-number enlargement: every source pixel becomes an fx x fy block.
    const View d(dst), s(src);
    if (d.Empty() || s.Empty()) return;
    // Dividing by whole factors avoids the rounding of a 16.16 step. For a factor of 3 the step
    // would be 21845, and destination column 3 would reach 65535 and still read source column 0;
    // here 3 / 3 gives column 1.
    const int fxs = w / SW, fys = h / SH;
    const fx::Span cols = fx::Visible(x, w, d.w), rows = fx::Visible(y, h, d.h);
    for (int64_t j = rows.lo; j < rows.hi; ++j) {
        // j is below h, so j / fys stays below SH and needs no clamp; the same holds for i / fxs
        // and the width.
        const uint8_t* line = s.At(0, j / fys);
        uint8_t* out = d.At(x + cols.lo, y + j);
        for (int64_t i = cols.lo; i < cols.hi; ++i, out += 4) Store32(out, Load32(line + (i / fxs) * 4));
    }
}

void CGraph::CopyStretchInterp(ISurface* dst, float x, float y, float w, float h, ISurface* src, float sx, float sy,
                               float sw, float sh) {
    StretchBilinear(dst, x, y, w, h, src, sx, sy, sw, sh, Bytes::Colour);
}

void CGraph::CopyStretchAMapInterp(ISurface* dst, float x, float y, float w, float h, ISurface* src, float sx,
                                   float sy, float sw, float sh) {
    if (!dst || !src || !BothThirtyTwo(dst, src)) return;
    StretchBilinear(dst, x, y, w, h, src, sx, sy, sw, sh, Bytes::AMap);
}

void CGraph::CopyStretchBilinearWithAlphaMap(ISurface* dst, float x, float y, float w, float h, ISurface* src,
                                             float sx, float sy, float sw, float sh) {
    StretchBilinear(dst, x, y, w, h, src, sx, sy, sw, sh, Bytes::All);
}

// Averages bytes 0 to 2 and leaves the destination's alpha alone. CopyReduceAMap handles byte 3,
// so reducing a whole pixel takes both calls, in either order when the surfaces are separate.
void CGraph::CopyReduce(ISurface* dst, int x, int y, int w, int h, ISurface* src, int sx, int sy, int sw, int sh) {
    Reduce(dst, x, y, w, h, src, sx, sy, sw, sh, 0, 3);
}

void CGraph::CopyReduceAMap(ISurface* dst, int x, int y, int w, int h, ISurface* src, int sx, int sy, int sw, int sh) {
    Reduce(dst, x, y, w, h, src, sx, sy, sw, sh, 3, 4);
}

}  // namespace graph
