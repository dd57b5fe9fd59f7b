#include "common/cpu.h"

#include <cpuid.h>

#include <cstdlib>
#include <cstring>

namespace cpu {
namespace {

// 0 scalar, 1 MMX, 2 SSE, 3 SSE2, 4 AVX2; read each call, like the hardware query.
int Cap() {
    const char* v = std::getenv("MOORVALE_CPU");
    if (!v) return 4;
    if (std::strcmp(v, "scalar") == 0) return 0;
    if (std::strcmp(v, "mmx") == 0) return 1;
    if (std::strcmp(v, "sse") == 0) return 2;
    if (std::strcmp(v, "sse2") == 0) return 3;
    return 4;
}

// x86-64 always has CPUID, so the identification-flag probe of 32-bit
// processors is not needed.
bool Leaf1Edx(int bit) {
    unsigned a, b, c, d;
    if (__get_cpuid_max(0, nullptr) < 1) return false;
    __cpuid(1, a, b, c, d);
    return (d >> bit) & 1;
}

bool HasAVX2() {
    unsigned a, b, c, d;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid(1, a, b, c, d);
    const bool osxsave = (c >> 27) & 1, avx = (c >> 28) & 1;
    if (!osxsave || !avx) return false;
    unsigned lo, hi;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    if ((lo & 6) != 6) return false;  // the OS keeps XMM and YMM state
    __cpuid_count(7, 0, a, b, c, d);
    return (b >> 5) & 1;
}

}  // namespace

bool IsMMXSupported() { return Cap() >= 1 && Leaf1Edx(23); }
bool IsSSESupported() { return Cap() >= 2 && Leaf1Edx(25); }
bool IsSSE2Supported() { return Cap() >= 3 && Leaf1Edx(26); }
bool IsAVX2Supported() { return Cap() >= 4 && IsSSE2Supported() && HasAVX2(); }

}  // namespace cpu
