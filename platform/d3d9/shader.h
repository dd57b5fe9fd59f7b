#pragma once
// The device runs one pixel program, natively: the presenter's bicubic scaling.
// Its byte code is this small image; CreatePixelShader accepts nothing else.
#include <cstddef>
#include <cstdint>

namespace d3d9 {

// Version token of pixel shader 3.0, a comment naming the program, the end token.
inline constexpr uint32_t kScalingShaderCode[] = {
    0xFFFF0300u, 0x0003FFFEu, 0x4C56524Du /* "MRVL" */, 0x42554342u /* "BCUB" */, 0x00000001u, 0x0000FFFFu,
};

inline bool IsScalingShader(const void* code, size_t bytes) {
    if (bytes != sizeof kScalingShaderCode) return false;
    const auto* p = static_cast<const unsigned char*>(code);
    const auto* q = reinterpret_cast<const unsigned char*>(kScalingShaderCode);
    for (size_t i = 0; i < bytes; ++i)
        if (p[i] != q[i]) return false;
    return true;
}

}  // namespace d3d9
