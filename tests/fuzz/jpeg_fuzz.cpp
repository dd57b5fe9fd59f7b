// Feeds arbitrary bytes, stamped with a JFIF start (the segment length keeps the rest inside it), through the image decoder.
#include "tests/fuzz/decode_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kMagic[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0};
    return DecodeStamped(data, size, kMagic, sizeof kMagic);
}
