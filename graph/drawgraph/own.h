#pragma once
// DrawGraph's own pixel routines, on rectangles already clipped to both
// surfaces. Where source and destination are one surface they read and write
// the same pixels as they go.
#include <cstdint>

#include "graph/drawgraph/app.h"

namespace drawgraph::own {

void ColorReverse(ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h);
void Grayscale(ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h);
void ReverseLRWithAMap(ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h);
void ReverseUDWithAMap(ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h);
void AMapWidthBlur(ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h, int radius);
void AMapHeightBlur(ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h, int radius);
// The blur radius the alpha blurs use for a line of n samples.
int BlurRadius(int radius, int n);

void Overlay(ISurface* d, int x, int y, int w, int h, int r, int g, int b, const OverlayTable& t);
void OverlayAlpha(ISurface* d, int x, int y, int w, int h, int r, int g, int b, int rate, const OverlayTable& t);

void RotZoomAMap(ISurface* d, ISurface* s, int sx, int sy, int w, int h, float radians, float zoom);
void RotZoom2Bilinear(ISurface* d, float dcx, float dcy, ISurface* s, float scx, float scy, float angle,
                      float zoom);

// A clipped segment; writes bytes 0..2 (colour) or byte 3 (alpha).
void Line(ISurface* d, int x0, int y0, int x1, int y1, const uint8_t* bytes, int first, int count);

}  // namespace drawgraph::own
