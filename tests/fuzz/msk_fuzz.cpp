// The read-flag file loader, for games of several message counts, and the
// image written back from what it loaded.
#include <cstdint>
#include <string>
#include <vector>

#include "libraries/msgskip/msk_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    for (int32_t count : {0, 1, 8, 9, 20, 100000}) {
        std::vector<uint8_t> bits((size_t(count) + 7) / 8, 0);
        std::string identity;
        if (msgskip::ParseMskFile(file, count, &bits, &identity)) msgskip::BuildMskFile(identity, count, bits);
    }
    return 0;
}
