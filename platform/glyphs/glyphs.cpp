#include "platform/glyphs/glyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/glyphs/glyphs_internal.h"
#include "platform/services.h"

namespace platform {

bool DrawFirstCharacter(int face, int em, std::string_view cp932, const GlyphRaster& raster) {
    return Glyphs().Draw(face, em, cp932, raster);
}

bool DrawFirstCharacterBits(int face, int em, std::string_view cp932, const GlyphBits& raster) {
    return Glyphs().DrawBits(face, em, cp932, raster);
}

bool GetFaceMetrics(int face, int em, int* ascent, int* descent) { return Glyphs().Metrics(face, em, ascent, descent); }

std::string GetFaceFile(int face) { return Glyphs().FaceFile(face); }

namespace {

// The first character of a CP932 text: two bytes after a lead byte, else one.
std::string_view FirstCharacter(std::string_view s) {
    if (s.empty()) return s;
    const uint8_t c = uint8_t(s[0]);
    const bool lead = (c >= 0x81 && c <= 0x9F) || c >= 0xE0;
    return s.substr(0, lead && s.size() >= 2 ? 2 : 1);
}

MonoBitmap Mono(const FT_Bitmap& bm) {
    return {bm.buffer, int64_t(bm.pitch), int64_t(bm.width), int64_t(bm.rows)};
}

class FreeTypeGlyphs final : public GlyphService {
public:
    ~FreeTypeGlyphs() override {
        for (Face& f : faces_)
            if (f.face) FT_Done_Face(f.face);
        for (auto& [file, f] : extra_)
            if (f.face) FT_Done_Face(f.face);
        if (library_) FT_Done_FreeType(library_);
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }

    bool Draw(int face, int em, std::string_view cp932, const GlyphRaster& raster) override {
        std::lock_guard<std::mutex> lock(mu_);
        FT_GlyphSlot g = nullptr;
        int ascent = 0;
        if (!Load(face, em, cp932, raster.width, raster.height, &g, &ascent)) return false;
        if (!g) return true;
        BlitMono(Mono(g->bitmap), g->bitmap_left, ascent - g->bitmap_top, raster);
        return true;
    }

    bool DrawBits(int face, int em, std::string_view cp932, const GlyphBits& raster) override {
        std::lock_guard<std::mutex> lock(mu_);
        FT_GlyphSlot g = nullptr;
        int ascent = 0;
        if (!Load(face, em, cp932, raster.width, raster.height, &g, &ascent)) return false;
        if (!g) return true;
        BlitMonoBits(Mono(g->bitmap), g->bitmap_left, ascent - g->bitmap_top, raster);
        return true;
    }

    bool Metrics(int face, int em, int* ascent, int* descent) override {
        std::lock_guard<std::mutex> lock(mu_);
        Face* f = Sized(face, em);
        if (!f) return false;
        if (ascent) *ascent = f->ascent;
        if (descent) *descent = f->descent;
        return true;
    }

    std::string FaceFile(int face) override {
        std::lock_guard<std::mutex> lock(mu_);
        Face* f = Opened(face);
        return f ? f->file : std::string();
    }

private:
    struct Face {
        bool tried = false;
        FT_Face face = nullptr;
        std::string file;
        bool japanese = false;  // the font says it covers Japanese
        int em = 0;
        int ascent = 0, descent = 0;
    };
    struct Found {
        std::string file;
        bool japanese = false;
    };

    // The face, opened on first use through fontconfig; null when none serves.
    Face* Opened(int index) {
        if (index != kGothicFace && index != kMinchoFace) index = kGothicFace;
        Face& f = faces_[index];
        if (f.tried) return f.face ? &f : nullptr;
        f.tried = true;
        if (!library_ && FT_Init_FreeType(&library_)) {
            library_ = nullptr;
            return nullptr;
        }
        const Found found = Match(Family(index), 0);
        f.file = found.file;
        f.japanese = found.japanese;
        if (f.file.empty() || FT_New_Face(library_, f.file.c_str(), 0, &f.face)) {
            f.face = nullptr;
            f.file.clear();
            Tell("moorvale: fontconfig offers no font for text; text sprites and menus draw nothing. "
                 "Install fonts-ipafont-gothic and fonts-ipafont-mincho\n");
            return nullptr;
        }
        if (!f.japanese)
            Tell(("moorvale: no installed font covers Japanese (fontconfig offers " + f.file +
                  "); Japanese text shows gaps. Install fonts-ipafont-gothic and fonts-ipafont-mincho\n")
                     .c_str());
        return &f;
    }

    static const char* Family(int index) { return index == kMinchoFace ? "IPAMincho" : "IPAGothic"; }

    // Once per run, whichever face finds it out first.
    void Tell(const char* text) {
        if (told_) return;
        told_ = true;
        std::fputs(text, stderr);
    }

    // A face of another font for a character the face itself lacks, found by
    // what fontconfig knows each font covers; null when no font has it.
    Face* FaceFor(int index, uint32_t code) {
        const uint64_t key = uint64_t(index == kMinchoFace) << 32 | code;
        if (auto it = byCode_.find(key); it != byCode_.end()) return it->second;
        Face* result = nullptr;
        const Found found = Match(Family(index), code);
        if (!found.file.empty()) {
            Face& f = extra_[found.file];
            if (!f.tried) {
                f.tried = true;
                f.file = found.file;
                f.japanese = found.japanese;
                if (FT_New_Face(library_, f.file.c_str(), 0, &f.face)) f.face = nullptr;
            }
            if (f.face && FT_Get_Char_Index(f.face, code)) result = &f;
        }
        // Bounded by the characters CP932 has.
        byCode_[key] = result;
        return result;
    }

    // The face at an em of em pixels, with its ascent and descent measured as
    // Windows does: the OS/2 table's win figures scaled to the em, rounded.
    Face* Sized(int index, int em) {
        if (em < 1 || em > kMaxGlyphEm) return nullptr;
        Face* f = Opened(index);
        if (!f) return nullptr;
        if (f->em == em) return f;
        if (FT_Set_Pixel_Sizes(f->face, 0, FT_UInt(em))) {
            f->em = 0;
            return nullptr;
        }
        f->em = em;
        const int64_t upem = f->face->units_per_EM > 0 ? f->face->units_per_EM : 1000;
        int64_t up = f->face->ascender, down = -int64_t(f->face->descender);
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
            up = os2->usWinAscent;
            down = os2->usWinDescent;
        }
        f->ascent = int((up * em + upem / 2) / upem);
        f->descent = int((down * em + upem / 2) / upem);
        return f;
    }

    // A configuration of its own, freed after the lookup: the process-wide
    // one would stay allocated to the end. The family's best font that covers
    // Japanese (a family's substitutes may be any font at all, a symbol font
    // among them); with a character (not 0), the best that has it. Without
    // such a font the family's best match, marked as not covering Japanese.
    // A font's file when it has the character (any, for 0), and whether it covers Japanese.
    static Found Serves(FcPattern* font, uint32_t code) {
        Found f;
        FcChar8* path = nullptr;
        FcLangSet* langs = nullptr;
        FcCharSet* chars = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch || !path) return f;
        if (code && !(FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) == FcResultMatch && chars &&
                      FcCharSetHasChar(chars, code)))
            return f;
        f.file = reinterpret_cast<const char*>(path);
        f.japanese = FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch && langs &&
                     FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
        return f;
    }

    static Found Match(const char* family, uint32_t code) {
        Found found;
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (!config) return found;
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* wanted = code ? FcCharSetCreate() : nullptr;
        if (pattern && (!code || wanted)) {
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
            FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
            if (wanted) {
                FcCharSetAddChar(wanted, code);
                FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
            }
            FcConfigSubstitute(config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            // The best match first (cheap, and what an installed IPA font gives);
            // the sorted list of every font only when it does not serve.
            if (FcPattern* best = FcFontMatch(config, pattern, &result)) {
                found = Serves(best, code);
                FcPatternDestroy(best);
                if (!found.japanese) found = Found{};
            }
            FcFontSet* set = found.file.empty() ? FcFontSort(config, pattern, FcFalse, nullptr, &result) : nullptr;
            if (set) {
                std::string other;  // the best that serves without covering Japanese
                for (int i = 0; i < set->nfont; ++i) {
                    const Found f = Serves(set->fonts[i], code);
                    if (f.japanese) {
                        found = f;
                        break;
                    }
                    if (other.empty()) other = f.file;
                }
                if (found.file.empty()) found.file = other;
                FcFontSetDestroy(set);
            }
        }
        if (wanted) FcCharSetDestroy(wanted);
        if (pattern) FcPatternDestroy(pattern);
        FcConfigDestroy(config);
        return found;
    }

    bool ToUnicode(std::string_view ch, uint32_t* code) {
        if (ch.empty()) return false;
        const uint8_t c = uint8_t(ch[0]);
        if (ch.size() == 1 && c < 0x80) {
            *code = c;  // CP932's single bytes below 0x80 are ASCII
            return true;
        }
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            cd_ = iconv_open("UTF-32LE", "CP932");
            if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
        }
        char in[2];
        std::memcpy(in, ch.data(), ch.size());
        uint8_t out[8];
        char* src = in;
        char* dst = reinterpret_cast<char*>(out);
        size_t srcLeft = ch.size(), dstLeft = sizeof out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == size_t(-1) || srcLeft != 0 || dstLeft != 4) return false;
        *code = uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
        return true;
    }

    // The first character rendered in monochrome, and the baseline's row; the
    // slot stays null when there is nothing to draw. False when the face or
    // the size cannot be had. Called with mu_ held. A character the face lacks
    // comes from another font that has it. A glyph of a font that does not
    // cover Japanese was not drawn for these cells (it may be wider than a
    // half-width cell or sit lower than the face's baseline): it is moved into
    // the cell of cellW x cellH, and made smaller when it is larger than the cell.
    bool Load(int face, int em, std::string_view cp932, int cellW, int cellH, FT_GlyphSlot* slot, int* ascent) {
        Face* f = Sized(face, em);
        if (!f) return false;
        *ascent = f->ascent;
        uint32_t code = 0;
        if (!ToUnicode(FirstCharacter(cp932), &code)) return true;
        Face* from = f;
        if (!FT_Get_Char_Index(f->face, code))
            if (Face* other = FaceFor(face, code)) from = other;
        int drawEm = em;
        if (from != f && !SizeAt(*from, em)) return true;
        const FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME | FT_LOAD_NO_BITMAP;
        if (FT_Load_Char(from->face, code, flags)) return true;
        FT_GlyphSlot g = from->face->glyph;
        if (g->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return true;
        if (!from->japanese && cellW > 0 && cellH > 0) {
            const int64_t w = g->bitmap.width, h = g->bitmap.rows;
            if (w > cellW || h > cellH) {
                const double scale = std::min(double(cellW) / double(std::max<int64_t>(w, 1)),
                                              double(cellH) / double(std::max<int64_t>(h, 1)));
                drawEm = std::max(1, int(em * scale));
                if (!SizeAt(*from, drawEm) || FT_Load_Char(from->face, code, flags)) return true;
                g = from->face->glyph;
                if (g->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return true;
            }
            // Moved so that the whole bitmap lies in the cell, left and top first.
            const int64_t bw = g->bitmap.width, bh = g->bitmap.rows;
            const int64_t left = std::clamp<int64_t>(g->bitmap_left, 0, std::max<int64_t>(0, cellW - bw));
            const int64_t top = std::clamp<int64_t>(int64_t(*ascent) - g->bitmap_top, 0, std::max<int64_t>(0, cellH - bh));
            g->bitmap_left = FT_Int(left);
            g->bitmap_top = FT_Int(int64_t(*ascent) - top);
        }
        *slot = g;
        return true;
    }

    // Another face at an em; the primary faces keep their own through Sized.
    bool SizeAt(Face& f, int em) {
        if (f.em == em) return true;
        if (FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(em))) {
            f.em = 0;
            return false;
        }
        f.em = em;
        return true;
    }

    std::mutex mu_;
    FT_Library library_ = nullptr;
    Face faces_[2];
    std::map<std::string, Face> extra_;       // other fonts, by file, for characters the faces lack
    std::map<uint64_t, Face*> byCode_;        // (Mincho?, character) -> the face drawing it, or null
    bool told_ = false;
    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

}  // namespace

namespace {

// Bit 7 - i of a byte becomes byte i of the word (0 or 255).
constexpr auto kSpread = [] {
    std::array<uint64_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if (b & (0x80 >> i)) t[b] |= uint64_t(0xFF) << (8 * i);
    return t;
}();

}  // namespace

// The bitmap's bytes are most significant bit first, the raster's words
// least significant first: eight bytes at a time have the bits of each byte
// reversed, are cut to the raster's columns and shifted into place.
void BlitMonoBits(const MonoBitmap& bm, int left, int top, const GlyphBits& r) {
    const int64_t x0 = std::max<int64_t>(0, left), x1 = std::min<int64_t>(r.width, int64_t(left) + bm.width);
    const int64_t y0 = std::max<int64_t>(0, top), y1 = std::min<int64_t>(r.height, int64_t(top) + bm.height);
    if (x0 >= x1 || y0 >= y1) return;
    const int64_t sx0 = x0 - left, sx1 = x1 - left;  // bitmap columns drawn
    const int64_t b0 = sx0 >> 3, b1 = (sx1 + 7) >> 3;  // bitmap bytes holding them
    constexpr uint64_t m1 = 0x5555555555555555ull, m2 = 0x3333333333333333ull, m4 = 0x0F0F0F0F0F0F0F0Full;
    for (int64_t y = y0; y < y1; ++y) {
        const uint8_t* src = bm.bits + (y - top) * bm.pitch;
        uint64_t* dst = r.words + y * r.wordsPerRow;
        for (int64_t k = b0; k < b1; k += 8) {
            uint64_t v = 0;
            // Eight bytes whenever the buffer has them (a fixed-size copy is
            // one load); bytes past the drawn ones are masked off below.
            if (k + 8 <= b1 || (bm.pitch > 0 && (bm.height - (y - top)) * bm.pitch - k >= 8))
                std::memcpy(&v, src + k, 8);
            else
                std::memcpy(&v, src + k, size_t(b1 - k));
            if (!v) continue;
            v = ((v >> 1) & m1) | ((v & m1) << 1);
            v = ((v >> 2) & m2) | ((v & m2) << 2);
            v = ((v >> 4) & m4) | ((v & m4) << 4);
            // Bit i is bitmap column 8k + i; columns outside sx0 .. sx1 - 1 are dropped.
            const int64_t lo = sx0 - 8 * k, hi = sx1 - 8 * k;
            if (lo > 0) v &= ~uint64_t(0) << lo;
            if (hi < 64) v &= (uint64_t(1) << hi) - 1;
            const int64_t p = int64_t(left) + 8 * k;  // raster column of bit 0, at least -7
            if (p < 0) {
                dst[0] |= v >> -p;  // the bits shifted out were cut above
                continue;
            }
            const int64_t word = p >> 6, bit = p & 63;
            dst[word] |= v << bit;
            if (bit && (v >> (64 - bit))) dst[word + 1] |= v >> (64 - bit);
        }
    }
}

void BlitMono(const MonoBitmap& bm, int left, int top, const GlyphRaster& r) {
    const int64_t x0 = std::max<int64_t>(0, left), x1 = std::min<int64_t>(r.width, int64_t(left) + bm.width);
    const int64_t y0 = std::max<int64_t>(0, top), y1 = std::min<int64_t>(r.height, int64_t(top) + bm.height);
    if (x0 >= x1 || y0 >= y1) return;
    for (int64_t y = y0; y < y1; ++y) {
        const uint8_t* src = bm.bits + (y - top) * bm.pitch;
        uint8_t* dst = r.bits + y * r.pitch;
        auto one = [&](int64_t x) {
            const int64_t sx = x - left;
            if (src[sx >> 3] & (0x80 >> (sx & 7))) dst[x] = 255;
        };
        int64_t x = x0;
        for (; x < x1 && ((x - left) & 7); ++x) one(x);
        // Whole bytes of the bitmap: eight pixels at once, blank ones
        // included (ORing 0 costs less than a guess at which are blank).
        for (; x + 8 <= x1; x += 8) {
            uint64_t v;
            std::memcpy(&v, dst + x, 8);
            v |= kSpread[src[(x - left) >> 3]];
            std::memcpy(dst + x, &v, 8);
        }
        for (; x < x1; ++x) one(x);
    }
}

std::unique_ptr<GlyphService> MakeFreeTypeGlyphs() { return std::make_unique<FreeTypeGlyphs>(); }

}  // namespace platform
