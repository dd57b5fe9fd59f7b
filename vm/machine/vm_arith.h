#pragma once
// The machine's integer and float rules. Ints wrap; division by zero and
// INT_MIN / -1 give defined results instead of trapping; shift counts are
// taken mod 32. Floats are computed in double and rounded once to single.
#include <bit>
#include <cstdint>

#include "common/floatconv.h"

namespace orvanevm::arith {

inline int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t Mul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
inline int32_t Neg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
// INT_MIN / -1 wraps to INT_MIN, as the two's-complement quotient would.
inline int32_t Div(int32_t a, int32_t b) { return b == 0 ? 0 : b == -1 ? Neg(a) : a / b; }
inline int32_t Mod(int32_t a, int32_t b) { return (b == 0 || b == -1) ? 0 : a % b; }
inline int32_t Shl(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) << (b & 31)); }
inline int32_t Sar(int32_t a, int32_t b) { return a >> (b & 31); }

inline float F(int32_t bits) { return std::bit_cast<float>(bits); }
inline int32_t Bits(float f) { return std::bit_cast<int32_t>(f); }
inline int32_t FAdd(int32_t x, int32_t y) { return Bits(static_cast<float>(double(F(x)) + double(F(y)))); }
inline int32_t FSub(int32_t x, int32_t y) { return Bits(static_cast<float>(double(F(x)) - double(F(y)))); }
inline int32_t FMul(int32_t x, int32_t y) { return Bits(static_cast<float>(double(F(x)) * double(F(y)))); }
// A divisor that compares equal to zero (either sign) gives +0.0.
inline int32_t FDiv(int32_t x, int32_t y) {
    return F(y) == 0.0f ? Bits(0.0f) : Bits(static_cast<float>(double(F(x)) / double(F(y))));
}
inline int32_t FNeg(int32_t x) { return static_cast<int32_t>(static_cast<uint32_t>(x) ^ 0x80000000u); }
inline int32_t IToF(int32_t a) { return Bits(static_cast<float>(a)); }
inline int32_t FToI(int32_t x) { return FloatToIntX86(F(x)); }

}  // namespace orvanevm::arith
