// Spins, flips and the star: one picture moved geometrically over the other.
// Positions step in 20.12 (spins, star edges) and 8.8 (flips) fixed point
// with arithmetic shifts.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "transitions/effects.h"
#include "transitions/pixels.h"

namespace viewtrans {

using pixels::At;
using pixels::Trunc;

namespace {

// Wrap-around addition as the 32-bit steps do it.
inline int32_t Add32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

// P turned by a degrees and scaled by s about the view centre, over B.
void Spin(ISurface* d, ISurface* p, ISurface* b, float a, float s) {
    const int w = d->GetWidth(), h = d->GetHeight();
    // A whole turn is no turn: 360 degrees through pi = 3.1415927 would leave a
    // sine of 1.7e-7, enough to move the finished picture by a row.
    const float rad = Radians(std::fmod(a, 360.0f));
    const float c = std::cos(rad), n = std::sin(rad), v = 1.0f / s;
    const int32_t ax = Trunc(v * c * 4096.0f), ay = Trunc(v * n * 4096.0f);
    const int cx = w / 2, cy = h / 2;
    const float dx = float(-cx);
    for (int y = 0; y < h; ++y) {
        const float dy = float(y - cy);
        int32_t sx = Trunc(4096.0f * (float(cx) + v * (c * dx - n * dy)));
        int32_t sy = Trunc(4096.0f * (float(cy) + v * (n * dx + c * dy)));
        uint8_t* out = At(d, 0, y);
        const uint8_t* back = At(b, 0, y);
        for (int x = 0; x < w; ++x, out += 4, back += 4) {
            const int px = sx >> 12, py = sy >> 12;
            if (px >= 0 && px < w && py >= 0 && py < h)
                pixels::CopyColour(out, At(p, px, py));
            else
                pixels::CopyColour(out, back);
            sx = Add32(sx, ax);
            sy = Add32(sy, ay);
        }
    }
}

inline void Black(uint8_t* p) { p[0] = p[1] = p[2] = 0; }

// The flip's projection: far and near edge lengths and the projected extent.
struct Flip {
    int far, near, extent;
    bool other;  // past 90 degrees the other picture shows
};

Flip Project(int across, int along, float a) {
    const float rad = Radians(a);
    const float c = std::cos(rad), n = std::sin(rad);
    Flip f;
    f.far = Trunc(float(2 * across) / (n + 2.0f));
    f.near = 2 * across - f.far;
    f.extent = Trunc(c * float(along));
    f.other = false;
    if (f.extent < 0) {
        f.extent = -f.extent;
        f.other = true;
        std::swap(f.near, f.far);
    }
    return f;
}

// Length of projected line k, rounded down to even; 0 and below draw nothing.
inline int LineLength(const Flip& f, int k) { return ((k * (f.far - f.near)) / f.extent + f.near) & ~1; }

// One projected line of `across` pixels: get(i) is source pixel i of the line,
// put(i, p) writes destination pixel i (p null for black).
template <class Get, class Put>
void ProjectLine(int across, int length, Get get, Put put) {
    if (length <= 0) {
        for (int i = 0; i < across; ++i) put(i, nullptr);
        return;
    }
    if (length > across) {
        const float t = float(across * ((length - across) / 2)) / float(length);
        const float q = float(across) / float(length);
        int32_t pos = Trunc(t * 256.0f);
        const int32_t step = Trunc(q * 256.0f);
        for (int i = 0; i < across; ++i, pos += step) put(i, get(pos >> 8));
        return;
    }
    const int lead = (across - length) / 2;
    const int32_t step = Trunc(float(across) / float(length) * 256.0f);
    int i = 0;
    for (; i < lead; ++i) put(i, nullptr);
    int32_t pos = 0;
    for (int j = 0; j < length; ++j, ++i, pos += step) put(i, get(pos >> 8));
    for (; i < across; ++i) put(i, nullptr);
}

void FlipRows(IGraph3* g, ISurface* d, ISurface* a, ISurface* b, float angle) {
    const int w = d->GetWidth(), h = d->GetHeight();
    const Flip f = Project(w, h, angle);
    ISurface* pic = f.other ? b : a;
    const int top = (h - f.extent) / 2;
    g->Fill(d, 0, 0, w, top, 0, 0, 0);
    for (int k = 0; k < f.extent; ++k) {
        const int L = LineLength(f, k);
        const uint8_t* src = At(pic, 0, (k * h) / f.extent);
        uint8_t* out = At(d, 0, top + k);
        ProjectLine(
            w, L, [src](int32_t col) { return src + 4 * col; },
            [out](int i, const uint8_t* p) { p ? pixels::CopyColour(out + 4 * i, p) : Black(out + 4 * i); });
    }
    g->Fill(d, 0, top + f.extent, w, h - (top + f.extent), 0, 0, 0);
}

void FlipColumns(IGraph3* g, ISurface* d, ISurface* a, ISurface* b, float angle) {
    const int w = d->GetWidth(), h = d->GetHeight();
    const Flip f = Project(h, w, angle);
    ISurface* pic = f.other ? b : a;
    const int left = (w - f.extent) / 2;
    g->Fill(d, 0, 0, left, h, 0, 0, 0);
    for (int k = 0; k < f.extent; ++k) {
        const int L = LineLength(f, k);
        const int col = (k * w) / f.extent;
        const int x = left + k;
        ProjectLine(
            h, L, [pic, col](int32_t row) { return At(pic, col, row); },
            [d, x](int i, const uint8_t* p) {
                uint8_t* out = At(d, x, i);
                p ? pixels::CopyColour(out, p) : Black(out);
            });
    }
    g->Fill(d, left + f.extent, 0, w - (left + f.extent), h, 0, 0, 0);
}

}  // namespace

bool CTransitionRotateOut::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    const float k = 1.0f - r;
    if (k < 0.01f) return true;
    const float a = r * 360.0f;
    Spin(d, o, nw, direction_ == 1 ? -a : a, k);
    return true;
}

bool CTransitionRotateIn::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    if (r < 0.01f) return true;
    const float a = r * 360.0f;
    Spin(d, nw, o, direction_ == 1 ? -a : a, r);
    return true;
}

bool CTransitionRotateX::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    if (flip_ == 1)
        FlipRows(Graph(), d, o, nw, 180.0f * r);
    else
        FlipRows(Graph(), d, nw, o, 180.0f * (1.0f - r));
    return true;
}

bool CTransitionRotateY::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    if (flip_ == 1)
        FlipColumns(Graph(), d, o, nw, 180.0f * r);
    else
        FlipColumns(Graph(), d, nw, o, 180.0f * (1.0f - r));
    return true;
}

bool CTransitionZoomStar::Init(int, int height) {
    spans_.assign(size_t(std::max(height, 0)), {});
    return true;
}

bool CTransitionZoomStar::Finish() {
    spans_.clear();
    return true;
}

float CTransitionZoomStar::Reach(int width, int height, bool six) {
    const float A = Radians(six ? 60.0f : 72.0f);
    return std::max(std::tan(A) * float(width / 2), float(height / 2) / std::cos(A));
}

void CTransitionZoomStar::AddTriangle(Vec2 fa, Vec2 fb, Vec2 fc, int w, int h) {
    struct P {
        int64_t x, y;
    };
    const P v[3] = {{Trunc(fa.x), Trunc(fa.y)}, {Trunc(fb.x), Trunc(fb.y)}, {Trunc(fc.x), Trunc(fc.y)}};
    const int64_t top = std::min({v[0].y, v[1].y, v[2].y}), bottom = std::max({v[0].y, v[1].y, v[2].y});
    // Rows from the highest vertex up to, not including, the lowest: a
    // triangle of no height covers nothing.
    const int64_t y0 = std::max<int64_t>(top, 0), y1 = std::min<int64_t>(bottom, h);
    if (y0 >= y1) return;
    std::vector<int64_t> lo(size_t(y1 - y0), INT64_MAX), hi(size_t(y1 - y0), INT64_MIN);
    for (int e = 0; e < 3; ++e) {
        P p = v[e], q = v[(e + 1) % 3];
        if (p.y > q.y) std::swap(p, q);
        const int64_t dy = q.y - p.y;
        // A level edge lies on the top or the excluded bottom row, whose ends the others give.
        if (dy == 0) continue;
        const int64_t step = ((q.x - p.x) * 4096) / dy;
        const int64_t from = std::max(p.y, y0), to = std::min(q.y, y1);
        for (int64_t y = from; y < to; ++y) {
            const int64_t x = (p.x * 4096 + (y - p.y) * step) >> 12;
            const size_t i = size_t(y - y0);
            lo[i] = std::min(lo[i], x);
            hi[i] = std::max(hi[i], x);
        }
    }
    for (int64_t y = y0; y < y1; ++y) {
        const size_t i = size_t(y - y0);
        if (lo[i] > hi[i]) continue;
        const int64_t s = std::max<int64_t>(lo[i], 0), e = std::min<int64_t>(hi[i] + 1, w);
        if (s >= e) continue;
        // Merge [s, e) into the row's runs, which stay sorted and apart.
        std::vector<Run>& runs = spans_[size_t(y)];
        int start = int(s), end = int(e);
        std::vector<Run> merged;
        merged.reserve(runs.size() + 1);
        bool placed = false;
        for (const Run& run : runs) {
            const int rs = run.start, re = run.start + run.length;
            if (re < start) {
                merged.push_back(run);
            } else if (rs > end) {
                if (!placed) merged.push_back({start, end - start}), placed = true;
                merged.push_back(run);
            } else {
                start = std::min(start, rs);
                end = std::max(end, re);
            }
        }
        if (!placed) merged.push_back({start, end - start});
        runs.swap(merged);
    }
}

bool CTransitionZoomStar::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    const int w = d->GetWidth(), h = d->GetHeight();
    if (int(spans_.size()) < h) return false;
    ISurface* back = closing_ ? nw : o;
    ISurface* star = closing_ ? o : nw;
    const float z = closing_ ? 1.0f - r : r;
    Graph()->Copy(d, 0, 0, back, 0, 0, w, h);

    const int n = six_ ? 6 : 5;
    const float A = six_ ? 60.0f : 72.0f;
    const int cx = w / 2, cy = h / 2;
    const float R = z * z * Reach(w, h, six_);
    const float u = 360.0f * z + 270.0f;
    Vec2 P[6];
    for (int i = 0; i < n; ++i) {
        const float a = Radians(float(i) * A + u);
        P[i] = {float(cx) + R * std::cos(a), float(cy) + R * std::sin(a)};
    }
    for (auto& row : spans_) row.clear();
    if (six_) {
        AddTriangle(P[4], P[0], P[2], w, h);
        AddTriangle(P[5], P[1], P[3], w, h);
    } else {
        // Inner vertex i lies between outer i and i + 1, where chords i..i+2 and i+1..i-1 cross.
        auto inner = [&P](int i) { return IntersectSegments(P[i], P[(i + 2) % 5], P[(i + 1) % 5], P[(i + 4) % 5]); };
        const Vec2 I0 = inner(0), I3 = inner(3), I4 = inner(4);
        AddTriangle(I3, P[0], P[2], w, h);
        AddTriangle(I4, P[1], P[3], w, h);
        AddTriangle(I0, P[2], P[4], w, h);
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* out = At(d, 0, y);
        const uint8_t* src = At(star, 0, y);
        for (const Run& run : spans_[size_t(y)])
            for (int x = run.start; x < run.start + run.length; ++x) pixels::CopyColour(out + 4 * x, src + 4 * x);
    }
    return true;
}

}  // namespace viewtrans
