// Feeds arbitrary bytes, ending in a TGA 2.0 footer signature, through the image decoder.
#include "tests/fuzz/decode_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The signature and its NUL end the file, as the format detection wants.
    static const char kSig[] = "TRUEVISION-XFILE.";
    return DecodeStamped(data, size, kSig, sizeof kSig, true);
}
