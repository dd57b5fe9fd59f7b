// The script library "Math": trigonometry in degrees, elementary functions,
// min, max, swap, Bezier points and the process's 521-word generator.
#include "libraries/math/math_library.h"

#include <cmath>
#include <iterator>
#include <memory>

#include "common/floatconv.h"
#include "include/ivmvalue.h"
#include "include/service_libraries.h"
#include "platform/window/win.h"

namespace mathlib {
namespace {

// The one generator that the random functions and Generator share; null until it is made.
std::unique_ptr<common::Rand521>& State() {
    static std::unique_ptr<common::Rand521> s;
    return s;
}

// Makes a generator if a random function is called while none exists. Unlike CreateComponent it
// sets no seed.
common::Rand521& Gen() {
    if (!State()) State() = std::make_unique<common::Rand521>();
    return *State();
}

// Degrees to radians as the library has always done it: through a float.
double Radians(float degrees) { return static_cast<float>(static_cast<double>(degrees) * 3.1415927 / 180.0); }

// The angle is rounded to a float first, so right angles are not exact: Cos(90) gives about
// -4.4e-8 and not 0.
float Cos(float d) { return static_cast<float>(std::cos(Radians(d))); }
float Sin(float d) { return static_cast<float>(std::sin(Radians(d))); }
float Tan(float d) { return static_cast<float>(std::tan(Radians(d))); }
float Sqrt(float v) { return static_cast<float>(std::sqrt(static_cast<double>(v))); }
void SetSeed(int seed) { Gen().SetSeed(static_cast<uint32_t>(seed)); }
void SetSeedByCurrentTime() { Gen().SetSeed(static_cast<uint32_t>(platform::win::TickCount64())); }
// The top bit is masked off, which leaves 0 to 2147483647 and no negative result.
int Rand() { return static_cast<int>(Gen().Next() & 0x7FFFFFFFu); }
// Divides by 2 to the power 32. The final rounding to float can reach 1.0 for the largest values,
// so the upper end belongs to the range.
float RandF() { return static_cast<float>(static_cast<double>(Gen().Next()) * (1.0 / 4294967296.0)); }
int Min(int a, int b) { return a < b ? a : b; }
// A comparison with NaN is false, so MinF and MaxF both return b if either argument is NaN.
float MinF(float a, float b) { return b > a ? a : b; }
int Max(int a, int b) { return b < a ? a : b; }
float MaxF(float a, float b) { return b < a ? a : b; }
void Swap(int* a, int* b) {
    if (!a || !b) return;
    const int t = *a;
    *a = *b;
    *b = t;
}
void SwapF(float* a, float* b) {
    if (!a || !b) return;
    const float t = *a;
    *a = *b;
    *b = t;
}
int Abs(int a) { return a < 0 ? -a : a; }
float AbsF(float a) { return static_cast<float>(std::fabs(static_cast<double>(a))); }
float Atan(float v) { return static_cast<float>(std::atan(static_cast<double>(v))); }
float Atan2(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }
float Pow(float b, float e) { return static_cast<float>(std::pow(static_cast<double>(b), static_cast<double>(e))); }
float Log(float v) { return static_cast<float>(std::log(static_cast<double>(v))); }
float Log10(float v) { return static_cast<float>(std::log10(static_cast<double>(v))); }
int Ceil(float v) { return FloatToIntX86(static_cast<float>(std::ceil(static_cast<double>(v)))); }

// BezierPoint writes through its pointers unchecked, so it gets locals here. The script's x and y
// may be null and are changed only on success.
bool BezierCurve(native::IntArray xs, native::IntArray ys, int count, float t, int* x, int* y) {
    int px = 0, py = 0;
    const bool ok = BezierPoint(xs.value, ys.value, count, t, &px, &py);
    if (ok) {
        if (x) *x = px;
        if (y) *y = py;
    }
    return ok;
}

// Repeated squaring in float, as the weights have always been formed.
float PowerF(float base, int e) {
    float result = 1.0f;
    while (e > 0) {
        if (e & 1) result *= base;
        base *= base;
        e >>= 1;
    }
    return result;
}

// n over i, exactly while it fits the extended mantissa (up to 66 control points),
// then to extended precision.
long double Binomial(int n, int i) {
    if (i < 0 || i > n) return 0;
    // Both choices give the same coefficient, and the smaller i needs fewer steps.
    if (i > n - i) i = n - i;
    long double c = 1;
    // Multiplying before dividing keeps each step a whole number, since c is then itself a
    // binomial coefficient. For n = 5 and i = 2: 1 * 4 / 1 = 4, then 4 * 5 / 2 = 10.
    for (int k = 1; k <= i; ++k) c = c * static_cast<long double>(n - i + k) / static_cast<long double>(k);
    return c;
}

const NativeFunction kFunctions[] = {
    MOORVALE_NATIVE(Cos),   MOORVALE_NATIVE(Sin),     MOORVALE_NATIVE(Tan),   MOORVALE_NATIVE(Sqrt),
    MOORVALE_NATIVE(SetSeed), MOORVALE_NATIVE(SetSeedByCurrentTime), MOORVALE_NATIVE(Rand), MOORVALE_NATIVE(RandF),
    MOORVALE_NATIVE(Min),   MOORVALE_NATIVE(MinF),    MOORVALE_NATIVE(Max),   MOORVALE_NATIVE(MaxF),
    MOORVALE_NATIVE(Swap),  MOORVALE_NATIVE(SwapF),   MOORVALE_NATIVE(Abs),   MOORVALE_NATIVE(AbsF),
    MOORVALE_NATIVE(Atan),  MOORVALE_NATIVE(Atan2),   MOORVALE_NATIVE(Pow),   MOORVALE_NATIVE(Log),
    MOORVALE_NATIVE(Log10), MOORVALE_NATIVE(Ceil),    MOORVALE_NATIVE(BezierCurve),
};

bool Create(void*) { return CreateComponent(); }

}  // namespace

// Replaces any generator there is and seeds it with 0, so the random sequence starts the same way
// until the script sets another seed.
bool CreateComponent() {
    State() = std::make_unique<common::Rand521>();
    State()->SetSeed(0);
    return true;
}

void DestroyComponent() { State().reset(); }

// Only looks, while Gen would make a generator.
common::Rand521* Generator() { return State().get(); }

// The product is formed in long double and rounded to float once at the end. For n = 3, i = 1 and
// t = 0.25 it is 3 * 0.25 * 0.5625 = 0.421875.
float BezierWeight(int n, int i, float t) {
    const float u = 1.0f - t;
    return static_cast<float>(Binomial(n, i) * static_cast<long double>(PowerF(t, i)) *
                              static_cast<long double>(PowerF(u, n - i)));
}

bool BezierPoint(IVMArray* xs, IVMArray* ys, int count, float t, int* x, int* y) {
    // With a count of 0 the arrays are not looked at and may be null; the loop makes no pass and
    // the result is the point (0, 0) with true.
    if (count > 0 && (!xs || !ys || xs->GetNumof() < count || ys->GetNumof() < count)) return false;
    const int n = count - 1;
    float sx = 0, sy = 0;
    for (int i = 0; i <= n; ++i) {
        // The casts rely on arrays of 32-bit integers.
        auto* ex = static_cast<const int32_t*>(xs->GetElement(i));
        auto* ey = static_cast<const int32_t*>(ys->GetElement(i));
        // x and y are written after the loop, so a failure here leaves them as they were.
        if (!ex || !ey) return false;
        const float w = BezierWeight(n, i, t);
        sx += static_cast<float>(*ex) * w;
        sy += static_cast<float>(*ey) * w;
    }
    *x = FloatToIntX86(sx);
    *y = FloatToIntX86(sy);
    return true;
}

}  // namespace mathlib

const ComponentDescriptor kMathComponent{
    .name = "Math",
    .create = mathlib::Create,
    .release = mathlib::DestroyComponent,
};

const NativeLibrary kMathLibrary{"Math", mathlib::kFunctions, std::size(mathlib::kFunctions)};
