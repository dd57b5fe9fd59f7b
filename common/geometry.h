#pragma once
// 4x4 single-precision matrices used with row vectors (translation in row 3),
// the rotations about X, Y and Z in degrees, and a 3x3 determinant: shared by
// the screen transitions and the parts engine's perspective placement.
namespace common {

struct Vec3 {
    float x, y, z;
};
// Row order: m[row][column]; translation in row 3.
struct Matrix4 {
    float m[4][4];
};

inline constexpr float kPi = 3.1415927f;
inline float Radians(float degrees) { return degrees * kPi / 180.0f; }

// The point through m, divided by the resulting w unless w is 0 or 1.
Vec3 Vec3TransformCoord(const Matrix4& m, const Vec3& p);
void Vec3TransformCoordInPlace(const Matrix4& m, Vec3& p);
void MatrixRotationX(Matrix4& m, float degrees);
void MatrixRotationY(Matrix4& m, float degrees);
// Rows (cos, sin, 0, 0), (-sin, cos, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1).
void MatrixRotationZ(Matrix4& m, float degrees);
float Determinant3x3(float a, float b, float c, float d, float e, float f, float g, float h, float i);

}  // namespace common
