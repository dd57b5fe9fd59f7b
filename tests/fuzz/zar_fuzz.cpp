// Feeds arbitrary bytes to the ZAR reader as an archive file, then loads
// every entry it indexed.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "archiveloader/zar_memory.h"
#include "archiveloader/zar_archive.h"
#include "archiveloader/zar_test_support.h"

namespace {

const std::string& ArchivePath() {
    static const std::string path = [] {
        static zartest::TempDir dir;  // one file per process, rewritten per input
        return dir / "fuzz.zar";
    }();
    return path;
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = ArchivePath();
    if (!WriteFile(path, data, size)) return 0;
    zartest::TestSupplier supplier;
    {
        zarloader::ZARArchive archive;
        if (archive.Read(path, &supplier)) {
            int loads = 0;
            for (const auto& [name, entry] : archive.Index()) {
                if (!archive.Exists(name)) __builtin_trap();
                if (IMemory* m = archive.Load(name)) {
                    if (m->GetSize() > 0 && !m->GetBuffer()) __builtin_trap();
                    m->Release();
                }
                if (++loads == 64) break;
            }
        } else if (!archive.Index().empty() || !archive.Path().empty()) {
            __builtin_trap();  // a failed read must leave the archive empty
        }
    }
    if (supplier.live != 0 || zarloader::LiveObjectCount() != 0) __builtin_trap();
    return 0;
}
