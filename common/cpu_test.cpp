/*
 * Checks that MOORVALE_CPU lowers what the cpu queries report and cannot raise it above the
 * hardware. The variable belongs to the process and is read at each query, so a test sets it,
 * asks, and unsets it for whatever runs next.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "common/cpu.h"

TEST(Cpu, OverrideCapsTheReportedExtensions) {
    struct Case { const char* cap; bool mmx, sse, sse2; };
    const Case cases[] = {
        {"scalar", false, false, false},
        {"mmx", true, false, false},
        {"sse", true, true, false},
        {"sse2", true, true, true},
    };
    for (const auto& c : cases) {
        setenv("MOORVALE_CPU", c.cap, 1);
        EXPECT_EQ(cpu::IsMMXSupported(), c.mmx) << c.cap;
        EXPECT_EQ(cpu::IsSSESupported(), c.sse) << c.cap;
        EXPECT_EQ(cpu::IsSSE2Supported(), c.sse2) << c.cap;
    }
    unsetenv("MOORVALE_CPU");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(cpu::IsSSE2Supported());  // every x86-64 has SSE2
}

TEST(Cpu, AVX2OnlyUncappedAndWhereTheProcessorHasIt) {
    // The compiler's own probe gives the expected value, so the test holds with or without AVX2.
    const bool has = __builtin_cpu_supports("avx2");
    for (const char* cap : {"scalar", "mmx", "sse", "sse2"}) {
        setenv("MOORVALE_CPU", cap, 1);
        EXPECT_FALSE(cpu::IsAVX2Supported()) << cap;
    }
    setenv("MOORVALE_CPU", "avx2", 1);
    EXPECT_EQ(cpu::IsAVX2Supported(), has);
    unsetenv("MOORVALE_CPU");
    EXPECT_EQ(cpu::IsAVX2Supported(), has);
}
