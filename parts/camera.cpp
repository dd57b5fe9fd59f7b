/*
 * Builds a projection matrix and its inverse from the view size, the planes and the field of view,
 * with the 4x4 arithmetic this needs. Build works on local values and stores them after the last
 * check, so a refused call leaves the camera as it was. Inverse4 gives the inverse and is also the
 * test that the matrix can be undone.
 */
#include "parts/camera.h"

#include <cmath>

namespace fenna {

using common::Determinant3x3;
using common::Matrix4;

// out must not be the array v: out[0] is written before v[0] is read for the next column.
void Transform4(const Matrix4& M, const float v[4], float out[4]) {
    for (int j = 0; j < 4; ++j) out[j] = v[0] * M.m[0][j] + v[1] * M.m[1][j] + v[2] * M.m[2][j] + v[3] * M.m[3][j];
}

namespace {
// The 3x3 minor of m without row r and column c.
float Minor(const Matrix4& M, int r, int c) {
    float v[9];
    int k = 0;
    for (int i = 0; i < 4; ++i) {
        if (i == r) continue;
        for (int j = 0; j < 4; ++j)
            if (j != c) v[k++] = M.m[i][j];
    }
    // Determinant3x3 takes its nine values column by column.
    return Determinant3x3(v[0], v[3], v[6], v[1], v[4], v[7], v[2], v[5], v[8]);
}
}  // namespace

bool Inverse4(const Matrix4& M, Matrix4& out) {
    float cof[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) cof[i][j] = ((i + j) & 1 ? -1.0f : 1.0f) * Minor(M, i, j);
    const float det = M.m[0][0] * cof[0][0] + M.m[0][1] * cof[0][1] + M.m[0][2] * cof[0][2] + M.m[0][3] * cof[0][3];
    if (det == 0.0f || !std::isfinite(det)) return false;
    // Collected in r first, so out may be M itself and stays untouched on a failure.
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = cof[j][i] / det;  // the adjugate is the cofactors transposed
    // Dividing by a very small determinant can overflow although det itself passed.
    for (auto& row : r.m)
        for (float v : row)
            if (!std::isfinite(v)) return false;
    out = r;
    return true;
}

bool Camera::Build(int w, int h, float n, float f, float fieldOfView) {
    if (w < 1 || h < 1 || !std::isfinite(n) || !std::isfinite(f) || !std::isfinite(fieldOfView) || n == f)
        return false;
    const float t = std::tan(fieldOfView * 0.5f * common::kPi / 180.0f);
    Matrix4 m{};
    if (fieldOfView > 0.0f) {
        m.m[0][0] = 1.0f / t;
        m.m[1][1] = float(w) / (t * float(h));
        // With near 10 and far 30 the depth is (1.5 * z - 15) / z: z = 10 gives 0 and z = 30 gives
        // 1.
        m.m[2][2] = f / (f - n);
        m.m[2][3] = 1.0f;
        m.m[3][2] = -(f * n) / (f - n);
    } else {
        // Zero or less drops the perspective: w stays 1 and the negated value is the scale, so -2
        // doubles. Zero itself makes the determinant 0, which Inverse4 refuses.
        m.m[0][0] = -fieldOfView;
        m.m[1][1] = -fieldOfView * float(w) / float(h);
        m.m[2][2] = 1.0f / (f - n);
        m.m[3][3] = 1.0f;
    }
    Matrix4 inv;
    if (!Inverse4(m, inv)) return false;
    const float zm = n + (f - n) * 0.5f;
    const float mid = common::Vec3TransformCoord(m, {0.0f, 0.0f, zm}).z;
    if (!std::isfinite(mid)) return false;
    matrix = m;
    inverse = inv;
    middleZ = mid;
    width = w, height = h;
    nearZ = n, farZ = f, fov = fieldOfView;
    frustum[0] = t * n;
    frustum[1] = t * n * float(h) / float(w);
    frustum[2] = t * f;
    frustum[3] = t * f * float(h) / float(w);
    return true;
}

Camera Camera::Default(int w, int h) {
    Camera c;
    if (w < 1 || h < 1) w = 800, h = 600;
    c.Build(w, h, 10.0f, 30.0f, 30.0f);
    return c;
}

}  // namespace fenna
