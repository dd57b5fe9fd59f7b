// The value-file reader: header check, then reads of every kind in an order
// chosen by the input's last byte.
#include <cstdint>
#include <string>
#include <vector>

#include "libraries/vsfile/vsfile_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t order = size ? data[size - 1] : 0;
    vsfile::CValueReader r;
    if (!r.Open(std::vector<uint8_t>(data, data + size))) return 0;
    for (int i = 0; i < 4096; ++i) {
        uint8_t b;
        int32_t v;
        float f;
        std::string s;
        bool ok = false;
        switch ((order >> (2 * (i % 4))) & 3) {
        case 0: ok = r.ReadByte(&b); break;
        case 1: ok = r.ReadInt(&v); break;
        case 2: ok = r.ReadFloat(&f); break;
        case 3: ok = r.ReadString(&s); break;
        }
        (void)ok;
    }
    return 0;
}
