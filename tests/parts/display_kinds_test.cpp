// The numeral, gauge and looping-CG kinds over the real sprite engine: glyph
// lists, the cut of the linked mode, gauge areas, loop stepping, the single
// sprite of a JPEG loop, and hostile name patterns that draw nothing else.
#include <climits>
#include <cmath>
#include <limits>

#include "parts/display_kinds.h"
#include "tests/support/parts_rig_test_support.h"
#include "tests/support/std_images_test_support.h"

namespace {

using fenna::CNumeralSprite;
using parts_testing::Pattern;

// Adds the pictures these tests need to the rig and gives short ways to a part's numeral or loop
// sprite and to the engine records behind it. Picture sizes differ on purpose, so a wrong glyph or
// frame shows up as a wrong width or place.
class DisplayKinds : public parts_testing::PartsRig {
protected:
    // The numbers at the end of the names are what a pattern such as num%d or frame%d fills in.
    // The CG numbers just count up from 100 and must stay distinct.
    std::vector<fixtures::ZfaRecord> MoreCGs() override {
        std::vector<fixtures::ZfaRecord> cgs;
        int number = 100;
        // Glyph g is g + 2 wide and 4 high; the comma is 6 high.
        for (int g = 0; g < 12; ++g)
            cgs.push_back({"num" + std::to_string(g) + ".qnt", number++, fixtures::WriteQNT(Pattern(g + 2, g == 11 ? 6 : 4))});
        // One strip with all twelve glyphs side by side for the linked mode. Its width is the sum
        // of the widths in that test: 10 + 12 + ... + 32 = 252.
        cgs.push_back({"digits.qnt", number++, fixtures::WriteQNT(Pattern(252, 5))});
        for (int f = 0; f < 3; ++f)
            cgs.push_back({"frame" + std::to_string(f) + ".qnt", number++, fixtures::WriteQNT(Pattern(4 + 2 * f, 2))});
        // 100 pixels wide, so a horizontal gauge's percentage is also its width in pixels; 50
        // high, so a quarter of a vertical gauge is 12.5 and shows the rounding.
        cgs.push_back({"bar.qnt", number++, fixtures::WriteQNT(Pattern(100, 50))});
        // The JPEG files exist only when the image helper could write them. jpeg_ remembers this,
        // so that the JPEG loop test can skip itself instead of failing.
        if (stdimages::Images().ok()) {
            jpeg_ = true;
            cgs.push_back({"shot0.jpg", number++, stdimages::File("jpg_420.jpg")});  // 17 x 9
            cgs.push_back({"shot1.jpg", number++, stdimages::File("jpg_444.jpg")});  // 8 x 8
        }
        return cgs;
    }
    // The cast relies on the kind passed to GetSprite. The two have to be changed together, here
    // and in Loop.
    CNumeralSprite* Numeral(int part, int slot = 1) {
        return static_cast<CNumeralSprite*>(List().GetSprite(part, slot, fenna::kKindNumeral));
    }
    fenna::CLoopCGSprite* Loop(int part, int slot = 1) {
        return static_cast<fenna::CLoopCGSprite*>(List().GetSprite(part, slot, fenna::kKindLoopCG));
    }
    // Gives null for -1, the number of a record without a sprite, and also for a sprite that has
    // been removed, so tests can use it to check that one is gone.
    dravel::Sprite* Sprite(int n) { return n > 0 ? Manager().Current().Find(n) : nullptr; }
    std::vector<int> Numbers(fenna::ISprite* s) {
        std::vector<int> v;
        s->GetSpriteNumbers(v);
        return v;
    }
    // The x of each glyph sprite, -1 for a record without one.
    std::vector<int> GlyphXs(fenna::ISprite* s) {
        std::vector<int> xs;
        for (int n : Numbers(s)) xs.push_back(Sprite(n) ? Sprite(n)->x : -1);
        return xs;
    }
    bool jpeg_ = false;
};

// Glyphs 0 to 9 are the digits, 10 is the minus sign and 11 the comma. Commas count from the right
// and never follow the minus: -100 gives 10, 1, 0, 0. INT_MIN is listed because its positive
// value, 2147483648, does not fit an int, so negating it as one would overflow.
TEST(NumeralGlyphs, ListTable) {
    struct Row {
        int n;
        bool comma;
        std::vector<int> glyphs;
    } rows[] = {
        {0, true, {0}},
        {123, true, {1, 2, 3}},
        {1000, true, {1, 11, 0, 0, 0}},
        {1234567, true, {1, 11, 2, 3, 4, 11, 5, 6, 7}},
        {1234567, false, {1, 2, 3, 4, 5, 6, 7}},
        {-1234567, true, {10, 1, 11, 2, 3, 4, 11, 5, 6, 7}},
        {-5, false, {10, 5}},
        {-100, true, {10, 1, 0, 0}},
        {INT_MAX, true, {2, 11, 1, 4, 7, 11, 4, 8, 3, 11, 6, 4, 7}},
        {INT_MIN, true, {10, 2, 11, 1, 4, 7, 11, 4, 8, 3, 11, 6, 4, 8}},
        {INT_MIN, false, {10, 2, 1, 4, 7, 4, 8, 3, 6, 4, 8}},
    };
    for (const Row& r : rows) EXPECT_EQ(CNumeralSprite::GlyphList(r.n, r.comma), r.glyphs) << r.n << " " << r.comma;
}

// SetNumeralNumber is what builds the glyphs. Pattern, comma and spacing are only stored until
// then, so callers have to set the number last, and set it again, even to the same value, to see a
// changed setting.
TEST_F(DisplayKinds, NumeralBuildsOnlyAtTheNumberAndPlacesByOrigin) {
    Part(1).x = 100, Part(1).y = 50;
    CNumeralSprite* num = Numeral(1);
    EXPECT_FALSE(num->IsCreated());
    num->SetNumeralCG("num%d");
    num->SetNumeralShowComma(true);
    num->SetNumeralSpace(1);
    EXPECT_FALSE(num->IsCreated());  // nothing until the number is set
    num->SetNumeralNumber(-1234);
    EXPECT_EQ(num->GetGlyphs(), (std::vector<int>{10, 1, 11, 2, 3, 4}));
    // The widths of minus, 1, comma, 2, 3 and 4, plus five gaps of 1 between six glyphs: 43 + 5 =
    // 48. There is no gap after the last glyph.
    EXPECT_EQ(num->GetTotalWidth(), 12 + 3 + 13 + 4 + 5 + 6 + 5 * 1);
    EXPECT_EQ(num->GetTotalHeight(), 6);
    Parts().Update(16, false);
    // Each x is the one before plus that glyph's width and the spacing: 100 + 12 + 1 = 113, 113 +
    // 3 + 1 = 117, 117 + 13 + 1 = 131.
    EXPECT_EQ(GlyphXs(num), (std::vector<int>{100, 113, 117, 131, 136, 142}));
    for (int n : Numbers(num)) EXPECT_EQ(Sprite(n)->y, 50);
    EXPECT_TRUE(num->IsPtIn(100, 50, false));
    // The hit area is the whole row, 48 x 6 from (100, 50), with its right and bottom edges left
    // out: 147 and 55 are inside, 148 and 56 are not. The height is that of the tallest glyph, the
    // comma.
    EXPECT_TRUE(num->IsPtIn(147, 55, false));
    EXPECT_FALSE(num->IsPtIn(148, 55, false));
    EXPECT_FALSE(num->IsPtIn(100, 56, false));

    // Spacing and commas wait for the next number.
    num->SetNumeralSpace(10);
    num->SetNumeralShowComma(false);
    Parts().Update(16, false);
    EXPECT_EQ(GlyphXs(num), (std::vector<int>{100, 113, 117, 131, 136, 142}));
    num->SetNumeralNumber(-1234);
    EXPECT_EQ(num->GetGlyphs(), (std::vector<int>{10, 1, 2, 3, 4}));
    Part(1).originMode = 9;  // the row's bottom-right corner at the part's place
    Parts().Update(16, false);
    // Now five glyphs and four gaps of 10: 30 + 40 = 70. The row ends at x = 100, so it starts at
    // 30, and the next glyph is 12 + 10 = 22 further on.
    const int total = 12 + 3 + 4 + 5 + 6 + 4 * 10;
    EXPECT_EQ(num->GetTotalWidth(), total);
    EXPECT_EQ(GlyphXs(num), (std::vector<int>{100 - total, 100 - total + 22, 100 - total + 35, 100 - total + 49,
                                              100 - total + 64}));
    // Without the comma the tallest glyph is 4 high, so the row moves up by 4 and not by 6.
    EXPECT_EQ(Sprite(Numbers(num)[0])->y, 50 - 4);
    const std::vector<int> before = Numbers(num);
    num->SetNumeralNumber(7);
    for (int n : before) {
        // The new glyph may have been given a number that an old one had, so that number is left
        // out of the check.
        if (n != Numbers(num)[0]) {
            EXPECT_EQ(Sprite(n), nullptr);  // the old glyphs went
        }
    }
    EXPECT_EQ(Numbers(num).size(), 1u);
}

// In linked mode the glyphs are cut from one picture, and a glyph starts at the sum of the widths
// before it. Glyph 2 starts at 10 + 12 = 22 and is 14 wide, so it covers source columns 22 to 35.
TEST_F(DisplayKinds, NumeralLinkedModeCutsByTheWidths) {
    CNumeralSprite* num = Numeral(1);
    const int widths[12] = {10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32};
    num->SetNumeralLinkedCGNumberWidthWidthList("digits", widths);
    num->SetNumeralNumber(2);
    ASSERT_EQ(Numbers(num).size(), 1u);
    dravel::Sprite* s = Sprite(Numbers(num)[0]);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 14);
    EXPECT_EQ(s->height, 5);
    Part(1).x = 300, Part(1).y = 200;
    Parts().Update(16, false);
    Render();
    // The pattern's blue is x * 8 of the source: the glyph starts at x = 22.
    EXPECT_EQ(Pixel(300, 200), (std::vector<int>{uint8_t(22 * 8), 0, 200}));
    // The last column of the cut: 35 * 8 = 280, which wraps to 24 in a byte. One pixel further the
    // screen must be black, or the cut would have run into glyph 3.
    EXPECT_EQ(Pixel(313, 204), (std::vector<int>{uint8_t(35 * 8), 4 * 8, 200}));
    EXPECT_EQ(Pixel(314, 200), (std::vector<int>{0, 0, 0}));
}

// A name pattern is data and must not act as a real printf format: a %s or %n would read or write
// through arguments that were not passed. These patterns give names that match no CG, so a numeral
// keeps records without sprites, while a loop fails and is not created.
TEST_F(DisplayKinds, HostilePatternsDrawDigitsOrLiteralTextOnly) {
    const char* patterns[] = {"%s%s%n", "%99999d", "%", "num%d%s%n", "%n%n%n%n", "%.99999999999d", "%ls", "%*d"};
    for (const char* p : patterns) {
        SCOPED_TRACE(p);
        CNumeralSprite* num = Numeral(1);
        num->SetNumeralCG(p);
        // -98 makes three glyphs, the minus, 9 and 8, so each pattern is expanded for several
        // numbers in one pass.
        num->SetNumeralNumber(-98);
        EXPECT_TRUE(num->IsCreated());  // the records exist, without sprites
        for (int n : Numbers(num)) EXPECT_EQ(n, -1);
        fenna::CLoopCGSprite* loop = Loop(2);
        EXPECT_FALSE(loop->SetLoopCG(p, 0, 3, 100));
        EXPECT_FALSE(loop->IsCreated());
        Parts().Update(16, false);
    }
    // A pattern whose only conversion is an integer one still works after a hostile one.
    Numeral(1)->SetNumeralCG("num%d%%");
    // Here %% stands for a plain percent sign, so the name is well formed and is looked up, but no
    // CG has it.
    Numeral(1)->SetNumeralNumber(5);
    EXPECT_EQ(Numbers(Numeral(1)), (std::vector<int>{-1}));  // "num5%" is no CG
    Numeral(1)->SetNumeralCG("num%d");
    Numeral(1)->SetNumeralNumber(5);
    EXPECT_NE(Sprite(Numbers(Numeral(1))[0]), nullptr);
}

// A glyph without a picture keeps its place in the list as -1. It adds no width of its own, so the
// row is 0 wide without spacing and then cannot be hit.
TEST_F(DisplayKinds, NumeralWithoutPatternOrCutKeepsItsRecords) {
    CNumeralSprite* num = Numeral(1);
    num->SetNumeralNumber(42);  // no pattern: records without sprites
    EXPECT_TRUE(num->IsCreated());
    EXPECT_EQ(Numbers(num), (std::vector<int>{-1, -1}));
    EXPECT_EQ(num->GetTotalWidth(), 0);
    EXPECT_FALSE(num->IsPtIn(0, 0, false));
    num->SetNumeralSpace(3);
    num->SetNumeralNumber(INT_MIN);
    // INT_MIN without commas is a minus and ten digits: eleven records with ten gaps between them,
    // 3 * 10 = 30.
    EXPECT_EQ(num->GetTotalWidth(), 3 * 10);  // a gap of the spacing per missing glyph
}

// The area is the part of the picture that is drawn, and x and y are where its corner ends up. The
// share is rate / maximum, held between 0 and 1 and cut down to whole pixels: 33.3 of 100 gives
// 33. A maximum of 0 or less, or one that is not a number, gives an empty area, and a rate that is
// not a number gives a share of 0.
TEST_F(DisplayKinds, GaugeAreas) {
    struct Row {
        int kind;
        float rate, maximum;
        int origin;
        int area[4];
        int x, y;
    } rows[] = {
        {fenna::kKindHGauge, 100, 100, 1, {0, 0, 100, 50}, 200, 100},
        {fenna::kKindHGauge, 50, 100, 1, {0, 0, 50, 50}, 200, 100},
        {fenna::kKindHGauge, 33.3f, 100, 1, {0, 0, 33, 50}, 200, 100},
        {fenna::kKindHGauge, 0.3f, 0.3f, 1, {0, 0, 100, 50}, 200, 100},  // equal: the whole image
        {fenna::kKindHGauge, -5, 100, 1, {0, 0, 0, 50}, 200, 100},
        {fenna::kKindHGauge, 150, 100, 1, {0, 0, 100, 50}, 200, 100},
        {fenna::kKindHGauge, 50, 0, 1, {0, 0, 0, 0}, 200, 100},
        {fenna::kKindHGauge, 50, -10, 5, {0, 0, 0, 0}, 150, 75},
        {fenna::kKindHGauge, std::nanf(""), 100, 1, {0, 0, 0, 50}, 200, 100},
        {fenna::kKindHGauge, 50, std::nanf(""), 1, {0, 0, 0, 0}, 200, 100},
        {fenna::kKindHGauge, 25, 100, 9, {0, 0, 25, 50}, 100, 50},  // shifted by the full size
        {fenna::kKindVGauge, 100, 100, 1, {0, 0, 100, 50}, 200, 100},
        {fenna::kKindVGauge, 25, 100, 1, {0, 38, 100, 12}, 200, 138},  // the bottom stays in place
        {fenna::kKindVGauge, 50, 100, 5, {0, 25, 100, 25}, 150, 100},
        {fenna::kKindVGauge, 0, 100, 1, {0, 50, 100, 0}, 200, 150},
        {fenna::kKindVGauge, 7, 0, 1, {0, 0, 0, 0}, 200, 100},
        {fenna::kKindVGauge, std::numeric_limits<float>::infinity(), 100, 1, {0, 0, 100, 50}, 200, 100},
    };
    // The expected places start from here. The origin shift uses the full picture size, not the
    // visible area: mode 5 takes off 50 and 25, giving (150, 75), and mode 9 takes off 100 and 50
    // even when only 25 pixels are drawn.
    Part(1).x = 200, Part(1).y = 100;
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.kind << " " << r.rate << "/" << r.maximum << " origin " << r.origin);
        Part(1).originMode = r.origin;
        // Each row uses the same part and slot, and the kind changes halfway through the table, so
        // the CG is set again for each row.
        fenna::ISprite* s = List().GetSprite(1, 1, r.kind);
        float* rate;
        float* maximum;
        if (r.kind == fenna::kKindHGauge) {
            auto* g = static_cast<fenna::CHGaugeSprite*>(s);
            ASSERT_TRUE(g->SetCG("bar"));
            rate = &g->rate, maximum = &g->maximum;
        } else {
            auto* g = static_cast<fenna::CVGaugeSprite*>(s);
            ASSERT_TRUE(g->SetCG("bar"));
            rate = &g->rate, maximum = &g->maximum;
        }
        *rate = r.rate, *maximum = r.maximum;
        // rate and maximum are plain fields, so the new values reach the sprite's area and place
        // in Update. A vertical gauge loses its top: 25 of 100 leaves 12 rows, the area starts at
        // 50 - 12 = 38, and y goes down by the same 38 to 138.
        Parts().Update(16, false);
        dravel::Sprite* rec = Record(1, 1);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ((std::vector<int>{rec->area.x, rec->area.y, rec->area.w, rec->area.h}),
                  (std::vector<int>(r.area, r.area + 4)));
        EXPECT_EQ(rec->x, r.x);
        EXPECT_EQ(rec->y, r.y);
    }
}

// Setting the CG a gauge already has succeeds and keeps the same sprite number. A name that cannot
// be loaded returns false and leaves the old name and sprite in use, so a gauge does not vanish
// because of a bad name.
TEST_F(DisplayKinds, GaugeKeepsItsCGWhenALoadFails) {
    auto* g = static_cast<fenna::CHGaugeSprite*>(List().GetSprite(1, 1, fenna::kKindHGauge));
    EXPECT_FALSE(g->IsCreated());
    Parts().Update(16, false);  // nothing to place
    ASSERT_TRUE(g->SetCG("bar"));
    const int n = g->GetSpriteNumber();
    EXPECT_TRUE(g->SetCG("bar"));
    EXPECT_EQ(g->GetSpriteNumber(), n);
    EXPECT_FALSE(g->SetCG("nothing"));
    EXPECT_EQ(g->GetCGName(), "bar");
    EXPECT_EQ(Sprite(n)->width, 100);
    EXPECT_TRUE(g->SetCG(""));
    EXPECT_FALSE(g->IsCreated());
    EXPECT_EQ(Sprite(n), nullptr);
}

// Time left over from a step is carried to the next. With 100 ms per frame, 250 gives two frames
// and 50 left; 60 more makes 110, one frame on from 2 round to 0, with 10 left; 90 more makes
// exactly 100. A negative time sets the remainder to 0 instead of going below it.
TEST_F(DisplayKinds, LoopSteppingTable) {
    fenna::CLoopCGSprite* loop = Loop(1);
    ASSERT_TRUE(loop->SetLoopCG("frame%d", 0, 3, 100));
    EXPECT_FALSE(loop->IsSingleSprite());
    EXPECT_EQ(Numbers(loop).size(), 3u);
    struct Row {
        int elapsed;
        int frame, remainder;
    } rows[] = {
        {250, 0, 0},  // the first step after a set is skipped
        {250, 2, 50},
        {60, 0, 10},  // wraps round
        {90, 1, 0},
        {-1000, 1, 0},  // a clock that went back holds the frame
        {INT_MAX, 0, 47},  // 21474836 frames on, in 64 bits
        {INT_MAX, 2, 94},
        {0, 2, 94},
    };
    // For the first INT_MAX, 2147483647 is 21474836 frames and 47 ms. That many frames is 2 more
    // than a multiple of 3, so frame 1 moves to frame 0. The second one adds to the 47 left over,
    // which no longer fits an int.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.elapsed);
        Parts().Update(r.elapsed, false);
        EXPECT_EQ(loop->GetCurrentFrame(), r.frame);
        EXPECT_EQ(loop->GetRemainder(), r.remainder);
        const std::vector<int> numbers = Numbers(loop);
        // Every frame has its own sprite here, and stepping only changes which one is visible.
        // GetSpriteNumber has to name that same sprite.
        for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(Sprite(numbers[i])->show, int(i) == r.frame) << i;
        EXPECT_EQ(loop->GetSpriteNumber(), numbers[size_t(r.frame)]);
    }
}

// SetLoopCG can fail halfway, so the frame list and the stored settings are checked apart: the
// list reflects the last attempt, the settings the last call that succeeded.
TEST_F(DisplayKinds, LoopEdgeCases) {
    fenna::CLoopCGSprite* loop = Loop(1);
    ASSERT_TRUE(loop->SetLoopCG("frame%d", 0, 0, 100));  // count 0: nothing, and true
    EXPECT_FALSE(loop->IsCreated());
    EXPECT_EQ(loop->GetSpriteNumber(), -1);
    EXPECT_FALSE(loop->IsPtIn(0, 0, false));
    Parts().Update(100, false);

    // An interval of 0 must be caught before the elapsed time is divided by it.
    ASSERT_TRUE(loop->SetLoopCG("frame%d", 0, 2, 0));  // interval 0 never advances
    for (int i = 0; i < 3; ++i) Parts().Update(500, false);
    EXPECT_EQ(loop->GetCurrentFrame(), 0);

    // A missing frame: the frames before it stay, the earlier settings too.
    EXPECT_FALSE(loop->SetLoopCG("frame%d", 1, 5, 50));
    // Frames 1 and 2 load and frame 3 does not exist, so two sprites remain. First, count and
    // interval are still the 0, 2 and 0 of the call before.
    EXPECT_EQ(loop->FrameCount(), 2u);
    EXPECT_EQ(loop->GetFirst(), 0);
    EXPECT_EQ(loop->GetCount(), 2);
    EXPECT_EQ(loop->GetInterval(), 0);

    // Frames named near the int range do not wrap the loop's end.
    EXPECT_FALSE(loop->SetLoopCG("frame%d", INT_MAX, 3, 10));
    EXPECT_EQ(loop->FrameCount(), 0u);

    // Placement by each frame's own size.
    ASSERT_TRUE(loop->SetLoopCG("frame%d", 0, 3, 10));
    Part(1).x = 50, Part(1).y = 40, Part(1).originMode = 9;
    Parts().Update(0, false);
    const std::vector<int> n = Numbers(loop);
    // The frames are 4, 6 and 8 wide and 2 high, and mode 9 puts each one's bottom-right corner at
    // (50, 40): 50 - 4 = 46, 50 - 6 = 44, 50 - 8 = 42, and 40 - 2 = 38.
    EXPECT_EQ((std::vector<int>{Sprite(n[0])->x, Sprite(n[1])->x, Sprite(n[2])->x}), (std::vector<int>{46, 44, 42}));
    EXPECT_EQ(Sprite(n[2])->y, 38);
}

// A JPEG loop keeps one sprite and loads the next picture into it. The sprite number therefore
// stays the same while the width changes between 17 and 8, and the width tells which picture is
// loaded.
TEST_F(DisplayKinds, JpegLoopUsesOneSpriteReloadedPerFrame) {
    if (!jpeg_) GTEST_SKIP() << "Pillow is not there to write the JPEG frames";
    fenna::CLoopCGSprite* loop = Loop(1);
    ASSERT_TRUE(loop->SetLoopCG("shot%d", 0, 2, 100));
    EXPECT_TRUE(loop->IsSingleSprite());
    ASSERT_EQ(Numbers(loop).size(), 1u);
    const int n = Numbers(loop)[0];
    EXPECT_EQ(Sprite(n)->width, 17);
    Parts().Update(100, false);  // skipped
    EXPECT_EQ(Sprite(n)->width, 17);
    Parts().Update(100, false);
    EXPECT_EQ(loop->GetSingleSpriteFrame(), 1);
    // The current frame is still 0 because there is just one sprite in the list. The picture it
    // holds is counted by GetSingleSpriteFrame instead.
    EXPECT_EQ(loop->GetCurrentFrame(), 0);
    EXPECT_EQ(Numbers(loop), (std::vector<int>{n}));
    EXPECT_EQ(Sprite(n)->width, 8);
    Parts().Update(250, false);
    EXPECT_EQ(loop->GetSingleSpriteFrame(), 1);  // two frames on: round to frame 1 again
    // The 250 ms before left 50 over, so 50 more completes the 100 ms and moves the loop on by one
    // picture.
    Parts().Update(50, false);
    EXPECT_EQ(loop->GetSingleSpriteFrame(), 0);
    EXPECT_EQ(Sprite(n)->width, 17);
    EXPECT_TRUE(Sprite(n)->show);

    // A count below 1 still loads the first frame and never divides by it.
    for (int count : {0, -3}) {
        // Unlike a loop with a sprite per frame, where a count of 0 creates nothing, this one
        // still gets its sprite. 300 ms at an interval of 10 would be many frames on, but the loop
        // has to stay on the first.
        ASSERT_TRUE(loop->SetLoopCG("shot%d", 0, count, 10));
        EXPECT_EQ(Numbers(loop).size(), 1u);
        for (int i = 0; i < 3; ++i) Parts().Update(100, false);
        EXPECT_EQ(loop->GetSingleSpriteFrame(), 0);
    }
}

}  // namespace
