/*
 * Moves points through row-vector matrices, overwrites a matrix with a rotation about one axis,
 * and expands a 3x3 determinant.
 */
#include "common/geometry.h"

#include <cmath>

namespace common {

Vec3 Vec3TransformCoord(const Matrix4& M, const Vec3& p) {
    const auto& m = M.m;
    const float x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
    const float y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
    const float z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
    const float w = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
    // Dividing by a w of 0 would give infinities or NaN, so the sums are returned as they are; (2,
    // 4, 6) with w = 2 becomes (1, 2, 3).
    if (w != 1.0f && w != 0.0f) return {x / w, y / w, z / w};
    return {x, y, z};
}

void Vec3TransformCoordInPlace(const Matrix4& m, Vec3& p) { p = Vec3TransformCoord(m, p); }

void MatrixRotationX(Matrix4& m, float degrees) {
    const float a = Radians(degrees), c = std::cos(a), s = std::sin(a);
    // At 90 degrees, (0, 1, 0) goes to (0, 0, 1).
    m = Matrix4{{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
}

void MatrixRotationY(Matrix4& m, float degrees) {
    const float a = Radians(degrees), c = std::cos(a), s = std::sin(a);
    // At 90 degrees, (1, 0, 0) goes to (0, 0, -1).
    m = Matrix4{{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
}

void MatrixRotationZ(Matrix4& m, float degrees) {
    const float a = Radians(degrees), c = std::cos(a), s = std::sin(a);
    m = Matrix4{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

float Determinant3x3(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
    // The 2x2 minors of the first column's entries a, d and g.
    const float p = e * i - f * h;
    const float q = b * i - c * h;
    const float r = b * f - c * e;
    return a * p - d * q + g * r;
}

}  // namespace common
