#pragma once
// Processor extension tests. MOORVALE_CPU=scalar|mmx|sse|sse2|avx2 caps what
// they report, process-wide, so every code path can be exercised on one machine.
namespace cpu {

bool IsMMXSupported();
bool IsSSESupported();
bool IsSSE2Supported();
// AVX2 with the operating system saving the wide registers.
bool IsAVX2Supported();

}  // namespace cpu
