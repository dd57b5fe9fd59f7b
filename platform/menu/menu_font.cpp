/*
 * Turns CP932 menu text into blended pixels. Text is converted to UTF-8 and split into code
 * points, and each code point becomes a FreeType coverage bitmap that is cached by code point and
 * mixed into the canvas. Measuring and drawing walk the same path, measuring with a null canvas,
 * so a measured width equals the advance of the drawn text. One shared instance owns the face and
 * the cache and takes no lock, so calls must stay on one thread. When the face cannot be loaded,
 * measuring and drawing return 0.
 */
#include "platform/menu/menu_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/glyphs/glyphs.h"
#include "platform/textcodec.h"

namespace platform::menu {

// The rectangle is clipped to the canvas, so callers may pass one that hangs over an edge: x -3
// with w 10 paints columns 0 to 6.
void Canvas::Fill(int x, int y, int w, int h, uint32_t rgb) {
    const int l = std::max(x, 0), t = std::max(y, 0);
    const int r = std::min(x + w, width), b = std::min(y + h, height);
    // Alpha is forced to opaque. Stored as a little-endian word, 0xAARRGGBB gives the byte order
    // blue, green, red, alpha.
    const uint32_t px = rgb | 0xFF000000u;
    for (int yy = t; yy < b; ++yy) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(yy) * pitch);
        // The max keeps the range empty when nothing is visible. With x -10 and w 5, l is 0 and r
        // is -5, and a plain row + r would end before it starts.
        std::fill(row + l, row + std::max(l, r), px);
    }
}

void Canvas::Frame(int x, int y, int w, int h, uint32_t rgb) {
    Fill(x, y, w, 1, rgb);
    Fill(x, y + h - 1, w, 1, rgb);
    Fill(x, y, 1, h, rgb);
    Fill(x + w - 1, y, 1, h, rgb);
}

namespace {

// The face file: the text sprites' Gothic face, which fontconfig is asked
// for as a font that covers Japanese (their lookup tells stderr when none is
// installed).
std::string FindFontFile() { return GetFaceFile(kGothicFace); }

// UTF-8 to code points; a bad byte becomes U+FFFD.
uint32_t NextCodepoint(const std::string& s, size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The number of continuation bytes, read from the lead byte's high bits; -1 marks a byte that
    // cannot start a sequence.
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n == 0) {
        ++i;
        return c;
    }
    // The last continuation byte must lie inside the string. On failure only one byte is skipped,
    // so decoding picks up at the next byte and the callers' loops still advance.
    if (n < 0 || i + static_cast<size_t>(n) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for n of 1, 2 or 3. E3 81 82
    // gives 3, then 0xC1, then 0x3042.
    uint32_t cp = c & (0x3Fu >> n);
    for (int k = 1; k <= n; ++k) {
        const auto d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((d & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    i += static_cast<size_t>(n) + 1;
    return cp;
}

}  // namespace

MenuFont& MenuFont::Get() {
    static MenuFont font;
    return font;
}

// On failure face_ stays null, which is what Usable, Measure and Draw test.
MenuFont::MenuFont() {
    const std::string file = FindFontFile();
    FT_Library lib = nullptr;
    if (file.empty() || FT_Init_FreeType(&lib) != 0) return;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, file.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size_)) != 0) {
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(lib);
        std::fprintf(stderr, "moorvale: the menu font %s cannot be used\n", file.c_str());
        return;
    }
    library_ = lib;
    face_ = face;
    // FreeType gives metrics in 1/64 pixel, hence the shift by 6.
    ascent_ = static_cast<int>(face->size->metrics.ascender >> 6);
}

// The returned pointer holds only until a later call, because filling the cache to its limit
// clears it. A character that fails to load is not cached and yields null, which adds no width.
const MenuFont::Glyph* MenuFont::GlyphOf(uint32_t cp) {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return &it->second;
    auto* face = static_cast<FT_Face>(face_);
    if (!face || FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) return nullptr;
    if (glyphs_.size() >= 4096) glyphs_.clear();
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    Glyph out;
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    out.advance = static_cast<int>(g->advance.x >> 6);
    out.width = static_cast<int>(bm.width);
    out.rows = static_cast<int>(bm.rows);
    out.coverage.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.rows));
    // Copied row by row because the bitmap's pitch can differ from its width; coverage is packed
    // without padding.
    for (int row = 0; row < out.rows; ++row)
        for (int col = 0; col < out.width; ++col)
            out.coverage[static_cast<size_t>(row) * static_cast<size_t>(out.width) + static_cast<size_t>(col)] =
                bm.buffer[static_cast<ptrdiff_t>(row) * bm.pitch + col];
    return &glyphs_.emplace(cp, std::move(out)).first->second;
}

int MenuFont::DrawCodepoint(Canvas* c, int x, int baseline, uint32_t cp, uint32_t rgb) {
    const Glyph* g = GlyphOf(cp);
    if (!g) return 0;
    if (c) {
        // FreeType's top is the distance from the baseline up to the first row, while canvas y
        // grows downward, so it is subtracted.
        const int ox = x + g->left, oy = baseline - g->top;
        const uint32_t sr = (rgb >> 16) & 0xFF, sg = (rgb >> 8) & 0xFF, sb = rgb & 0xFF;
        for (int row = 0; row < g->rows; ++row) {
            const int yy = oy + row;
            if (yy < 0 || yy >= c->height) continue;
            for (int col = 0; col < g->width; ++col) {
                const int xx = ox + col;
                if (xx < 0 || xx >= c->width) continue;
                const uint32_t a = g->coverage[static_cast<size_t>(row) * static_cast<size_t>(g->width) + static_cast<size_t>(col)];
                if (!a) continue;
                uint8_t* p = c->pixels + static_cast<ptrdiff_t>(yy) * c->pitch + xx * 4;
                // Coverage weighs text against background: black text at coverage 128 over 240
                // gives 240 * 127 / 255 = 119.
                p[0] = static_cast<uint8_t>((sb * a + p[0] * (255 - a)) / 255);
                p[1] = static_cast<uint8_t>((sg * a + p[1] * (255 - a)) / 255);
                p[2] = static_cast<uint8_t>((sr * a + p[2] * (255 - a)) / 255);
                p[3] = 255;
            }
        }
    }
    return g->advance;
}

int MenuFont::Measure(std::string_view cp932) {
    if (!face_) return 0;
    const std::string u = Cp932ToUtf8(cp932);
    int w = 0;
    for (size_t i = 0; i < u.size();) w += DrawCodepoint(nullptr, 0, 0, NextCodepoint(u, i), 0);
    return w;
}

int MenuFont::MeasureFirst(std::string_view cp932, size_t* bytes) {
    if (cp932.empty()) {
        if (bytes) *bytes = 0;
        return 0;
    }
    const auto c = static_cast<unsigned char>(cp932[0]);
    // Bytes 0x81 to 0x9F and from 0xE0 up lead a two-byte character; half-width katakana between
    // them take one byte. A lead byte that ends the text counts as one byte, so substr stays in
    // range.
    const size_t n = ((c >= 0x81 && c <= 0x9F) || c >= 0xE0) && cp932.size() >= 2 ? 2 : 1;
    if (bytes) *bytes = n;
    return Measure(cp932.substr(0, n));
}

int MenuFont::Draw(Canvas& c, int x, int baseline, std::string_view cp932, uint32_t rgb) {
    if (!face_) return 0;
    const std::string u = Cp932ToUtf8(cp932);
    int w = 0;
    for (size_t i = 0; i < u.size();) w += DrawCodepoint(&c, x + w, baseline, NextCodepoint(u, i), rgb);
    return w;
}

}  // namespace platform::menu
