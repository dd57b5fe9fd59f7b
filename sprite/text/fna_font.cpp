#include "sprite/text/fna_font.h"

#include <cstring>

#include "common/zlib_util.h"
#include "include/bytereader.h"

namespace dravel {

int32_t FnaGlyphIndex(int32_t code) {
    if (code >= 0x20 && code <= 0x7E) return code - 0x20;
    if (code >= 0xA1 && code <= 0xDF) return code - 0x42;
    const int32_t h = code >> 8, t = code & 0xFF;
    if (code < 0 || code > 0xFFFF) return -1;
    const bool low = t >= 0x40 && t <= 0x7E, high = t >= 0x80 && t <= 0xFC;
    if (h >= 0x81 && h <= 0x9F) {
        if (low) return h * 188 + t - 0x5E5E;
        if (high) return h * 188 + t - 0x5E5F;
    }
    if (h >= 0xE0 && h <= 0xEF) {
        if (low) return h * 188 + t - 0x8D5E;
        if (high) return h * 188 + t - 0x8D5F;
    }
    return -1;
}

void FnaFont::Close() {
    decompressor_ = nullptr;
    fonts_.clear();
    file_.Close();
}

bool FnaFont::Load(const std::string& path) {
    Close();
    if (!file_.Open(path)) return false;
    decompressor_ = Ref<IDecompressor>::Adopt(static_cast<IDecompressor*>(lomba::CreateInterface(IID_Decompressor)));
    if (!decompressor_) return false;
    uint8_t header[16];
    if (!file_.Read(header, sizeof header)) return false;
    // The magic is the NUL-terminated text "FNA" within its four bytes.
    if (std::memcmp(header, "FNA", 4) != 0) return false;
    if (LoadLE32(header + 4) != 0) return false;
    const uint32_t length = LoadLE32(header + 12);
    if (length < 4) return false;
    // The table cannot be longer than what follows the header.
    if (length > file_.GetSize() - file_.GetPosition()) return false;
    std::vector<uint8_t> table(length);
    if (!file_.Read(table.data(), length)) return false;
    return ParseTable(table);
}

// Records stay as they are read: a count that runs past the table ends the
// parse with what came before it.
bool FnaFont::ParseTable(const std::vector<uint8_t>& table) {
    ByteReader r(table.data(), table.size());
    int32_t fontCount;
    if (!r.ReadInt(&fontCount) || fontCount < 0) return false;
    for (int32_t f = 0; f < fontCount; ++f) {
        int32_t sizeCount;
        if (!r.ReadInt(&sizeCount) || sizeCount < 0) return false;
        fonts_.emplace_back();
        for (int32_t s = 0; s < sizeCount; ++s) {
            FnaSizeRecord size{};
            int32_t glyphCount;
            if (!r.ReadInt(&size.heightKey) || !r.ReadInt(&size.descent) || !r.ReadInt(&glyphCount) || glyphCount < 0)
                return false;
            // Ten bytes a record: a count the table cannot hold fails before any allocation.
            if (uint64_t(glyphCount) * 10 > r.Remaining()) return false;
            size.glyphs.resize(size_t(glyphCount));
            for (FnaGlyphRecord& g : size.glyphs)
                if (!r.ReadUInt16(&g.width) || !r.ReadUInt(&g.offset) || !r.ReadUInt(&g.packed)) return false;
            fonts_.back().push_back(std::move(size));
        }
    }
    return true;
}

const FnaSizeRecord* FnaFont::FindSize(int font, int heightKey) const {
    if (font < 0 || size_t(font) >= fonts_.size()) return nullptr;
    for (const FnaSizeRecord& s : fonts_[size_t(font)])
        if (s.heightKey == heightKey) return &s;
    return nullptr;
}

const FnaGlyphRecord* FnaFont::FindGlyph(int font, int heightKey, int code, const FnaSizeRecord** size) const {
    const FnaSizeRecord* s = FindSize(font, heightKey);
    if (!s) return nullptr;
    const int32_t index = FnaGlyphIndex(code);
    if (index < 0 || size_t(index) >= s->glyphs.size()) return nullptr;
    if (size) *size = s;
    return &s->glyphs[size_t(index)];
}

bool FnaFont::ReadGlyph(int font, int heightKey, int code, int* width, int* descent, std::vector<uint8_t>* rows) {
    const FnaSizeRecord* size = nullptr;
    const FnaGlyphRecord* g = FindGlyph(font, heightKey, code, &size);
    if (!g || !rows) return false;
    const uint64_t fileSize = file_.GetSize();
    if (g->offset >= fileSize || int32_t(g->packed) <= 0 || uint64_t(g->offset) + g->packed > fileSize) return false;
    // What the stream must inflate to, checked before anything is allocated:
    // a corrupt height key or width cannot ask for more than the stream could hold.
    if (heightKey <= 0) return false;
    const uint64_t unpacked = uint64_t(FnaRowBytes(g->width)) * uint64_t(heightKey);
    if (unpacked > uint64_t(kMaxFnaGlyphBytes) || !UnpackedSizePlausible(unpacked, g->packed)) return false;
    if (!file_.Seek(g->offset)) return false;
    std::vector<uint8_t> packed(g->packed);
    if (!file_.Read(packed.data(), g->packed)) return false;
    if (!decompressor_) return false;
    rows->assign(size_t(unpacked), 0);
    // The image fills its rows exactly: a stream that ends early or runs long fails the glyph.
    if (!InflateExact(rows->data(), rows->size(), packed.data(), packed.size())) return false;
    if (width) *width = g->width;
    if (descent) *descent = size->descent;
    return true;
}

bool FnaFont::GetDescent(int font, int heightKey, int* descent) {
    const FnaSizeRecord* s = FindSize(font, heightKey);
    if (!s) return false;
    if (descent) *descent = s->descent;
    return true;
}

bool FnaFont::GetGlyphWidth(int font, int heightKey, int code, int* width) {
    const FnaGlyphRecord* g = FindGlyph(font, heightKey, code, nullptr);
    if (!g) return false;
    if (width) *width = g->width;
    return true;
}

}  // namespace dravel
