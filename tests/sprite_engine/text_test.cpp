// The text functions through the engine: the current style, cached text
// sprites, dash sprites, metrics, character sprites on the engine's own
// sprites, and a line of Japanese text drawn into the view against its
// golden (tests/fixtures/sprite/text_line.png; MOORVALE_UPDATE_GOLDENS=1
// writes it anew).
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/glyphs/glyphs.h"
#include "platform/window/headless.h"
#include "sprite/text/char_sprite.h"
#include "sprite/text/text_library.h"
#include "tests/sprite_engine/sprite_engine_test_support.h"

namespace {

using namespace dravel;

// Drives the text functions as free functions that act on the current engine, then reads the
// outcome from that engine's sprite manager. Style setters change one shared current style, and
// later text, dash and metric calls use it, so the order of setters and calls matters within a
// test. Character sprites are reached by handle and own ordinary sprites in the same table. Tests
// that need real glyphs are skipped when no Gothic face file is found. The view is 240 by 40, the
// size of the golden picture.
class TextFunctions : public SpriteEngineFixture {
protected:
    TextFunctions() : SpriteEngineFixture(240, 40) {}
    void SetUp() override {
        SpriteEngineFixture::SetUp();
        ASSERT_TRUE(Engine().Init(&main));
    }
    CSpriteManager& Manager() { return *Engine().SpriteManager(); }
    bool HasFaces() { return !platform::GetFaceFile(platform::kGothicFace).empty(); }
};

// Colours keep their low byte: 300 becomes 44, -1 becomes 255, -256 becomes 0 and 511 becomes 255.
// Type, size and weights are stored whole, even when negative.
TEST_F(TextFunctions, StyleSettersKeepTheLowByte) {
    SP_SetTextSpriteColor(300, -1, 128);
    SP_SetTextSpriteEdgeColor(-256, 511, 7);
    SP_SetTextSpriteType(256);
    SP_SetTextSpriteSize(-3);
    SP_SetTextSpriteBoldWeight(1.25f);
    SP_SetTextSpriteEdgeWeight(-2.0f);
    const TextStyle& s = Manager().CurrentTextStyle();
    EXPECT_EQ(s.r, 44);
    EXPECT_EQ(s.g, 255);
    EXPECT_EQ(s.b, 128);
    // The colour setter takes no alpha, and the style's alpha reads 255 after it.
    EXPECT_EQ(s.a, 255);
    EXPECT_EQ(s.edgeR, 0);
    EXPECT_EQ(s.edgeG, 255);
    EXPECT_EQ(s.edgeB, 7);
    EXPECT_EQ(s.fontType, 256);
    EXPECT_EQ(s.size, -3);
    EXPECT_EQ(s.boldWeight, 1.25f);
    EXPECT_EQ(s.edgeWeight, -2.0f);
}

// Two sprites with the same text and style must point at one surface. The rest of the test covers
// refused sizes, dashes and metrics under changed styles.
TEST_F(TextFunctions, TextSpritesShareTheCachedSurface) {
    if (!HasFaces()) GTEST_SKIP() << "no Gothic face installed";
    CStringWrapper text("あ");
    ASSERT_TRUE(SP_SetTextSprite(5, &text));
    ASSERT_TRUE(SP_SetTextSprite(6, &text));
    ISurface* a = Manager().Current().Find(5)->surface;
    EXPECT_EQ(a, Manager().Current().Find(6)->surface);
    EXPECT_EQ(a->GetWidth(), 16);
    // A sprite number below 1 is not refused here: the record is made as the manager makes it.
    SP_SetTextSpriteSize(0);
    // Size 0 is accepted by the setter but refused when text is drawn, and the refusal leaves no
    // sprite record behind.
    EXPECT_FALSE(SP_SetTextSprite(7, &text));
    EXPECT_FALSE(Manager().Current().Exists(7));

    SP_SetTextSpriteSize(16);
    SP_SetTextSpriteEdgeWeight(2);
    ASSERT_TRUE(SP_SetDashTextSprite(8, 100, 24));
    EXPECT_EQ(Manager().Current().Find(8)->surface->GetWidth(), 100);
    // With size 16 and edge weight 2 still set, a 2 by 2 dash is refused while the 100 by 24 one
    // above was made at its full width.
    EXPECT_FALSE(SP_SetDashTextSprite(9, 2, 2));

    // Starts at -1 so that the descent of 0 proves the function wrote its result.
    int v = -1;
    EXPECT_TRUE(SP_GetFontDescent(&v));
    EXPECT_EQ(v, 0);
    CStringWrapper a1("A");
    EXPECT_TRUE(SP_GetFontWidth(&a1, &v));
    // The half-width letter takes 8 at size 16, and the edge of 2 adds 2 on both sides.
    EXPECT_EQ(v, 8 + 4);
}

// Looks functions up by name and calls one through its thunk, which unpacks the argument array.
// The third argument, 259, arrives as blue 3, so the low-byte rule holds on this path too.
TEST_F(TextFunctions, TheNameTableCallsThroughThunks) {
    const NativeFunction* f = FindNativeFunction(kTextFunctions, kTextFunctionCount, "SP_SetTextSpriteColor");
    ASSERT_TRUE(f);
    NativeArg args[3];
    args[0].i = 1, args[1].i = 2, args[2].i = 259;
    NativeRet ret{};
    f->thunk(args, &ret);
    EXPECT_EQ(Manager().CurrentTextStyle().b, 3);
    // These 23 names and the colour setter above make up the 24 entries expected in the table.
    const char* names[] = {"SP_SetTextSpriteType", "SP_SetTextSpriteSize", "SP_SetTextSpriteBoldWeight",
                           "SP_SetTextSpriteEdgeWeight", "SP_SetTextSpriteEdgeColor", "SP_SetTextSprite",
                           "SP_SetDashTextSprite", "SP_GetFontDescent", "SP_GetFontWidth",
                           "CharSpriteManager_CreateHandle", "CharSpriteManager_ReleaseHandle",
                           "CharSpriteManager_Clear", "CharSpriteManager_Rebuild", "CharSpriteManager_Save",
                           "CharSpriteManager_Load", "CharSprite_Release", "CharSprite_SetChar", "CharSprite_SetPos",
                           "CharSprite_SetZ", "CharSprite_SetAlphaRate", "CharSprite_SetShow", "CharSprite_GetChar",
                           "CharSprite_GetAlphaRate"};
    for (const char* n : names) EXPECT_TRUE(FindNativeFunction(kTextFunctions, kTextFunctionCount, n)) << n;
    EXPECT_EQ(kTextFunctionCount, 24u);
}

// Takes one character sprite through creation, changes by handle, saving, loading and rebuilding,
// and checks that it never touches a sprite it does not own.
TEST_F(TextFunctions, CharacterSpritesOnTheEngine) {
    if (!HasFaces()) GTEST_SKIP() << "no Gothic face installed";
    // Numbers 2000 and 2001 are occupied first, so the character sprite has to take 2002.
    Engine().SP_Create(2000, 4, 4, 0, 0, 0, 255);
    Engine().SP_Create(2001, 4, 4, 0, 0, 0, 255);
    EXPECT_EQ(CharSpriteManager_CreateHandle(), 0);
    TextStyle style;
    style.size = 20;
    style.r = 1;
    CharSprite* c = Manager().CharSprites().At(0);
    c->Set("漢字", style);
    EXPECT_EQ(c->number, 2002);
    EXPECT_EQ(Manager().CurrentTextStyle().r, 1);  // the manager's style is now the character sprite's
    CharSprite_SetPos(0, 30, 4);
    EXPECT_EQ(Manager().Current().Find(2002)->x, 30);
    EXPECT_EQ(Manager().Current().Find(2002)->surface->GetWidth(), 20);
    CStringWrapper out;
    CharSprite_GetChar(0, native::StringRef{&out});
    EXPECT_STREQ(out.Get(), "漢字");
    CharSprite_SetAlphaRate(0, 77);
    EXPECT_EQ(CharSprite_GetAlphaRate(0), 77);
    // The handle's alpha rate is passed on to the sprite's blend rate.
    EXPECT_EQ(Manager().Current().Find(2002)->blendRate, 77);
    // Handles outside the table or empty: nothing happens.
    CharSprite_SetPos(5, 1, 1);
    CharSprite_Release(-1);
    EXPECT_EQ(CharSprite_GetAlphaRate(9), 0);

    // Saved, cleared, a foreign sprite placed on the saved number, loaded:
    // releasing the loaded one leaves the foreign sprite alone; Rebuild makes a new one.
    class Array final : public IVMArray2 {
    public:
        int GetType() override { return kTypeIntArray; }
        const char* GetStructName() override { return nullptr; }
        int GetNumof() override { return int(v.size()); }
        int GetRank() override { return 1; }
        // The cast turns a negative index into a huge one, so a single comparison rejects both
        // ends of the range. Set relies on the same trick.
        void* GetElement(int i) override { return size_t(i) < v.size() ? &v[size_t(i)] : nullptr; }
        bool Set(int i, const void* x) override {
            if (size_t(i) >= v.size()) return false;
            std::memcpy(&v[size_t(i)], x, 4);
            return true;
        }
        // Uses the first dimension only and zeroes the elements. The array starts empty, so Save
        // has to size it through this call before it can store anything.
        bool Alloc(const int* d, int) override {
            v.assign(size_t(d[0]), 0);
            return true;
        }
        bool Realloc(const int*, int) override { return false; }
        bool Free() override { return true; }
        IMemory* Save() override { return nullptr; }
        bool Load(const void*, int) override { return false; }
        std::vector<int32_t> v;
    } array;
    ASSERT_TRUE(CharSpriteManager_Save(native::IntArrayRef{&array}));
    // Clear removes the sprites as well as the handles, which frees number 2002 for the foreign
    // sprite.
    CharSpriteManager_Clear();
    EXPECT_FALSE(Manager().Current().Exists(2002));
    Engine().SP_Create(2002, 8, 8, 255, 0, 0, 255);
    ISurface* foreign = Manager().Current().Find(2002)->surface;
    ASSERT_TRUE(CharSpriteManager_Load(native::IntArrayRef{&array}));
    // The loaded character remembers number 2002 but does not own the sprite now there, so neither
    // this move nor the release may reach it. The foreign sprite's x stays 0.
    CharSprite_SetPos(0, 99, 99);
    CharSprite_Release(0);
    ASSERT_TRUE(Manager().Current().Exists(2002));
    EXPECT_EQ(Manager().Current().Find(2002)->surface, foreign);
    EXPECT_EQ(Manager().Current().Find(2002)->x, 0);
    // The release dropped the first loaded handle, so the state is loaded again. Rebuild then
    // takes the next free number, 2003, and applies the saved x of 30 and rate of 77, not the 99
    // set in between.
    ASSERT_TRUE(CharSpriteManager_Load(native::IntArrayRef{&array}));
    CharSpriteManager_Rebuild();
    EXPECT_EQ(Manager().CharSprites().At(0)->number, 2003);
    EXPECT_EQ(Manager().Current().Find(2003)->x, 30);
    EXPECT_EQ(Manager().Current().Find(2003)->blendRate, 77);
    EXPECT_TRUE(CharSpriteManager_ReleaseHandle(0));
    EXPECT_FALSE(Manager().Current().Exists(2003));
    EXPECT_TRUE(Manager().Current().Exists(2002));
}

TEST_F(TextFunctions, ALineOfJapaneseTextMatchesTheGolden) {
    if (!HasFaces()) GTEST_SKIP() << "no Gothic face installed";
    // The background is at z 0 and the characters at z 1, so the text is drawn over it.
    Engine().SP_Create(1, 240, 40, 30, 40, 90, 255);
    Engine().SP_SetZ(1, 0);
    // Gothic with an edge, then Mincho bold, one sprite per character.
    const char* line = "吾輩は猫である。名前はまだ無い。";
    // The text is stepped through two bytes at a time, one character each, so offset 16 splits it
    // after eight characters. Sprites 10 to 17 form the first row and 18 to 25 the second, leaving
    // 26 and 27 for the dashes.
    int x = 2, n = 10;
    for (int part = 0; part < 2; ++part) {
        SP_SetTextSpriteType(part);
        SP_SetTextSpriteSize(part ? 14 : 16);
        SP_SetTextSpriteColor(255, 250, 230);
        SP_SetTextSpriteEdgeColor(20, 10, 0);
        SP_SetTextSpriteEdgeWeight(part ? 0.0f : 1.5f);
        SP_SetTextSpriteBoldWeight(part ? 0.5f : 0.0f);
        const char* p = part ? line + 16 : line;
        const char* end = part ? line + std::strlen(line) : line + 16;
        while (p < end) {
            CStringWrapper ch(std::string(p, 2));
            ASSERT_TRUE(SP_SetTextSprite(n, &ch));
            ISurface* s = Manager().Current().Find(n)->surface;
            Engine().SP_SetPos(n, x, part ? 22 : 2);
            Engine().SP_SetZ(n, 1);
            // The advance is less than the sprite's width, so neighbours overlap; the edged first
            // row overlaps by 4 and the second by 2.
            x += s->GetWidth() - (part ? 2 : 4);
            // Returns to the left margin after the first row only. After the second row x keeps
            // its value, and the dashes continue from it.
            if (part == 0 && p + 2 == end) x = 2;
            p += 2;
            ++n;
        }
    }
    CStringWrapper dash("―");
    ASSERT_TRUE(SP_SetTextSprite(n, &dash));
    Engine().SP_SetPos(n, x + 2, 22);
    ASSERT_TRUE(SP_SetDashTextSprite(n + 1, 40, 14));
    Engine().SP_SetPos(n + 1, x + 20, 22);

    CSpriteManager& m = Manager();
    // Renders the current sprites straight into the view surface, without going through Update.
    m.Renderer()->RenderView(&main.surface, m.OffsetX(), m.OffsetY(), m.Current());
    ExpectMatchesGolden(main.surface.GetPixelAddress(0, 0), main.surface.GetPitch(), 240, 40, "sprite/text_line.png",
                        "sprite_text_line.png");
}

}  // namespace
