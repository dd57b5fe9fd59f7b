// The FNA reader against files written by the fixture writer, whole and with
// each field corrupted.
#include "sprite/text/fna_font.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/fixtures/fna_writer.h"
#include "tests/support/temp_game.h"

namespace {

using fixtures::FnaFileSpec;
using fixtures::FnaGlyphSpec;
using fixtures::FnaSizeSpec;

const std::vector<std::string> kBox = {"########", "#......#", "#......#", "########"};

// One font, height keys 64 and 96; "A" (index 33) and 0x8140 (index 158) drawn.
FnaFileSpec TwoSizes() {
    FnaFileSpec spec;
    FnaSizeSpec s64{64, 8, 159, {}};
    s64.glyphs.push_back({33, 10, fixtures::FnaRows(kBox, 10, 64)});
    s64.glyphs.push_back({158, 60, fixtures::FnaRows({"#", ".#"}, 60, 64)});
    FnaSizeSpec s96{96, 13, 159, {}};
    s96.glyphs.push_back({33, 45, fixtures::FnaRows(kBox, 45, 96)});
    spec.fonts.push_back({{s64, s96}});
    return spec;
}

class FnaFile : public ::testing::Test {
protected:
    bool Load(const FnaFileSpec& spec) {
        const std::vector<uint8_t> bytes = fixtures::WriteFna(spec);
        game.Put("codeFont.fnl", std::string(bytes.begin(), bytes.end()));
        return font.Load("codeFont.fnl");
    }
    TempGameFolder game;
    dravel::FnaFont font;
};

TEST(FnaIndex, DenseIndexOfEveryRange) {
    const struct {
        int32_t code, index;
    } cases[] = {
        {0x20, 0},      {0x41, 33},     {0x7E, 94},     {0xA1, 95},     {0xDF, 157},    {0x8140, 158},
        {0x817E, 220},  {0x8180, 221},  {0x9FFC, 5985}, {0xE040, 5986}, {0xEFFC, 8993}, {0x7F, -1},
        {0xA0, -1},     {0xE0, -1},     {0x817F, -1},   {0x81FD, -1},   {0xA040, -1},   {0xF040, -1},
        {0x1F, -1},     {0x813F, -1},   {0x10000, -1},  {-1, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(dravel::FnaGlyphIndex(c.code), c.index) << std::hex << c.code;
}

TEST_F(FnaFile, ReadsWidthsDescentsAndRows) {
    ASSERT_TRUE(Load(TwoSizes()));
    int w = 0, d = 0;
    std::vector<uint8_t> rows;
    ASSERT_TRUE(font.ReadGlyph(0, 64, 'A', &w, &d, &rows));
    EXPECT_EQ(w, 10);
    EXPECT_EQ(d, 8);
    EXPECT_EQ(rows, fixtures::FnaRows(kBox, 10, 64));
    EXPECT_EQ(rows.size(), 4u * 64);  // 10 pixels: 2 bytes raised to 4
    ASSERT_TRUE(font.ReadGlyph(0, 64, 0x8140, &w, &d, &rows));
    EXPECT_EQ(w, 60);
    EXPECT_EQ(rows.size(), 8u * 64);
    ASSERT_TRUE(font.ReadGlyph(0, 96, 'A', &w, &d, &rows));
    EXPECT_EQ(w, 45);
    EXPECT_EQ(d, 13);
    EXPECT_TRUE(font.GetDescent(0, 96, &d));
    EXPECT_EQ(d, 13);
    EXPECT_TRUE(font.GetGlyphWidth(0, 64, 0x8140, &w));
    EXPECT_EQ(w, 60);
    // Missing: a size, a font index equal to the count, a code beyond the records, a no-glyph code.
    EXPECT_FALSE(font.GetDescent(0, 80, &d));
    EXPECT_FALSE(font.GetDescent(1, 64, &d));
    EXPECT_FALSE(font.GetDescent(-1, 64, &d));
    EXPECT_FALSE(font.GetGlyphWidth(0, 64, 0x8141, &w));  // index 159, one past the records
    EXPECT_FALSE(font.GetGlyphWidth(0, 64, 0x7F, &w));
    // A record that is present but empty (packed length 0) fails only that glyph.
    EXPECT_FALSE(font.ReadGlyph(0, 64, 'B', &w, &d, &rows));
}

TEST_F(FnaFile, HeaderChecks) {
    const struct {
        const char* name;
        std::array<char, 4> magic;
        uint32_t version;
        int64_t length;
    } cases[] = {
        {"four letters", {'F', 'N', 'A', 'X'}, 0, -1},
        {"two letters", {'F', 'N', 0, 0}, 0, -1},
        {"other letters", {'F', 'N', 'T', 0}, 0, -1},
        {"version 1", {'F', 'N', 'A', 0}, 1, -1},
        {"table length 3", {'F', 'N', 'A', 0}, 0, 3},
        {"table past the file", {'F', 'N', 'A', 0}, 0, 0x7FFFFFF0},
    };
    for (const auto& c : cases) {
        FnaFileSpec spec = TwoSizes();
        spec.magic = c.magic;
        spec.version = c.version;
        spec.tableLength = c.length;
        EXPECT_FALSE(Load(spec)) << c.name;
        // The file stays open (the renderer does not try again) and nothing is found.
        EXPECT_TRUE(font.IsOpen()) << c.name;
        int d;
        EXPECT_FALSE(font.GetDescent(0, 64, &d)) << c.name;
    }
    EXPECT_FALSE(font.Load("missing.fnl"));
    EXPECT_FALSE(font.IsOpen());
}

TEST_F(FnaFile, TableCounts) {
    // A font count of -1 fails; 0 is a font file without fonts.
    FnaFileSpec spec = TwoSizes();
    spec.overrideFontCount = true;
    spec.fontCount = -1;
    EXPECT_FALSE(Load(spec));
    spec.fontCount = 0;
    EXPECT_TRUE(Load(spec));
    int d;
    EXPECT_FALSE(font.GetDescent(0, 64, &d));

    // Counts the table cannot hold fail the parse without allocating for them;
    // what was read before stays.
    spec = TwoSizes();
    spec.fonts[0].sizes.push_back(FnaSizeSpec{128, 1, 0, {}});
    spec.overrideFontCount = true;
    spec.fontCount = 0x7FFFFFFF;
    EXPECT_FALSE(Load(spec));
    EXPECT_TRUE(font.GetDescent(0, 64, &d));
    EXPECT_EQ(font.Fonts().size(), 1u);  // the second font's size count ran past the end

    spec = TwoSizes();
    spec.fonts[0].sizes[1].glyphCount = 0x7FFFFFFF;
    spec.fonts[0].sizes[1].glyphs.clear();
    // The writer cannot write two billion records: it writes the count and stops short.
    std::vector<uint8_t> bytes;
    {
        FnaFileSpec small = spec;
        small.fonts[0].sizes[1].glyphCount = 0;
        bytes = fixtures::WriteFna(small);
        // Patch the second size record's glyph count (font count, size count, 3 ints + 159 records of size 64).
        const size_t at = 16 + 4 + 4 + 12 + 159 * 10 + 8;
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(0x7FFFFFFFu >> (8 * i));
    }
    game.Put("big.fnl", std::string(bytes.begin(), bytes.end()));
    EXPECT_FALSE(font.Load("big.fnl"));
    EXPECT_TRUE(font.GetDescent(0, 64, &d));
    EXPECT_FALSE(font.GetDescent(0, 96, &d));

    // Bytes past the counted records are ignored.
    spec = TwoSizes();
    spec.tableTrailing = 7;
    EXPECT_TRUE(Load(spec));
    int w;
    EXPECT_TRUE(font.GetGlyphWidth(0, 96, 'A', &w));
}

TEST_F(FnaFile, DuplicateHeightKeyUsesTheFirst) {
    FnaFileSpec spec = TwoSizes();
    spec.fonts[0].sizes.push_back(FnaSizeSpec{64, 99, 159, {}});
    ASSERT_TRUE(Load(spec));
    int d = 0;
    ASSERT_TRUE(font.GetDescent(0, 64, &d));
    EXPECT_EQ(d, 8);
}

TEST_F(FnaFile, CorruptGlyphsFailAlone) {
    FnaFileSpec spec = TwoSizes();
    auto& glyphs = spec.fonts[0].sizes[0].glyphs;
    const struct {
        int32_t index;
        void (*corrupt)(FnaGlyphSpec&);
    } cases[] = {
        {34, [](FnaGlyphSpec& g) { g.zeroLength = true; }},     // 'B'
        {35, [](FnaGlyphSpec& g) { g.pastEnd = true; }},        // 'C'
        {36, [](FnaGlyphSpec& g) { g.offsetPastEnd = true; }},  // 'D'
        {37, [](FnaGlyphSpec& g) { g.truncateStream = 3; }},    // 'E'
        {38, [](FnaGlyphSpec& g) { g.extraRows = 1; }},         // 'F': inflates past the record's size
        {39, [](FnaGlyphSpec& g) { g.extraRows = -1; }},        // 'G': ends early
    };
    for (const auto& c : cases) {
        FnaGlyphSpec g;
        c.corrupt(g);
        g.index = c.index;
        g.width = 10;
        g.rows = fixtures::FnaRows(kBox, 10, 64);
        glyphs.push_back(g);
    }
    ASSERT_TRUE(Load(spec));
    std::vector<uint8_t> rows;
    int w = 0, d = 0;
    for (const auto& c : cases) EXPECT_FALSE(font.ReadGlyph(0, 64, 0x20 + c.index, &w, &d, &rows)) << c.index;
    EXPECT_TRUE(font.ReadGlyph(0, 64, 'A', &w, &d, &rows));
}

TEST_F(FnaFile, HugeHeightKeyCannotDemandGigabytes) {
    // A size record whose key says two billion rows, and a glyph 65535 pixels
    // wide: 8 KiB a row. The claim fails before anything is allocated.
    FnaFileSpec spec;
    FnaSizeSpec huge{0x7FFFFFF0, 0, 40, {}};
    huge.glyphs.push_back({33, 65535, std::vector<uint8_t>(64, 0)});
    spec.fonts.push_back({{huge}});
    ASSERT_TRUE(Load(spec));
    int w = 0, d = 0;
    std::vector<uint8_t> rows;
    EXPECT_FALSE(font.ReadGlyph(0, 0x7FFFFFF0, 'A', &w, &d, &rows));
    EXPECT_TRUE(rows.empty());
}

}  // namespace
