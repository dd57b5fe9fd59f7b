// Glyphs drawn as bits against the same glyphs drawn as bytes, every pixel:
// random bitmaps placed anywhere (clipped on each side) and the system faces,
// over words whose bits are already set and the padding past the width.
#include "platform/glyphs/glyphs.h"

#include <gtest/gtest.h>

#include "platform/glyphs/glyphs_internal.h"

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
