// The text and character-sprite functions called from an assembled script
// through the machine's native calls: style, text sprites sharing the cached
// surface, metrics, character sprites with a style struct of another shape,
// and a save into a script int array loaded back.
#include "platform/glyphs/glyphs.h"
#include "sprite/text/char_sprite.h"
#include "tests/sprite_library/sprite_library_script_test_support.h"

namespace spritelib::testing {
namespace {

// A copy of the struct global, as the script passes a struct by value.
Arg StyleCopy() { return Code("  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(kStructFloat3) + "\n  SR_REF MF\n"); }

std::string Member(int s, int m) {
    return "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(s) + "\n  REF\n  PUSH " + std::to_string(m) + "\n";
}

TEST_F(SpriteLibraryScript, TextAndCharacterSpriteFunctions) {
    if (platform::GetFaceFile(platform::kGothicFace).empty()) GTEST_SKIP() << "no Gothic face installed";
    Script s;
    s.Call("SP_SetTextSpriteColor", {I(300), I(-1), I(128)})
        .Call("SP_SetTextSpriteSize", {I(20)})
        .Call("SP_SetTextSprite", {I(5), S("あ")}, 0)
        .Call("SP_SetTextSprite", {I(6), S("あ")}, 1)
        .Call("SP_GetFontWidth", {S("A"), R(2)}, 3)
        .Call("SP_GetFontDescent", {R(4)}, 5)
        .Call("SP_SetDashTextSprite", {I(7), I(50), I(20)}, 6)
        // A style struct of another shape: int, int, int, float, int, int, int.
        .Raw(Member(kStructFloat3, 0) + "  PUSH 1\n  ASSIGN\n  POP\n")
        .Raw(Member(kStructFloat3, 1) + "  PUSH 24\n  ASSIGN\n  POP\n")
        .Raw(Member(kStructFloat3, 2) + "  PUSH 9\n  ASSIGN\n  POP\n")
        .Raw(Member(kStructFloat3, 3) + "  F_PUSH 1.5\n  F_ASSIGN\n  POP\n")
        .Call("CharSpriteManager_CreateHandle", {}, 10)
        .Call("CharSpriteManager_CreateHandle", {}, 11)
        .Call("CharSpriteManager_CreateHandle", {}, 12)
        .Call("CharSpriteManager_ReleaseHandle", {I(1)}, 13)
        .Call("CharSprite_SetChar", {I(0), S("漢字"), StyleCopy()})
        .Call("CharSprite_SetPos", {I(0), I(30), I(4)})
        .Call("CharSprite_SetAlphaRate", {I(0), I(90)})
        .Call("CharSprite_SetChar", {I(2), S("Z"), StyleCopy()})
        .Call("CharSprite_SetShow", {I(2), I(0)})
        .Call("CharSprite_GetAlphaRate", {I(0)}, 14)
        .Call("CharSprite_GetChar", {I(0), P(kText0 + 0)})
        .Call("CharSprite_SetZ", {I(7), I(1)})  // an empty slot: nothing happens
        .Call("CharSpriteManager_Save", {P(kArray0 + 0)}, 15)
        .Call("CharSpriteManager_Clear")
        .Call("CharSpriteManager_CreateHandle", {}, 16)
        .Call("CharSpriteManager_Load", {P(kArray0 + 0)}, 17)
        .Call("CharSpriteManager_Rebuild")
        .Call("CharSpriteManager_Load", {P(kArray0 + 1)}, 18);  // an unallocated array
    Run(s);
    EXPECT_EQ(G(0), 1);
    EXPECT_EQ(G(1), 1);
    dravel::SpriteSet& set = Manager().Current();
    ASSERT_TRUE(set.Find(5) && set.Find(6));
    EXPECT_EQ(set.Find(5)->surface, set.Find(6)->surface);
    EXPECT_EQ(set.Find(5)->surface->GetWidth(), 20);
    EXPECT_EQ(G(3), 1);
    EXPECT_EQ(G(2), 10);
    EXPECT_EQ(G(5), 1);
    EXPECT_EQ(G(4), 0);
    EXPECT_EQ(G(6), 1);
    EXPECT_EQ(set.Find(7)->surface->GetWidth(), 50);
    EXPECT_EQ(G(10), 0);
    EXPECT_EQ(G(11), 1);
    EXPECT_EQ(G(12), 2);
    EXPECT_EQ(G(13), 1);
    EXPECT_EQ(G(14), 90);
    EXPECT_EQ(T(0), "漢字");
    EXPECT_EQ(G(15), 1);
    EXPECT_EQ(G(16), 0);
    EXPECT_EQ(G(17), 1);
    EXPECT_EQ(G(18), 0);
    // Loaded back: three slots, the middle one empty; Rebuild made new sprites
    // at the kept places, with the style the struct gave (Mincho, 24, bold 1.5;
    // the colour and edge from the defaults, their members being of another type).
    dravel::CharSpriteTable& t = Manager().CharSprites();
    ASSERT_EQ(t.Size(), 3u);
    EXPECT_EQ(t.At(1), nullptr);
    dravel::CharSprite* c = t.At(0);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->style.fontType, 1);
    EXPECT_EQ(c->style.size, 24);
    EXPECT_EQ(c->style.boldWeight, 1.5f);
    EXPECT_EQ(c->style.r, 255);
    EXPECT_EQ(c->style.edgeWeight, 0.0f);
    ASSERT_TRUE(c->ownsSprite);
    const dravel::Sprite* sp = set.Find(c->number);
    ASSERT_TRUE(sp);
    EXPECT_EQ(sp->x, 30);
    EXPECT_EQ(sp->blendRate, 90);
    EXPECT_EQ(sp->surface->GetWidth(), 24 + 4);
    EXPECT_FALSE(set.Find(t.At(2)->number)->show);
    EXPECT_TRUE(Reports().empty());
}

}  // namespace
}  // namespace spritelib::testing
