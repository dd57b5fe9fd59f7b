#pragma once
// The system fonts of text sprites: one character at a time, drawn as
// monochrome ink into an 8-bit raster (the caller's own antialiasing works
// at four times the size). Type 0 is the Gothic face, type 1 the Mincho face;
// both come from fontconfig (IPAGothic, IPAMincho) and FreeType.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kGothicFace = 0;
inline constexpr int kMinchoFace = 1;
// The largest em, in pixels, a character is drawn at; above it drawing fails.
inline constexpr int kMaxGlyphEm = 8192;

// An 8-bit raster: width x height bytes, rows pitch bytes apart.
struct GlyphRaster {
    uint8_t* bits;
    int pitch;
    int width;
    int height;
};

// A 1-bit raster: pixel (x, y) is bit x % 64 of word x / 64 of row y, rows
// wordsPerRow words apart; wordsPerRow x 64 >= width.
struct GlyphBits {
    uint64_t* words;
    int64_t wordsPerRow;
    int width;
    int height;
};

// Draws the first character of a CP932 text with its pen at x 0 and its
// baseline at the face's Windows ascent, setting its ink pixels to 255 and
// leaving the others as they are; everything outside the raster is clipped.
// False when the face cannot be had or em lies outside 1..kMaxGlyphEm. A text
// whose first character has no Unicode form, or an empty text, draws nothing.
bool DrawFirstCharacter(int face, int em, std::string_view cp932, const GlyphRaster& raster);
// The same character as bits: its ink bits are set, the others left, nothing
// written at or past width; the ink is the pixels the call above sets to 255.
bool DrawFirstCharacterBits(int face, int em, std::string_view cp932, const GlyphBits& raster);
// The face's Windows ascent and descent at em, in pixels.
bool GetFaceMetrics(int face, int em, int* ascent, int* descent);
// The font file serving the face (what fontconfig chose), empty when none.
std::string GetFaceFile(int face);

// What each back end implements; the calls above reach the one chosen at start.
class GlyphService {
public:
    virtual ~GlyphService() = default;
    virtual bool Draw(int face, int em, std::string_view cp932, const GlyphRaster& raster) = 0;
    virtual bool DrawBits(int face, int em, std::string_view cp932, const GlyphBits& raster) = 0;
    virtual bool Metrics(int face, int em, int* ascent, int* descent) = 0;
    virtual std::string FaceFile(int face) = 0;
};

// The back ends, for the chooser (platform/services.cpp).
std::unique_ptr<GlyphService> MakeSdlGlyphs();
std::unique_ptr<GlyphService> MakeHeadlessGlyphs();

}  // namespace platform
