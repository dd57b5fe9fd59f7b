// Feeds arbitrary bytes, stamped with the PM magic, through the image decoder.
#include "tests/fuzz/decode_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char kMagic[] = "PM";
    return DecodeStamped(data, size, kMagic, sizeof kMagic - 1);
}
