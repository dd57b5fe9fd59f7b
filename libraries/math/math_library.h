#pragma once
// The Math library's state and the pieces its tests look at.
#include <cstdint>

#include "common/rand521.h"
#include "include/ivmvalue.h"

namespace mathlib {

bool CreateComponent();
void DestroyComponent();
common::Rand521* Generator();  // null before CreateComponent

// The point of the curve through count control points at t; false when an
// array is shorter than count or an element cannot be read.
bool BezierPoint(IVMArray* xs, IVMArray* ys, int count, float t, int* x, int* y);
// The weight of control point i of n + 1 at t, as a float.
float BezierWeight(int n, int i, float t);

}  // namespace mathlib
