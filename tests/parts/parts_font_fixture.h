#pragma once
// A rig with a small FNA font as the game's font file: font type 256, sizes
// 15, 16 and 24, every printable one-byte character and "あ" 10 pixels wide
// (a block of ink inset by one pixel left and right and two at top and bottom).
#include <string>
#include <vector>

#include "parts/text_sprite.h"
#include "sprite/text/glyph_cache.h"
#include "tests/fixtures/fna_writer.h"
#include "tests/support/parts_rig_test_support.h"

namespace parts_testing {

inline std::vector<std::string> BlockGlyph(int w4, int h4) {
    std::vector<std::string> rows(size_t(h4), std::string(size_t(w4), '.'));
    for (int y = 8; y < h4 - 8; ++y)
        for (int x = 4; x < w4 - 4; ++x) rows[size_t(y)][size_t(x)] = '#';
    return rows;
}

inline fixtures::FnaFileSpec SmallFont() {
    fixtures::FnaFileSpec spec;
    fixtures::FnaFontSpec font;
    for (int size : {15, 16, 24}) {
        fixtures::FnaSizeSpec s{size * 4, 8, 500, {}};
        const std::vector<uint8_t> rows = fixtures::FnaRows(BlockGlyph(40, size * 4), 40, size * 4);
        for (int code = 0x21; code <= 0x7E; ++code) s.glyphs.push_back({code - 0x20, 40, rows});
        s.glyphs.push_back({441, 40, rows});  // 0x82A0
        font.sizes.push_back(s);
    }
    spec.fonts.push_back(font);
    return spec;
}

class FontRig : public PartsRig {
protected:
    void SetUp() override {
        PartsRig::SetUp();
        const std::vector<uint8_t> bytes = fixtures::WriteFna(SmallFont());
        game_.Put("partsFont.fnl", std::string(bytes.begin(), bytes.end()));
        Manager().TextCache().Clear();
        Manager().TextCache().Renderer().SetFontPath("partsFont.fnl");
    }
    static fenna::TextStyle Style(int size = 16) {
        fenna::TextStyle s;
        s.fontType = 256;
        s.size = size;
        return s;
    }
    fenna::CTextSprite& Text(int part, int slot = 1) {
        return *static_cast<fenna::CTextSprite*>(List().GetSprite(part, slot, fenna::kKindText));
    }
    // Sprite n's record (null when it has none).
    dravel::Sprite* Sprite(int n) { return Manager().Current().Find(n); }
};

}  // namespace parts_testing
