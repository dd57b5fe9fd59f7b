#pragma once
// Float to int as the x86 truncating conversion does it: toward zero, and
// INT_MIN for NaN and for anything outside the int range. Never undefined.
#include <emmintrin.h>
#include <cstdint>

inline int32_t FloatToIntX86(float x) { return _mm_cvttss_si32(_mm_set_ss(x)); }
inline int32_t DoubleToIntX86(double x) { return _mm_cvttsd_si32(_mm_set_sd(x)); }
