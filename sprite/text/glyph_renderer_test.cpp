// The glyph renderers: the dash bar, the growing by bold and edge discs and
// the composition, checked against the per-pixel model on a font-file glyph;
// the system faces through FreeType; the size checks.
#include "sprite/text/glyph_renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>

#include "include/ref.h"
#include "platform/glyphs/glyphs.h"
#include "tests/support/text_test_support.h"
#include "tests/support/temp_game.h"

namespace {

using dravel::testing::AlphaOf;
using dravel::testing::ModelAlpha;
using dravel::testing::ModelDilate;
using dravel::testing::Plane;

// Shared setup for the tests below: a font file with one glyph is put into a temporary game
// folder, and a font renderer and a plain renderer are bound to the factory and graph inherited
// from TextFixture. Tests reach the file through font types from 256 up and the system faces
// through small type numbers.
class GlyphRendering : public dravel::testing::TextFixture {
protected:
    void SetUp() override {
        // The base setup has to run first, because Bind below takes references to the factory and
        // graph that the base supplies.
        TextFixture::SetUp();
        const std::vector<uint8_t> bytes = fixtures::WriteFna(dravel::testing::OneGlyphFont());
        game.Put("codeFont.fnl", std::string(bytes.begin(), bytes.end()));
        font.Bind(factory, graph);
        font.SetFontPath("codeFont.fnl");
        dash.Bind(factory, graph);
    }
    void TearDown() override {
        // The renderers have held references to the factory and graph since Bind, so they are
        // reset before the base tears its part down.
        font.Reset();
        dash.Reset();
        TextFixture::TearDown();
    }
    // The two colours differ in every channel, so a swapped channel or a mix-up of text and edge
    // shows in a comparison: 200, 100, 50 reads back from Rgb as 0xC86432 and the edge's 10, 20,
    // 30 as 0x0A141E.
    static dravel::TextStyle Style(int type, int size, float bold = 0, float edge = 0) {
        dravel::TextStyle s;
        s.fontType = type;
        s.size = size;
        s.r = 200, s.g = 100, s.b = 50;
        s.edgeR = 10, s.edgeG = 20, s.edgeB = 30;
        s.boldWeight = bold;
        s.edgeWeight = edge;
        return s;
    }
    // A pixel lies in memory as blue, green, red, alpha. The alpha byte is left out here because
    // colour and coverage are checked separately.
    static uint32_t Rgb(ISurface* s, int x, int y) {
        const uint8_t* p = s->GetPixelAddress(x, y);
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    // Members are destroyed in reverse order, so both renderers are gone before the folder that
    // holds the font file.
    TempGameFolder game;
    dravel::FontGlyphRenderer font;
    dravel::GlyphRenderer dash;
};

// Size 25 is odd on purpose: half of it is 12.5, which must round up to 13 for a single-byte cell.
TEST(GlyphHelpers, CellWidthCharCodeAndCeil) {
    dravel::TextStyle s;
    s.size = 25;
    EXPECT_EQ(dravel::CellWidth("", s), 0);
    EXPECT_EQ(dravel::CellWidth("A", s), 13);
    EXPECT_EQ(dravel::CellWidth("\x82\xA0", s), 25);
    // The first byte alone decides the width, so a lead byte whose second byte is missing still
    // gets the full cell.
    EXPECT_EQ(dravel::CellWidth("\xE0", s), 25);
    EXPECT_EQ(dravel::CellWidth("\xA1", s), 13);  // half-width katakana
    EXPECT_EQ(dravel::CharCode("A"), 0x41);
    // The code is 0x82 x 256 + 0xA0. The three-byte and empty strings that follow have no code and
    // give 0.
    EXPECT_EQ(dravel::CharCode("\x82\xA0"), 0x82A0);
    EXPECT_EQ(dravel::CharCode("abc"), 0);
    EXPECT_EQ(dravel::CharCode(""), 0);
    EXPECT_EQ(dravel::CeilI(0.5f), 1);
    EXPECT_EQ(dravel::CeilI(-0.5f), 0);
    EXPECT_EQ(dravel::CeilI(3.0f), 3);
    // NaN and 1e30 have no int32_t value and come back as the smallest one. A weight like this
    // then loses against the other weight when the margin is taken as the larger of the two.
    EXPECT_EQ(dravel::CeilI(std::nanf("")), INT32_MIN);
    EXPECT_EQ(dravel::CeilI(1e30f), INT32_MIN);
}

// Checks the bar without weights, then with an edge against the model, then sizes that leave
// nothing to draw.
TEST_F(GlyphRendering, DashBarRows) {
    Ref<ISurface> s = Ref<ISurface>::Adopt(dash.RenderText(100, 24, Style(0, 16)));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->GetWidth(), 100);
    ASSERT_EQ(s->GetHeight(), 24);
    // Without margins the raster is 400 x 96 and the bar takes its rows 44 to 51, which are
    // exactly the 4x4 blocks of output rows 11 and 12. Hence alpha is 255 there and 0 elsewhere,
    // with no level between. The colour is the text colour even where alpha is 0.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 100; x += 11) {
            EXPECT_EQ(s->GetPixelAddress(x, y)[3], (y == 11 || y == 12) ? 255 : 0) << x << "," << y;
            EXPECT_EQ(Rgb(s.Get(), x, y), 0xC86432u);
        }
    // With an edge: the bar of the inner 96 x 20 grown by a disc of 2 (unlimited weights).
    s = Ref<ISurface>::Adopt(dash.RenderText(100, 24, Style(0, 16, 0, 2)));
    ASSERT_TRUE(s);
    // The edge of 2 takes 2 pixels from every side, so 100 x 24 leaves 96 x 20, a raster of 384 x
    // 80. Growing adds 4 x 2 raster pixels on each side again, which brings the plane back to 400
    // x 96.
    Plane raster(96 * 4, 20 * 4);
    // Rows 37 to 42 are the bar: six rows with 37 blank ones above and 37 below. They don't fall
    // on 4x4 block borders, unlike the bar of the first surface.
    for (int y = 37; y < 43; ++y)
        for (int x = 0; x < 384; ++x) raster.at(x, y) = 255;
    Plane edge = ModelDilate(raster, 2, 2);
    EXPECT_EQ(AlphaOf(s.Get()), ModelAlpha(edge));
    // Too small for its margins, or no room at all: null, nothing written outside.
    EXPECT_EQ(dash.RenderText(3, 2, Style(0, 16, 0, 1)), nullptr);
    // The case above fails on its height, since 2 less two margins of 1 is 0. Here the width is 0
    // from the start, then both sides are negative, and last a side of 2^30 becomes 2^32 when
    // enlarged four times, more than 32 bits hold.
    EXPECT_EQ(dash.RenderText(0, 24, Style(0, 16)), nullptr);
    EXPECT_EQ(dash.RenderText(-5, -5, Style(0, 16)), nullptr);
    EXPECT_EQ(dash.RenderText(1 << 30, 1 << 30, Style(0, 16)), nullptr);
}

TEST_F(GlyphRendering, DiscMaskOfHalfAPixel) {
    // Bold 0.5: b = 1, a disc of radius 2 raster pixels inside a margin of 4.
    dravel::CSurface8bpp plane;
    // Entry i is the half width of the disc in the row i - 4 from its centre, and -1 marks a row
    // the disc doesn't reach. With radius 2, one row off the centre gives the root of 4 - 1 = 3,
    // cut down to 1; two rows off gives 0, a single pixel.
    dravel::BuildDiscMask(plane, 0.5f);
    const std::vector<int32_t> spans = {-1, -1, 0, 1, 2, 1, 0, -1, -1};
    EXPECT_EQ(plane.discSpans, spans);
    // The same plane is used again: both radii round up to a margin of 1 and so have nine rows,
    // but the mask must still be rebuilt for the new radius.
    dravel::BuildDiscMask(plane, 1.0f);
    ASSERT_EQ(plane.discSpans.size(), 9u);
    EXPECT_EQ(plane.discSpans[0], 0);
    EXPECT_EQ(plane.discSpans[4], 4);
}

// Compares surfaces from the font file with the model in both ways of composing: an edge that
// reaches beyond the body, and a body that covers the edge.
TEST_F(GlyphRendering, FontFileGlyphsMatchTheModel) {
    const struct {
        float bold, edge;
        int margin;
    } cases[] = {{0, 0, 0}, {0.5f, 0, 1}, {1, 3, 3}, {0, 2, 2}, {3, 1, 3}, {1.5f, 1.5f, 2}, {40, 0, 24}};
    // The glyph is 45 raster columns wide, which rounds up to 48 so that it divides into 12 whole
    // pixels. The height is 4 x 24 = 96.
    Plane raster = dravel::testing::PictureRaster(dravel::testing::GlyphPicture(), 48, 96);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "bold " << c.bold << " edge " << c.edge);
        const dravel::TextStyle style = Style(256, 24, c.bold, c.edge);
        Ref<ISurface> s = Ref<ISurface>::Adopt(font.RenderGlyph(style, "A"));
        ASSERT_TRUE(s);
        // W4 45 gives a cell of 12 x 24, plus the margin on every side.
        ASSERT_EQ(s->GetWidth(), 12 + 2 * c.margin);
        ASSERT_EQ(s->GetHeight(), 24 + 2 * c.margin);
        // Weights are limited to the size and the margins are their ceilings. Bold 40 at size 24
        // gives b = 24 and rb = 24; bold 0.5 gives b = 1 but keeps its radius of 0.5.
        const int b = std::min(int(std::ceil(c.bold)), 24), e = std::min(int(std::ceil(c.edge)), 24);
        const float rb = std::min(float(b), c.bold), re = std::min(float(e), c.edge);
        // The edge is visible only when its margin is the larger one. Equal margins, as with 1.5
        // and 1.5, take the other branch and show the text colour alone.
        if (e > 0 && e > b) {
            Plane edgePlane = ModelDilate(raster, re, e);
            EXPECT_EQ(AlphaOf(s.Get()), ModelAlpha(edgePlane));
            // The body coverage sits at (e - b, e - b): where it is 0 the edge colour shows.
            Plane body = b > 0 ? ModelDilate(raster, rb, b) : raster;
            std::vector<uint8_t> cover = ModelAlpha(body);
            // Example for bold 1 and edge 3: the body is 12 + 2 = 14 wide, sits 2 pixels in, and 2
            // + 14 + 2 fills the surface width of 18.
            const int bw = body.w / 4, o = e - b;
            int full = 0;
            for (int y = 0; y < s->GetHeight(); ++y)
                for (int x = 0; x < s->GetWidth(); ++x) {
                    const int bx = x - o, by = y - o;
                    // Outside the body's own rectangle coverage counts as 0, so the frame around
                    // it must be pure edge colour as well.
                    const int k = (bx >= 0 && by >= 0 && bx < bw && by < body.h / 4) ? cover[size_t(by * bw + bx)] : 0;
                    if (k == 0) {
                        EXPECT_EQ(Rgb(s.Get(), x, y), 0x0A141Eu) << x << "," << y;
                    }
                    // At full coverage the text colour should replace the edge colour. One step
                    // per channel is allowed for rounding in the blend.
                    if (k == 255) {
                        ++full;
                        const uint8_t* p = s->GetPixelAddress(x, y);
                        EXPECT_NEAR(p[2], 200, 1);
                        EXPECT_NEAR(p[1], 100, 1);
                        EXPECT_NEAR(p[0], 50, 1);
                    }
                }
            // Proves that the check for full coverage was reached at all. This is asked only of a
            // bold body.
            if (b > 0) {
                EXPECT_GT(full, 0);
            }
        } else {
            Plane body = b > 0 ? ModelDilate(raster, rb, b) : raster;
            EXPECT_EQ(AlphaOf(s.Get()), ModelAlpha(body));
            // One corner is enough to show that the colour is laid down regardless of coverage,
            // since the margin there may well have alpha 0.
            EXPECT_EQ(Rgb(s.Get(), 0, 0), 0xC86432u);
        }
    }
}

TEST_F(GlyphRendering, FontFileMetricsAndMissingCharacters) {
    int v = -1;
    // The descent is divided by the enlargement of 4, and 2.5 is cut to 2. The two calls that
    // follow fail: one for a size the font lacks, one for a font index past the end.
    EXPECT_TRUE(font.GetDescent(Style(256, 24), &v));
    EXPECT_EQ(v, 2);  // 10 raster pixels
    EXPECT_FALSE(font.GetDescent(Style(256, 20), &v));
    EXPECT_FALSE(font.GetDescent(Style(257, 24), &v));  // font index = count
    // The width includes both margins: 12 + 2 x max(1, 3) = 18. An empty record still counts as a
    // success, with only the 6 margin pixels.
    EXPECT_TRUE(font.GetTextWidth(Style(256, 24, 1, 3), "A", &v));
    EXPECT_EQ(v, 12 + 6);
    EXPECT_TRUE(font.GetTextWidth(Style(256, 24, 1, 3), "B", &v));  // an empty record: W4 0
    EXPECT_EQ(v, 0 + 6);
    // Failure here still writes the output, so a caller that ignores the result gets a usable
    // width: the cell of 24 plus 6.
    EXPECT_FALSE(font.GetTextWidth(Style(256, 24, 1, 3), "\x81\x41", &v));  // beyond the records
    EXPECT_EQ(v, 24 + 6);  // the cell width instead
    // A system face reports success with a descent of 0.
    EXPECT_TRUE(font.GetDescent(Style(0, 24), &v));
    EXPECT_EQ(v, 0);
    // Bold 40 is limited to the size of 24, which makes the margins 2 x 24 = 48.
    EXPECT_TRUE(font.GetTextWidth(Style(0, 24, 40, 0), "\x82\xA0", &v));
    EXPECT_EQ(v, 24 + 48);

    // A character the file lacks: a transparent cell with its margins.
    for (const char* text : {"B", "\x82\xA0", "AB"}) {
        Ref<ISurface> s = Ref<ISurface>::Adopt(font.RenderGlyph(Style(256, 24, 0, 1), text));
        ASSERT_TRUE(s) << text;
        EXPECT_EQ(s->GetWidth(), dravel::CellWidth(text, Style(256, 24)) + 2);
        EXPECT_EQ(s->GetHeight(), 26);
        for (uint8_t a : AlphaOf(s.Get())) ASSERT_EQ(a, 0) << text;
    }
    // Empty text has a cell width of 0, so there is no blank cell to return, unlike for a
    // character the file lacks.
    EXPECT_EQ(font.RenderGlyph(Style(256, 24), ""), nullptr);
}

TEST_F(GlyphRendering, SizesThatOverflowFail) {
    // Covers both system faces and the font file. The sizes are zero, negative, large enough for
    // the enlarged area to outgrow 32 bits, and 5000, which fits an int easily but is refused too.
    for (int type : {0, 1, 256}) {
        for (int size : {0, -1, -24, 1 << 28, INT32_MAX, INT32_MIN, 5000}) {
            EXPECT_EQ(font.RenderGlyph(Style(type, size), "\x82\xA0"), nullptr) << type << " " << size;
            EXPECT_EQ(font.RenderGlyph(Style(type, size, 3, 2), "A"), nullptr) << type << " " << size;
        }
    }
    // Weights far beyond the size are limited to it; NaN weights draw no growth.
    Ref<ISurface> s = Ref<ISurface>::Adopt(font.RenderGlyph(Style(0, 8, 1e9f, std::nanf("")), "A"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetWidth(), 4 + 16);
    s = Ref<ISurface>::Adopt(font.RenderGlyph(Style(0, 8, std::nanf(""), 0), "A"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetWidth(), 4);
    // Negative weights shrink the margin below 0: here nothing is left.
    EXPECT_EQ(font.RenderGlyph(Style(0, 8, -3, -3), "A"), nullptr);
}

// The system faces through FreeType: sizes, the 17 alpha levels, placement.
TEST_F(GlyphRendering, SystemFacesSmoke) {
    // The faces come from the machine the test runs on, so their absence skips the test instead of
    // failing it.
    if (platform::GetFaceFile(platform::kGothicFace).empty()) GTEST_SKIP() << "no Gothic face installed";
    std::set<int> levels;
    // Ink is either 0 or 255, so a block with k inked pixels of 16 gives k x 255 >> 4: one pixel
    // gives 15, eight give 127, sixteen give 255. Another value would mean the raster held
    // something between blank and ink.
    for (int k = 0; k <= 16; ++k) levels.insert(k * 255 >> 4);
    const struct {
        const char* text;
        int w;
    } cases[] = {{"あ", 24}, {"A", 12}, {"－", 24}};
    for (const auto& c : cases) {
        Ref<ISurface> s = Ref<ISurface>::Adopt(font.RenderGlyph(Style(0, 24), c.text));
        ASSERT_TRUE(s) << c.text;
        EXPECT_EQ(s->GetWidth(), c.w);
        EXPECT_EQ(s->GetHeight(), 24);
        int ink = 0, full = 0;
        for (uint8_t a : AlphaOf(s.Get())) {
            EXPECT_TRUE(levels.count(a)) << int(a);
            ink += a > 0;
            full += a == 255;
        }
        // Loose bounds that hold for different installed faces: some pixel is fully covered, and
        // under about 70 percent of the cell has ink, fewer than 403 of 576 pixels for a full
        // cell.
        EXPECT_GT(full, 0) << c.text;
        EXPECT_LT(ink, c.w * 24 * 7 / 10) << c.text;
    }
    // The dash is one band of a few rows across the middle.
    Ref<ISurface> dashGlyph = Ref<ISurface>::Adopt(font.RenderGlyph(Style(0, 24), "－"));
    // That the dash has ink was settled by the loop above. The three bounds below would also hold
    // for the start values 99 and -1.
    int top = 99, bottom = -1;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if (dashGlyph->GetPixelAddress(x, y)[3]) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GE(top, 8);
    EXPECT_LE(bottom, 16);
    EXPECT_LE(bottom - top, 3);
    // "A" stands on the baseline, the face's Windows ascent.
    int ascent = 0, descent = 0;
    // The metrics are asked for at 96, the enlarged height of size 24, so the ascent is in raster
    // rows. The last row above the baseline is ascent - 1, and dividing it by 4 gives the output
    // row; an ascent of 84, for instance, gives 83 / 4 = 20.
    ASSERT_TRUE(platform::GetFaceMetrics(platform::kGothicFace, 96, &ascent, &descent));
    Ref<ISurface> a = Ref<ISurface>::Adopt(font.RenderGlyph(Style(0, 24), "A"));
    int last = -1;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 12; ++x)
            if (a->GetPixelAddress(x, y)[3]) last = y;
    EXPECT_NEAR(last, (ascent - 1) / 4, 1);
    // Only the first character is drawn; type 1 is the other face, type 2 the Gothic one.
    Ref<ISurface> one = Ref<ISurface>::Adopt(font.RenderGlyph(Style(0, 24), "あ"));
    Ref<ISurface> two = Ref<ISurface>::Adopt(font.RenderGlyph(Style(0, 24), "あい"));
    Ref<ISurface> mincho = Ref<ISurface>::Adopt(font.RenderGlyph(Style(1, 24), "あ"));
    Ref<ISurface> other = Ref<ISurface>::Adopt(font.RenderGlyph(Style(2, 24), "あ"));
    EXPECT_EQ(AlphaOf(one.Get()), AlphaOf(two.Get()));
    EXPECT_EQ(AlphaOf(one.Get()), AlphaOf(other.Get()));
    EXPECT_NE(AlphaOf(one.Get()), AlphaOf(mincho.Get()));
    // The selected type is the number last asked for, here 2, although it draws the same face as
    // type 0.
    EXPECT_EQ(font.SelectedType(), 2);
}

// A large glyph first leaves ink in the raster and planes. Small ones drawn afterwards must reuse
// that storage without shrinking it and without picking up old ink.
TEST_F(GlyphRendering, RasterAndPlanesOnlyGrowAndAreClearedBetweenGlyphs) {
    if (platform::GetFaceFile(platform::kGothicFace).empty()) GTEST_SKIP() << "no Gothic face installed";
    // Needs a raster of 160 x 160 and, with the edge of 5, a plane of 200 x 200, more than the
    // small glyphs below require.
    Ref<ISurface> big = Ref<ISurface>::Adopt(font.RenderGlyph(Style(0, 40, 3, 5), "■"));
    ASSERT_TRUE(big);
    const int w = font.Raster().GetWidth(), pw = font.EdgePlane().GetWidth();
    // The weights take turns in using no plane, both planes, the body alone and the edge alone, so
    // that a plane skipped by one glyph is used by a later one.
    for (const dravel::TextStyle& style : {Style(0, 10), Style(0, 10, 1, 2), Style(1, 12, 2, 0), Style(0, 10, 0, 1)}) {
        Ref<ISurface> small1 = Ref<ISurface>::Adopt(font.RenderGlyph(style, "."));
        EXPECT_EQ(font.Raster().GetWidth(), w);
        EXPECT_EQ(font.EdgePlane().GetWidth(), pw);
        // A new renderer has no earlier ink, so its result is the reference for the reused one.
        dravel::FontGlyphRenderer other;
        other.Bind(factory, graph);
        Ref<ISurface> fresh = Ref<ISurface>::Adopt(other.RenderGlyph(style, "."));
        ASSERT_TRUE(small1 && fresh);
        EXPECT_EQ(AlphaOf(small1.Get()), AlphaOf(fresh.Get()));
        fresh = nullptr;
        other.Reset();
    }
}

// Random pictures grown and composed against the per-pixel model: every size
// and weight mix of the benchmark and beyond, in both processor forms. The
// expected surface is built with the same pixel-engine calls from the model's
// planes, so every byte is compared.
class RandomGlyphs : public dravel::testing::TextFixture {
protected:
    // A glyph to be written into the font file: ch is its character, w4 its width in raster
    // pixels, and rows holds 4 x size strings with '#' for ink and '.' for blank.
    struct Picture {
        char ch;
        int w4;
        std::vector<std::string> rows;
    };
    // The generator is passed by reference and moves on from size to size. With a fixed seed the
    // pictures are the same in each run, as long as the order of the draws stays as it is.
    static std::vector<Picture> Pictures(int size, std::mt19937& rng) {
        const int h4 = 4 * size;
        std::vector<Picture> out;
        auto blank = [&](int w4) { return std::vector<std::string>(size_t(h4), std::string(size_t(w4), '.')); };
        // Noise of a third ink, on a width that is no multiple of 4.
        Picture noise{'A', 4 * size - 1, blank(4 * size - 1)};
        for (auto& row : noise.rows)
            for (char& c : row) c = rng() % 3 == 0 ? '#' : '.';
        out.push_back(noise);
        // Overlapping rectangles: long blocks of equal rows, runs of every length.
        Picture blobs{'B', 2 * size + 1, blank(2 * size + 1)};
        for (int k = 0; k < 6; ++k) {
            // The start lies inside the picture and the end is at least one further, so a
            // rectangle has at least one pixel. The min cuts it off at the right and bottom
            // borders.
            const int x0 = int(rng() % uint32_t(blobs.w4)), y0 = int(rng() % uint32_t(h4));
            const int x1 = std::min(blobs.w4, x0 + 1 + int(rng() % 40)), y1 = std::min(h4, y0 + 1 + int(rng() % 30));
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) blobs.rows[size_t(y)][size_t(x)] = '#';
        }
        out.push_back(blobs);
        // Solid ink to every border, and single pixels in the corners.
        Picture full{'C', 4 * size, std::vector<std::string>(size_t(h4), std::string(size_t(4 * size), '#'))};
        out.push_back(full);
        // Isolated pixels grow into bare discs, which shows an error in a single span. The width
        // is 3 over a multiple of 4, so the last corner column falls in a cell pixel that is only
        // partly filled.
        Picture dots{'D', 4 * size + 3, blank(4 * size + 3)};
        for (int y : {0, h4 - 1})
            for (int x : {0, 4 * size + 2}) dots.rows[size_t(y)][size_t(x)] = '#';
        dots.rows[size_t(h4 / 2)][size_t(2 * size)] = '#';
        out.push_back(dots);
        return out;
    }
    static dravel::TextStyle Style(int size) {
        dravel::TextStyle style;
        style.fontType = 256;
        style.size = size;
        style.r = 200, style.g = 100, style.b = 50;
        style.edgeR = 10, style.edgeG = 20, style.edgeB = 30;
        return style;
    }
    // The surface the rules give for a raster of ink, as ARGB words.
    std::vector<uint32_t> Expected(Plane& raster, const dravel::TextStyle& style) {
        // Example with size 5, bold 0.25 and edge 3.75: b = 1, e = 4, the margin is 4, and a
        // raster 20 wide gives a surface of 5 + 8 = 13. The radii keep their fractions; only the
        // margins are rounded up.
        const int b = std::min(int(std::ceil(style.boldWeight)), style.size);
        const int e = std::min(int(std::ceil(style.edgeWeight)), style.size);
        const float rb = std::min(float(b), style.boldWeight), re = std::min(float(e), style.edgeWeight);
        const int m = std::max(b, e), w = raster.w / 4 + 2 * m, h = raster.h / 4 + 2 * m;
        Ref<ISurface> d = Ref<ISurface>::Adopt(factory->Create(w, h, 32));
        // Replaces the alpha byte and leaves the colour alone. The values must be in rows of
        // exactly the surface's width.
        auto setAlpha = [](ISurface* s, const std::vector<uint8_t>& a) {
            for (int y = 0; y < s->GetHeight(); ++y)
                for (int x = 0; x < s->GetWidth(); ++x) s->GetPixelAddress(x, y)[3] = a[size_t(y * s->GetWidth() + x)];
        };
        Plane body = b > 0 ? ModelDilate(raster, rb, b) : raster;
        if (e > 0 && e > b) {
            // Order matters: edge colour first, then the text colour blended in by the body's
            // coverage, and alpha last, because it comes from the edge plane and must replace what
            // the earlier steps left.
            graph->FillWithAlpha(d.Get(), 0, 0, w, h, style.edgeR, style.edgeG, style.edgeB, 0);
            Ref<ISurface> t = Ref<ISurface>::Adopt(factory->Create(body.w / 4, body.h / 4, 32));
            setAlpha(t.Get(), ModelAlpha(body));
            // Both arms equal e - b. With no bold the body is the bare raster, set in by the whole
            // edge margin.
            const int o = b > 0 ? e - b : e;
            graph->BlendAMapColor(d.Get(), o, o, t.Get(), 0, 0, t->GetWidth(), t->GetHeight(), style.r, style.g,
                                  style.b);
            Plane edge = ModelDilate(raster, re, e);
            setAlpha(d.Get(), ModelAlpha(edge));
        } else {
            graph->FillWithAlpha(d.Get(), 0, 0, w, h, style.r, style.g, style.b, 0);
            setAlpha(d.Get(), ModelAlpha(body));
        }
        return Pixels(d.Get());
    }
    // Whole words are compared, so colour under a transparent pixel has to match too. memcpy reads
    // the four bytes without relying on alignment.
    static std::vector<uint32_t> Pixels(ISurface* s) {
        std::vector<uint32_t> v;
        for (int y = 0; y < s->GetHeight(); ++y)
            for (int x = 0; x < s->GetWidth(); ++x) {
                uint32_t p;
                std::memcpy(&p, s->GetPixelAddress(x, y), 4);
                v.push_back(p);
            }
        return v;
    }
};

// Writes the pictures of five sizes into one font file, then renders each with thirteen weight
// pairs in the scalar and the SSE2 form.
TEST_F(RandomGlyphs, MatchTheModelInBothForms) {
    std::mt19937 rng(36);
    const std::vector<int> sizes = {5, 8, 16, 24, 32};
    fixtures::FnaFontSpec font;
    std::vector<std::vector<Picture>> pictures;
    for (int size : sizes) {
        pictures.push_back(Pictures(size, rng));
        fixtures::FnaSizeSpec s{4 * size, 2, 159, {}};
        // Glyph records are numbered from the space character, so 'A' is 0x41 - 0x20 = 33.
        for (const Picture& p : pictures.back())
            s.glyphs.push_back({p.ch - 0x20, uint16_t(p.w4), fixtures::FnaRows(p.rows, p.w4, 4 * size)});
        font.sizes.push_back(s);
    }
    fixtures::FnaFileSpec spec;
    spec.fonts.push_back(font);
    TempGameFolder game;
    const std::vector<uint8_t> bytes = fixtures::WriteFna(spec);
    game.Put("random.fnl", std::string(bytes.begin(), bytes.end()));
    // Includes no weights, one weight alone, fractions, equal weights, a bold that hides the edge
    // (2 and 1), and an edge of 5 that equals the smallest size.
    const struct {
        float bold, edge;
    } weights[] = {{0, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 2}, {0.5f, 0}, {0, 0.3f}, {2, 1},
                   {1.5f, 2.5f}, {3, 3}, {0.25f, 3.75f}, {2.5f, 0}, {0, 5}};
    for (const char* form : {"scalar", "sse2"}) {
        // The form is fixed when the renderer is constructed, so the variable must be set before
        // that line and can be removed right after it.
        setenv("MOORVALE_CPU", form, 1);
        dravel::FontGlyphRenderer renderer;  // reads the probes when made
        unsetenv("MOORVALE_CPU");
        renderer.Bind(factory, graph);
        renderer.SetFontPath("random.fnl");
        for (size_t k = 0; k < sizes.size(); ++k)
            for (const Picture& p : pictures[k]) {
                // The model's raster has the glyph's width rounded up to a multiple of 4. At size
                // 5 the widths 19, 11, 20 and 23 become 20, 12, 20 and 24.
                Plane raster = dravel::testing::PictureRaster(p.rows, (p.w4 + 3) / 4 * 4, 4 * sizes[k]);
                for (const auto& wt : weights) {
                    SCOPED_TRACE(::testing::Message() << form << " size " << sizes[k] << " glyph " << p.ch << " bold "
                                                      << wt.bold << " edge " << wt.edge);
                    dravel::TextStyle style;
                    style.fontType = 256;
                    style.size = sizes[k];
                    style.r = 200, style.g = 100, style.b = 50;
                    style.edgeR = 10, style.edgeG = 20, style.edgeB = 30;
                    style.boldWeight = wt.bold;
                    style.edgeWeight = wt.edge;
                    Ref<ISurface> s = Ref<ISurface>::Adopt(renderer.RenderGlyph(style, std::string(1, p.ch)));
                    ASSERT_TRUE(s);
                    ASSERT_EQ(Pixels(s.Get()), Expected(raster, style));
                    // The planes' bytes, read back, are the model's too.
                    const int e = std::min(int(std::ceil(wt.edge)), sizes[k]);
                    // Reading bytes makes the plane turn its stored bits into them, a step the
                    // surface comparison doesn't cover by itself. The edge plane must be right
                    // even for weights such as 2 and 1, where the surface shows no edge.
                    if (p.ch == 'A' && e > 0) {
                        Plane edge = ModelDilate(raster, std::min(float(e), wt.edge), e);
                        dravel::CSurface8bpp& plane = renderer.EdgePlane();
                        ASSERT_EQ(plane.usedWidth, edge.w);
                        for (int y = 0; y < edge.h; ++y)
                            ASSERT_EQ(std::memcmp(plane.GetPixelAddress(0, y), &edge.at(0, y), size_t(edge.w)), 0) << y;
                    }
                }
            }
        renderer.Reset();
    }
}

// The system faces, whose ink reaches the renderer as bits: every byte of
// the surface against the model grown from the character drawn as bytes, at
// the benchmark's sizes and others, in both processor forms.
TEST_F(RandomGlyphs, SystemFacesMatchTheModelOfTheirBytes) {
    if (platform::GetFaceFile(platform::kGothicFace).empty()) GTEST_SKIP() << "no Gothic face installed";
    const struct {
        float bold, edge;
    } weights[] = {{0, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 2}, {0.5f, 1.5f}, {2, 0}};
    // Double-byte and single-byte characters give full and half cells. At the odd size 33 a single
    // byte gets 17 pixels, which is 68 raster columns.
    const std::vector<std::string> texts = {"\x82\xA0", "\x96\xBC", "\x81\x7C", "A", "j", "W", "\x81\x40"};
    for (const char* form : {"scalar", "sse2"}) {
        setenv("MOORVALE_CPU", form, 1);
        dravel::FontGlyphRenderer renderer;  // reads the probes when made
        unsetenv("MOORVALE_CPU");
        renderer.Bind(factory, graph);
        for (int type : {0, 1})
            for (int size : {5, 16, 24, 32, 33})
                for (const std::string& text : texts) {
                    const int face = type == 1 ? platform::kMinchoFace : platform::kGothicFace;
                    Plane raster(dravel::CellWidth(text, Style(size)) * 4, size * 4);
                    // Draws the character as bytes straight from the platform call, once per text,
                    // since the weights only change how it is grown. The renderer gets the same
                    // character as bits, so the two routes check each other.
                    ASSERT_TRUE(platform::DrawFirstCharacter(face, size * 4, text,
                                                             {raster.v.data(), raster.w, raster.w, raster.h}));
                    for (const auto& wt : weights) {
                        SCOPED_TRACE(::testing::Message() << form << " type " << type << " size " << size << " text "
                                                          << text << " bold " << wt.bold << " edge " << wt.edge);
                        dravel::TextStyle style = Style(size);
                        style.fontType = type;
                        style.boldWeight = wt.bold;
                        style.edgeWeight = wt.edge;
                        Ref<ISurface> s = Ref<ISurface>::Adopt(renderer.RenderGlyph(style, text));
                        ASSERT_TRUE(s);
                        ASSERT_EQ(Pixels(s.Get()), Expected(raster, style));
                    }
                }
        renderer.Reset();
    }
}

// Growing straight from a byte raster: random rasters, radii whole and
// fractional, planes larger than needed (the rest stays 0) and smaller (cut).
TEST_F(RandomGlyphs, DilateMatchesTheModelAndClips) {
    std::mt19937 rng(5115);
    for (int round = 0; round < 40; ++round) {
        const int rw = 1 + int(rng() % 150), rh = 1 + int(rng() % 90);
        // The radii include fractions below one pixel and 17, a disc of 68 raster pixels that is
        // often larger than the raster it grows.
        const float r = std::vector<float>{0.2f, 0.5f, 1.0f, 1.3f, 2.0f, 2.75f, 4.0f, 17.0f}[rng() % 8];
        const int c = int(std::ceil(r));
        SCOPED_TRACE(::testing::Message() << rw << "x" << rh << " r " << r);
        Plane raster(rw, rh);
        const int density = 1 + int(rng() % 8);
        // Ink is any nonzero byte, so random values from 1 to 255 are used. They become 255 for
        // the model further down, after the bytes have been copied into the source surface.
        for (uint8_t& v : raster.v) v = rng() % 16 < uint32_t(density) ? uint8_t(1 + rng() % 255) : 0;
        // Long equal rows too.
        if (round % 3 == 0)
            for (int y = 1; y < rh; ++y)
                if (rng() % 4) std::copy_n(&raster.at(0, y - 1), rw, &raster.at(0, y));
        dravel::CDIBSurface dib;
        ASSERT_TRUE(dib.Create(rw + 16, rh + 3));  // wider: bytes past the used width must not count
        // The extra columns and rows are full ink, so reading past the used area would grow pixels
        // the model doesn't have.
        for (int y = 0; y < rh + 3; ++y)
            for (int x = 0; x < rw + 16; ++x)
                dib.GetPixelAddress(x, y)[0] = (x < rw && y < rh) ? raster.at(x, y) : 255;
        for (uint8_t& v : raster.v) v = v ? 255 : 0;
        Plane model = ModelDilate(raster, r, c);
        const int extra = int(rng() % 3) - 1;  // plane short by 5, exact, or 7 over
        // The smallest model is 1 + 2 x 4 = 9 on a side, so a plane short by 5 still has 4 pixels
        // to compare.
        const int pw = model.w + (extra < 0 ? -5 : extra * 7), ph = model.h + (extra < 0 ? -5 : extra * 7);
        dravel::CSurface8bpp plane;
        ASSERT_TRUE(plane.Allocate(std::max(pw, 1), std::max(ph, 1)));
        // Dilate adds ink to what the plane holds and doesn't clear it, so the plane must start at
        // 0.
        for (int y = 0; y < plane.GetHeight(); ++y) std::memset(plane.GetPixelAddress(0, y), 0, size_t(plane.GetWidth()));
        dravel::Dilate(plane, dib, rw, rh, r);
        for (int y = 0; y < plane.GetHeight(); ++y)
            for (int x = 0; x < plane.GetWidth(); ++x) {
                const uint8_t want = (x < model.w && y < model.h) ? model.at(x, y) : 0;
                ASSERT_EQ(plane.GetPixelAddress(x, y)[0], want) << x << "," << y;
            }
        // A radius of -1 or less is no disc: nothing changes (equal rows once read out of bounds).
        {
            dravel::CSurface8bpp none;
            ASSERT_TRUE(none.Allocate(rw + 8, rh + 8));
            for (int y = 0; y < none.GetHeight(); ++y) std::memset(none.GetPixelAddress(0, y), 0, size_t(none.GetWidth()));
            dravel::Dilate(none, dib, rw, rh, -1.5f);
            for (int y = 0; y < none.GetHeight(); ++y)
                for (int x = 0; x < none.GetWidth(); ++x) ASSERT_EQ(none.GetPixelAddress(x, y)[0], 0);
        }
        // Growing again ORs onto what is there: radius 0 is the raster itself at (0, 0).
        dravel::Dilate(plane, dib, rw, rh, 0.0f);
        for (int y = 0; y < plane.GetHeight(); ++y)
            for (int x = 0; x < plane.GetWidth(); ++x) {
                const bool ink = (x < model.w && y < model.h && model.at(x, y)) || (x < rw && y < rh && raster.at(x, y));
                ASSERT_EQ(plane.GetPixelAddress(x, y)[0], ink ? 255 : 0) << x << "," << y;
            }
    }
}

}  // namespace
