// Feeds arbitrary bytes to the source window's text handling as a loaded
// source text: cut into lines, scanned for comments (the ranges stay inside
// the block, in order, and the bisecting lookup agrees with the plain pass at
// every byte), and split into value-tip lines no longer than their buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "debugger/analysis/source_debugger.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    dbgkit::CTextMemory text;
    if (!text.Alloc(int32_t(size + 1))) return 0;
    std::memcpy(text.GetBuffer(), data, size);
    text.BuildLines();
    const char* begin = reinterpret_cast<const char*>(text.GetBuffer());
    const char* end = begin + text.GetSize();
    const auto ranges = dpanalysis::BuildCommentRanges(begin, end);
    const char* last = begin;
    for (const auto& r : ranges) {
        if (r.first < last || r.second <= r.first || r.second > end) __builtin_trap();
        last = r.second;
    }
    for (const char* p = begin; p <= end; ++p)
        if (dpanalysis::InCommentRanges(ranges, p) != dpanalysis::InCommentRangesLinear(ranges, p)) __builtin_trap();
    for (const std::string& line : dpanalysis::SplitBalloonLines(std::string(reinterpret_cast<const char*>(data), size)))
        if (line.size() >= dpanalysis::kBalloonLineBuffer) __builtin_trap();
    return 0;
}
