// The triangle rasterizers: perspective-correct weights e_i = lambda_i / z_i
// from homogeneous corners (x z, y z, z), one division per drawn pixel. The
// set-up rounds to single precision where a value is stored; per-pixel sums
// are formed in double and rounded once.
#include <cstddef>
#include <cstring>

#include "common/floatconv.h"
#include "graph/drawgraph/shapes.h"

namespace drawgraph {
namespace {

// Compared with z0 z1 z2 times twice the area, so depth counts too: legs of 5 at depth 0.01 give
// 0.000025 and draw nothing.
constexpr float kVolumeMin = 0.0001f;

// With a NaN operand the comparison fails and b is returned, in Max as well, so the order of
// arguments decides whether a NaN survives.
inline float Min(float a, float b) { return b > a ? a : b; }
inline float Max(float a, float b) { return b < a ? a : b; }
inline float R(double v) { return float(v); }

// e_i(x, y) = a[i] x + b[i] y + c[i].
struct Weights {
    float a[3], b[3], c[3];
};

struct Corners {
    float x[3], y[3], z[3];
};

bool SetUp(const Corners& p, Weights& w) {
    float xz[3], yz[3];
    for (int i = 0; i < 3; ++i) xz[i] = R(double(p.x[i]) * p.z[i]), yz[i] = R(double(p.y[i]) * p.z[i]);
    // Weight k belongs to the edge from corner i to corner j opposite it,
    // scaled by z_i z_j.
    float ea[3], eb[3], ec[3];
    for (int k = 0; k < 3; ++k) {
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        const double zi = p.z[i], zj = p.z[j];
        // This edge form is zero at corners i and j and equals D at corner k.
        ea[k] = R(zj * yz[i] - zi * yz[j]);
        eb[k] = R(zi * xz[j] - zj * xz[i]);
        ec[k] = R(double(xz[i]) * yz[j] - double(yz[i]) * xz[j]);
    }
    // z0 z1 z2 times twice the signed area: the homogeneous determinant.
    const float D = R((double(xz[2]) * ea[2] + double(yz[2]) * eb[2]) + double(p.z[2]) * ec[2]);
    // Both signs pass, which admits either winding; the negated form also turns away a NaN
    // determinant.
    if (!(D >= kVolumeMin || D <= -kVolumeMin)) return false;
    const double inv = R(1.0 / D);
    // Dividing by the signed D makes the weights positive inside the triangle for both windings.
    for (int k = 0; k < 3; ++k) w.a[k] = R(ea[k] * inv), w.b[k] = R(eb[k] * inv), w.c[k] = R(ec[k] * inv);
    return true;
}

struct Box {
    int32_t xs, ys, xe, ye;  // inclusive
};

// Conversion truncates, so corners from 3.2 to 30.5 give columns 3 to 30. A NaN or out-of-range
// value becomes INT32_MIN: as a minimum it is cut to 0, as a maximum it rejects the triangle. The
// rejections must precede the cuts, which would hide them.
bool MakeBox(const Corners& p, int32_t W, int32_t H, Box& b) {
    b.xs = FloatToIntX86(Min(Min(p.x[0], p.x[1]), p.x[2]));
    if (b.xs >= W) return false;
    b.ys = FloatToIntX86(Min(Min(p.y[0], p.y[1]), p.y[2]));
    b.xe = FloatToIntX86(Max(Max(p.x[0], p.x[1]), p.x[2]));
    b.ye = FloatToIntX86(Max(Max(p.y[0], p.y[1]), p.y[2]));
    if (b.ys >= H || b.xe < 0 || b.ye < 0) return false;
    if (b.xs < 0) b.xs = 0;
    if (b.ys < 0) b.ys = 0;
    if (b.xe > W - 1) b.xe = W - 1;
    if (b.ye > H - 1) b.ye = H - 1;
    return b.xs <= b.xe && b.ys <= b.ye;
}

inline int32_t ClampTo(int32_t i, int32_t max) { return i < 0 ? 0 : i > max ? max : i; }

// Walks the box and calls put(pixel, w0, w1, w2) for each pixel inside.
template <class Put>
void Walk(ISurface* d, const Corners& p, Put put) {
    const int32_t W = d->GetWidth(), H = d->GetHeight();
    if (W <= 0 || H <= 0) return;
    Weights w;
    if (!SetUp(p, w)) return;
    Box box;
    if (!MakeBox(p, W, H, box)) return;
    uint8_t* row = d->GetPixelAddress(box.xs, box.ys);
    const ptrdiff_t pitch = d->GetPitch();
    for (int32_t y = box.ys; y <= box.ye; ++y, row += pitch) {
        // Each weight is evaluated from x and y, not accumulated, so rounding errors do not build
        // up along a row.
        const double by[3] = {double(w.b[0]) * y, double(w.b[1]) * y, double(w.b[2]) * y};
        uint8_t* px = row;
        for (int32_t x = box.xs; x <= box.xe; ++x, px += 4) {
            const float e0 = R((double(w.a[0]) * x + by[0]) + w.c[0]);
            const float e1 = R((double(w.a[1]) * x + by[1]) + w.c[1]);
            const float e2 = R((double(w.a[2]) * x + by[2]) + w.c[2]);
            // Pixels exactly on an edge count as inside, so triangles sharing that edge can both
            // write them. A NaN weight skips the pixel.
            if (!(e0 >= 0.0f && e1 >= 0.0f && e2 >= 0.0f)) continue;
            // The e_i sum to 1/z, so t is the depth here. Halfway between depths 1 and 3, e is 0.5
            // and 1/6, t is 1.5 and the weights are 0.75 and 0.25.
            const double t = R(1.0 / ((double(e0) + e1) + e2));
            put(px, R(e0 * t), R(e1 * t), R(e2 * t));
        }
    }
}

// The texel replaces the destination pixel without blending; kAMap only chooses between the
// source's alpha and 255.
template <bool kAMap>
void Textured(ISurface* d, ISurface* s, const TexturedCorner (&p)[3]) {
    const int32_t sw = s->GetWidth(), sh = s->GetHeight();
    const uint8_t* base = s->GetPixelAddress(0, 0);
    const ptrdiff_t spitch = s->GetPitch();
    if (!base || sw <= 0 || sh <= 0) return;
    const Corners c{{p[0].x, p[1].x, p[2].x}, {p[0].y, p[1].y, p[2].y}, {p[0].z, p[1].z, p[2].z}};
    const double u0 = p[0].u, u1 = p[1].u, u2 = p[2].u, v0 = p[0].v, v1 = p[1].v, v2 = p[2].v;
    Walk(d, c, [&](uint8_t* px, float w0, float w1, float w2) {
        // Nearest sampling by truncation. Conversion comes before the clamp, so NaN and even a
        // huge positive u land in column 0.
        const int32_t su = ClampTo(FloatToIntX86(R((w0 * u0 + w1 * u1) + w2 * u2)), sw - 1);
        const int32_t sv = ClampTo(FloatToIntX86(R((w0 * v0 + w1 * v1) + w2 * v2)), sh - 1);
        const uint8_t* t = base + ptrdiff_t(sv) * spitch + ptrdiff_t(su) * 4;
        const uint8_t b = t[0], g = t[1], r = t[2], a = kAMap ? t[3] : 255;
        px[0] = b, px[1] = g, px[2] = r, px[3] = a;
    });
}

}  // namespace

void RasterizePolygon(ISurface* destination, ISurface* source, const TexturedCorner (&p)[3]) {
    Textured<false>(destination, source, p);
}

void RasterizePolygonAMap(ISurface* destination, ISurface* source, const TexturedCorner (&p)[3]) {
    Textured<true>(destination, source, p);
}

void RasterizeColorPolygon(ISurface* destination, const ColouredCorner (&p)[3]) {
    const Corners c{{p[0].x, p[1].x, p[2].x}, {p[0].y, p[1].y, p[2].y}, {p[0].z, p[1].z, p[2].z}};
    Walk(destination, c, [&](uint8_t* px, float w0, float w1, float w2) {
        // Corner colours may lie outside 0..255 and only the mixed result is clamped: halfway
        // between 300 and 100 is 200.
        auto mix = [&](int32_t c0, int32_t c1, int32_t c2) {
            const int32_t v = FloatToIntX86(R((double(w0) * c0 + double(w1) * c1) + double(w2) * c2));
            return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
        };
        px[0] = mix(p[0].b, p[1].b, p[2].b);
        px[1] = mix(p[0].g, p[1].g, p[2].g);
        px[2] = mix(p[0].r, p[1].r, p[2].r);
        px[3] = mix(p[0].a, p[1].a, p[2].a);
    });
}

}  // namespace drawgraph
