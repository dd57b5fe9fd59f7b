// Feeds arbitrary bytes, stamped with the PNG signature, through the image decoder.
#include "tests/fuzz/decode_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kMagic[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return DecodeStamped(data, size, kMagic, sizeof kMagic);
}
