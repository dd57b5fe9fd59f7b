#pragma once
// The menus' text: a Japanese Gothic face found through fontconfig, drawn by
// FreeType into 32-bit pixels. Without a usable font nothing is drawn and every
// text measures zero wide, so menus still work.
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::menu {

// 32-bit pixels (blue, green, red, alpha) with a clip rectangle.
struct Canvas {
    uint8_t* pixels = nullptr;
    int width = 0, height = 0, pitch = 0;
    void Fill(int x, int y, int w, int h, uint32_t rgb);
    void Frame(int x, int y, int w, int h, uint32_t rgb);
};

class MenuFont {
public:
    static MenuFont& Get();
    bool Usable() const { return face_ != nullptr; }
    int PixelSize() const { return size_; }
    int Ascent() const { return ascent_; }
    // Widths and drawing of CP932 text (no mnemonic handling here).
    int Measure(std::string_view cp932);
    // Draws at baseline y, returns the advance.
    int Draw(Canvas& c, int x, int baseline, std::string_view cp932, uint32_t rgb);
    // The advance of one character (the first of the text).
    int MeasureFirst(std::string_view cp932, size_t* bytes);

private:
    struct Glyph {
        int left = 0, top = 0, advance = 0, width = 0, rows = 0;
        std::vector<uint8_t> coverage;  // width x rows
    };
    MenuFont();
    const Glyph* GlyphOf(uint32_t cp);
    int DrawCodepoint(Canvas* c, int x, int baseline, uint32_t cp, uint32_t rgb);
    // Rendered once: the menus draw the same few characters every frame.
    std::unordered_map<uint32_t, Glyph> glyphs_;
    void* library_ = nullptr;
    void* face_ = nullptr;
    int size_ = 12;
    int ascent_ = 10;
};

}  // namespace platform::menu
