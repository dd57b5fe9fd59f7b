/*
 * Asks the running system for real values, so the tests check growth and ranges instead of exact
 * results.
 */
#include "base/sysutil.h"

#include <gtest/gtest.h>

#include <vector>

namespace base {

namespace {

TEST(SystemQueries, WorkingSetGrowsWithTouchedMemory) {
    int32_t before = GetWorkingSetMB();
    EXPECT_GT(before, 0);
    std::vector<char> big(64u << 20, 1);  // touched: resident
    // Half of the 64 MiB is enough, which leaves room for other memory being released meanwhile.
    EXPECT_GE(GetWorkingSetMB(), before + 32);
    EXPECT_EQ(big[12345], 1);
}

TEST(SystemQueries, LocalDateIsPlausible) {
    int32_t y, m, d, w;
    EXPECT_TRUE(GetLocalDate(&y, &m, &d, &w));
    EXPECT_GE(y, 2024);
    EXPECT_TRUE(m >= 1 && m <= 12);
    EXPECT_TRUE(d >= 1 && d <= 31);
    EXPECT_TRUE(w >= 0 && w <= 6);
}

}  // namespace

}  // namespace base
