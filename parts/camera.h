#pragma once
// A part's projection: the matrix the transformed placement looks through,
// built from the view size, the near and far planes and the field of view.
#include "common/geometry.h"

namespace fenna {

struct Camera {
    common::Matrix4 matrix{};
    int width = 0, height = 0;
    float nearZ = 10.0f, farZ = 30.0f, fov = 30.0f;
    // t * near, t * near * h / w, t * far, t * far * h / w with t = tan(fov / 2).
    float frustum[4] = {};
    // Kept with the matrix, so a frame's placements need no inversion.
    common::Matrix4 inverse{};
    float middleZ = 0.0f;  // the middle plane's depth through the matrix

    // Builds from the values; false (and unchanged) when they give no usable
    // projection: a size below 1, near = far, a value that is not finite or a
    // matrix without inverse.
    bool Build(int width, int height, float nearZ, float farZ, float fov);
    // The camera of a new part over a view of that size (10, 30, 30 degrees);
    // a size below 1 is taken as 800 x 600.
    static Camera Default(int width, int height);
};

// The matrix operations of the placement: a row vector through m, and the
// inverse by cofactors over the determinant (false when that is 0 or not finite).
void Transform4(const common::Matrix4& m, const float in[4], float out[4]);
bool Inverse4(const common::Matrix4& m, common::Matrix4& out);

}  // namespace fenna
