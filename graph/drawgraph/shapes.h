#pragma once
// DrawGraph's free-shape rasterizers: deformed sprites (a source image mapped
// onto four free corners, nearest or bilinear sampling) and single triangles
// (textured or colour-interpolated). Each deformed-sprite family is one loop
// specialised on compile-time bits and chosen by a key once per call.
#include <cstdint>

#include "include/surface.h"

namespace drawgraph {

class CApp;

struct ShapeCorner {
    float x, y, z;
};
struct ShapeTex {
    float u, v;
};
struct ShapeRect {
    int32_t left, top, width, height;
};

// Everything a deformed-sprite variant takes. Corners in source order:
// top-left, top-right, bottom-left, bottom-right; texture coordinates of the
// first three only. The rate is read by the rated variants alone.
struct DeformedCall {
    ISurface* destination;
    ShapeRect rect;
    ShapeCorner corner[4];
    ShapeTex tex[3];
    int32_t rate;
    ISurface* source;
};
using DeformedFn = void (*)(const DeformedCall&);

// key = 16 alphaMap + 8 rated + 4 perspective + 2 general + simd.
inline constexpr unsigned kDeformedKeys = 32;
// key = 8 blend + 4 perspective + 2 quad + simd.
inline constexpr unsigned kBilinearKeys = 16;
extern const DeformedFn kDeformedVariants[kDeformedKeys];
extern const DeformedFn kBilinearVariants[kBilinearKeys];
const char* DeformedVariantName(unsigned key);
const char* BilinearVariantName(unsigned key);

// The keys the selectors compute.
unsigned DeformedKey(const ShapeCorner (&c)[4], int32_t rate, bool alphaMap, bool simd);
unsigned BilinearKey(const ShapeCorner (&c)[4], bool blend, bool simd);

// Corners 1-4 as (x, y, z), the source position of corners 1-3.
void RasterizeDeformedSprite(const CApp* app, ISurface* destination, const ShapeRect& rect,
                             const ShapeCorner (&c)[4], const ShapeTex (&t)[3], int32_t rate, ISurface* source,
                             bool alphaMap);
// Corners 0-3 (top-left, top-right, bottom-left, bottom-right).
void RasterizeDeformedSpriteBilinear(ISurface* destination, const ShapeRect& rect, const ShapeCorner (&c)[4],
                                     const ShapeTex (&t)[3], ISurface* source, bool blend, bool simd);

struct TexturedCorner {
    float x, y, z, u, v;
};
struct ColouredCorner {
    float x, y, z;
    int32_t r, g, b, a;
};
// One triangle, either winding, cut at the destination's bounds.
void RasterizePolygon(ISurface* destination, ISurface* source, const TexturedCorner (&p)[3]);
void RasterizePolygonAMap(ISurface* destination, ISurface* source, const TexturedCorner (&p)[3]);
void RasterizeColorPolygon(ISurface* destination, const ColouredCorner (&p)[3]);

// The named variants.
#define MOORVALE_DEFORMED_VARIANTS(X)                                                       \
    X(0, RasterizeDeformedCopyAffineRect) X(1, RasterizeDeformedCopyAffineRectSIMD)         \
    X(2, RasterizeDeformedCopyAffineQuad) X(3, RasterizeDeformedCopyAffineQuadSIMD)         \
    X(4, RasterizeDeformedCopyPerspRect) X(5, RasterizeDeformedCopyPerspRectSIMD)           \
    X(6, RasterizeDeformedCopyPerspQuad) X(7, RasterizeDeformedCopyPerspQuadSIMD)           \
    X(8, RasterizeDeformedBlendAffineRect) X(9, RasterizeDeformedBlendAffineRectSIMD)       \
    X(10, RasterizeDeformedBlendAffineQuad) X(11, RasterizeDeformedBlendAffineQuadSIMD)     \
    X(12, RasterizeDeformedBlendPerspRect) X(13, RasterizeDeformedBlendPerspRectSIMD)       \
    X(14, RasterizeDeformedBlendPerspQuad) X(15, RasterizeDeformedBlendPerspQuadSIMD)       \
    X(16, RasterizeDeformedBlendAMapAffineRect) X(17, RasterizeDeformedBlendAMapAffineRectSIMD) \
    X(18, RasterizeDeformedBlendAMapAffineQuad) X(19, RasterizeDeformedBlendAMapAffineQuadSIMD) \
    X(20, RasterizeDeformedBlendAMapPerspRect) X(21, RasterizeDeformedBlendAMapPerspRectSIMD)   \
    X(22, RasterizeDeformedBlendAMapPerspQuad) X(23, RasterizeDeformedBlendAMapPerspQuadSIMD)   \
    X(24, RasterizeDeformedBlendAMapAlphaAffineRect) X(25, RasterizeDeformedBlendAMapAlphaAffineRectSIMD) \
    X(26, RasterizeDeformedBlendAMapAlphaAffineQuad) X(27, RasterizeDeformedBlendAMapAlphaAffineQuadSIMD) \
    X(28, RasterizeDeformedBlendAMapAlphaPerspRect) X(29, RasterizeDeformedBlendAMapAlphaPerspRectSIMD)   \
    X(30, RasterizeDeformedBlendAMapAlphaPerspQuad) X(31, RasterizeDeformedBlendAMapAlphaPerspQuadSIMD)

#define MOORVALE_BILINEAR_VARIANTS(X)                                                                   \
    X(0, RasterizeDeformedBilinearCopyAffineRect) X(1, RasterizeDeformedBilinearCopyAffineRectSIMD)         \
    X(2, RasterizeDeformedBilinearCopyAffineQuad) X(3, RasterizeDeformedBilinearCopyAffineQuadSIMD)         \
    X(4, RasterizeDeformedBilinearCopyPerspRect) X(5, RasterizeDeformedBilinearCopyPerspRectSIMD)           \
    X(6, RasterizeDeformedBilinearCopyPerspQuad) X(7, RasterizeDeformedBilinearCopyPerspQuadSIMD)           \
    X(8, RasterizeDeformedBilinearBlendAMapAffineRect) X(9, RasterizeDeformedBilinearBlendAMapAffineRectSIMD) \
    X(10, RasterizeDeformedBilinearBlendAMapAffineQuad) X(11, RasterizeDeformedBilinearBlendAMapAffineQuadSIMD) \
    X(12, RasterizeDeformedBilinearBlendAMapPerspRect) X(13, RasterizeDeformedBilinearBlendAMapPerspRectSIMD)   \
    X(14, RasterizeDeformedBilinearBlendAMapPerspQuad) X(15, RasterizeDeformedBilinearBlendAMapPerspQuadSIMD)

#define MOORVALE_DECLARE_SHAPE_VARIANT(key, name) void name(const DeformedCall& call);
MOORVALE_DEFORMED_VARIANTS(MOORVALE_DECLARE_SHAPE_VARIANT)
MOORVALE_BILINEAR_VARIANTS(MOORVALE_DECLARE_SHAPE_VARIANT)
#undef MOORVALE_DECLARE_SHAPE_VARIANT

}  // namespace drawgraph
