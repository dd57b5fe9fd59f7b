// The polygon and deformed-sprite script functions. They check what the
// rasterizers trust (surfaces present, content flags) and pass the corner
// values on unchanged. The fourth corner's source position is accepted and
// dropped: the first three fix the mapping.
#include "graph/drawgraph/shape_functions.h"

#include "graph/drawgraph/protocol.h"
#include "graph/drawgraph/shapes.h"

namespace drawgraph::script {

namespace {

// The destination and, where one is used, the source; false when either is missing.
bool Surfaces(int dn, int sn, ISurface*& d, ISurface*& s) {
    if (!Ready()) return false;
    d = GetDestSurface(dn);
    if (!d) return false;
    s = GetSourceSurface(sn);
    return s != nullptr;
}

struct Quad {
    ShapeCorner c[4];
    ShapeTex t[3];
};

ShapeRect Whole(ISurface* d) { return {0, 0, d->GetWidth(), d->GetHeight()}; }

#define DG_QUAD_VALUES                                                                                  \
    Quad{{{x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3}, {x4, y4, z4}}, {{u1, v1}, {u2, v2}, {u3, v3}}}
#define DG_QUAD_ARGS x1, y1, z1, u1, v1, x2, y2, z2, u2, v2, x3, y3, z3, u3, v3, x4, y4, z4, u4, v4

void Deformed(int dn, int sn, const Quad& q, int rate, bool alphaMap) {
    ISurface *d, *s;
    if (!Surfaces(dn, sn, d, s)) return;
    if (alphaMap && !s->HasAMap()) return;
    RasterizeDeformedSprite(State().instance, d, Whole(d), q.c, q.t, rate, s, alphaMap);
}

void Bilinear(int dn, int sn, const Quad& q, bool blend) {
    ISurface *d, *s;
    if (!Surfaces(dn, sn, d, s)) return;
    if (blend && !s->HasAMap()) return;
    RasterizeDeformedSpriteBilinear(d, Whole(d), q.c, q.t, s, blend, State().instance->simd);
}

}  // namespace

void DrawPolygon(int dn, int sn, DG_TEX_CORNER(0), DG_TEX_CORNER(1), DG_TEX_CORNER(2)) {
    ISurface *d, *s;
    if (!Surfaces(dn, sn, d, s)) return;
    if (!HasFlags(d, s, kDPixel | kDAMap | kSPixel)) return;
    const TexturedCorner p[3] = {{x0, y0, z0, u0, v0}, {x1, y1, z1, u1, v1}, {x2, y2, z2, u2, v2}};
    if (s->HasAMap())
        RasterizePolygonAMap(d, s, p);
    else
        RasterizePolygon(d, s, p);
}

void DrawColorPolygon(int dn, DG_COLOUR_CORNER(0), DG_COLOUR_CORNER(1), DG_COLOUR_CORNER(2)) {
    if (!Ready()) return;
    ISurface* d = GetDestSurface(dn);
    if (!d) return;
    if (!HasFlags(d, d, kDPixel | kDAMap)) return;
    const ColouredCorner p[3] = {{x0, y0, z0, r0, g0, b0, a0}, {x1, y1, z1, r1, g1, b1, a1},
                                 {x2, y2, z2, r2, g2, b2, a2}};
    RasterizeColorPolygon(d, p);
}

void DrawDeformedSprite(int d, int s, DG_FOUR_CORNERS) {
    (void)u4, (void)v4;
    Deformed(d, s, DG_QUAD_VALUES, 255, false);
}

void BlendDeformedSprite(int d, int s, DG_FOUR_CORNERS, int rate) {
    // Decided before the library is started or any surface looked up.
    if (rate <= 0) return;
    if (rate >= 255) return DrawDeformedSprite(d, s, DG_QUAD_ARGS);
    Deformed(d, s, DG_QUAD_VALUES, rate, false);
}

void BlendAMapDeformedSprite(int d, int s, DG_FOUR_CORNERS) {
    (void)u4, (void)v4;
    Deformed(d, s, DG_QUAD_VALUES, 255, true);
}

void BlendAMapAlphaDeformedSprite(int d, int s, DG_FOUR_CORNERS, int rate) {
    if (rate <= 0) return;
    if (rate >= 255) return BlendAMapDeformedSprite(d, s, DG_QUAD_ARGS);
    Deformed(d, s, DG_QUAD_VALUES, rate, true);
}

void DrawDeformedSpriteBilinear(int d, int s, DG_FOUR_CORNERS) {
    (void)u4, (void)v4;
    Bilinear(d, s, DG_QUAD_VALUES, false);
}

void BlendAMapDeformedSpriteBilinear(int d, int s, DG_FOUR_CORNERS) {
    (void)u4, (void)v4;
    Bilinear(d, s, DG_QUAD_VALUES, true);
}

}  // namespace drawgraph::script
