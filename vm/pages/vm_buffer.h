#pragma once
// The two growable blocks that pages and the page manager are made of.
// Sizes are 32-bit, as the save formats store them; growth is computed in
// 64 bits and capped so that no request can wrap.
#include <cstdint>

namespace orvanevm {

// Largest block one page may hold (bytes). Far above what a script of the
// 32-bit era could allocate, far below where 32-bit sizes would wrap.
inline constexpr uint64_t kMaxBlockBytes = uint64_t{1} << 30;

// Bytes of a page. A request at or above the capacity grows the capacity by
// the request, so repeated small growth reallocates rarely.
struct VMByteBuffer {
    uint8_t* data = nullptr;
    uint32_t size = 0;      // bytes in use
    uint32_t capacity = 0;  // bytes allocated; never shrinks

    // false (nothing changed) when n is above the cap or memory runs out.
    bool SetLength(uint64_t n) {
        if (n < capacity) {  // the common case stays inline
            size = static_cast<uint32_t>(n);
            return true;
        }
        return SetLengthSlow(n);
    }
    bool SetLengthSlow(uint64_t n);
    void Free();
};

// 32-bit words: member type lists and the free-number stack.
struct VMWordBuffer {
    int32_t* data = nullptr;
    uint32_t length = 0;
    uint32_t capacity = 0;

    bool SetLength(uint64_t n) {
        if (n <= capacity) {
            length = static_cast<uint32_t>(n);
            return true;
        }
        return SetLengthSlow(n);
    }
    bool SetLengthSlow(uint64_t n);
    bool PushBack(int32_t v) {
        if (length < capacity) {
            data[length++] = v;
            return true;
        }
        if (!SetLengthSlow(uint64_t{length} + 1)) return false;
        data[length - 1] = v;
        return true;
    }
    void Free();
};

}  // namespace orvanevm
