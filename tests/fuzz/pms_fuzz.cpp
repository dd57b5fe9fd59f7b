// Feeds arbitrary bytes, stamped with the PM magic, through the image decoder.
#include <cstdint>
#include <cstring>
#include <vector>

#include "cgimage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        surfacefactory::CreateComponent();
        decodecg::CreateComponent();
        return true;
    }();
    (void)ready;
    static const char kMagic[] = "PM";
    if (size == 0 || size > 0x7FFFFFFF) return 0;
    std::vector<uint8_t> buf(data, data + size);
    std::memcpy(buf.data(), kMagic, size < sizeof kMagic - 1 ? size : sizeof kMagic - 1);
    ICGSurface* s = decodecg::GetDecoder()->Decode(buf.data(), int32_t(buf.size()));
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
