// Glyphs drawn as bits against the same glyphs drawn as bytes, every pixel:
// random bitmaps placed anywhere (clipped on each side) and the system faces,
// over words whose bits are already set and the padding past the width.
#include "platform/glyphs/glyphs.h"

#include <gtest/gtest.h>

#include "platform/glyphs/glyphs_internal.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace platform {
namespace {

// Random ink already present in both rasters, none at or past the width; a
// spare word after each row, all set, that must stay so.
struct Rasters {
    int w, h;
    int64_t words;
    std::vector<uint64_t> bits, before;
    std::vector<uint8_t> bytes;
    Rasters(int w, int h, std::mt19937& rng)
        : w(w), h(h), words((w + 63) / 64 + 1), bits(size_t(words * h)), bytes(size_t(w) * h) {
        for (int y = 0; y < h; ++y) {
            bits[size_t(y * words + words - 1)] = ~uint64_t(0);
            for (int x = 0; x < w; ++x)
                if (rng() % 16 == 0) {
                    bits[size_t(y * words + x / 64)] |= uint64_t(1) << (x % 64);
                    bytes[size_t(y * w + x)] = 255;
                }
        }
        before = bits;
    }
    GlyphRaster Bytes() { return {bytes.data(), w, w, h}; }
    GlyphBits Bits() { return {bits.data(), words, w, h}; }
    bool Bit(int x, int y) const { return bits[size_t(y * words + x / 64)] >> (x % 64) & 1; }
    // Every pixel alike in both; returns how many bits were newly set.
    int Compare() const {
        int ink = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                EXPECT_EQ(Bit(x, y), bytes[size_t(y * w + x)] == 255) << x << "," << y;
                if (Bit(x, y) != (bytes[size_t(y * w + x)] == 255)) return -1;
                ink += Bit(x, y) && !(before[size_t(y * words + x / 64)] >> (x % 64) & 1);
            }
            for (int x = w; x < 64 * (words - 1); ++x) {
                EXPECT_FALSE(Bit(x, y)) << "past the width " << x;
                if (Bit(x, y)) return -1;
            }
            EXPECT_EQ(bits[size_t(y * words + words - 1)], ~uint64_t(0)) << "spare word of row " << y;
        }
        return ink;
    }
};

TEST(GlyphBits, RandomBitmapsAnywhere) {
    std::mt19937 rng(2027);
    for (int t = 0; t < 3000; ++t) {
        const int bw = 1 + int(rng() % 150), bh = 1 + int(rng() % 20);
        const int64_t pitch = (bw + 7) / 8 + int64_t(rng() % 3);
        std::vector<uint8_t> bitmap(size_t(pitch * bh));
        const uint32_t density = rng() % 4;
        for (uint8_t& b : bitmap) b = density == 0 ? uint8_t(rng()) : density == 1 ? 0xFF : rng() % 3 ? 0 : uint8_t(rng());
        const int w = 1 + int(rng() % 140), h = 1 + int(rng() % 24);
        const int left = int(rng() % uint32_t(w + bw + 20)) - bw - 10, top = int(rng() % uint32_t(h + bh + 4)) - bh - 2;
        Rasters r(w, h, rng);
        const MonoBitmap bm{bitmap.data(), pitch, bw, bh};
        BlitMono(bm, left, top, r.Bytes());
        BlitMonoBits(bm, left, top, r.Bits());
        ASSERT_GE(r.Compare(), 0) << "trial " << t << ": bitmap " << bw << "x" << bh << " pitch " << pitch
                                  << " at " << left << "," << top << " raster " << w << "x" << h;
    }
}

TEST(GlyphBits, SameInkAsTheBytes) {
    if (GetFaceFile(kGothicFace).empty()) GTEST_SKIP() << "no Gothic face installed";
    // Kana, kanji, full-width forms and ASCII with overhangs, descenders and thin strokes.
    const std::vector<std::string> texts = {"\x82\xA0", "\x88\x9F", "\x96\xBC", "\x81\x7C", "\x82\x76", "\x81\x40",
                                            "A", "j", "f", "_", "/", "i", "W", "|", "\x81\x9B"};
    struct Size {
        int em, w, h;
    } sizes[] = {{16, 16, 16}, {32, 32, 32}, {96, 96, 96}, {96, 64, 96}, {96, 63, 40}, {96, 65, 97}, {128, 128, 128},
                 {128, 130, 128}, {128, 7, 128}, {128, 1, 1}, {200, 37, 199}, {64, 200, 70}};
    std::mt19937 rng(17);
    for (int face : {kGothicFace, kMinchoFace}) {
        for (const Size& s : sizes) {
            for (const std::string& text : texts) {
                SCOPED_TRACE(::testing::Message() << "face " << face << " em " << s.em << " " << s.w << "x" << s.h
                                                  << " text " << text);
                Rasters r(s.w, s.h, rng);
                ASSERT_TRUE(DrawFirstCharacter(face, s.em, text, r.Bytes()));
                ASSERT_TRUE(DrawFirstCharacterBits(face, s.em, text, r.Bits()));
                const int ink = r.Compare();
                ASSERT_GE(ink, 0);
                if (s.w == s.em && s.h == s.em && text != "\x81\x40") {
                    EXPECT_GT(ink, 0);  // the whole cell shows the character
                }
            }
        }
    }
    // Sizes that cannot be had fail both ways; text without a character draws nothing.
    uint64_t word = 0;
    uint8_t byte = 0;
    EXPECT_FALSE(DrawFirstCharacterBits(kGothicFace, 0, "A", {&word, 1, 1, 1}));
    EXPECT_FALSE(DrawFirstCharacterBits(kGothicFace, kMaxGlyphEm + 1, "A", {&word, 1, 1, 1}));
    EXPECT_FALSE(DrawFirstCharacter(kGothicFace, 0, "A", {&byte, 1, 1, 1}));
    EXPECT_TRUE(DrawFirstCharacterBits(kGothicFace, 16, "", {&word, 1, 1, 1}));
    EXPECT_TRUE(DrawFirstCharacterBits(kGothicFace, 16, "\x85\x40", {&word, 1, 1, 1}));  // no Unicode form
    EXPECT_EQ(word, 0u);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A fontconfig world of its own: only the given font files, in a fresh folder.
class FontWorld {
public:
    explicit FontWorld(const std::vector<std::string>& files) {
        dir_ = std::filesystem::temp_directory_path() / ("moorvale-fonts-" + std::to_string(getpid()) + "-" +
                                                        std::to_string(counter_++));
        std::filesystem::create_directories(dir_ / "fonts");
        for (const std::string& f : files)
            std::filesystem::create_symlink(f, dir_ / "fonts" / std::filesystem::path(f).filename());
        std::ofstream(dir_ / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (dir_ / "fonts").string()
                                           << "</dir><cachedir>" << (dir_ / "cache").string()
                                           << "</cachedir></fontconfig>\n";
        const char* old = std::getenv("FONTCONFIG_FILE");
        had_ = old != nullptr;
        if (old) old_ = old;
        setenv("FONTCONFIG_FILE", (dir_ / "fonts.conf").c_str(), 1);
    }
    ~FontWorld() {
        if (had_) setenv("FONTCONFIG_FILE", old_.c_str(), 1);
        else unsetenv("FONTCONFIG_FILE");
        std::filesystem::remove_all(dir_);
    }

private:
    static inline int counter_ = 0;
    std::filesystem::path dir_;
    bool had_ = false;
    std::string old_;
};

struct Cell {
    int w, h;
    std::vector<uint8_t> px;
    Cell(int w, int h) : w(w), h(h), px(size_t(w) * h) {}
    GlyphRaster Raster() { return {px.data(), w, w, h}; }
    int Ink() const { return int(std::count(px.begin(), px.end(), 255)); }
    int InkInRow(int y) const { return int(std::count(px.begin() + y * w, px.begin() + (y + 1) * w, 255)); }
};

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kSymbols = "/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf";
const char* const kIpaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// Without a font that covers Japanese, ASCII still draws (from a face that has
// it, never a symbol font's empty cells), stderr says once which package to
// install, and what a Latin face draws for Japanese stays whole inside its cell.
TEST(SystemFaces, WithoutAJapaneseFontTextStillDrawsInsideItsCells) {
    for (const char* f : {kDejaVu, kSymbols})
        if (access(f, R_OK) != 0) GTEST_SKIP() << "no " << f;
    FontWorld world({kSymbols, kDejaVu});
    auto glyphs = MakeFreeTypeGlyphs();
    testing::internal::CaptureStderr();
    for (const char* ascii : {"A", "g", "W", "1"}) {
        Cell cell(32, 64);  // a one-byte character's cell at em 64
        ASSERT_TRUE(glyphs->Draw(kGothicFace, 64, ascii, cell.Raster()));
        EXPECT_GT(cell.Ink(), 40) << ascii;
    }
    Cell box(64, 64);
    ASSERT_TRUE(glyphs->Draw(kMinchoFace, 64, "\x82\xA0", box.Raster()));  // あ
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("fonts-ipafont-gothic"), std::string::npos) << err;
    EXPECT_EQ(err.find("fonts-ipafont-gothic"), err.rfind("fonts-ipafont-gothic")) << "told once: " << err;
    // The substitute box is whole: its lowest ink row is an edge as wide as its top one.
    int top = -1, bottom = -1;
    for (int y = 0; y < box.h; ++y)
        if (box.InkInRow(y)) {
            if (top < 0) top = y;
            bottom = y;
        }
    if (top >= 0) EXPECT_EQ(box.InkInRow(bottom), box.InkInRow(top)) << "cut at the bottom";
}

// With a Japanese face there the faces come from it, and nothing is said.
TEST(SystemFaces, AJapaneseFaceIsPreferredToTheFamilysSubstitutes) {
    for (const char* f : {kDejaVu, kSymbols, kIpaGothic})
        if (access(f, R_OK) != 0) GTEST_SKIP() << "no " << f;
    FontWorld world({kSymbols, kDejaVu, kIpaGothic});
    auto glyphs = MakeFreeTypeGlyphs();
    testing::internal::CaptureStderr();
    EXPECT_NE(glyphs->FaceFile(kMinchoFace).find("ipag.ttf"), std::string::npos) << glyphs->FaceFile(kMinchoFace);
    Cell cell(64, 64);
    ASSERT_TRUE(glyphs->Draw(kMinchoFace, 64, "\x82\xA0", cell.Raster()));
    EXPECT_GT(cell.Ink(), 200);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace platform
