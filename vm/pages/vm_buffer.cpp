/*
 * Slow paths of the two page buffers: a request that does not fit adds itself to the capacity, and
 * a failed one changes nothing.
 */
#include "vm/pages/vm_buffer.h"

#include <cstdlib>

namespace orvanevm {

bool VMByteBuffer::SetLengthSlow(uint64_t n) {
    if (n > kMaxBlockBytes) return false;
    if (n >= capacity) {
        uint64_t grown = uint64_t{capacity} + n;
        // With capacity 4, a request for 5 grows the block to 9 bytes. At the cap nothing is left
        // to grow, and a full block is kept as it is.
        if (grown > kMaxBlockBytes) grown = kMaxBlockBytes;
        if (grown > capacity || data == nullptr) {
            // realloc of 0 bytes may answer null; keep at least one byte.
            void* p = std::realloc(data, grown ? grown : 1);
            if (!p) return false;
            data = static_cast<uint8_t*>(p);
            capacity = static_cast<uint32_t>(grown);
        }
    }
    size = static_cast<uint32_t>(n);
    return true;
}

void VMByteBuffer::Free() {
    std::free(data);
    data = nullptr;
    size = 0;
    capacity = 0;
}

bool VMWordBuffer::SetLengthSlow(uint64_t n) {
    if (n * 4 > kMaxBlockBytes) return false;
    if (capacity < n) {
        // Capacity 2 and a request for 3 words give room for 5, or 20 bytes.
        uint64_t grown = uint64_t{capacity} + n;
        if (grown * 4 > kMaxBlockBytes) grown = kMaxBlockBytes / 4;
        void* p = std::realloc(data, grown * 4);
        if (!p) return false;
        data = static_cast<int32_t*>(p);
        capacity = static_cast<uint32_t>(grown);
    }
    length = static_cast<uint32_t>(n);
    return true;
}

void VMWordBuffer::Free() {
    std::free(data);
    data = nullptr;
    length = 0;
    capacity = 0;
}

}  // namespace orvanevm
