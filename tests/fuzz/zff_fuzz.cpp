// The movie-file decoder over arbitrary bytes, with the size field made honest
// half of the time so the copy and the unscrambling run.
#include <cstdint>
#include <cstring>
#include <vector>

#include "include/zff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    std::vector<uint8_t> buf(data, data + size);
    if (size >= 16 && (data[0] & 1)) {
        std::memcpy(buf.data(), "ZFF", 4);
        const uint32_t n = uint32_t(size);
        for (int i = 0; i < 4; ++i) buf[8 + size_t(i)] = uint8_t(n >> (8 * i));
    }
    const std::vector<uint8_t> before = buf;
    IDecodeZFF* d = decodezff::CreateInterface(IID_DecodeZFF);
    if (IMemory* m = d->Decode(buf.data(), int32_t(buf.size()))) {
        volatile uint8_t sum = 0;
        for (int32_t i = 0; i < m->GetSize(); ++i) sum = uint8_t(sum + m->GetBuffer()[i]);
        m->Release();
    }
    d->Release();
    if (buf != before) __builtin_trap();  // the input must never change
    return 0;
}
