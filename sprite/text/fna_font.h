#pragma once
// The game's bitmap font file ("<code>Font.fnl"): for each font and size one
// zlib-packed 1-bit image per Shift-JIS character, drawn at four times the
// output size, rows bottom first, most significant bit first.
#include <cstdint>
#include <string>
#include <vector>

#include "base/fileutil.h"
#include "include/compress.h"
#include "include/ref.h"

namespace dravel {

// The largest glyph image accepted (bytes once unpacked); a bigger claim in
// the file fails that glyph.
inline constexpr int64_t kMaxFnaGlyphBytes = int64_t(16) << 20;

struct FnaGlyphRecord {
    uint16_t width;   // W4, raster pixels
    uint32_t offset;  // absolute file position of its zlib stream
    uint32_t packed;  // length of that stream
};

struct FnaSizeRecord {
    int32_t heightKey;  // glyph height in raster pixels (size x 4)
    int32_t descent;    // raster pixels
    std::vector<FnaGlyphRecord> glyphs;
};

// Dense index of a character code (one byte, or lead x 256 + trail); -1: no glyph.
int32_t FnaGlyphIndex(int32_t code);
// Row length in bytes of a glyph W4 pixels wide: whole bytes raised to whole 4-byte words.
inline int32_t FnaRowBytes(int32_t w4) { return (((w4 + 7) >> 3) + 3) & ~3; }

class FnaFont {
public:
    FnaFont() = default;
    ~FnaFont() { Close(); }
    FnaFont(const FnaFont&) = delete;
    FnaFont& operator=(const FnaFont&) = delete;

    // Opens the file and reads its table. A failure after the open leaves the
    // file open (with what was parsed), so the renderer does not try again.
    bool Load(const std::string& path);
    bool ReadGlyph(int font, int heightKey, int code, int* width, int* descent, std::vector<uint8_t>* rows);
    bool GetDescent(int font, int heightKey, int* descent);
    bool GetGlyphWidth(int font, int heightKey, int code, int* width);
    void Close();
    bool IsOpen() const { return file_.IsOpen(); }

    const std::vector<std::vector<FnaSizeRecord>>& Fonts() const { return fonts_; }

private:
    const FnaSizeRecord* FindSize(int font, int heightKey) const;
    const FnaGlyphRecord* FindGlyph(int font, int heightKey, int code, const FnaSizeRecord** size) const;
    bool ParseTable(const std::vector<uint8_t>& table);

    base::CFileReader file_;
    std::vector<std::vector<FnaSizeRecord>> fonts_;
    Ref<IDecompressor> decompressor_;
};

}  // namespace dravel
