#pragma once
// Number rules the parts engine shares: the origin grid and the guard that
// keeps non-finite floats away from the sprite engine.
#include <cmath>

namespace fenna {

// The origin grid 1..9, read row by row from the top left: the column (0, 1,
// 2) and row of a mode; any other mode is column 0, row 0.
inline int OriginColumn(int mode) { return mode >= 1 && mode <= 9 ? (mode - 1) % 3 : 0; }
inline int OriginRow(int mode) { return mode >= 1 && mode <= 9 ? (mode - 1) / 3 : 0; }
// Integer shifts to add to the position: 0, -w/2 (toward zero) or -w.
inline int OriginShiftX(int mode, int w) { return -(OriginColumn(mode) * w / 2); }
inline int OriginShiftY(int mode, int h) { return -(OriginRow(mode) * h / 2); }
// The float halves of the transformed placement.
inline float OriginShiftXf(int mode, float w) { return -(float(OriginColumn(mode)) * w * 0.5f); }
inline float OriginShiftYf(int mode, float h) { return -(float(OriginRow(mode)) * h * 0.5f); }

// NaN and the infinities become the fallback.
inline float Finite(float v, float fallback = 0.0f) { return std::isfinite(v) ? v : fallback; }

}  // namespace fenna
