// Arbitrary bytes as a movie for the SWF reader; half of the inputs get a
// plain header with an honest length so the tag loop is reached at once.
#include <cstdint>
#include <vector>

#include "include/compress.h"
#include "include/ref.h"
#include "parts/flash/swf_reader.h"
#include "platform/responder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static IDecompressor* z = static_cast<IDecompressor*>(lomba::CreateInterface(IID_Decompressor));
    std::vector<uint8_t> buf(data, data + size);
    if (size >= 8 && (data[0] & 1) && data[0] != 'C') {
        buf[0] = 'F';
        const uint32_t n = uint32_t(size);
        for (int i = 0; i < 4; ++i) buf[4 + size_t(i)] = uint8_t(n >> (8 * i));
    }
    fenna::SWFReader reader(z);
    reader.Parse(buf.data(), buf.size());
    size_t pixels = 0;
    for (const auto& t : reader.Tags())
        if (t->type == fenna::kTagDefineBitsLossless2) {
            const auto& b = static_cast<const fenna::CSWFTagDefineBitsLossless2&>(*t);
            if (b.pixels.size() != size_t(b.width) * b.height * 4) __builtin_trap();
            pixels += b.pixels.size();
        }
    (void)pixels;
    platform::responder::Reset();  // PlaceObject3 boxes would pile up
    return 0;
}
