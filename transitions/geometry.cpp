/*
 * Finds the crossing as fractions a and b along the two segments, and takes it when both lie
 * within 0..1.
 */
#include "transitions/geometry.h"

#include <cmath>

namespace viewtrans {

Vec2 IntersectSegments(Vec2 p, Vec2 r, Vec2 q, Vec2 s) {
    const Vec2 d1{r.x - p.x, r.y - p.y}, d2{s.x - q.x, s.y - q.y};
    const float den = d1.x * d2.y - d2.x * d1.y;
    if (den == 0.0f) return p;
    const float a = (d2.x * (p.y - q.y) - (p.x - q.x) * d2.y) / den;
    const float b = (d1.x * (p.y - q.y) - (p.x - q.x) * d1.y) / den;
    // Written as a negated test so that a NaN fraction also gives p.
    if (!(a >= 0.0f && a <= 1.0f && b >= 0.0f && b <= 1.0f)) return p;
    const bool vertical = s.x == q.x;
    const bool horizontal = s.y == q.y;
    return {vertical ? q.x : p.x + a * d1.x, horizontal && !vertical ? q.y : p.y + a * d1.y};
}

}  // namespace viewtrans
