#pragma once
// Clipping of the rectangles and lines scripts give, before any pixel
// operation (which trusts its rectangles), and the 0..255 level clamp. Each
// routine changes the values in place and returns whether to draw; on false
// the values may be partly changed. The arithmetic is wide enough that no
// script value can wrap: a true result always leaves the values inside the
// surfaces.
#include "include/surface.h"

namespace drawgraph {

// A w x h block at (sx, sy) of the source onto (dx, dy) of the destination.
bool ClipBlock(ISurface* dst, ISurface* src, int& dx, int& dy, int& sx, int& sy, int& w, int& h);
// One rectangle against one surface, which must not be null.
bool ClipArea(ISurface* surface, int& x, int& y, int& w, int& h);
// A scaled transfer, clipped so that the scale stays; the caller has required dw > 0.
bool ClipStretch(ISurface* dst, int& dx, int& dy, int& dw, int& dh, ISurface* src, int& sx, int& sy, int& sw,
                 int& sh);
// A segment, both end points included.
bool ClipLine(ISurface* surface, int& x0, int& y0, int& x1, int& y1);
inline void ClampLevel(int& v) {
    if (v < 0) v = 0;
    else if (v >= 256) v = 255;
}

}  // namespace drawgraph
