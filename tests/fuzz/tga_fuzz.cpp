// Feeds arbitrary bytes, ending in a TGA 2.0 footer signature, through the image decoder.
#include <cstdint>
#include <cstring>
#include <vector>

#include "cgimage.h"

namespace {

[[maybe_unused]] void StampFront(std::vector<uint8_t>* buf, const uint8_t* magic, size_t n) {
    std::memcpy(buf->data(), magic, buf->size() < n ? buf->size() : n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        surfacefactory::CreateComponent();
        decodecg::CreateComponent();
        return true;
    }();
    (void)ready;
    if (size == 0 || size > 0x7FFFFFFF) return 0;
    std::vector<uint8_t> buf(data, data + size);
    // The signature and its NUL end the file, as the format detection wants.
    static const char kSig[] = "TRUEVISION-XFILE.";
    if (buf.size() >= sizeof kSig) std::memcpy(buf.data() + buf.size() - sizeof kSig, kSig, sizeof kSig);
    const std::vector<uint8_t> before = buf;
    ICGSurface* s = decodecg::GetDecoder()->Decode(buf.data(), int32_t(buf.size()));
    if (buf != before) __builtin_trap();  // the caller's bytes must stay as they were
    if (s) {
        // Touch the corners: a wrong size shows as an access outside.
        volatile uint8_t sum = 0;
        const int w = s->GetWidth(), h = s->GetHeight();
        for (int y : {0, h - 1})
            for (int x : {0, w - 1}) sum = uint8_t(sum + s->GetPixelAddress(x, y)[3]);
        s->Release();
    }
    return 0;
}
