// Feeds arbitrary bytes, stamped with the QNT magic, through the image decoder.
#include "tests/fuzz/decode_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char kMagic[] = "QNT";
    return DecodeStamped(data, size, kMagic, sizeof kMagic - 1);
}
