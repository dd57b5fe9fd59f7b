// Construction sprites over the real sprite engine and pixel engine, checked
// pixel by pixel against a model of each command written from its rules.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "parts/construction_sprite.h"
#include "parts/kinds.h"
#include "tests/parts/parts_font_fixture.h"

namespace {

using parts_testing::FontRig;

// Blue, green, red, alpha of every pixel.
struct Model {
    int w, h;
    std::vector<std::array<int, 4>> px;
    Model(int w, int h) : w(w), h(h), px(size_t(w) * h, {0, 0, 0, 255}) {}
    std::array<int, 4>& at(int x, int y) { return px[size_t(y) * w + x]; }
    template <class F>
    void Rect(int x, int y, int rw, int rh, F f) {
        for (int j = y; j < y + rh; ++j)
            for (int i = x; i < x + rw; ++i) f(at(i, j));
    }
};

class PartsConstruction : public FontRig {
protected:
    fenna::CConstructionSprite& C(int part = 1, int slot = 1) {
        return *static_cast<fenna::CConstructionSprite*>(List().GetSprite(part, slot, fenna::kKindConstruction));
    }
    // The sprite's surface against the model; tolerance for blended colours.
    void Expect(fenna::CConstructionSprite& c, Model& m, int tolerance = 0, bool alpha = true) {
        const int n = c.GetSpriteNumber();
        ASSERT_NE(n, -1);
        ISurface* s = Manager().Current().Find(n)->surface;
        ASSERT_TRUE(s);
        ASSERT_EQ(s->GetWidth(), m.w);
        ASSERT_EQ(s->GetHeight(), m.h);
        int bad = 0;
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x) {
                const uint8_t* p = s->GetPixelAddress(x, y);
                const uint8_t* a = s->GetAMapAddress(x, y);
                const std::array<int, 4>& e = m.at(x, y);
                bool ok = true;
                for (int k = 0; k < 3; ++k) ok = ok && std::abs(p[k] - e[k]) <= tolerance;
                if (alpha && s->HasAMap()) ok = ok && (a ? *a : p[3]) == e[3];
                if (!ok && ++bad < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(p[0]) << " " << int(p[1]) << " "
                                  << int(p[2]) << " expected " << e[0] << " " << e[1] << " " << e[2] << " " << e[3];
            }
        EXPECT_EQ(bad, 0);
    }
};

TEST_F(PartsConstruction, FillsAgainstTheModel) {
    fenna::CConstructionSprite& c = C();
    c.AddCreate(40, 30);
    c.AddFill(2, 3, 10, 5, 200, 100, 50);
    c.AddFillAMap(5, 5, 20, 10, 77);
    c.AddFillWithAlpha(30, 0, 10, 30, 1, 2, 3, 4);
    c.AddFillAlphaColor(0, 20, 40, 10, 255, 255, 255, 128);
    c.AddFill(-5, 0, 3, 3, 9, 9, 9);  // outside: skipped, the build fails
    c.AddDrawRect(10, 12, 6, 5, 0, 250, 0);
    EXPECT_FALSE(c.Build());
    Model m(40, 30);
    m.Rect(2, 3, 10, 5, [](auto& p) { p[0] = 50, p[1] = 100, p[2] = 200; });
    m.Rect(5, 5, 20, 10, [](auto& p) { p[3] = 77; });
    m.Rect(30, 0, 10, 30, [](auto& p) { p = {3, 2, 1, 4}; });
    m.Rect(0, 20, 40, 10, [](auto& p) {
        for (int k = 0; k < 3; ++k) p[k] = (255 * 128 + p[k] * 127) / 255;
    });
    auto green = [](auto& p) { p[0] = 0, p[1] = 250, p[2] = 0; };
    m.Rect(10, 12, 6, 1, green);
    m.Rect(10, 16, 6, 1, green);
    m.Rect(10, 12, 1, 5, green);
    m.Rect(15, 12, 1, 5, green);
    Expect(c, m, 1);
}

TEST_F(PartsConstruction, GradationRows) {
    fenna::CConstructionSprite& c = C();
    c.AddCreate(8, 6);
    c.AddFillGradationHorizon(1, 1, 5, 4, 0, 255, 10, 255, 0, 10);
    c.AddFillGradationHorizon(0, 0, 8, 0, 9, 9, 9, 9, 9, 9);  // height 0: nothing, success
    EXPECT_TRUE(c.Build());
    Model m(8, 6);
    const int rows[4] = {0, 63, 127, 191};
    for (int i = 0; i < 4; ++i) m.Rect(1, 1 + i, 5, 1, [&](auto& p) { p[0] = 10, p[1] = 255 - rows[i], p[2] = rows[i]; });
    Expect(c, m);
    // A gradation that leaves the surface draws its rows up to there and fails.
    c.ClearCommands();
    c.AddCreate(8, 6);
    c.AddFillGradationHorizon(0, 4, 8, 4, 100, 100, 100, 100, 100, 100);
    EXPECT_FALSE(c.Build());
    Model m2(8, 6);
    m2.Rect(0, 4, 8, 2, [](auto& p) { p[0] = p[1] = p[2] = 100; });
    Expect(c, m2);
}

TEST_F(PartsConstruction, OutlineAndFailures) {
    fenna::CConstructionSprite& c = C();
    c.AddCreate(100, 20);
    c.AddFill(0, 0, 100, 20, 255, 0, 0);
    EXPECT_TRUE(c.Build());
    const int first = c.GetSpriteNumber();
    c.AddFill(90, 0, 20, 20, 0, 0, 255);
    c.AddDrawRect(50, 5, 1, 1, 0, 0, 255);  // one pixel, filled four times
    c.AddDrawRect(0, 0, 0, 5, 9, 9, 9);     // nothing, success
    EXPECT_FALSE(c.Build());
    EXPECT_NE(c.GetSpriteNumber(), -1);
    Model m(100, 20);
    m.Rect(0, 0, 100, 20, [](auto& p) { p[2] = 255; });
    m.at(50, 5) = {255, 0, 0, 255};
    Expect(c, m);
    (void)first;

    // An empty list, or one cleared, keeps the image.
    ISurface* image = Manager().Current().Find(c.GetSpriteNumber())->surface;
    c.ClearCommands();
    EXPECT_TRUE(c.Build());
    EXPECT_EQ(Manager().Current().Find(c.GetSpriteNumber())->surface, image);

    // Without a create first every drawing command fails and no sprite is left.
    c.AddFill(0, 0, 1, 1, 1, 1, 1);
    c.AddCommand(fenna::ConstructionCommand{});  // type -1: skipped, a success
    c.AddDrawRect(0, 0, 2, 2, 1, 1, 1);
    EXPECT_FALSE(c.Build());
    EXPECT_EQ(c.GetSpriteNumber(), -1);
    EXPECT_FALSE(c.IsCreated());
    // A failed create leaves no sprite; a later one draws again.
    c.ClearCommands();
    c.AddCreate(10, 10);
    c.AddCreate(0, 10);
    c.AddFill(0, 0, 1, 1, 1, 1, 1);
    c.AddCreatePixelOnly(4, 4);
    c.AddFill(0, 0, 4, 4, 7, 8, 9);
    EXPECT_FALSE(c.Build());
    ASSERT_NE(c.GetSpriteNumber(), -1);
    Model p(4, 4);
    p.Rect(0, 0, 4, 4, [](auto& q) { q = {9, 8, 7, 255}; });
    Expect(c, p, 0, false);
    EXPECT_FALSE(Manager().Current().Find(c.GetSpriteNumber())->surface->HasAMap());
}

TEST_F(PartsConstruction, TextIsBlendedCharacterByCharacter) {
    fenna::CConstructionSprite& c = C();
    fenna::TextStyle s = Style();
    s.red = 255, s.green = 128, s.blue = 0;
    c.AddCreate(60, 50);
    c.AddDrawText(3, 4, "A\nB", s, 0, 4);
    c.AddDrawText(100, 0, "beyond", s, 0, 0);  // starts past the right edge: nothing, success
    std::vector<int> before;
    Manager().Current().GetNumbers(before);
    EXPECT_TRUE(c.Build());
    Model m(60, 50);
    // The block glyph: its ink covers columns 1..8 and rows 2..13 of its 10 x 16 cell.
    auto glyph = [&](int x, int y) {
        m.Rect(x + 1, y + 2, 8, 12, [](auto& p) { p[0] = 0, p[1] = 128, p[2] = 255; });
    };
    glyph(3, 4);
    glyph(3, 24);  // 16 + lineSpace 4 lower
    Expect(c, m, 1, false);  // the pixel engine's blend of full coverage may come one short
    // The scratch sprites are gone again: only the built sprite is new.
    std::vector<int> after;
    Manager().Current().GetNumbers(after);
    EXPECT_EQ(after.size(), before.size() + 1);
}

TEST_F(PartsConstruction, ThreeDashesAreOneBar) {
    fenna::CConstructionSprite& c = C();
    c.AddCreate(80, 20);
    c.AddDrawText(0, 0, "\x81\x5C\x81\x5C\x81\x5C" "a", Style(), 2, 0);
    EXPECT_TRUE(c.Build());
    ISurface* s = Manager().Current().Find(c.GetSpriteNumber())->surface;
    // The bar runs across 52 columns in the middle row; the letter starts 2 further.
    EXPECT_GT(s->GetPixelAddress(0, 8)[0], 0);
    EXPECT_GT(s->GetPixelAddress(51, 8)[0], 0);
    EXPECT_EQ(s->GetPixelAddress(52, 8)[0], 0);
    EXPECT_EQ(s->GetPixelAddress(54, 8)[0], 0);
    EXPECT_GE(s->GetPixelAddress(55, 8)[0], 254);
    EXPECT_EQ(s->GetPixelAddress(0, 0)[0], 0);
}

TEST_F(PartsConstruction, ALeadByteThatEndsTheTextIsOneCharacter) {
    fenna::CConstructionSprite& c = C();
    c.AddCreate(40, 20);
    c.AddDrawText(0, 0, std::string("a\x82", 2), Style(), 0, 0);
    EXPECT_TRUE(c.Build());
    ISurface* s = Manager().Current().Find(c.GetSpriteNumber())->surface;
    EXPECT_GE(s->GetPixelAddress(5, 8)[0], 254);
    EXPECT_EQ(s->GetPixelAddress(15, 8)[0], 0);  // the font has no glyph for the lone byte
}

TEST_F(PartsConstruction, PlacedAndShownByTheRefresh) {
    fenna::CConstructionSprite& c = C();
    c.AddCreate(20, 10);
    ASSERT_TRUE(c.Build());
    Part(1).x = 100, Part(1).y = 40, Part(1).originMode = 5;
    Parts().Update(16, false);
    dravel::Sprite* r = Manager().Current().Find(c.GetSpriteNumber());
    EXPECT_EQ(r->x, 90);
    EXPECT_EQ(r->y, 35);
    EXPECT_TRUE(r->show);
    EXPECT_TRUE(c.IsPtIn(90, 35, false));
    EXPECT_FALSE(c.IsPtIn(110, 35, false));
}

}  // namespace
