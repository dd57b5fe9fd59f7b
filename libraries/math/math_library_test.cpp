// Bezier points against exact rational arithmetic.
#include "libraries/math/math_library.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An integer array in memory with just enough behaviour for BezierPoint, which asks for GetNumof
// and GetElement. The methods that would change the array refuse.
class Ints final : public IVMArray {
public:
    explicit Ints(std::vector<int32_t> v) : v_(std::move(v)) {}
    int GetType() override { return 10; }
    const char* GetStructName() override { return nullptr; }
    int GetNumof() override { return static_cast<int>(v_.size()); }
    int GetRank() override { return 1; }
    void* GetElement(int i) override { return i >= 0 && i < GetNumof() ? &v_[static_cast<size_t>(i)] : nullptr; }
    bool Set(int, const void*) override { return false; }
    bool Alloc(const int*, int) override { return false; }
    bool Realloc(const int*, int) override { return false; }
    bool Free() override { return false; }

private:
    std::vector<int32_t> v_;
};

// The curve at t = k / 2^m as an exact fraction, truncated toward zero.
int64_t Exact(const std::vector<int32_t>& xs, int k, int m) {
    const int n = static_cast<int>(xs.size()) - 1;
    __int128 sum = 0, binom = 1;
    for (int i = 0; i <= n; ++i) {
        // Multiplied before it is divided, so that no remainder is lost: for n = 3 the values are
        // 1, 3, 3, 1.
        if (i > 0) binom = binom * (n - i + 1) / i;
        __int128 term = binom * xs[static_cast<size_t>(i)];
        for (int j = 0; j < i; ++j) term *= k;
        for (int j = 0; j < n - i; ++j) term *= ((1 << m) - k);
        sum += term;
    }
    __int128 den = 1;
    for (int j = 0; j < n * m; ++j) den *= 2;
    return static_cast<int64_t>(sum / den);
}

TEST(Bezier, MatchesExactRationalsAlsoBeyondThirteenPoints) {
    struct Case {
        std::vector<int32_t> xs;
        int k, m;  // t = k / 2^m
        // The cases with 13 or more points allow 1, because float rounding can carry the sum
        // across a whole number before it is cut.
        int tolerance;
    } cases[] = {
        {{0, 100, 200, 300}, 1, 2, 0},
        {{0, 1000, -1000, 500}, 3, 3, 0},
        {{7}, 1, 1, 0},
        {std::vector<int32_t>(13, 640), 1, 1, 1},
        {std::vector<int32_t>(16, 1000), 1, 1, 1},  // 15! overflows 32 bits: exact weights still sum to 1
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60000}, 3, 2, 1},
    };
    for (const Case& c : cases) {
        // Both axes get the same values, so x and y have to come out equal.
        Ints xs(c.xs), ys(c.xs);
        // A small k over a power of two is exact in float, so t adds no error of its own.
        const float t = static_cast<float>(c.k) / static_cast<float>(1 << c.m);
        int x = 0, y = 0;
        ASSERT_TRUE(mathlib::BezierPoint(&xs, &ys, static_cast<int>(c.xs.size()), t, &x, &y));
        EXPECT_NEAR(x, Exact(c.xs, c.k, c.m), c.tolerance) << c.xs.size() << " points at t " << t;
        EXPECT_EQ(x, y);
    }
}

TEST(Bezier, CountZeroShortArraysAndMissingArrays) {
    Ints two({1, 2});
    // Starting at 9 shows that a count of 0 really writes zeros.
    int x = 9, y = 9;
    EXPECT_TRUE(mathlib::BezierPoint(&two, &two, 0, 0.5f, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Three points are asked of arrays that hold two.
    EXPECT_FALSE(mathlib::BezierPoint(&two, &two, 3, 0.5f, &x, &y));
    EXPECT_FALSE(mathlib::BezierPoint(nullptr, &two, 2, 0.5f, &x, &y));
}

}  // namespace
