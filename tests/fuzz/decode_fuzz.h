#pragma once
// What every image-decoder fuzz target does: stamp the format's magic onto the
// input, decode it, check the caller's bytes stay as they were, and touch the
// image's corners so a wrong size shows as an access outside.
#include <cstdint>
#include <cstring>
#include <vector>

#include "include/cgimage.h"

inline int DecodeStamped(const uint8_t* data, size_t size, const void* magic, size_t magicSize, bool atEnd = false) {
    static const bool ready = [] {
        surfacefactory::CreateComponent();
        decodecg::CreateComponent();
        return true;
    }();
    (void)ready;
    if (size == 0 || size > 0x7FFFFFFF) return 0;
    std::vector<uint8_t> buf(data, data + size);
    if (!atEnd)
        std::memcpy(buf.data(), magic, buf.size() < magicSize ? buf.size() : magicSize);
    else if (buf.size() >= magicSize)
        std::memcpy(buf.data() + buf.size() - magicSize, magic, magicSize);
    const std::vector<uint8_t> before = buf;
    ICGSurface* s = decodecg::GetDecoder()->Decode(buf.data(), int32_t(buf.size()));
    if (buf != before) __builtin_trap();
    if (s) {
        volatile uint8_t sum = 0;
        const int w = s->GetWidth(), h = s->GetHeight();
        for (int y : {0, h - 1})
            for (int x : {0, w - 1}) sum = uint8_t(sum + s->GetPixelAddress(x, y)[3]);
        s->Release();
    }
    return 0;
}
