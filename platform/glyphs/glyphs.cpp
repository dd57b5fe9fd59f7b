#include "platform/glyphs/glyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "platform/glyphs/glyphs_internal.h"
#include "platform/services.h"

namespace platform {

bool DrawFirstCharacter(int face, int em, std::string_view cp932, const GlyphRaster& raster) {
    return Glyphs().Draw(face, em, cp932, raster);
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

// Bit 7 - i of a byte becomes byte i of the word (0 or 255).
constexpr auto kSpread = [] {
    std::array<uint64_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if (b & (0x80 >> i)) t[b] |= uint64_t(0xFF) << (8 * i);
    return t;
}();

class FreeTypeGlyphs final : public GlyphService {
public:
    ~FreeTypeGlyphs() override {
        for (Face& f : faces_)
            if (f.face) FT_Done_Face(f.face);
        if (library_) FT_Done_FreeType(library_);
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }

    bool Draw(int face, int em, std::string_view cp932, const GlyphRaster& raster) override {
        std::lock_guard<std::mutex> lock(mu_);
        Face* f = Sized(face, em);
        if (!f) return false;
        uint32_t code = 0;
        if (!ToUnicode(FirstCharacter(cp932), &code)) return true;
        if (FT_Load_Char(f->face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME | FT_LOAD_NO_BITMAP))
            return true;
        const FT_GlyphSlot g = f->face->glyph;
        if (g->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return true;
        Blit(g->bitmap, g->bitmap_left, f->ascent - g->bitmap_top, raster);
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
        int em = 0;
        int ascent = 0, descent = 0;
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
        f.file = Match(index == kMinchoFace ? "IPAMincho" : "IPAGothic");
        if (f.file.empty() || FT_New_Face(library_, f.file.c_str(), 0, &f.face)) {
            f.face = nullptr;
            f.file.clear();
            return nullptr;
        }
        return &f;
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
    // one would stay allocated to the end.
    static std::string Match(const char* family) {
        std::string file;
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (!config) return file;
        if (FcPattern* pattern = FcPatternCreate()) {
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
            FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
            FcConfigSubstitute(config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
                FcChar8* path = nullptr;
                if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                    file = reinterpret_cast<const char*>(path);
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        FcConfigDestroy(config);
        return file;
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

    // ORs the 1-bit bitmap, placed with its top-left at (left, top), into the raster.
    static void Blit(const FT_Bitmap& bm, int left, int top, const GlyphRaster& r) {
        const int64_t x0 = std::max<int64_t>(0, left), x1 = std::min<int64_t>(r.width, int64_t(left) + bm.width);
        const int64_t y0 = std::max<int64_t>(0, top), y1 = std::min<int64_t>(r.height, int64_t(top) + bm.rows);
        if (x0 >= x1 || y0 >= y1) return;
        for (int64_t y = y0; y < y1; ++y) {
            const uint8_t* src = bm.buffer + (y - top) * bm.pitch;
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

    std::mutex mu_;
    FT_Library library_ = nullptr;
    Face faces_[2];
    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

}  // namespace

std::unique_ptr<GlyphService> MakeFreeTypeGlyphs() { return std::make_unique<FreeTypeGlyphs>(); }

}  // namespace platform
