#pragma once
// The key that scrambles the first 16 bytes of both streams of a ZJP image.
// Reader and test writers share this one definition: files made with another
// key do not read.
#include <cstddef>
#include <cstdint>

inline constexpr size_t kZJPScrambledBytes = 16;
inline constexpr uint8_t kZJPKey[kZJPScrambledBytes] = {0xD9, 0x62, 0xFD, 0x7A, 0x98, 0x4F, 0x36, 0x06,
                                                        0xD0, 0x37, 0x17, 0x70, 0xAF, 0xE2, 0xF6, 0x52};
