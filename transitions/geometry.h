#pragma once
// Small numeric helpers of the transition effects: a two-dimensional array,
// 4x4 matrices used with row vectors (common/geometry.h), a 3x3 determinant and a segment crossing.
// Single precision throughout.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "common/geometry.h"

namespace viewtrans {

template <class T>
class Array2D {
public:
    // The 8-bit form accepts a width of 0 (rows of no elements); the others do not.
    bool Allocate(int height, int width) {
        if (height <= 0 || width < 0 || (width == 0 && sizeof(T) != 1)) return false;
        Release();
        const size_t count = size_t(height) * size_t(width);
        std::unique_ptr<T[]> block(new (std::nothrow) T[count ? count : 1]);
        std::unique_ptr<T*[]> rows(new (std::nothrow) T*[size_t(height)]);
        if (!block || !rows) return false;
        for (int i = 0; i < height; ++i) rows[i] = block.get() + size_t(i) * size_t(width);
        block_ = std::move(block);
        rows_ = std::move(rows);
        width_ = width;
        height_ = height;
        return true;
    }
    void Release() {
        rows_.reset();
        block_.reset();
        width_ = height_ = 0;
    }
    T* operator[](int row) const { return rows_[row]; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return !rows_; }

private:
    std::unique_ptr<T[]> block_;
    std::unique_ptr<T*[]> rows_;
    int width_ = 0, height_ = 0;
};

struct Vec2 {
    float x, y;
};
using common::Determinant3x3;
using common::kPi;
using common::Matrix4;
using common::MatrixRotationX;
using common::MatrixRotationY;
using common::Radians;
using common::Vec3;
using common::Vec3TransformCoord;
using common::Vec3TransformCoordInPlace;

// Where segment p..r crosses segment q..s; p when they are parallel or the
// crossing lies outside either.
Vec2 IntersectSegments(Vec2 p, Vec2 r, Vec2 q, Vec2 s);

}  // namespace viewtrans
