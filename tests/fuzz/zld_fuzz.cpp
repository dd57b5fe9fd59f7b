// ZLD volume A: link map, pointer table and entry heads, read from a real file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "resources/zld/zld_loader.h"

// Writes each input over the same GameWA.ZLD in a folder made once per process, then opens it
// through a newly created component and walks the entries of file set 1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string dir = [] {
        char tmpl[] = "/tmp/moorvale-zldfuzz-XXXXXX";
        std::string d = mkdtemp(tmpl);
        if (chdir(d.c_str()) != 0) std::abort();
        return d;
    }();
    std::FILE* f = std::fopen("GameWA.ZLD", "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    zldloader::CreateComponent();
    auto* m = static_cast<IZLDFileManager3*>(zldloader::GetInterface(IID_ZLDFileManager3));
    if (IZLDFile2* set = m ? m->GetFile(1) : nullptr) {
        int32_t n = set->GetCount();
        // Links are tried from 1 and stop at 63, so a large count in the input cannot make a run
        // long.
        for (int32_t l = 1; l < n && l < 64; ++l) {
            if (IMemory* mem = set->Load(l)) mem->Release();
            set->GetName(l);
            set->GetTime(l);
        }
    }
    // The manager is released before the component that supplied it is destroyed.
    if (m) m->Release();
    zldloader::DestroyComponent();
    return 0;
}
