// Rotate-zoom copies and card turns about the vertical or horizontal axis.
// Both families rewrite the whole destination: what the image does not cover
// becomes transparent.
#include <cmath>

#include "graph/engine/cgraph.h"
#include "graph/engine/fixed.h"
#include "graph/engine/pixels.h"

namespace graph {

using fx::View;
using px::Load32;
using px::Store32;

namespace {

// Two inverse-mapping renderers built on helpers they share. RotZoom walks the destination pixels
// and steps a 16.16 fixed-point position through the source rectangle. CardTurn instead works line
// by line: it derives the card's width and two edge sizes from the angle, then scales one source
// line into each destination line, which gives the tapered look. Both clear only the alpha byte
// when there is nothing to draw. The public CGraph methods at the end just choose the axis, the
// anchored edge and whether source alpha is kept.
constexpr double kPi = 3.1415927410125732;  // pi as a float, widened

// The result is narrowed to float on purpose-visible terms: at 60 degrees the cosine lands just
// under 0.5, so a card 100 wide truncates to 49 columns, not 50.
inline float Cos(float rad) { return float(std::cos(double(rad))); }
inline float Sin(float rad) { return float(std::sin(double(rad))); }
inline float Radians(float degrees) { return float(double(degrees) * kPi / 180.0); }

// Zeroes alpha and leaves the colour bytes. The spans are relative to the rectangle, so x and y
// are added back when addressing.
void ClearAMap(const View& d, int64_t x, int64_t y, int64_t w, int64_t h) {
    const fx::Span cols = fx::Visible(x, w, d.w), rows = fx::Visible(y, h, d.h);
    for (int64_t j = rows.lo; j < rows.hi; ++j) {
        uint8_t* p = d.At(x + cols.lo, y + j);
        for (int64_t i = cols.lo; i < cols.hi; ++i, p += 4) p[3] = 0;
    }
}

// Truncation into int64 for the rotate-zoom accumulators, held far inside the
// type so that adding a step never overflows; NaN is reported.
inline bool Trunc64(double v, int64_t& out) {
    if (std::isnan(v)) return false;
    constexpr double kLimit = 4.0e18;
    out = v >= kLimit ? int64_t(kLimit) : v <= -kLimit ? -int64_t(kLimit) : int64_t(v);
    return true;
}

// The angle is in radians here, while the card turns take degrees.
void RotZoom(ISurface* dst, ISurface* src, int sx, int sy, int w, int h, float angle, float zoom, bool useAMap) {
    if (!dst) return;
    const View d(dst);
    if (d.Empty()) return;
    // Clearing comes before the argument checks, so each later return leaves a transparent image,
    // and pixels the source misses need no further work. The zoom limit is compared in double, so
    // 0.01f, slightly below 0.01, is rejected too.
    ClearAMap(d, 0, 0, d.w, d.h);
    // NaN counts as too small.
    if (!(double(zoom) >= 0.01) || !src || w <= 0 || h <= 0) return;
    const View s(src);
    if (s.Empty()) return;
    const float cs = Cos(angle), sn = Sin(angle);
    int64_t stepX, stepY;
    if (!Trunc64(65536.0 * cs / zoom, stepX) || !Trunc64(65536.0 * sn / zoom, stepY)) return;
    const int hw = w / 2, hh = h / 2;
    const double W2 = 0.5 * d.w, H2 = 0.5 * d.h;
    // Each row's start is computed afresh, so truncation in the steps does not build up from row
    // to row. With zoom 2 and both widths 12, U starts at 6 - 6 / 2 = 3 and advances by half a
    // column.
    for (int r = 0; r < d.h; ++r) {
        int64_t U, V;
        if (!Trunc64(65536.0 * (hw + (-W2 * cs - (r - H2) * sn) / zoom), U) ||
            !Trunc64(65536.0 * (hh + ((r - H2) * cs - W2 * sn) / zoom), V))
            continue;
        uint8_t* out = d.At(0, r);
        for (int q = 0; q < d.w; ++q, out += 4, U += stepX, V += stepY) {
            // The shift rounds down, so -0.5 becomes -1 and is skipped; a division would give 0
            // and draw column 0 there. This happens in the first column when both widths are 11,
            // since hw is 5 but W2 is 5.5.
            const int64_t u = U >> 16, v = V >> 16;
            if (u < 0 || u >= w || v < 0 || v >= h) continue;
            const uint32_t p = Load32(s.Read(int64_t(sx) + u, int64_t(sy) + v));
            Store32(out, useAMap ? p : (p | 0xFF000000u));
        }
    }
}

// ---- Card turns ----

enum class Axis { Y, X };
// Which edge keeps its size and place: the first line (left or top), the last (right or bottom),
// or neither.
enum class Place { Centre, FixStart, FixEnd };

// The angle brought into [0, 360) by steps of 360, as many as a moderate
// angle needs; a huge one is reduced by fmod first, so the loop always ends.
// False for a non-finite angle.
bool ReduceAngle(float& a) {
    if (!std::isfinite(a)) return false;
    if (std::fabs(a) > 360.0f * 4096.0f) a = float(std::fmod(double(a), 360.0));
    while (a < 0.0f) a += 360.0f;
    while (a >= 360.0f) a -= 360.0f;
    // Adding 360 to a tiny negative angle such as -1e-30 rounds to exactly 360, so the subtracting
    // loop has to run second to bring it to 0.
    return true;
}

// Maps (line, position) to pixels so that the drawing loop is the same for both axes. It holds the
// View by reference and must not outlive it.
struct Card {
    const View& d;
    int64_t x, y;   // the area's top-left pixel
    int64_t lines;  // lines across the turn: columns (Y) or rows (X)
    int64_t extent; // pixels along one line
    Axis axis;
    bool useAMap;

    // Null for a pixel off the surface: the area is as large as the destination, so a nonzero x or
    // y pushes part of it outside.
    uint8_t* At(int64_t line, int64_t pos) const {
        const int64_t px = axis == Axis::Y ? x + line : x + pos, py = axis == Axis::Y ? y + pos : y + line;
        return d.Inside(px, py) ? d.At(px, py) : nullptr;
    }
    // Clears colour as well as alpha, even with useAMap, unlike Blank.
    void Margin(int64_t from, int64_t count) const {
        for (int64_t l = from; l < from + count; ++l)
            for (int64_t p = 0; p < extent; ++p)
                if (uint8_t* o = At(l, p)) Store32(o, 0);
    }
    void Blank(int64_t line, int64_t from, int64_t count) const {
        for (int64_t p = from; p < from + count; ++p)
            if (uint8_t* o = At(line, p)) {
                if (useAMap)
                    o[3] = 0;
                else
                    Store32(o, 0);
            }
    }
    void Put(int64_t line, int64_t pos, const uint8_t* s) const {
        if (uint8_t* o = At(line, pos)) {
            const uint32_t p = Load32(s);
            Store32(o, useAMap ? p : (p | 0xFF000000u));
        }
    }
};

void CardTurn(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h,
              float angle, float scale, Axis axis, Place place, bool useAMap) {
    if (!dst) return;
    const View d(dst);
    if (d.Empty()) return;
    const int64_t W = d.w, H = d.h;
    auto transparent = [&] { ClearAMap(d, x, y, W, H); };
    // Negating turns 30 degrees into 330, whose negative sine makes the free edge the larger one:
    // 40 / 1.5 gives 26 for a source height of 20.
    if (place == Place::FixEnd) angle = -angle;
    if (!ReduceAngle(angle) || w <= 0 || h <= 0) return transparent();
    if (place != Place::Centre && angle >= 90.0f && angle < 270.0f) return transparent();

    // across: source size across the turn; along: source size along a line.
    const int64_t across = axis == Axis::Y ? w : h, along = axis == Axis::Y ? h : w;
    const int64_t lines = axis == Axis::Y ? W : H, extent = axis == Axis::Y ? H : W;
    const float rad = Radians(angle);
    const float cs = Cos(rad), sn = Sin(rad);
    // Signed card width in lines; a negative value selects the back.
    int64_t C = fx::TruncSaturated(double(cs) * scale * double(across));
    int64_t L, R;  // edge sizes at the start and at the end of the card
    if (place == Place::Centre) {
        // The two edges share T. At 60 degrees with along 40 and scale 1, T is 80, a is 32 and b
        // is 48, so the start edge is taller. From 180 degrees on, the roles swap.
        const double T = 2.0 * scale * double(along);
        int64_t a, b;
        if (angle < 180.0f) {
            a = fx::TruncSaturated(T / (2.0 + 0.5 * sn));
            b = fx::TruncSaturated(T - double(a));
        } else {
            b = fx::TruncSaturated(T / (2.0 + 0.5 * Sin(Radians(angle - 180.0f))));
            a = fx::TruncSaturated(T - double(b));
        }
        L = b, R = a;
    } else {
        const int64_t fixedEdge = fx::TruncSaturated(double(scale) * double(along));
        const int64_t freeEdge = fx::TruncSaturated(2.0 * scale * double(along) / (2.0 + sn));
        L = place == Place::FixStart ? fixedEdge : freeEdge;
        R = place == Place::FixStart ? freeEdge : fixedEdge;
    }
    // Edge-on, as at 90 degrees. This also keeps C out of the divisions below as zero.
    if (C == 0) return transparent();
    ISurface* src = front;
    // The edges swap with the side shown, but u still rises with k, so the back is drawn
    // unmirrored.
    if (C < 0) {
        src = back;
        C = -C;
        std::swap(L, R);
    }
    if (!src) return transparent();
    const View s(src);
    if (s.Empty()) return transparent();

    const Card card{d, x, y, lines, extent, axis, useAMap};
    // Negative when the card is wider than the area: 100 lines and C = 140 give -20, so k starts
    // at 20. The bounds on k limit the loop to the area's lines however large the scale.
    const int64_t D = place == Place::Centre ? (lines - C) / 2 : place == Place::FixStart ? 0 : lines - C;
    if (D > 0) card.Margin(0, D);
    const int64_t kEnd = std::min(C + D, lines) - D;
    for (int64_t k = std::max<int64_t>(-D, 0); k < kEnd; ++k) {
        int64_t size = L + k * (R - L) / C;
        if (size <= 0) continue;
        const int64_t u = k * across / C;
        // Even sizes only: 7 becomes 6 and 1 becomes 0, hence the second size test before
        // dividing.
        size &= ~int64_t(1);
        const int64_t line = D + k;
        auto read = [&](int64_t fixedPos) {
            // The clamp keeps a rounded-up step from reading past the line's last source pixel.
            const int64_t v = fx::Clamp64(fixedPos >> 16, 0, along - 1);
            return axis == Axis::Y ? s.Read(sx + u, sy + v) : s.Read(sx + v, sy + u);
        };
        if (size > extent) {
            // Cut to the area: the middle of the scaled line.
            const int64_t step = fx::F16(float(double(along) / double(size)));
            // Skips the part cut off above: size 40 in an extent of 20 with along 40 starts 10
            // source pixels in.
            const int64_t start = fx::F16(float(double(along * ((size - extent) / 2)) / double(size)));
            for (int64_t r = 0; r < extent; ++r) card.Put(line, r, read(start + r * step));
        } else {
            const int64_t top = (extent - size) / 2;
            card.Blank(line, 0, top);
            if (size > 0) {
                const int64_t step = fx::F16(float(double(along) / double(size)));
                for (int64_t r = 0; r < size; ++r) card.Put(line, top + r, read(r * step));
            }
            // The odd pixel falls here: extent 7 and size 6 give top 0 and one pixel cleared at
            // the end.
            card.Blank(line, top + size, extent - top - size);
        }
    }
    if (lines - (D + C) > 0) card.Margin(D + C, lines - (D + C));
}

}  // namespace

// The unnamed position arguments are ignored; the image is centred on the whole destination.
void CGraph::CopyRotZoom(ISurface* dst, int, int, ISurface* src, int sx, int sy, int w, int h, float angle,
                         float zoom) {
    RotZoom(dst, src, sx, sy, w, h, angle, zoom, false);
}

void CGraph::CopyRotZoomUseAMap(ISurface* dst, int, int, ISurface* src, int sx, int sy, int w, int h, float angle,
                                float zoom) {
    RotZoom(dst, src, sx, sy, w, h, angle, zoom, true);
}

// Stamps out one forwarding method per variant; the names must match the declarations in CGraph.
#define GRAPH_CARD(name, axis, place, amap)                                                                      \
    void CGraph::name(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, \
                      float angle, float scale) {                                                                \
        CardTurn(dst, x, y, front, back, sx, sy, w, h, angle, scale, Axis::axis, Place::place, amap);           \
    }

GRAPH_CARD(CopyRotateY, Y, Centre, false)
GRAPH_CARD(CopyRotateYUseAMap, Y, Centre, true)
GRAPH_CARD(CopyRotateYFixL, Y, FixStart, false)
GRAPH_CARD(CopyRotateYFixR, Y, FixEnd, false)
GRAPH_CARD(CopyRotateYFixLUseAMap, Y, FixStart, true)
GRAPH_CARD(CopyRotateYFixRUseAMap, Y, FixEnd, true)
GRAPH_CARD(CopyRotateX, X, Centre, false)
GRAPH_CARD(CopyRotateXUseAMap, X, Centre, true)
GRAPH_CARD(CopyRotateXFixU, X, FixStart, false)
GRAPH_CARD(CopyRotateXFixD, X, FixEnd, false)
GRAPH_CARD(CopyRotateXFixUUseAMap, X, FixStart, true)
GRAPH_CARD(CopyRotateXFixDUseAMap, X, FixEnd, true)

#undef GRAPH_CARD

}  // namespace graph
