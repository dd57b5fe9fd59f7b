/*
 * Checks the camera's numbers, the matrix inverse and the placement helpers against values worked
 * out by hand or by multiplying back. The cases share no state; the last one joins camera and
 * placement by asking that an unscaled, unturned picture land on its own pixels.
 */
#include "parts/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "parts/sprite_holder.h"

namespace {

using common::Matrix4;

TEST(PartsCamera, DefaultMatrixAndFrustum) {
    const fenna::Camera c = fenna::Camera::Default(800, 600);
    const float t = std::tan(15.0f * 3.1415927f / 180.0f);
    EXPECT_FLOAT_EQ(c.matrix.m[0][0], 1 / t);
    EXPECT_FLOAT_EQ(c.matrix.m[1][1], 800 / (t * 600));
    // From near 10 and far 30: 30 / 20 = 1.5 here, and -(30 * 10) / 20 = -15 for the offset below.
    EXPECT_FLOAT_EQ(c.matrix.m[2][2], 1.5f);
    EXPECT_EQ(c.matrix.m[2][3], 1.0f);
    EXPECT_FLOAT_EQ(c.matrix.m[3][2], -15.0f);
    EXPECT_EQ(c.matrix.m[3][3], 0.0f);
    EXPECT_FLOAT_EQ(c.frustum[0], t * 10);
    EXPECT_FLOAT_EQ(c.frustum[3], t * 30 * 600 / 800);
    // Without a size (no view yet) the camera is built for 800 x 600.
    EXPECT_EQ(fenna::Camera::Default(0, 0).width, 800);
}

TEST(PartsCamera, InverseByCofactors) {
    const Matrix4 m{{{2, 0, 0, 1}, {0, 3, 1, 0}, {1, 0, 4, 0}, {0, 1, 0, 5}}};
    Matrix4 inv;
    ASSERT_TRUE(fenna::Inverse4(m, inv));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Row i of m times column j of the inverse has to give the identity.
            float s = 0;
            for (int k = 0; k < 4; ++k) s += m.m[i][k] * inv.m[k][j];
            EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 1e-5) << i << j;
        }
    // The second row is twice the first, so the determinant is 0.
    const Matrix4 singular{{{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    EXPECT_FALSE(fenna::Inverse4(singular, inv));
}

TEST(PartsCamera, PlainPlacementTable) {
    // Whole turns count as unturned, 360 and -720 alike; half a degree or a scale of 0.999 already
    // does not.
    struct Row {
        float mx, my, rx, ry, rz;
        bool plain;
    } rows[] = {{1, 1, 0, 0, 0, true},    {1, 1, 360, -720, 0, true}, {1, 1, 0, 0, 0.5f, false},
                {1, 1, 360.5f, 0, 0, false}, {2, 1, 0, 0, 0, false},  {1, 0.999f, 0, 0, 0, false}};
    for (const Row& r : rows) EXPECT_EQ(fenna::IsPlainPlacement(r.mx, r.my, r.rx, r.ry, r.rz), r.plain);
}

TEST(PartsCamera, UnturnedTransformedPlacementKeepsThePixels) {
    // Zoom 1 through the camera lands on the plain placement's corners.
    const fenna::Camera c = fenna::Camera::Default(800, 600);
    // Four corners of six floats each, x and y first, ordered top left, top right, bottom left,
    // bottom right.
    float v[24];
    ASSERT_TRUE(fenna::TransformedCorners(100, 50, 1, 1.0f, 1.0f, 0, 0, 0, 40, 20, c, v));
    const float x[4] = {100, 140, 100, 140}, y[4] = {50, 50, 70, 70};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i * 6], x[i], 1e-3);
        EXPECT_NEAR(v[i * 6 + 1], y[i], 1e-3);
    }
}

}  // namespace
