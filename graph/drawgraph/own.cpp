/*
 * Works directly on the bytes of four-byte pixels, stored blue, green, red, alpha. The block and
 * area routines, and the line, trust the caller to have clipped their coordinates, because Px
 * turns a position into an address without a bounds test. The two rotations work backwards
 * instead: they walk the whole destination, step through the source, and test each sample before
 * reading it. Nothing is kept between calls; even the overlay table is passed in.
 */
#include "graph/drawgraph/own.h"

#include <cmath>
#include <cstddef>

#include "common/floatconv.h"

namespace drawgraph::own {

namespace {

constexpr double kPi = 3.1415927410125732;  // pi as a float, widened

// Rows are pitch bytes apart, which may be more than width times 4. With a pitch of 2560, pixel
// (3, 2) lies 2 * 2560 + 3 * 4 = 5132 bytes after the first. The wide types keep the product from
// overflowing an int.
inline uint8_t* Px(ISurface* s, int64_t x, int64_t y) {
    return s->GetPixelAddress(0, 0) + ptrdiff_t(y) * s->GetPitch() + ptrdiff_t(x) * 4;
}

// Truncation of the rotation's 16.16 values; held far inside int64 so that a
// row of steps never overflows. NaN is reported.
inline bool Trunc64(double v, int64_t& out) {
    // Converting NaN to an integer is undefined in C++, so it must be caught before the cast.
    if (std::isnan(v)) return false;
    constexpr double kLimit = 1.0e15;
    out = v >= kLimit ? int64_t(kLimit) : v <= -kLimit ? -int64_t(kLimit) : int64_t(v);
    return true;
}

template <class F>
void EachPixel(ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h, F f) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) f(Px(d, int64_t(dx) + i, int64_t(dy) + j), Px(s, int64_t(sx) + i, int64_t(sy) + j));
}

// One line of n alphas read at from + k * fromStep, written at to + k * toStep.
void BlurLine(const uint8_t* from, ptrdiff_t fromStep, uint8_t* to, ptrdiff_t toStep, int n, int r) {
    // A running sum over 2r + 1 alphas, so the cost per pixel does not grow with the radius.
    // Positions past either end repeat the end value. For 10, 20, 60 with r = 1 the sums are 40,
    // 90 and 140, giving 13, 30 and 46.
    const int64_t div = 2 * int64_t(r) + 1;
    auto at = [&](int64_t k) { return int64_t(from[(k < 0 ? 0 : k >= n ? n - 1 : k) * fromStep]); };
    int64_t sum = 0;
    for (int64_t t = -r; t <= r; ++t) sum += at(t);
    for (int k = 0; k < n; ++k) {
        to[k * toStep] = uint8_t(sum / div);
        sum += at(int64_t(k) + r + 1) - at(int64_t(k) - r);
    }
}

}  // namespace

void ColorReverse(ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h) {
    EachPixel(d, dx, dy, s, sx, sy, w, h, [](uint8_t* o, const uint8_t* p) {
        const uint8_t b = p[0], g = p[1], r = p[2];
        o[0] = uint8_t(~b), o[1] = uint8_t(~g), o[2] = uint8_t(~r);
    });
}

void Grayscale(ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h) {
    EachPixel(d, dx, dy, s, sx, sy, w, h, [](uint8_t* o, const uint8_t* p) {
        // The weights add up to 1024, matching the shift by 10: white stays 255, and pure red
        // gives 306 * 255 >> 10 = 76.
        const uint8_t y = uint8_t((601u * p[1] + 306u * p[2] + 117u * p[0]) >> 10);
        o[0] = o[1] = o[2] = y;
    });
}

void ReverseLRWithAMap(ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const uint8_t* p = Px(s, int64_t(sx) + w - 1 - i, int64_t(sy) + j);
            uint8_t* o = Px(d, int64_t(dx) + i, int64_t(dy) + j);
            const uint8_t v[4] = {p[0], p[1], p[2], p[3]};
            o[0] = v[0], o[1] = v[1], o[2] = v[2], o[3] = v[3];
        }
}

void ReverseUDWithAMap(ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const uint8_t* p = Px(s, int64_t(sx) + i, int64_t(sy) + h - 1 - j);
            uint8_t* o = Px(d, int64_t(dx) + i, int64_t(dy) + j);
            const uint8_t v[4] = {p[0], p[1], p[2], p[3]};
            o[0] = v[0], o[1] = v[1], o[2] = v[2], o[3] = v[3];
        }
}

// Fits the radius to a line of n pixels so that the window stays shorter than the line: for n =
// 10, a radius of 20 becomes 4, a window of 9. A radius below 1 is raised to 1.
int BlurRadius(int radius, int n) {
    int r = radius;
    if (r < 1)
        r = 1;
    else if (r >= n / 2)
        r = n / 2 - 1;
    // A one-pixel line would otherwise get a negative window: it is copied.
    return r < 0 ? 0 : r;
}

void AMapWidthBlur(ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h, int radius) {
    const int r = BlurRadius(radius, w);
    for (int j = 0; j < h; ++j)
        BlurLine(Px(s, sx, int64_t(sy) + j) + 3, 4, Px(d, dx, int64_t(dy) + j) + 3, 4, w, r);
}

// Each column is one line for BlurLine, stepping by the pitch; source and destination may have
// different pitches.
void AMapHeightBlur(ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h, int radius) {
    const int r = BlurRadius(radius, h);
    for (int i = 0; i < w; ++i)
        BlurLine(Px(s, int64_t(sx) + i, sy) + 3, s->GetPitch(), Px(d, int64_t(dx) + i, dy) + 3, d->GetPitch(), h, r);
}

void Overlay(ISurface* d, int x, int y, int w, int h, int r, int g, int b, const OverlayTable& t) {
    for (int j = 0; j < h; ++j) {
        uint8_t* p = Px(d, x, int64_t(y) + j);
        for (int i = 0; i < w; ++i, p += 4) {
            p[0] = t.At(b, p[0]);
            p[1] = t.At(g, p[1]);
            p[2] = t.At(r, p[2]);
        }
    }
}

void OverlayAlpha(ISurface* d, int x, int y, int w, int h, int r, int g, int b, int rate, const OverlayTable& t) {
    const int k[3] = {b, g, r};
    for (int j = 0; j < h; ++j) {
        uint8_t* p = Px(d, x, int64_t(y) + j);
        for (int i = 0; i < w; ++i, p += 4)
            for (int c = 0; c < 3; ++c) {
                const int v = p[c];
                // The shift rounds down and 255 is not quite a full 256: at rate 255, going from
                // 100 towards 200 ends at 199, but from 200 towards 100 reaches 100.
                p[c] = uint8_t(v + (((t.At(k[c], v) - v) * rate) >> 8));
            }
    }
}

void RotZoomAMap(ISurface* d, ISurface* s, int sx, int sy, int w, int h, float radians, float zoom) {
    const int DW = d->GetWidth(), DH = d->GetHeight();
    for (int y = 0; y < DH; ++y) {
        uint8_t* p = Px(d, 0, y);
        // Clearing first means that pixels the source does not reach, or a zoom too small to draw,
        // end with alpha 0.
        for (int x = 0; x < DW; ++x) p[4 * x + 3] = 0;
    }
    if (!(zoom >= 0.01f)) return;  // NaN too
    const int hw = w / 2, hh = h / 2;
    const float c = float(std::cos(double(radians))), sn = float(std::sin(double(radians)));
    const double z = zoom;
    int64_t stepU, stepV;
    if (!Trunc64(65536.0 * c / z, stepU) || !Trunc64(65536.0 * sn / z, stepV)) return;
    const double W2 = 0.5 * DW, H2 = 0.5 * DH;
    for (int y = 0; y < DH; ++y) {
        const double ry = y - H2;
        int64_t u, v;
        // Finds the source position of column 0, afresh for each row so that step rounding does
        // not build up down the image. With no turn, zoom 2, a destination 100 wide and w = 40, u
        // starts at 20 - 50 / 2 = -5 and grows by 0.5, so columns 10 to 89 are drawn.
        if (!Trunc64(65536.0 * (hw + (-W2 * c - ry * sn) / z), u) ||
            !Trunc64(65536.0 * (hh + (ry * c - W2 * sn) / z), v))
            continue;
        uint8_t* out = Px(d, 0, y);
        for (int x = 0; x < DW; ++x, u += stepU, v += stepV) {
            // The shift rounds down, so a position just left of the rectangle becomes -1 and is
            // rejected instead of landing on column 0.
            const int64_t U = u >> 16, V = v >> 16;
            if (U < 0 || U >= w || V < 0 || V >= h) continue;
            out[4 * x + 3] = Px(s, sx + U, sy + V)[3];
        }
    }
}

void RotZoom2Bilinear(ISurface* d, float dcx, float dcy, ISurface* s, float scx, float scy, float angle,
                      float zoom) {
    if (!(zoom >= 0.001f)) return;  // NaN too
    const int DW = d->GetWidth(), DH = d->GetHeight(), SW = s->GetWidth(), SH = s->GetHeight();
    const float inv = 1.0f / zoom;
    const float th = float(-double(angle) * kPi / 180.0);
    const float c = float(std::cos(double(th))), sn = float(std::sin(double(th)));
    const float du = c * inv, dv = -sn * inv;
    // The fractions come from separate sums scaled by 256: u = 5.25 gives 1344, whose low eight
    // bits are 64, a quarter.
    const float du256 = 256.0f * c * inv, dv256 = -256.0f * sn * inv;
    for (int y = 0; y < DH; ++y) {
        const float ox = -dcx, oy = float(y) - dcy;
        float u = scx + (ox * c + oy * sn) * inv;
        float v = scy + (oy * c - ox * sn) * inv;
        float u256 = 256.0f * u, v256 = 256.0f * v;
        uint8_t* out = Px(d, 0, y);
        for (int x = 0; x < DW; ++x, out += 4, u += du, v += dv, u256 += du256, v256 += dv256) {
            const int iu = FloatToIntX86(u), iv = FloatToIntX86(v);
            if (iu < 0 || iu >= SW || iv < 0 || iv >= SH) {
                // Outside the source just the alpha is cleared; the colour bytes keep their old
                // values.
                out[3] = 0;
                continue;
            }
            const int fu = FloatToIntX86(u256) & 255, fv = FloatToIntX86(v256) & 255;
            // At the last column or row the neighbour is the pixel itself, so no read goes past
            // the source.
            const int iu1 = iu + 1 < SW ? iu + 1 : SW - 1, iv1 = iv + 1 < SH ? iv + 1 : SH - 1;
            const uint8_t* p00 = Px(s, iu, iv);
            const uint8_t* p10 = Px(s, iu1, iv);
            const uint8_t* p01 = Px(s, iu, iv1);
            const uint8_t* p11 = Px(s, iu1, iv1);
            if (p00[3] == 0 && p10[3] == 0 && p01[3] == 0 && p11[3] == 0) {
                out[3] = 0;
                continue;
            }
            auto mix = [&](int k) {
                const int top = p00[k] + (((p10[k] - p00[k]) * fu) >> 8);
                const int bottom = p01[k] + (((p11[k] - p01[k]) * fu) >> 8);
                return uint8_t(top + (((bottom - top) * fv) >> 8));
            };
            uint8_t px[4] = {mix(0), mix(1), mix(2), 0};
            const bool same = p00[3] == p10[3] && p00[3] == p01[3] && p00[3] == p11[3];
            px[3] = same ? p00[3] : mix(3);
            out[0] = px[0], out[1] = px[1], out[2] = px[2], out[3] = px[3];
        }
    }
}

void Line(ISurface* d, int x0, int y0, int x1, int y1, const uint8_t* bytes, int first, int count) {
    auto put = [&](int64_t x, int64_t y) {
        uint8_t* p = Px(d, x, y) + first;
        for (int k = 0; k < count; ++k) p[k] = bytes[k];
    };
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    if (dy == 0) {
        for (int64_t x = x0 < x1 ? x0 : x1, e = x0 < x1 ? x1 : x0; x <= e; ++x) put(x, y0);
    } else if (dx == 0) {
        for (int64_t y = y0 < y1 ? y0 : y1, e = y0 < y1 ? y1 : y0; y <= e; ++y) put(x0, y);
    } else if ((dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy)) {
        // Steps in 1/256 of a row along the longer axis: (0, 0) to (4, 2) gives 128, so rows 0, 0,
        // 1, 1, 2. Truncating the step towards zero keeps the rows between the two ends. Swapped
        // ends give the same step, as both differences change sign.
        const int64_t step = dy * 256 / dx;
        const int64_t xs = x0 < x1 ? x0 : x1, xe = x0 < x1 ? x1 : x0;
        int64_t a = int64_t(x0 < x1 ? y0 : y1) * 256;
        for (int64_t x = xs; x <= xe; ++x, a += step) put(x, a >> 8);
    } else {
        // Lines at exactly 45 degrees come here too; dy cannot be 0, as that case was taken above.
        const int64_t step = dx * 256 / dy;
        const int64_t ys = y0 < y1 ? y0 : y1, ye = y0 < y1 ? y1 : y0;
        int64_t a = int64_t(y0 < y1 ? x0 : x1) * 256;
        for (int64_t y = ys; y <= ye; ++y, a += step) put(a >> 8, y);
    }
}

}  // namespace drawgraph::own
