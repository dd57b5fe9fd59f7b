#pragma once
// The shared steps of the script functions, after the lazy start: surface
// lookups, clipping and the content-flag checks, destination first.
#include "graph/drawgraph/app.h"
#include "graph/drawgraph/clip.h"

namespace drawgraph {

enum Need : unsigned { kNone = 0, kDPixel = 1, kDAMap = 2, kSPixel = 4, kSAMap = 8 };

inline bool HasFlags(ISurface* d, ISurface* s, unsigned need) {
    if ((need & kDPixel) && !d->HasPixel()) return false;
    if ((need & kDAMap) && !d->HasAMap()) return false;
    if ((need & kSPixel) && !s->HasPixel()) return false;
    if ((need & kSAMap) && !s->HasAMap()) return false;
    return true;
}

// An equal-size block between two surfaces, clipped.
struct Block {
    ISurface* d = nullptr;
    ISurface* s = nullptr;
    int dx, dy, sx, sy, w, h;
};

inline bool BeginBlock(int dn, int dx, int dy, int sn, int sx, int sy, int w, int h, unsigned need, Block& b) {
    if (!Ready()) return false;
    b.d = GetDestSurface(dn);
    b.s = GetSourceSurface(sn);
    b.dx = dx, b.dy = dy, b.sx = sx, b.sy = sy, b.w = w, b.h = h;
    if (!ClipBlock(b.d, b.s, b.dx, b.dy, b.sx, b.sy, b.w, b.h)) return false;
    return HasFlags(b.d, b.s, need);
}

// One rectangle of one surface, clipped.
struct Area {
    ISurface* d = nullptr;
    int x, y, w, h;
};

inline bool BeginArea(int dn, int x, int y, int w, int h, unsigned need, Area& a) {
    if (!Ready()) return false;
    a.d = GetDestSurface(dn);
    if (!a.d) return false;
    a.x = x, a.y = y, a.w = w, a.h = h;
    if (!ClipArea(a.d, a.x, a.y, a.w, a.h)) return false;
    return HasFlags(a.d, a.d, need);
}

}  // namespace drawgraph
