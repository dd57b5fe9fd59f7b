// Feeds arbitrary bytes, stamped with the ZJP magic, through the image decoder.
#include "tests/fuzz/decode_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kMagic[] = {'Z', 'J', 'P'};
    return DecodeStamped(data, size, kMagic, sizeof kMagic);
}
