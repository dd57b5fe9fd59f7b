/*
 * Supplies a test with a sprite quad, two surfaces and a drawing to compare against, in both the
 * pixels left behind and the order of surface calls. Quad holds the argument values and lends
 * pointers to them through Args. ReferenceDraw turns the corners into edge planes, walks the
 * clipped bounding rectangle row by row, samples the source and writes the destination through raw
 * addresses. The log of a RecordingSurface therefore shows its method calls but not single pixel
 * reads or writes.
 */
#pragma once
// Test kit for the transformed-sprite members: renderer tables, a surface that
// records the calls made on it, and a reference model that draws any key with
// run-time flags, written straight from the formulas (one pixel at a time,
// channel by channel, every rounding spelled out).
#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/floatconv.h"
#include "include/sprite_rasterizer.h"

namespace dravel::testing {

inline std::unique_ptr<BlendTables> MakeTables() {
    auto t = std::make_unique<BlendTables>();
    for (int i = 0; i < 512; ++i) t->saturation[i] = uint8_t(i < 256 ? i : 255);
    // The quotient is i * j / 255 rounded down: 128 and 128 give 32769 / 510 = 64. The screen loop
    // reads this table, so it has to be filled first; screen of 128 and 128 is 255 - multiply(127,
    // 127) = 255 - 63 = 192.
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) t->multiply[256 * i + j] = uint8_t((2 * i * j + 1) / 510);
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) t->screen[256 * i + j] = uint8_t(255 - t->multiply[256 * (255 - i) + (255 - j)]);
    return t;
}

// A plain memory surface whose calls are logged, e.g. "pix 0 0", "pitch".
class RecordingSurface final : public ISurface {
public:
    RecordingSurface(int w, int h) : w_(w), h_(h), pixels_(size_t(w) * h, 0) {}
    // The count is a constant and Release frees nothing, so the surface's lifetime stays with the
    // test that made it.
    int AddRef() override { log.push_back("addref"); return 1; }
    int Release() override { log.push_back("release"); return 1; }
    uint8_t* GetPixelAddress(int x, int y) override {
        log.push_back("pix " + std::to_string(x) + " " + std::to_string(y));
        return reinterpret_cast<uint8_t*>(pixels_.data()) + ptrdiff_t(y) * w_ * 4 + ptrdiff_t(x) * 4;
    }
    uint8_t* GetAMapAddress(int, int) override { log.push_back("amap"); return nullptr; }
    int GetWidth() override { log.push_back("width"); return w_; }
    int GetHeight() override { log.push_back("height"); return h_; }
    int GetBitsPerPixel() override { log.push_back("bpp"); return 32; }
    int GetPitch() override { log.push_back("pitch"); return w_ * 4; }
    int GetAMapPitch() override { log.push_back("amappitch"); return 0; }
    bool HasPixel() override { log.push_back("haspixel"); return true; }
    bool HasAMap() override { log.push_back("hasamap"); return true; }

    // At and Pixels bypass the log, so a test can fill or inspect the image without disturbing the
    // recorded calls.
    uint32_t& At(int x, int y) { return pixels_[size_t(y) * w_ + x]; }
    std::vector<uint32_t>& Pixels() { return pixels_; }
    std::vector<std::string> log;

private:
    int w_, h_;
    std::vector<uint32_t> pixels_;
};

// One quad's arguments with storage for everything they point to.
struct Quad {
    QuadCorner c[4] = {};
    TexCoord t[3] = {};
    ClipRect clip = {0, 0, 0, 0};
    // These defaults are close to neutral but not exact: with the colour bit set, a channel of 255
    // becomes (255 * 255) >> 8 = 254.
    QuadColor add = {0, 0, 0, 0}, mul = {255, 255, 255, 255};
    int32_t rate = 255;
    const BlendTables* tables = nullptr;

    // The result points into this Quad, so the Quad must outlive it and later edits to its fields
    // show through. Corner 3 has no texture coordinate; the mapping follows from the other three.
    QuadArgs Args(ISurface* dst, ISurface* src) const {
        return {dst, &clip, &c[0], &t[0], &c[1], &t[1], &c[2], &t[2], &c[3], rate, src, &add, &mul, tables};
    }
};

// The estimate has about 12 good bits and its exact value may differ between processors, which is
// why ReferenceDraw takes the reciprocal as a parameter.
inline float HardwareRcp(float s) { return _mm_cvtss_f32(_mm_rcp_ps(_mm_set1_ps(s))); }

// ---- reference model ----
namespace ref {

// A product of two singles is exact in double, so R(double(a) * b) rounds once, just as a
// single-precision multiply does.
inline float R(double x) { return float(x); }                 // one rounding to single
inline float Lo(float a, float b) { return b > a ? a : b; }   // the second operand wins NaN
inline float Hi(float a, float b) { return b < a ? a : b; }
inline int32_t T(float x) { return FloatToIntX86(x); }
inline int32_t Clamp(int32_t i, int32_t hi) { return i < 0 ? 0 : i > hi ? hi : i; }

struct Px {
    int c[4];  // B, G, R, A
};
inline Px Split(uint32_t p) { return {{int(p & 255), int(p >> 8 & 255), int(p >> 16 & 255), int(p >> 24)}}; }
// Each channel must already lie in 0..255; a larger or negative value would spill into its
// neighbours.
inline uint32_t Join(const Px& p) {
    return uint32_t(p.c[0]) | uint32_t(p.c[1]) << 8 | uint32_t(p.c[2]) << 16 | uint32_t(p.c[3]) << 24;
}

}  // namespace ref

// Draws what the member of `key` draws. recip is the SSE forms' reciprocal estimate.
inline void ReferenceDraw(unsigned key, const QuadArgs& a, float (*recip)(float) = HardwareRcp) {
    using namespace ref;
    // Each key bit switches one feature, so key 41 = 32 + 8 + 1 means blend, edge and colour with
    // the non-SSE arithmetic.
    const bool colour = key & 1, bilinear = key & 2, sse = key & 4, edge = key & 8, persp = key & 16,
               blend = key & 32, alpha = key & 64;
    const QuadCorner* k[4] = {a.corner0, a.corner1, a.corner2, a.corner3};
    const TexCoord* tc[3] = {a.tex0, a.tex1, a.tex2};
    double x[4], y[4];
    for (int i = 0; i < 4; ++i) x[i] = k[i]->x, y[i] = k[i]->y;

    float pa[3], pb[3], pc[3];  // planes of corners 0, 1, 2
    const int o1[3] = {1, 2, 0}, o2[3] = {2, 0, 1};
    // Plane i is zero along the edge joining the other two corners, and once divided by D it is 1
    // at corner i. The three values are thus the interpolation weights of the corners.
    for (int i = 0; i < 3; ++i) {
        const int m = o1[i], n = o2[i];
        pa[i] = R(y[m] - y[n]);
        pb[i] = R(x[n] - x[m]);
        pc[i] = R(y[n] * x[m] - x[n] * y[m]);
    }
    const float a3 = R(y[1] - y[3]), b3 = R(x[3] - x[1]), c3 = R(x[1] * y[3] - y[1] * x[3]);
    // D and E are twice the signed areas of triangles 0-1-2 and 1-3-2. Corners (0,0), (4,0),
    // (0,4), (4,4) give 16 for both; swapping corners 1 and 2 makes them negative and nothing is
    // drawn. This exit comes before the first surface call, so the logs stay empty.
    const float D = R((double(pb[2]) * y[2] + double(pa[2]) * x[2]) + pc[2]);
    const float E = R((x[2] * double(a3) + y[2] * double(b3)) + c3);
    if (D < 0.0001f || E < 0.0001f) return;
    const double inv = R(1.0 / D), inv2 = R(1.0 / E);
    float A[3], B[3], C[3];
    for (int i = 0; i < 3; ++i) A[i] = R(pa[i] * inv), B[i] = R(pb[i] * inv), C[i] = R(pc[i] * inv);
    const float Am[2] = {R(R(y[3] - y[2]) * inv2), R(a3 * inv2)};
    const float Bm[2] = {R(R(x[2] - x[3]) * inv2), R(b3 * inv2)};
    const float Cm[2] = {R(R(x[3] * y[2] - y[3] * x[2]) * inv2), R(c3 * inv2)};

    const uint8_t* base = a.source->GetPixelAddress(0, 0);
    const ptrdiff_t spitch = a.source->GetPitch();
    const int32_t wmax = a.source->GetWidth() - 1, hmax = a.source->GetHeight() - 1;

    // u/q, v/q and 1/q vary linearly across the quad where u and v do not. Halfway between u=0,
    // q=1 and u=8, q=2 the sums are 2 and 0.75, giving u = 2.67 rather than 4.
    float U[3], V[3], P[3];
    for (int i = 0; i < 3; ++i) {
        U[i] = R(double(tc[i]->u) / k[i]->q);
        V[i] = R(double(tc[i]->v) / k[i]->q);
        P[i] = R(1.0 / k[i]->q);
    }

    const ClipRect& cr = *a.clip;
    float bx[2] = {float(x[0]), float(x[0])}, by[2] = {float(y[0]), float(y[0])};
    bx[0] = Lo(Lo(k[0]->x, k[1]->x), Lo(k[2]->x, k[3]->x));
    bx[1] = Hi(Hi(k[0]->x, k[1]->x), Hi(k[2]->x, k[3]->x));
    by[0] = Lo(Lo(k[0]->y, k[1]->y), Lo(k[2]->y, k[3]->y));
    by[1] = Hi(Hi(k[0]->y, k[1]->y), Hi(k[2]->y, k[3]->y));
    // The end is exclusive, hence the added 1: corners spanning x 0 to 4 in a wide clip give xs =
    // 0, xe = 5. Left plus width is added unsigned so that overflow wraps instead of being
    // undefined.
    const int32_t xs = T(Hi(float(cr.left), bx[0])), xe = T(Lo(float(int32_t(uint32_t(cr.left) + uint32_t(cr.width))), R(bx[1] + 1.0)));
    const int32_t ys = T(Hi(float(cr.top), by[0])), ye = T(Lo(float(int32_t(uint32_t(cr.top) + uint32_t(cr.height))), R(by[1] + 1.0)));
    // The results are dropped, but the calls still leave their log entries, even when the
    // rectangle turns out empty just below.
    a.destination->GetPixelAddress(xs, ys);
    a.destination->GetPitch();
    if (xs == INT32_MIN || xe == INT32_MIN || ys == INT32_MIN || ye == INT32_MIN) return;
    // Subtracting in 64 bits keeps bounds of opposite sign from overflowing.
    if (int64_t(xe) - xs <= 0 || int64_t(ye) - ys <= 0) return;

    int mulc[4] = {}, addc[4] = {};
    if (colour) {
        const int32_t mv[4] = {a.multiplyColor->b, a.multiplyColor->g, a.multiplyColor->r, a.multiplyColor->a};
        const int32_t av[4] = {a.addColor->b, a.addColor->g, a.addColor->r, a.addColor->a};
        for (int i = 0; i < 4; ++i) mulc[i] = mv[i] & 255, addc[i] = av[i] & 255;
    }
    const int rate = a.blendRate < 0 ? 0 : a.blendRate > 255 ? 255 : a.blendRate;

    auto texel = [&](int32_t ix, int32_t iy) {
        uint32_t raw;
        std::memcpy(&raw, base + ptrdiff_t(iy) * spitch + ptrdiff_t(ix) * 4, 4);
        Px p = Split(raw);
        if (colour)
            for (int i = 0; i < 4; ++i) {
                // Colour is applied to each texel before filtering, so bilinear mixes already
                // saturated values. With 200, multiplier 128 and addend 50 the result is 100 + 50
                // = 150.
                const int s = ((p.c[i] * mulc[i]) >> 8) + addc[i];
                p.c[i] = s > 255 ? 255 : s;
            }
        return p;
    };
    auto sample = [&](float u, float v) {
        if (!bilinear) {
            int32_t iu, iv;
            if (sse) {
                // Clamping happens in float before conversion, and Hi turns a NaN coordinate into
                // 0. The other branch converts first and clamps the integer.
                iu = T(Lo(Hi(u, 0.0f), float(wmax)));
                iv = T(Lo(Hi(v, 0.0f), float(hmax)));
            } else {
                iu = Clamp(T(u), wmax);
                iv = Clamp(T(v), hmax);
            }
            return texel(iu, iv);
        }
        int32_t tu, tv, x0, x1, y0, y1, fu, fv, shift;
        if (sse) {
            // Seven fraction bits here against eight below: u = 2.5 gives 320, so x0 = 2 and fu =
            // 64 of 128. Because u is clamped before scaling, a negative coordinate has fraction
            // 0.
            tu = T(R(Lo(Hi(u, 0.0f), float(wmax)) * 128.0));
            tv = T(R(Lo(Hi(v, 0.0f), float(hmax)) * 128.0));
            fu = tu & 127, fv = tv & 127, x0 = tu >> 7, y0 = tv >> 7, shift = 7;
            x1 = T(Lo(Hi(R(double(u) + 1.0), 0.0f), float(wmax)));
            y1 = T(Lo(Hi(R(double(v) + 1.0), 0.0f), float(hmax)));
        } else {
            tu = T(R(double(u) * 256.0));
            tv = T(R(double(v) * 256.0));
            fu = tu & 255, fv = tv & 255, x0 = tu >> 8, y0 = tv >> 8, shift = 8;
            // x1 must come from the unclamped x0. For u = -0.5, x0 is -1 and x1 is 0, then x0
            // clamps to 0 and both read the edge texel; clamping x0 first would make x1 = 1.
            x1 = Clamp(x0 + 1, wmax), y1 = Clamp(y0 + 1, hmax);
            x0 = Clamp(x0, wmax), y0 = Clamp(y0, hmax);
        }
        const Px q00 = texel(x0, y0), q10 = texel(x1, y0), q01 = texel(x0, y1), q11 = texel(x1, y1);
        Px out;
        for (int i = 0; i < 4; ++i) {
            // The shift rounds negative steps down, and each of the three mixes drops its fraction
            // separately, so the order of rows then columns affects the result.
            const int top = q00.c[i] + (((q10.c[i] - q00.c[i]) * fu) >> shift);
            const int bot = q01.c[i] + (((q11.c[i] - q01.c[i]) * fu) >> shift);
            out.c[i] = top + (((bot - top) * fv) >> shift);
        }
        return out;
    };
    auto put = [&](uint8_t* p, const Px& t) {
        uint32_t raw;
        std::memcpy(&raw, p, 4);
        Px d = Split(raw);
        if (!blend && !alpha) {
            d = t;
        } else if (alpha && !blend && sse) {
            // Halving alpha keeps each product within 32385 in magnitude, and this form mixes
            // destination alpha too. Opaque 255 over 0 yields (255 * 127) >> 7 = 253.
            const int h = t.c[3] >> 1;
            for (int i = 0; i < 4; ++i) d.c[i] += ((t.c[i] - d.c[i]) * h) >> 7;
        } else {
            // With both flags the weights multiply: alpha 128 and rate 128 give 64. Three channels
            // are mixed, so destination alpha is kept.
            const int w = blend && alpha ? (t.c[3] * rate) >> 8 : blend ? rate : t.c[3];
            for (int i = 0; i < 3; ++i) d.c[i] = (d.c[i] + (((t.c[i] - d.c[i]) * w) >> 8)) & 255;
        }
        raw = Join(d);
        std::memcpy(p, &raw, 4);
    };
    // Zero counts as inside in both forms, but NaN fails the SSE test and passes the other.
    auto in = [&](float v) { return sse ? v >= 0.0f : !(v < 0.0f); };

    uint8_t* dst = a.destination->GetPixelAddress(0, 0);
    const ptrdiff_t dpitch = a.destination->GetPitch();
    const double dU = R((double(A[1]) * tc[1]->u + double(A[0]) * tc[0]->u) + double(A[2]) * tc[2]->u);
    const double dV = R((double(A[1]) * tc[1]->v + double(A[0]) * tc[0]->v) + double(A[2]) * tc[2]->v);
    float Erow[3], XA[3], Frow[2], XM[2];
    // Planes are evaluated at whole pixel coordinates, with no half-pixel offset. Each row
    // restarts from XA + Erow, so rounding from stepping along x does not carry into the next row,
    // while the y steps do accumulate.
    for (int i = 0; i < 3; ++i) Erow[i] = R(double(float(ys)) * B[i] + C[i]), XA[i] = R(double(float(xs)) * A[i]);
    for (int j = 0; j < 2; ++j) Frow[j] = R(double(float(ys)) * Bm[j] + Cm[j]), XM[j] = R(double(float(xs)) * Am[j]);
    for (int32_t py = ys; py < ye; ++py) {
        float l[3], m[2];
        for (int i = 0; i < 3; ++i) l[i] = R(double(XA[i]) + Erow[i]);
        for (int j = 0; j < 2; ++j) m[j] = R(double(XM[j]) + Frow[j]);
        float u = 0, v = 0;
        if (!persp) {
            if (sse) {
                u = R(R(R(double(l[0]) * tc[0]->u) + R(double(l[1]) * tc[1]->u)) + R(double(l[2]) * tc[2]->u));
                v = R(R(R(double(l[0]) * tc[0]->v) + R(double(l[1]) * tc[1]->v)) + R(double(l[2]) * tc[2]->v));
            } else {
                u = R((double(l[1]) * tc[1]->u + double(l[0]) * tc[0]->u) + double(l[2]) * tc[2]->u);
                v = R((double(l[1]) * tc[1]->v + double(l[0]) * tc[0]->v) + double(l[2]) * tc[2]->v);
            }
        }
        for (int32_t px = xs; px < xe; ++px) {
            // These are the four outer edges. l[0] is left out because it is the diagonal between
            // corners 1 and 2, and testing it would cut away the second triangle.
            const bool draw = !edge || (in(l[1]) && in(l[2]) && in(m[0]) && in(m[1]));
            if (draw) {
                float su = u, sv = v;
                if (persp) {
                    if (sse) {
                        const float s = R(R(R(double(l[0]) * P[0]) + R(double(l[1]) * P[1])) + R(double(l[2]) * P[2]));
                        const double t = recip(s);
                        su = R(R(R(R(double(l[0]) * U[0]) + R(double(l[1]) * U[1])) + R(double(l[2]) * U[2])) * t);
                        sv = R(R(R(R(double(l[0]) * V[0]) + R(double(l[1]) * V[1])) + R(double(l[2]) * V[2])) * t);
                    } else {
                        const double s = (double(l[1]) * P[1] + double(l[0]) * P[0]) + double(l[2]) * P[2];
                        const double t = R(1.0 / s);
                        su = R(((double(l[1]) * U[1] + double(l[0]) * U[0]) + double(l[2]) * U[2]) * t);
                        sv = R(((double(l[1]) * V[1] + double(l[0]) * V[0]) + double(l[2]) * V[2]) * t);
                    }
                }
                put(dst + ptrdiff_t(py) * dpitch + ptrdiff_t(px) * 4, sample(su, sv));
            }
            // Stepping also runs for pixels the edge test skipped; otherwise the later pixels of
            // the row would use stale values.
            if (!persp) u = R(u + dU), v = R(v + dV);
            if (persp) l[0] = R(double(l[0]) + A[0]);
            if (persp || edge) l[1] = R(double(l[1]) + A[1]), l[2] = R(double(l[2]) + A[2]);
            if (edge) m[0] = R(double(m[0]) + Am[0]), m[1] = R(double(m[1]) + Am[1]);
        }
        for (int i = 0; i < 3; ++i) Erow[i] = R(double(Erow[i]) + B[i]);
        for (int j = 0; j < 2; ++j) Frow[j] = R(double(Frow[j]) + Bm[j]);
    }
}

}  // namespace dravel::testing
