#pragma once
// zlib helpers for readers of stored streams.
#include <cstddef>
#include <cstdint>

// Deflate's best ratio is about 1032:1, so a stored size above this bound
// cannot be honest; readers refuse it before allocating.
inline bool UnpackedSizePlausible(uint64_t unpacked, uint64_t packed) {
    return unpacked <= 1032 * packed + 64;
}

// Inflates one zlib stream that must fill dst exactly: a stream that ends
// early, runs long, or fails its checksum is refused.
bool InflateExact(void* dst, size_t dstLen, const void* src, size_t srcLen);

// Inflates one complete zlib stream into at most dstLen bytes; *produced
// tells how many it filled. A stream that needs more room, is cut short or
// fails its checksum is refused.
bool InflateUpTo(void* dst, size_t dstLen, const void* src, size_t srcLen, size_t* produced);
