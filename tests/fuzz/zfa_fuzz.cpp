// The packed-archive reader, from a real file so entry loads run too. The
// first byte picks the input's shape: odd, the bytes are the whole archive;
// even, they are an entry table, wrapped in an honest header and deflated,
// so the record parser sees far more than random streams that never inflate.
#include <stdlib.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "resources/zfa/zfa_loader.h"

namespace {
void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An absolute path: the current directory stays where the corpus is named from.
    static const std::string path = [] {
        char tmpl[] = "/tmp/moorvale-zfafuzz-XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        return std::string(tmpl) + "/fuzz.zfa";
    }();
    if (size < 1) return 0;
    std::vector<uint8_t> file;
    if (data[0] & 1) {
        file.assign(data + 1, data + size);
    } else {
        // Table = the rest, entry count from its first two bytes, the same bytes again as data.
        const uint8_t* table = data + 1;
        const size_t n = size - 1;
        uLongf packedLen = compressBound(uLong(n));
        std::vector<uint8_t> packed(packedLen);
        if (compress2(packed.data(), &packedLen, table, uLong(n), 1) != Z_OK) return 0;
        packed.resize(packedLen);
        file.assign(44, 0);
        std::memcpy(file.data() + 8, "VelqArch", 8);
        Put32(file, 16, 1);
        Put32(file, 20, 1);
        Put32(file, 24, uint32_t(44 + packed.size()));
        Put32(file, 32, uint32_t(16 + packed.size()));
        Put32(file, 36, uint32_t(n));
        Put32(file, 40, n >= 4 ? uint32_t(table[0] | table[1] << 8) : 1);
        file.insert(file.end(), packed.begin(), packed.end());
        file.insert(file.end(), data + 1, data + size);  // something for the entries to point into
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (!file.empty()) std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    IZFALoader* z = zfaloader::CreateInterface(IID_ZFALoader);
    if (z->Open(path.c_str())) {
        const int32_t n = z->GetCount();
        for (int32_t i = 0; i < n && i < 64; ++i) {
            const char* name = z->GetNameByIndex(i);
            if (IMemory* m = z->LoadByName(name)) m->Release();
            if (IMemory* m = z->LoadByNumber(z->GetNumberByIndex(i))) m->Release();
        }
        z->IsRebuilt();
    }
    z->Release();
    return 0;
}
