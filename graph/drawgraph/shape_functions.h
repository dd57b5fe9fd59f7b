/*
 * Declares the shape calls that take surface numbers and loose corner values; each returns nothing
 * and silently draws nothing if a surface is missing.
 */
#pragma once
// The script functions that draw free shapes: triangles and deformed sprites.
namespace drawgraph::script {

// The pasted number becomes part of the parameter names, which the definitions use directly.
#define DG_TEX_CORNER(n) float x##n, float y##n, float z##n, float u##n, float v##n
#define DG_COLOUR_CORNER(n) float x##n, float y##n, float z##n, int r##n, int g##n, int b##n, int a##n
#define DG_FOUR_CORNERS DG_TEX_CORNER(1), DG_TEX_CORNER(2), DG_TEX_CORNER(3), DG_TEX_CORNER(4)

void DrawPolygon(int d, int s, DG_TEX_CORNER(0), DG_TEX_CORNER(1), DG_TEX_CORNER(2));
void DrawColorPolygon(int d, DG_COLOUR_CORNER(0), DG_COLOUR_CORNER(1), DG_COLOUR_CORNER(2));
void DrawDeformedSprite(int d, int s, DG_FOUR_CORNERS);
// A rate of 0 or less draws nothing; 255 or more draws unrated.
void BlendDeformedSprite(int d, int s, DG_FOUR_CORNERS, int rate);
void BlendAMapDeformedSprite(int d, int s, DG_FOUR_CORNERS);
void BlendAMapAlphaDeformedSprite(int d, int s, DG_FOUR_CORNERS, int rate);
void DrawDeformedSpriteBilinear(int d, int s, DG_FOUR_CORNERS);
void BlendAMapDeformedSpriteBilinear(int d, int s, DG_FOUR_CORNERS);

}  // namespace drawgraph::script
