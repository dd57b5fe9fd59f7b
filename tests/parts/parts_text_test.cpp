// Text sprites over the real sprite engine with a small FNA font: one sprite
// per character, dash bars, rows, spacing, bottom alignment, the top-line
// deletion, rendering only on change, and the same images as the sprite
// engine's own text sprites.
#include <gtest/gtest.h>

#include <array>

#include "parts/string_wrapper.h"
#include "parts/kinds.h"
#include "sprite/text/text_library.h"
#include "tests/parts/parts_font_fixture.h"

namespace {

using parts_testing::FontRig;

class PartsText : public FontRig {
protected:
    // Every character sprite of the part's text in order, as (x, y, w, h).
    std::vector<std::array<int, 4>> Boxes(int part) {
        std::vector<int> numbers;
        Text(part).GetSpriteNumbers(numbers);
        std::vector<std::array<int, 4>> out;
        for (int n : numbers) {
            dravel::Sprite* s = n > 0 ? Sprite(n) : nullptr;
            out.push_back(s ? std::array<int, 4>{s->x, s->y, s->width, s->height} : std::array<int, 4>{-1, -1, -1, -1});
        }
        return out;
    }
    // Places the part at (100, 50) and refreshes.
    void Show(int part = 1) {
        Part(part).x = 100, Part(part).y = 50;
        Parts().Update(16, false);
    }
};

TEST_F(PartsText, OneSpritePerCharacterWithCharSpace) {
    fenna::CTextSprite& t = Text(1);
    t.SetStyle(Style());
    t.SetCharSpace(2);
    ASSERT_TRUE(t.SetText("abc"));
    Show();
    const auto b = Boxes(1);
    ASSERT_EQ(b.size(), 3u);
    for (const auto& box : b) {
        EXPECT_EQ(box[2], 10);
        EXPECT_EQ(box[3], 16);
        EXPECT_EQ(box[1], 50);
    }
    EXPECT_EQ(b[0][0], 100);
    EXPECT_EQ(b[1][0], 112);
    EXPECT_EQ(b[2][0], 124);  // 24 right of the first
    EXPECT_EQ(t.Lines()[0]->Width(2), 34);
    EXPECT_EQ(t.BoundsWidth(), 34);
    EXPECT_EQ(t.BoundsHeight(), 16);
}

TEST_F(PartsText, DashRunsAreOneBar) {
    fenna::CTextSprite& t = Text(1);
    t.SetStyle(Style());
    t.SetText("\x81\x5C\x81\x5C\x81\x5C");
    Show();
    auto b = Boxes(1);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0][2], 48);
    EXPECT_EQ(b[0][3], 16);
    // A dash between letters is a sprite of its own; an odd size makes a cell one larger.
    t.SetText("a\x81\x5C" "b");
    Show();
    b = Boxes(1);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[1][2], 16);
    EXPECT_EQ(b[1][0], 110);
    EXPECT_EQ(b[2][0], 126);
    fenna::TextStyle odd = Style(15);
    odd.boldWeight = 0.5f;  // raised to 1: twice that more
    EXPECT_EQ(fenna::CellSize(odd), 18);
    odd.edgeWeight = 2.0f;
    EXPECT_EQ(fenna::CellSize(odd), 20);
}

TEST_F(PartsText, AddedTextContinuesTheRowUnlessALineFeedEndedIt) {
    fenna::CTextSprite& t = Text(1);
    t.SetStyle(Style());
    t.AddText("abc");
    t.AddText("def");
    Show();
    auto b = Boxes(1);
    ASSERT_EQ(b.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(b[size_t(i)][0], 100 + 10 * i);
        EXPECT_EQ(b[size_t(i)][1], 50);
    }

    t.SetLineSpace(4);
    t.SetText("abc\n");
    t.AddText("def");
    Show();
    b = Boxes(1);
    ASSERT_EQ(b.size(), 6u);
    EXPECT_EQ(b[3][0], 100);
    EXPECT_EQ(b[3][1], 70);  // 16 + lineSpace 4
    EXPECT_EQ(t.BoundsHeight(), 36);
    // No spacing follows the last line feed.
    t.AddText("\n");
    Show();
    EXPECT_EQ(t.BoundsHeight(), 36);
    EXPECT_EQ(t.BoundsWidth(), 30);
}

TEST_F(PartsText, LinesStandOnTheirOwnBottom) {
    fenna::CTextSprite& t = Text(1);
    // Size 15: the letter is 15 high, the dash cell 16.
    t.SetStyle(Style(15));
    t.AddText("a\x81\x5C");
    t.SetStyle(Style(24));
    t.AddText("b");
    Show();
    const auto b = Boxes(1);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0][3], 15);
    EXPECT_EQ(b[0][1], 51);  // bottom of the 16-high line
    EXPECT_EQ(b[1][1], 50);
    EXPECT_EQ(b[2][3], 24);
    EXPECT_EQ(b[2][1], 50);  // its own line's top is the row's top
    EXPECT_EQ(b[2][0], 100 + 10 + 16);
    EXPECT_EQ(t.BoundsHeight(), 24);
}

TEST_F(PartsText, OriginAndHitTest) {
    fenna::CTextSprite& t = Text(1);
    t.SetStyle(Style());
    t.SetText("ab\ncd");
    Part(1).originMode = 9;
    Show();
    const auto b = Boxes(1);
    EXPECT_EQ(b[0][0], 80);
    EXPECT_EQ(b[0][1], 18);
    EXPECT_EQ(t.BoundsX(), 80);
    EXPECT_EQ(t.BoundsY(), 18);
    EXPECT_TRUE(t.IsPtIn(80, 18, false));
    EXPECT_TRUE(t.IsPtIn(99, 49, false));
    EXPECT_FALSE(t.IsPtIn(100, 30, false));
    EXPECT_FALSE(t.IsPtIn(90, 50, false));
    EXPECT_TRUE(t.IsCreated());
    EXPECT_EQ(t.GetSpriteNumber(), -1);
}

TEST_F(PartsText, DeleteTopLine) {
    fenna::CTextSprite& t = Text(1);
    t.SetStyle(Style());
    struct Case {
        std::vector<std::string> added;
        std::vector<std::string> left;
    } cases[] = {
        {{"one\ntwo\nthree"}, {"two\nthree"}},
        {{"one"}, {}},
        {{"on", "e\ntwo"}, {"two"}},
        {{"one\n", "two"}, {"two"}},
        {{"a", "b", "c"}, {}},
        {{"\x82\n\nx"}, {"x"}},  // the line feed inside a character does not count
    };
    for (const Case& c : cases) {
        t.SetText("");
        for (const std::string& s : c.added) t.AddText(s);
        std::vector<int> before;
        t.GetSpriteNumbers(before);
        t.DeleteTopLine();
        std::vector<std::string> left;
        for (const auto& r : t.Records()) left.push_back(r.text);
        EXPECT_EQ(left, c.left) << c.added[0];
        // The old characters' sprites are gone, only the rebuilt ones exist.
        std::vector<int> after;
        t.GetSpriteNumbers(after);
        size_t live = 0;
        for (int n : before) live += Sprite(n) != nullptr;
        EXPECT_EQ(live, after.size());
    }
    t.SetText("");
    t.DeleteTopLine();
    EXPECT_TRUE(t.Records().empty());  // an empty record has no line feed
}

TEST_F(PartsText, AStyleChangeDoesNotRenderAgainButSpacingApplies) {
    fenna::CTextSprite& t = Text(1);
    t.SetStyle(Style());
    t.SetText("ab");
    Show();
    std::vector<int> numbers;
    t.GetSpriteNumbers(numbers);
    ISurface* first = Sprite(numbers[0])->surface;
    t.SetFontColor(255, 0, 0);
    t.SetFontSize(24);
    Show();
    EXPECT_EQ(Sprite(numbers[0])->surface, first);
    EXPECT_EQ(Sprite(numbers[1])->x, 110);
    t.SetCharSpace(5);
    Show();
    EXPECT_EQ(Sprite(numbers[1])->x, 115);
    EXPECT_EQ(Sprite(numbers[0])->surface, first);
    // An equal style or the same text renders nothing again.
    fenna::TextLine& line = *t.Lines()[0];
    line.SetStyle(Style());
    line.SetText("ab");
    EXPECT_EQ(Sprite(numbers[0])->surface, first);
    // Text added now takes the new style.
    t.AddText("c");
    Show();
    EXPECT_EQ(Boxes(1)[2][3], 24);
}

TEST_F(PartsText, TheSameImagesAsTheSpriteEnginesOwnTextSprites) {
    for (float bold : {0.0f, 1.5f}) {
        fenna::TextStyle s = Style();
        s.red = 10, s.green = 200, s.blue = 30;
        s.boldWeight = bold;
        s.edgeWeight = 1.0f;
        s.edgeRed = 90;
        s.alpha = 7;  // never passed on
        fenna::CTextSprite& t = Text(1);
        t.SetStyle(s);
        t.SetText("a\x82\xA0");
        Show();
        dravel::SP_SetTextSpriteType(256);
        dravel::SP_SetTextSpriteSize(16);
        dravel::SP_SetTextSpriteColor(10, 200, 30);
        dravel::SP_SetTextSpriteBoldWeight(bold);
        dravel::SP_SetTextSpriteEdgeWeight(1.0f);
        dravel::SP_SetTextSpriteEdgeColor(90, 0, 0);
        fenna::CStringWrapper a("a"), kana("\x82\xA0");
        ASSERT_TRUE(dravel::SP_SetTextSprite(10, &a));
        ASSERT_TRUE(dravel::SP_SetTextSprite(11, &kana));
        std::vector<int> numbers;
        t.GetSpriteNumbers(numbers);
        ASSERT_EQ(numbers.size(), 2u);
        EXPECT_EQ(Sprite(numbers[0])->surface, Sprite(10)->surface);
        EXPECT_EQ(Sprite(numbers[1])->surface, Sprite(11)->surface);
        EXPECT_EQ(Sprite(numbers[0])->width, bold > 0 ? 10 + 2 * 2 : 10 + 2 * 1);
    }
}

TEST_F(PartsText, ALeadByteThatEndsATextIsACharacterOfItsOwn) {
    fenna::CTextSprite& t = Text(1);
    t.SetStyle(Style());
    t.AddText("ab\x82");
    t.AddText("\ncd");
    Show();
    ASSERT_EQ(t.Lines().size(), 3u);
    EXPECT_EQ(t.Lines()[0]->Glyphs().size(), 3u);
    EXPECT_TRUE(t.Lines()[1]->IsLineFeed());
    t.DeleteTopLine();
    ASSERT_EQ(t.Records().size(), 1u);
    EXPECT_EQ(t.Records().front().text, "cd");
}

TEST_F(PartsText, ACharacterThatCannotBeMadeHoldsNoNumber) {
    // Size 0 makes no image: that character gets no sprite, and the number it
    // would have had stays free for the next one instead of being shared.
    fenna::CTextSprite& t = Text(1);
    t.SetStyle(Style(0));
    t.AddText("a");
    t.SetStyle(Style());
    t.AddText("bc");
    std::vector<int> numbers;
    t.GetSpriteNumbers(numbers);
    EXPECT_EQ(numbers, (std::vector<int>{-1, 8000, 8001}));
    Show();
    EXPECT_EQ(Sprite(8000)->x, 100);
    EXPECT_EQ(Sprite(8001)->x, 110);
}

TEST_F(PartsText, TheSettersReachEveryCharacterAndReleaseDeletesThem) {
    fenna::CTextSprite& t = Text(1);
    t.SetStyle(Style());
    t.SetText("ab\ncd");
    Part(1).z = -4;
    Part(1).alpha = 100;
    Show();
    std::vector<int> numbers;
    t.GetSpriteNumbers(numbers);
    ASSERT_EQ(numbers.size(), 4u);
    for (int n : numbers) {
        EXPECT_EQ(Sprite(n)->z, 1);
        EXPECT_EQ(Sprite(n)->blendRate, 100);
        EXPECT_TRUE(Sprite(n)->show);
    }
    List().GetSprite(1, 1, fenna::kKindCG);
    for (int n : numbers) EXPECT_EQ(Sprite(n), nullptr);
}

}  // namespace

namespace {

TEST_F(PartsText, CharactersTakeTheFirstFreeNumbers) {
    // A script sprite in the range, and a gap a released part leaves.
    ASSERT_TRUE(Manager().Create(8002, 4, 4, 0, 0, 0, 255));
    fenna::CTextSprite& t = Text(1);
    t.SetStyle(Style());
    t.SetText("ab");
    fenna::CTextSprite& u = Text(2);
    u.SetStyle(Style());
    u.SetText("c\nde");
    std::vector<int> numbers;
    u.GetSpriteNumbers(numbers);
    EXPECT_EQ(numbers, (std::vector<int>{8003, 8004, 8005}));
    t.SetText("");
    u.AddText("fgh");
    numbers.clear();
    u.GetSpriteNumbers(numbers);
    EXPECT_EQ(numbers, (std::vector<int>{8003, 8004, 8005, 8000, 8001, 8006}));
}

}  // namespace
