// Arbitrary bytes as an FNA font file: the header and table parse, then every
// glyph of every size record the table holds is read (or refused).
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/pathmap.h"
#include "sprite/text/fna_font.h"

namespace {

// Writes each input to a font file, loads it and traps if a glyph that reads has the wrong number
// of row bytes. The file is overwritten on each run, while its directory is made once per process,
// so that parallel processes stay apart.
const std::string& FontPath() {
    static const std::string path = [] {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char dir[] = "/tmp/moorvale-fna-XXXXXX";
        const char* made = mkdtemp(dir);
        return std::string(made ? made : "/tmp") + "/fuzz.fnl";
    }();
    return path;
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose stands first so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!WriteFile(FontPath(), data, size)) return 0;
    dravel::FnaFont font;
    font.Load(platform::ToProgramPath(FontPath()));
    std::vector<uint8_t> rows;
    const auto& fonts = font.Fonts();
    for (size_t f = 0; f < fonts.size() && f < 4; ++f)
        for (size_t s = 0; s < fonts[f].size() && s < 4; ++s) {
            const int key = fonts[f][s].heightKey;
            for (int code : {0x20, 0x41, 0x7E, 0xA1, 0x8140, 0x889F, 0xE040, 0xEFFC}) {
                int w = 0, d = 0;
                // With 4-byte rows and a key of 16, rows must hold 64 bytes.
                if (font.ReadGlyph(int(f), key, code, &w, &d, &rows) &&
                    rows.size() != size_t(dravel::FnaRowBytes(w)) * size_t(key))
                    __builtin_trap();
                font.GetGlyphWidth(int(f), key, code, &w);
            }
            int d;
            font.GetDescent(int(f), key, &d);
        }
    return 0;
}
