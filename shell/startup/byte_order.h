/*
 * Assembles little-endian values bytewise, independent of alignment and host order.
 */
#pragma once
#include <cstdint>

namespace startup {
inline uint32_t ReadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
}  // namespace startup
