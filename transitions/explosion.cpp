// Pixel explosion, pixel fall and the shard explosion. O is the picture
// leaving (after), N the one coming in (before).
#include "transitions/explosion.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "transitions/crossfade_row.h"
#include "transitions/pixels.h"
#include "transitions/random.h"

namespace viewtrans {

using pixels::At;
using pixels::Trunc;

// ---- Pixels moving to their targets ----

bool CPixelMoveTransition::Allocate(int w, int h, size_t offsets, int centre) {
    // Drops whatever an earlier Init left. Every failure path below ends in the same empty state,
    // which Draw recognises by the empty targetX_.
    Finish();
    if (w <= 0 || h <= 0) return false;
    if (!targetX_.Allocate(h, w) || !targetY_.Allocate(h, w)) {
        Finish();
        return false;
    }
    // The vector reports lack of memory by throwing; this turns it into the false that the arrays
    // return.
    try {
        offsets_.assign(offsets, 0);
    } catch (const std::bad_alloc&) {
        Finish();
        return false;
    }
    centre_ = centre;
    width_ = w;
    height_ = h;
    return true;
}

// May run more than once, or before any Init. shrink_to_fit follows clear because clear alone
// keeps the memory.
bool CPixelMoveTransition::Finish() {
    targetX_.Release();
    targetY_.Release();
    offsets_.clear();
    offsets_.shrink_to_fit();
    width_ = height_ = 0;
    return true;
}

bool CTransitionPixelExplosion::Init(int w, int h) {
    const int m = std::max(w, h);
    // A negative size must become 0 before the cast, or it would turn into a huge count; Allocate
    // then refuses it.
    if (!Allocate(w, h, size_t(std::max(m, 0)) * 2, m / 2)) return false;
    // Every target lies within half a view of the picture's edges, so its
    // index into the offsets (centre + target) stays inside 0..2M.
    for (int i = 0; i < h; ++i) {
        int32_t *tx = targetX_[i], *ty = targetY_[i];
        for (int j = 0; j < w; ++j) {
            // f runs from 8 to 16, a stretch of 1 to 2 from the centre. Sharing it between both
            // axes keeps the pixel on its line from the centre. For w = 800 the leftmost target is
            // 400 - 800 = -400 and the rightmost 400 + 798 = 1198; with centre 400 they index 0
            // and 1598 of 1600 entries.
            const int f = NextRandom() % 9 + 8;
            tx[j] = w / 2 + ((j - w / 2) * f) / 8;
            ty[j] = h / 2 + ((i - h / 2) * f) / 8;
        }
    }
    return true;
}

bool CTransitionPixelFall::Init(int w, int h) {
    // Checked ahead of Allocate because the table size is worked out from h and w as unsigned
    // values.
    if (w <= 0 || h <= 0) return false;
    // Targets reach w + 254 across and 2h - 1 down, so the table covers the larger range: 1200
    // entries for 800 x 600. No target is negative, hence centre 0.
    if (!Allocate(w, h, size_t(std::max(2 * size_t(h), size_t(w) + 256)), 0)) return false;
    for (int i = 0; i < h; ++i) {
        int32_t *tx = targetX_[i], *ty = targetY_[i];
        for (int j = 0; j < w; ++j) {
            tx[j] = j + NextRandom() % 256;
            // Targets lie below the last row, so at rate 1 every pixel has left the view.
            ty[j] = h + NextRandom() % h;
        }
    }
    return true;
}

bool CPixelMoveTransition::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    if (targetX_.Empty()) return false;
    const int w = width_, h = height_;
    const float q = r * r;
    int32_t* off = offsets_.data();
    // Tabulates q times a coordinate in 16.16 fixed point, so the pixel loop finds a move of q x
    // (target - start) by one subtraction. At r = 0.5, q is 0.25, and a pixel going from column
    // 100 to 300 has moved 50.
    for (size_t i = 0; i < offsets_.size(); ++i) off[i] = Trunc(q * float(int(i) - centre_) * 65536.0f);
    // Moves the zero point to the centre entry, so that negative targets can be used as indices
    // directly.
    off += centre_;

    const int k = Trunc(r * 255.0f);
    // Lays the still cross-fade down first; it remains visible where no moving pixel lands.
    for (int y = 0; y < h; ++y) CrossFadeRow(At(d, 0, y), At(o, 0, y), At(nw, 0, y), w, k);
    if (k == 255) return true;  // every old pixel lands with weight 0

    // The pixel already in d gets weight k and the moving one 255 - k. Several old pixels may land
    // on one spot and mix over each other, so the order of the loops affects the picture.
    const uint8_t *kd = Row(k), *ko = Row(255 - k);
    const int pitch = d->GetPitch();
    uint8_t* base = At(d, 0, 0);
    for (int i = 0; i < h; ++i) {
        const int32_t *tx = targetX_[i], *ty = targetY_[i];
        const int32_t oy = off[i];
        const uint8_t* s = At(o, 0, i);
        for (int j = 0; j < w; ++j, s += 4) {
            // The shift rounds down, not towards zero: a move of -1.5 becomes -2.
            const int m = j + ((off[tx[j]] - off[j]) >> 16);
            const int t = i + ((off[ty[j]] - oy) >> 16);
            // As unsigned, a negative position becomes a huge number, so one comparison per axis
            // catches both sides.
            if (unsigned(m) >= unsigned(w) || unsigned(t) >= unsigned(h)) continue;
            uint8_t* p = base + ptrdiff_t(t) * pitch + 4 * m;
            p[0] = uint8_t(kd[p[0]] + ko[s[0]]);
            p[1] = uint8_t(kd[p[1]] + ko[s[1]]);
            p[2] = uint8_t(kd[p[2]] + ko[s[2]]);
        }
    }
    return true;
}

// ---- Shards ----

namespace {

// Points are row vectors, with translation in the last row, so the product a b applies a first and
// then b.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 c{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            c.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return c;
}

// The inverse by cofactors; the projection is always invertible.
Matrix4 Inverse(const Matrix4& M) {
    float a[16], inv[16];
    for (int i = 0; i < 16; ++i) a[i] = M.m[i / 4][i % 4];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first row of a with the cofactors just stored in the first column of inv,
    // so it has to follow them.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4 r{};
    for (int i = 0; i < 16; ++i) r.m[i / 4][i % 4] = inv[i] / det;
    return r;
}

// t = 0 gives a and t = 1 gives b. The texture position moves along with the point, so a cut edge
// keeps its piece of picture.
CTransitionPolyExplosion::Corner Lerp(const CTransitionPolyExplosion::Corner& a,
                                      const CTransitionPolyExplosion::Corner& b, float t) {
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), a.u + t * (b.u - a.u),
            a.v + t * (b.v - a.v)};
}

// Gives 0.249 to 0.747, from (-64 to 63) / 255 + 0.5, which keeps cuts well away from the ends of
// an edge and avoids sliver shards.
float SplitFactor() { return float((NextRandom() & 127) - 64) / 255.0f + 0.5f; }

// A corner close to the near side projects far outside the view (z of 0.001
// multiplies by a thousand); such values are held inside the int range before
// they become rows and columns, which the view then clips.
int ToInt(float v) { return Trunc(std::clamp(v, -1.0e9f, 1.0e9f)); }

}  // namespace

bool CTransitionPolyExplosion::Init(int w, int h) {
    Finish();
    if (!depth_.Allocate(h, w)) return false;
    width_ = w;
    height_ = h;
    projection_ = Matrix4{};
    projection_.m[0][0] = 1.0f;
    projection_.m[1][1] = 1.0f / std::tan(0.39269909f);
    projection_.m[2][2] = 1.001001f;
    // Copies z into the fourth component, so the division after the projection is by z and nearer
    // points spread outwards.
    projection_.m[2][3] = 1.0f;
    projection_.m[3][2] = -1.001001f;
    // Finds where the view's top left corner lies at projected depth 1: z is about 1000, x about
    // -1000 and y about 414. The picture laid on that plane fills the view exactly at rate 0.
    const Vec3 plane = Vec3TransformCoord(Inverse(projection_), {-1.0f, 1.0f, 1.0f});
    planeZ_ = plane.z;
    const float X = plane.x, Y = plane.y;
    try {
        // Two triangles split three times into four make 2 x 64 = 128 shards, so push_back never
        // has to grow the vector.
        shards_.reserve(128);
    } catch (const std::bad_alloc&) {
        Finish();
        return false;
    }
    // X is negative, so this is the top left half of the picture and the next call the bottom
    // right; they share the diagonal.
    Split({X, Y, 0, 0, 0}, {-X, Y, 0, 1, 0}, {X, -Y, 0, 0, 1}, 3);
    Split({-X, Y, 0, 1, 0}, {-X, -Y, 0, 1, 1}, {X, -Y, 0, 0, 1}, 3);
    return true;
}

// Cuts a triangle into four through one random point on each edge. Neighbours choose different
// points on a shared edge, but the points lie on that edge, so the shards still cover the picture
// without gaps.
void CTransitionPolyExplosion::Split(const Corner& p0, const Corner& p1, const Corner& p2, int depth) {
    if (depth == 0) {
        Shard s{};
        s.cx = (p0.x + p1.x + p2.x) * 0.33333334f;
        s.cy = (p0.y + p1.y + p2.y) * 0.33333334f;
        const Corner* c[3] = {&p0, &p1, &p2};
        // Corners are kept relative to the shard's centre, so that it spins about itself and not
        // about the view.
        for (int i = 0; i < 3; ++i) s.corner[i] = {c[i]->x - s.cx, c[i]->y - s.cy, 0.0f, c[i]->u, c[i]->v};
        s.spinY = float(720 - (NextRandom() % 360) * 4);
        s.spinX = float(720 - (NextRandom() % 360) * 4);
        // From -1000 to -2999, towards the viewer: from a plane at about 1000 even the slowest
        // centre is at about z = 0 by the end.
        s.speed = float(-(NextRandom() % 2000) - 1000);
        shards_.push_back(s);  // room reserved at Init
        return;
    }
    // Separate statements fix the order of the random draws; as arguments of one call their order
    // would be unspecified.
    const float f1 = SplitFactor();
    const float f2 = SplitFactor();
    const float f3 = SplitFactor();
    const Corner a = Lerp(p0, p1, f1), b = Lerp(p1, p2, f2), c = Lerp(p2, p0, f3);
    Split(p0, a, c, depth - 1);
    Split(a, p1, b, depth - 1);
    Split(b, p2, c, depth - 1);
    Split(a, b, c, depth - 1);
}

bool CTransitionPolyExplosion::Finish() {
    shards_.clear();
    depth_.Release();
    width_ = height_ = 0;
    return true;
}

bool CTransitionPolyExplosion::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    if (depth_.Empty() || shards_.empty()) return false;
    // The new picture is the background and must be there before any shard is painted over it.
    Graph()->Copy(d, 0, 0, nw, 0, 0, width_, height_);
    // Depth holds 1 / z, larger being nearer, so 0 means infinitely far and any visible shard
    // beats it.
    for (int y = 0; y < height_; ++y) std::fill(depth_[y], depth_[y] + width_, 0.0f);
    // Squaring the rate makes the shards start slowly and speed up.
    const float q = r * r;
    for (const Shard& s : shards_) RenderShard(s, q, d, o);
    return true;
}

void CTransitionPolyExplosion::RenderShard(const Shard& s, float q, ISurface* dst, ISurface* texture) {
    Matrix4 ry, rx;
    MatrixRotationY(ry, q * s.spinY);
    MatrixRotationX(rx, q * s.spinX);
    Matrix4 move{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {s.cx, s.cy, planeZ_ + q * s.speed, 1}}};
    // Spin first, move last; the other way round the shard would swing about the origin. With q =
    // 0.25 and speed -2000 its centre goes from about z = 1000 to 500.
    const Matrix4 world = Multiply(Multiply(ry, rx), move);

    Corner c[3];
    for (int i = 0; i < 3; ++i) {
        const Vec3 p = Vec3TransformCoord(world, {s.corner[i].x, s.corner[i].y, s.corner[i].z});
        c[i] = {p.x, p.y, p.z, s.corner[i].u, s.corner[i].v};
    }

    // Near side: corners from z = 0.001 on are kept; a crossing edge gets a
    // corner at z = 0.1.
    Corner poly[4];
    // Cutting a triangle with one plane leaves at most four corners, the size of poly. They are
    // added in walking order, so the outline stays convex for the fan below.
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const Corner &a = c[i], &b = c[(i + 1) % 3];
        const bool ain = a.z >= 0.001f, bin = b.z >= 0.001f;
        if (ain) poly[n++] = a;
        if (ain != bin) {
            // For an edge from z = 500 to z = -300, t is (0.1 - 500) / -800, about 0.625.
            const float t = b.z != a.z ? (0.1f - a.z) / (b.z - a.z) : (0.1f - a.z) * 999.99994f;
            poly[n++] = Lerp(a, b, t);
        }
    }
    // Happens when no corner was kept: one kept corner gives three points, two give four.
    if (n < 3) return;

    const float hw = float(width_) / 2.0f, hh = float(height_) / 2.0f;
    const float tw = float(texture->GetWidth() - 1), th = float(texture->GetHeight() - 1);
    Vertex v[4];
    for (int i = 0; i < n; ++i) {
        const Vec3 p = Vec3TransformCoord(projection_, {poly[i].x, poly[i].y, poly[i].z});
        const float w = poly[i].z;
        v[i].x = hw + p.x * hw;
        // Projected y grows upwards while rows grow downwards, hence the flip.
        v[i].y = float(height_) - (hh + p.y * hh);
        // Across the screen u and v are not linear in perspective, but 1 / w, u / w and v / w are.
        // These are interpolated and divided again at each pixel.
        v[i].iw = 1.0f / w;
        v[i].uw = poly[i].u * tw / w;
        v[i].vw = poly[i].v * th / w;
    }
    const float W = float(width_), H = float(height_);
    // Fans out from corner 0: four corners give the triangles 0 1 2 and 0 2 3.
    for (int i = 1; i + 1 < n; ++i) {
        const Vertex* t[3] = {&v[0], &v[i], &v[i + 1]};
        auto all = [&](auto pred) { return pred(*t[0]) && pred(*t[1]) && pred(*t[2]); };
        // Skips a triangle lying wholly beyond one side of the view; one that straddles a side is
        // clipped row by row later.
        if (all([](const Vertex& p) { return p.x < 0.0f; }) || all([&](const Vertex& p) { return p.x >= W; }) ||
            all([](const Vertex& p) { return p.y < 0.0f; }) || all([&](const Vertex& p) { return p.y >= H; }))
            continue;
        Vertex a = *t[0], b = *t[1], e = *t[2];
        for (Vertex* p : {&a, &b, &e}) p->x += 0.5f, p->y += 0.5f;
        FillTriangle(a, b, e, dst, texture);
    }
}

void CTransitionPolyExplosion::FillTriangle(Vertex a, Vertex b, Vertex c, ISurface* dst, ISurface* texture) {
    // Three swaps sort the by-value copies from top to bottom, so a to c is the long edge and b
    // the corner between.
    if (b.y < a.y) std::swap(a, b);
    if (c.y < b.y) std::swap(b, c);
    if (b.y < a.y) std::swap(a, b);
    const int ya = ToInt(a.y), yb = ToInt(b.y), yc = ToInt(c.y);
    if (ya == yb && yb == yc) return;
    if (ToInt(a.x) == ToInt(b.x) && ToInt(b.x) == ToInt(c.x)) return;
    const double abx = double(b.x) - a.x, aby = double(b.y) - a.y, acx = double(c.x) - a.x, acy = double(c.y) - a.y;
    // Twice the signed area. Its sign cancels out in the gradients below, so either winding works.
    const double area = abx * acy - acx * aby;
    if (area == 0.0) return;

    // The three values are linear over the triangle (what interpolating down
    // the edges and across the rows gives), so each is read from its plane:
    // at a pixel's far corner, which maps a view-sized picture lying in the
    // plane onto the view texel for pixel.
    struct Plane {
        double at0, dx, dy;
        double At(double x, double y) const { return at0 + x * dx + y * dy; }
    };
    auto plane = [&](float va, float vb, float vc) {
        const double ab = double(vb) - va, ac = double(vc) - va;
        const double dx = (ab * acy - ac * aby) / area, dy = (ac * abx - ab * acx) / area;
        return Plane{va - a.x * dx - a.y * dy, dx, dy};
    };
    const Plane piw = plane(a.iw, b.iw, c.iw), puw = plane(a.uw, b.uw, c.uw), pvw = plane(a.vw, b.vw, c.vw);

    const int tw = texture->GetWidth(), th = texture->GetHeight();
    const uint8_t* texels = At(texture, 0, 0);
    const ptrdiff_t pitch = texture->GetPitch();
    // Where edge p..q crosses height y (y within its range).
    auto edgeX = [](const Vertex& p, const Vertex& q, double y) {
        // A level edge has no height to divide by; its start is used instead.
        return q.y != p.y ? p.x + (y - p.y) * (double(q.x) - p.x) / (double(q.y) - p.y) : double(p.x);
    };
    auto part = [&](const Vertex& s0, const Vertex& s1, int y0, int y1) {
        // y1 is left out, so the two halves meeting at yb do not draw that row twice.
        y0 = std::max(y0, 0);
        y1 = std::min(y1, height_);
        for (int y = y0; y < y1; ++y) {
            // Row y holds the rows from the integer part of the upper y up to
            // the lower one: its edges are taken where they cross y + 1.
            const double line = double(y) + 1.0;
            // The long edge a to c bounds both halves, on whichever side, so the ends are put in
            // order here.
            double l = edgeX(a, c, line), r = edgeX(s0, s1, line);
            if (r < l) std::swap(l, r);
            const int first = std::max(ToInt(float(l)), 0), last = std::min(ToInt(float(r)), width_ - 1);
            if (first > last) continue;
            // The far corner of pixel x is x + 1, plus the half pixel RenderShard added to the
            // corners.
            const double sy = double(y) + 1.5, sx = double(first) + 1.5;
            double iw = piw.At(sx, sy), uw = puw.At(sx, sy), vw = pvw.At(sx, sy);
            float* depth = depth_[y];
            uint8_t* out = At(dst, first, y);
            for (int x = first; x <= last; ++x, out += 4, iw += piw.dx, uw += puw.dx, vw += pvw.dx) {
                const float z = float(iw);
                // On equal depth the first shard drawn stays. Written this way the test also skips
                // NaN, and since depth is at least 0, iw is above zero at the divisions below.
                if (!(z > depth[x])) continue;
                depth[x] = z;
                // Dividing by 1 / w restores the texel: 0.8 / 0.002 = 400. The clamp catches
                // samples at the far corner that fall just outside the picture.
                const int u = std::clamp(ToInt(float(uw / iw)), 0, tw - 1);
                const int v = std::clamp(ToInt(float(vw / iw)), 0, th - 1);
                pixels::CopyColour(out, texels + v * pitch + 4 * u);
            }
        }
    };
    part(a, b, ya, yb);
    part(b, c, yb, yc);
}

}  // namespace viewtrans
