// Every function of the "DravelSpriteEngine" library called by an assembled
// script through the machine's real native calls, family by family.
#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <cstring>

#include "tests/fixtures/archive_writers.h"
#include "tests/fixtures/cg_fixtures.h"
#include "include/view_transition.h"
#include "tests/sprite_library/sprite_library_script_test_support.h"

namespace spritelib::testing {
namespace {

// Runs assembled scripts that call the library's functions, then checks what came back and what
// changed in the engine. A test chains calls, with the last number of a Call naming the global
// that takes its result, then runs the script once and reads the globals, the engine's sprites and
// the collected error reports. A function passed to Run prepares the machine's state before the
// script's calls see it. Calls in a script build on each other, so reordering or inserting one can
// change later counts and free numbers. Some tests call the same functions directly from C++, or
// check how declarations are bound to them.
TEST_F(SpriteLibraryScript, EngineAndSpriteFunctions) {
    Script s;
    s.Call("Init", {I(0)}, 0)
        .Call("GetScreenWidth", {}, 1)
        .Call("GetScreenHeight", {}, 2)
        .Call("SP_Create", {I(1), I(10), I(8), I(1), I(2), I(3), I(200)}, 3)
        .Call("SP_Create", {I(2), I(0), I(5), I(1), I(2), I(3), I(4)}, 4)
        .Call("SP_CreatePixelOnly", {I(3), I(4), I(4)}, 5)
        .Call("SP_CreateCustom", {I(4)}, 6)
        .Call("SP_GetUnuseNum", {I(1)}, 7)
        .Call("SP_GetUnuseNum", {I(3)}, 8)
        .Call("SP_Count", {}, 9)
        .Call("SP_SetPos", {I(1), I(5), I(6)}, 10)
        .Call("SP_SetX", {I(1), I(7)}, 11)
        .Call("SP_SetY", {I(1), I(9)}, 12)
        .Call("SP_GetPosX", {I(1)}, 13)
        .Call("SP_GetPosY", {I(1)}, 14)
        .Call("SP_SetZ", {I(1), I(3)}, 15)
        .Call("SP_SetZ", {I(1), I(-1)}, 16)
        .Call("SP_GetZ", {I(1)}, 17)
        .Call("SP_SetBlendRate", {I(1), I(128)}, 18)
        .Call("SP_SetBlendRate", {I(1), I(256)}, 19)
        .Call("SP_GetBlendRate", {I(1)}, 20)
        .Call("SP_SetBrightness", {I(3), I(100)}, 21)
        .Call("SP_GetBrightness", {I(3)}, 22)
        .Call("SP_SetMultipleColor", {I(1), I(-5), I(300), I(128)}, 23)
        .Call("SP_SetAddColor", {I(1), I(300), I(-1), I(7), I(999)}, 24)
        .Call("SP_SetMultipleColor", {I(99), I(1), I(1), I(1)}, 25)
        .Call("SP_SetAddColor", {I(99), I(1), I(1), I(1), I(1)}, 26)
        .Call("SP_SetShow", {I(3), I(0)}, 27)
        .Call("SP_GetShow", {I(3)}, 28)
        .Call("SP_SetShow", {I(4), I(256)}, 29)  // bool: any non-zero word
        .Call("SP_GetShow", {I(4)}, 30)
        .Call("SP_SetDrawMethod", {I(1), I(2)}, 31)
        .Call("SP_GetDrawMethod", {I(1)}, 32)
        .Call("SP_SetSurfaceArea", {I(1), I(1), I(2), I(3), I(4)}, 33)
        .SetInt(40, -7).SetInt(41, -7).SetInt(42, -7).SetInt(43, -7)
        .Call("SP_GetSurfaceArea", {I(1), R(40), R(41), R(42), R(43)}, 34)
        .Call("SP_IsUsing", {I(50)}, 35)
        .Call("SP_GetSurfaceArea", {I(50), R(44), R(45), R(46), R(47)}, 36)  // makes the record
        .Call("SP_IsUsing", {I(50)}, 37)
        .Call("SP_SetSpriteTransformMode", {I(60), I(1)}, 38)
        .Call("SP_SetSpriteTransformPos", {I(61), F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), F(10), F(11),
                                           F(12), F(13), F(14), F(15), F(16), F(17), F(18), F(19), F(20), F(21),
                                           F(22), F(23), F(24.5f)}, 39)
        .Call("Sprite_SetTextureFilerType", {I(1), I(0)}, 48)
        .Call("Sprite_GetTextureFilterType", {I(1)}, 49)
        .Call("Sprite_SetTextureFilerType", {I(99), I(0)}, 50)
        .Call("SP_ExistAlpha", {I(1)}, 51)
        .Call("SP_ExistAlpha", {I(3)}, 52)
        .Call("SP_ExistAlpha", {I(4)}, 53)
        .Call("SP_GetWidth", {I(1)}, 54)
        .Call("SP_GetHeight", {I(1)}, 55)
        // Sprite 1: 10 x 8 at (7, 9); alpha 200 everywhere, but pixel (2, 3) made clear below.
        .Call("SP_IsPtInRect", {I(1), I(7), I(9)}, 56)
        .Call("SP_IsPtInRect", {I(1), I(17), I(9)}, 57)
        .Call("SP_IsPtIn", {I(1), I(16), I(16)}, 58)
        .Call("SP_IsPtIn", {I(1), I(9), I(12)}, 59)
        .Call("SP_IsPtIn", {I(0), I(9), I(12)}, 60)
        .Call("SP_SetAlphaClipperSpriteNumber", {I(1), I(3)}, 61)
        .Call("SP_GetAlphaClipperSpriteNumber", {I(1)}, 62)
        .Call("SP_SetAlphaClipperSpriteNumber", {I(99), I(3)}, 63)
        .Call("SP_Suspend", {I(1)}, 64)
        .Call("SP_IsSuspend", {I(1)}, 65)
        .Call("SP_Count", {}, 66)
        .Call("SP_Resume", {I(1)}, 67)
        .Call("SP_IsSuspend", {I(1)}, 68)
        .Call("SP_Suspend", {I(99)}, 69)
        .Call("SP_Resume", {I(99)}, 70)
        .Call("SP_Delete", {I(3)}, 71)
        .Call("SP_Delete", {I(3)}, 72)
        .Call("SP_Delete", {I(0)}, 73)
        .Call("SP_IsUsing", {I(3)}, 74)
        .Call("SP_Count", {}, 75);
    // Nothing is checked while the script runs, so the values below show the state at the moment
    // of each call, while the sprite checks further down show the state at the end.
    Run(s);
    // Pairs of global and expected value. Creating sprite 2 fails on its zero width, so the first
    // free number from 1 is 2, and the count in global 9 is 3. Global 66 is 6 because reading the
    // area of 50 and setting transforms on 60 and 61 made records; deleting 3 brings it to 5 in
    // global 75. Point (17, 9) is outside because sprite 1 covers columns 7 to 16.
    const std::vector<std::pair<int, int>> want = {
        {0, 1},   {1, 64},  {2, 48},  {3, 1},   {4, 0},   {5, 1},   {6, 1},   {7, 2},   {8, 5},   {9, 3},
        {10, 1},  {11, 1},  {12, 1},  {13, 7},  {14, 9},  {15, 1},  {16, 0},  {17, 3},  {18, 1},  {19, 0},
        {20, 128}, {21, 1}, {22, 100}, {23, 1}, {24, 1},  {25, 0},  {26, 0},  {27, 1},  {28, 0},  {29, 1},
        {30, 1},  {31, 1},  {32, 2},  {33, 1},  {34, 1},  {40, 1},  {41, 2},  {42, 3},  {43, 4},  {35, 0},
        {36, 1},  {44, 0},  {47, 0},  {37, 1},  {38, 1},  {39, 1},  {48, 1},  {49, 0},  {50, 0},  {51, 1},
        {52, 0},  {53, 0},  {54, 10}, {55, 8},  {56, 1},  {57, 0},  {58, 1},  {59, 1},  {60, 0},  {61, 1},
        {62, 3},  {63, 0},  {64, 1},  {65, 1},  {66, 6},  {67, 1},  {68, 0},  {69, 0},  {70, 0},  {71, 1},
        {72, 0},  {73, 0},  {74, 0},  {75, 5},
    };
    for (auto [g, v] : want) EXPECT_EQ(G(g), v) << "global " << g;
    // Reports come in call order. Calls on a missing sprite, such as 99 or the second delete of 3,
    // answer 0 without a report; a bad size, a negative z, a blend rate of 256 and number 0 are
    // reported.
    EXPECT_EQ(Reports(), (std::vector<std::string>{
                             "SP_Create\nサイズ指定エラー\nnSP     = 2\nnWidth  = 0\nnHeight = 5\nrgb=(1,2,3)\nblend = 4\n",
                             "SP_SetZ\nnSP=1\nnZ=-1\n",
                             "SP_SetBlendRate\nnSP=1\nnBlendRate=256",
                             "SP_IsPtIn\nnSP=0\nx=9\ny=12\n",
                             "SP_Delete\nnSP=0\n",
                         }));
    // Colours clamped to 0..255 (the multiply alpha is always 255); the
    // transform records made on demand, the corners in x, y, z, w, u, v order.
    dravel::Sprite* one = Manager().Current().Find(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ((std::vector<int>{one->multiply.r, one->multiply.g, one->multiply.b, one->multiply.a}),
              (std::vector<int>{0, 255, 128, 255}));
    // The add colour has its own alpha argument, and 999 is clamped like the colours.
    EXPECT_EQ((std::vector<int>{one->add.r, one->add.g, one->add.b, one->add.a}), (std::vector<int>{255, 0, 7, 255}));
    EXPECT_EQ(Manager().Current().Find(3), nullptr);
    dravel::Sprite* four = Manager().Current().Find(4);
    ASSERT_NE(four, nullptr);
    EXPECT_TRUE(four->custom);
    dravel::Sprite* t60 = Manager().Current().Find(60);
    ASSERT_NE(t60, nullptr);
    EXPECT_EQ(t60->transformMode, 1);
    // A record made by a transform call has no surface, so code walking the sprites can meet a
    // null one.
    EXPECT_EQ(t60->surface, nullptr);
    dravel::Sprite* t61 = Manager().Current().Find(61);
    ASSERT_NE(t61, nullptr);
    // The 24 floats arrive as four groups of six. For corner 2 they start at 6 * 2 + 1 = 13 and
    // end at 18. The last one was passed as 24.5 to show that fractions survive the call.
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(t61->corners[c].x, float(6 * c + 1));
        EXPECT_EQ(t61->corners[c].y, float(6 * c + 2));
        EXPECT_EQ(t61->corners[c].z, float(6 * c + 3));
        // The fourth value of each group lands in q.
        EXPECT_EQ(t61->corners[c].q, float(6 * c + 4));
        EXPECT_EQ(t61->tex[c].u, float(6 * c + 5));
        EXPECT_EQ(t61->tex[c].v, c == 3 ? 24.5f : float(6 * c + 6));
    }
}

// Error reports the text with a line feed appended, always answering 0.
TEST_F(SpriteLibraryScript, ErrorReportsItsText) {
    Script s;
    // Both globals hold 5 beforehand, so a 0 afterwards proves that the call stored its answer.
    s.SetInt(0, 5).Call("Error", {S("表示できません")}, 0).SetInt(1, 5).Call("Error", {S("")}, 1);
    Run(s);
    EXPECT_EQ(G(0), 0);
    EXPECT_EQ(G(1), 0);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"表示できません\n", "\n"}));
}

// Getters on a number without a sprite: 1 for the filter type, -1 for the
// clipper, 0 for every other one; then SP_DeleteAll empties the table.
TEST_F(SpriteLibraryScript, GettersOfAMissingSpriteAndDeleteAll) {
    // The order of this list also fixes the globals: entry k uses global k, so the 14 entries stay
    // well below the 40 used for the counts.
    const std::vector<std::pair<const char*, int>> getters = {
        {"Sprite_GetTextureFilterType", 1}, {"SP_GetAlphaClipperSpriteNumber", -1}, {"SP_GetBrightness", 0},
        {"SP_IsUsing", 0}, {"SP_ExistAlpha", 0}, {"SP_GetPosX", 0}, {"SP_GetPosY", 0}, {"SP_GetWidth", 0},
        {"SP_GetHeight", 0}, {"SP_GetZ", 0}, {"SP_GetBlendRate", 0}, {"SP_GetShow", 0}, {"SP_GetDrawMethod", 0},
        {"SP_IsSuspend", 0},
    };
    Script s;
    int g = 0;
    // Each global is first set to 77, a value no getter is expected to give, so an answer that
    // never arrived cannot pass as 0. The increment after the comma runs once both uses of g are
    // done.
    for (auto [fn, v] : getters) s.SetInt(g, 77).Call(fn, {I(9)}, g), ++g;
    // Two sprites exist when the table is emptied. The second SP_DeleteAll finds nothing to delete
    // and still answers 1.
    s.Call("SP_Create", {I(5), I(2), I(2), I(0), I(0), I(0), I(0)})
        .Call("SP_CreatePixelOnly", {I(6), I(2), I(2)})
        .Call("SP_Count", {}, 40)
        .Call("SP_DeleteAll", {}, 41)
        .Call("SP_Count", {}, 42)
        .Call("SP_DeleteAll", {}, 43);
    Run(s);
    g = 0;
    // Walks the list in the same order, so g meets the globals just as they were handed out.
    for (auto [fn, v] : getters) EXPECT_EQ(G(g++), v) << fn;
    EXPECT_EQ(G(40), 2);
    EXPECT_EQ(G(41), 1);
    EXPECT_EQ(G(42), 0);
    EXPECT_EQ(G(43), 1);
    EXPECT_EQ(Manager().Current().Find(9), nullptr);  // no getter makes a record
    EXPECT_TRUE(Reports().empty());
}

// SP_Enum writes the numbers ascending into a referenced int array of rank 1 that is
// long enough; otherwise it reports why and writes nothing. The count comes
// back in every case, suspended sprites included.
TEST_F(SpriteLibraryScript, EnumTable) {
    Script s;
    // The numbers are created out of order and include a negative one, so the ascending result -4,
    // 2, 30 cannot come from creation order. Sprite 30 is suspended to show that it is still
    // listed. The arrays then cover a longer one, an exact fit, rank 2 and one too short.
    s.Call("SP_Create", {I(30), I(1), I(1), I(0), I(0), I(0), I(0)})
        .Call("SP_Create", {I(2), I(1), I(1), I(0), I(0), I(0), I(0)})
        .Call("SP_CreateCustom", {I(-4)})
        .Call("SP_Suspend", {I(30)})
        .Alloc(0, {5})
        .Alloc(1, {3})
        .Alloc(2, {2, 3})
        .Alloc(3, {2});
    // Fills the arrays with -9, so elements that SP_Enum leaves alone can be told from ones it
    // writes. The nested conditions give lengths 5, 3, 2 and 2 for arrays 0 to 3.
    for (int a = 0; a < 4; ++a)
        for (int i = 0; i < (a == 2 ? 2 : a == 1 ? 3 : a == 3 ? 2 : 5); ++i)
            s.Raw("  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(kArray0 + a) + "\n  REF\n  PUSH " +
                  std::to_string(i) + "\n  PUSH -9\n  ASSIGN\n  POP\n");
    // The result of array a goes to global a.
    for (int a = 0; a < 4; ++a) s.Call("SP_Enum", {P(kArray0 + a)}, a);
    // Eight elements are more than enough, so only the element type can be the reason for refusing
    // this array.
    s.Alloc(-1, {8}).Call("SP_Enum", {P(kFloatArray)}, 4);
    // Copies the first element of the float array into global 40, where it can be compared after
    // the run.
    s.Raw("  PUSH_GLOBAL_PAGE\n  PUSH 40\n  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(kFloatArray) +
          "\n  REF\n  PUSH 0\n  REF\n  ASSIGN\n  POP\n");
    // Copies element i of array a into global 10 + 5a + i before the run ends.
    const int sizes[4] = {5, 3, 2, 2};
    // Array 2 is left out because it has rank 2, so a single index does not reach a number. The
    // highest global used is 10 + 5 * 3 + 1 = 26, clear of global 40.
    for (int a : {0, 1, 3})
        for (int i = 0; i < sizes[a]; ++i)
            s.Raw("  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(10 + 5 * a + i) + "\n  PUSH_GLOBAL_PAGE\n  PUSH " +
                  std::to_string(kArray0 + a) + "\n  REF\n  PUSH " + std::to_string(i) + "\n  REF\n  ASSIGN\n  POP\n");
    Run(s);
    // Collects the copied elements of array a from the globals, by the same 10 + 5a + i rule as
    // the script.
    auto elements = [&](int a) {
        std::vector<int> out;
        for (int i = 0; i < sizes[a]; ++i) out.push_back(G(10 + 5 * a + i));
        return out;
    };
    // The count of 3 comes back from each of the five calls, refused arrays included, so a caller
    // cannot use it to tell whether the array was filled.
    for (int a = 0; a < 5; ++a) EXPECT_EQ(G(a), 3) << a;
    // Only the first three elements are written; the rest of a longer array keeps its old content.
    EXPECT_EQ(elements(0), (std::vector<int>{-4, 2, 30, -9, -9}));
    EXPECT_EQ(elements(1), (std::vector<int>{-4, 2, 30}));
    EXPECT_EQ(elements(3), (std::vector<int>{-9, -9}));
    EXPECT_EQ(G(40), 0);  // the float array is left alone
    // One report for each refused call, in call order: the rank 2 array, the short array and the
    // float array.
    EXPECT_EQ(Reports(), (std::vector<std::string>{
                             "SP_Enumに渡す配列は１次元で確保されていなければならない\n",
                             "SP_Enumに渡す配列が必要個数分確保されていない\n必要な個数を取得するには、SP_Count()を呼び出す\n\n",
                             "SP_Enumの引数はintの配列でなければならない\n",
                         }));
}

}  // namespace
}  // namespace spritelib::testing

namespace spritelib::testing {
namespace {

// Checks the mouse, wheel, key and timer calls against prepared input. Key_IsDown reads flags that
// the clear functions can lower, while KEY_GetState asks for the live state.
TEST_F(SpriteLibraryScript, InputAndTimer) {
    Script s;
    s.SetInt(0, -1).SetInt(1, -1)
        .Call("Mouse_GetPos", {R(0), R(1)}, 2)
        .Call("Mouse_GetWheel", {R(3), R(4)})
        .Call("Mouse_ClearWheel")
        .Call("Mouse_GetWheel", {R(5), R(6)})
        .Call("Key_IsDown", {I(65)}, 7)
        .Call("Key_IsDown", {I(66)}, 8)
        .Call("KEY_GetState", {I(17)}, 9)
        .Call("KEY_GetState", {I(1)}, 10)
        .Call("KEY_GetState", {I(18)}, 11)
        .Call("Key_ClearFlagOne", {I(65)})
        .Call("Key_IsDown", {I(65)}, 12)
        .Call("Key_ClearFlagNoCtrl", {}, 13)
        .Call("Key_IsDown", {I(17)}, 14)
        .Call("Key_IsDown", {I(90)}, 15)
        .Call("Key_ClearFlag", {}, 16)
        .Call("Key_IsDown", {I(17)}, 17)
        .Call("Timer_Get", {}, 18)
        .SetInt(20, -1).SetInt(21, -1)
        .Raw("  CALLHLL DravelSpriteEngine Mouse_ClearWheel\n");
    // The two sets differ on purpose: 65 and 90 are down only in the flags, 1 only in the live
    // state, and 17 in both. A function reading the wrong source would give a different answer for
    // 65 or 1.
    Run(s, {}, [&] {
        machine->input.down = {17, 65, 90};
        main.keysDown = {17, 1};
        main.timer.now = 123456;
    });
    EXPECT_EQ(G(0), 12);
    EXPECT_EQ(G(1), 34);
    EXPECT_EQ(G(2), 1);
    EXPECT_EQ(G(3), 3);
    EXPECT_EQ(G(4), 5);
    EXPECT_EQ(G(5), 0);
    EXPECT_EQ(G(6), 0);
    EXPECT_EQ(G(7), 1);
    EXPECT_EQ(G(8), 0);
    EXPECT_EQ(G(9), 1);   // the live state
    EXPECT_EQ(G(10), 1);  // a mouse button needs a readable cursor, which it has
    EXPECT_EQ(G(11), 0);
    // The flag of 65 was 1 in global 7 and is 0 here, after it was cleared on its own.
    EXPECT_EQ(G(12), 0);
    EXPECT_EQ(G(13), 1);
    EXPECT_EQ(G(14), 1);  // Ctrl stays down
    EXPECT_EQ(G(15), 0);
    EXPECT_EQ(G(16), 1);
    // Key_ClearFlag makes no exception for 17, unlike Key_ClearFlagNoCtrl just before it.
    EXPECT_EQ(G(17), 0);
    EXPECT_EQ(G(18), 123456);
    // Mouse_ClearWheel ran twice: once through Call, and once through the raw native call at the
    // script's end.
    EXPECT_EQ(machine->wheel.resets, 2);
    EXPECT_EQ(machine->input.clearAll, 1);
    // One code, then every code but 17 in ascending order.
    std::vector<int> want = {65};
    // Together with the single 65 this makes 256 entries: 65 appears twice, 17 not at all.
    // Key_ClearFlag adds none, because it goes through the clear-all path counted above.
    for (int c = 0; c < 256; ++c)
        if (c != 17) want.push_back(c);
    EXPECT_EQ(machine->input.cleared, want);
    EXPECT_TRUE(Reports().empty());
}

// With an unreadable cursor, the position call answers 0 and a mouse button counts as up even
// though its code is in the live set. The ordinary key 16 is not affected.
TEST_F(SpriteLibraryScript, InputWithoutACursorOrInactive) {
    Script s;
    // The -1 values show whether the failed position call writes to its references.
    s.SetInt(0, -1).SetInt(1, -1).Call("Mouse_GetPos", {R(0), R(1)}, 2).Call("KEY_GetState", {I(2)}, 3)
        .Call("KEY_GetState", {I(16)}, 4);
    Run(s, {}, [&] {
        machine->input.cursorReadable = false;
        main.keysDown = {2, 16};
    });
    EXPECT_EQ(G(0), -1);  // nothing written
    EXPECT_EQ(G(1), -1);
    EXPECT_EQ(G(2), 0);
    EXPECT_EQ(G(3), 0);
    EXPECT_EQ(G(4), 1);
}

// Covers the game's message table, number formatting in full-width and half-width characters, and
// taking characters off the front of a string.
TEST_F(SpriteLibraryScript, GameMessagesAndStrings) {
    Script s;
    s.Messages({"一つ目", "second"})
        .Call("GAME_MSG_GetNumof", {}, 0)
        .Call("GAME_MSG_Get", {I(0), P(kText0 + 0)})
        .Call("GAME_MSG_Get", {I(1), P(kText0 + 1)})
        .Call("IntToZenkaku", {P(kText0 + 2), I(-12), I(5), I(1)})
        .Call("IntToHankaku", {P(kText0 + 3), I(-12), I(5), I(0)})
        .Call("IntToZenkaku", {P(kText0 + 4), I(INT_MIN), I(-1), I(0)})
        .SetText(5, "漢a")
        .Call("StringPopFront", {P(kText0 + 6), P(kText0 + 5)}, 1)
        .Call("StringPopFront", {P(kText0 + 7), P(kText0 + 5)}, 2)
        .Call("StringPopFront", {P(kText0 + 7), P(kText0 + 5)}, 3);
    Run(s);
    EXPECT_EQ(G(0), 2);
    EXPECT_EQ(T(0), "一つ目");
    EXPECT_EQ(T(1), "second");
    // The width of 5 includes the sign, and zero padding goes between the sign and the digits.
    // With spaces, as in the next check, the padding goes before the sign.
    EXPECT_EQ(T(2), "－００１２");
    EXPECT_EQ(T(3), "  -12");
    // INT_MIN has no positive counterpart in 32 bits, yet its digits must come out right. The
    // width of -1 adds no padding.
    EXPECT_EQ(T(4), "－２１４７４８３６４８");
    // The answer is the number of bytes taken: 2 for the kanji, 1 for the letter, then 0 once the
    // source is empty. That last call also empties the destination, which held the letter before.
    EXPECT_EQ(G(1), 2);
    EXPECT_EQ(T(6), "漢");
    EXPECT_EQ(G(2), 1);
    EXPECT_EQ(G(3), 0);
    EXPECT_EQ(T(7), "");
    EXPECT_EQ(T(5), "");
}

TEST_F(SpriteLibraryScript, DateAndTime) {
    Script s;
    // Global 7 starts at -1 because the expected value is 0, so the check proves that the fourth
    // reference was written.
    s.SetInt(7, -1)
        .Call("System_GetDate", {R(0), R(1), R(2), R(3)}, 4)
        .Call("System_GetTime", {R(5), R(6), R(8), R(7)}, 9);
    // Taken before the script runs. The clock may move on in between, so apart from the year the
    // fields are only checked against their ranges.
    const std::time_t before = std::time(nullptr);
    Run(s);
    std::tm now{};
    localtime_r(&before, &now);
    EXPECT_EQ(G(4), 1);
    EXPECT_EQ(G(9), 1);
    // tm_year counts from 1900.
    EXPECT_EQ(G(0), now.tm_year + 1900);
    EXPECT_GE(G(1), 1);
    EXPECT_LE(G(1), 12);
    EXPECT_GE(G(2), 1);
    EXPECT_LE(G(2), 31);
    EXPECT_GE(G(3), 0);
    EXPECT_LE(G(3), 6);
    EXPECT_GE(G(5), 0);
    EXPECT_LE(G(5), 23);
    EXPECT_LE(G(6), 59);
    // The C library allows a seconds value of 60 for a leap second.
    EXPECT_LE(G(8), 60);
    EXPECT_EQ(G(7), 0);
}

// The setters keep the low byte of what the script passed and the getters
// give it back; the initial values come first.
TEST_F(SpriteLibraryScript, SwitchesKeepTheLowByte) {
    // The five names share a SYSTEM_Get and SYSTEM_Set prefix, so each pair of calls is built from
    // the name alone.
    const std::vector<std::string> names = {"ConfigOverFrameRateSleep", "ConfigSleepByInactiveWindow",
                                            "ReadMessageSkipping", "ConfigFrameSkipWhileMessageSkip",
                                            "InvalidateFrameSkipWhileMessageSkip"};
    Script s;
    int g = 0;
    // Each switch takes five consecutive globals: the initial value, then one reading after each
    // set. Set to 0x1202 it reads 2, and set to 256 it reads 0, so a non-zero argument can switch
    // it off.
    for (const std::string& n : names) {
        s.Call("SYSTEM_Get" + n, {}, g++);
        for (int v : {0x1202, 256, 7, 1}) s.Call("SYSTEM_Set" + n, {I(v)}).Call("SYSTEM_Get" + n, {}, g++);
    }
    // These three do not share one naming pattern, so the key selects a getter and a setter name.
    // They continue the numbering, which makes eight switches in globals 0 to 39, short of global
    // 60.
    for (const std::string& n : {std::string("FPS_"), std::string("KeepPreviousView_"), std::string("DX_")}) {
        const std::string get = n == "DX_" ? "DX_GetUsePower2Texture" : n == "FPS_" ? "FPS_GetShow" : "KeepPreviousView_GetMode";
        const std::string set = n == "DX_" ? "DX_SetUsePower2Texture" : n == "FPS_" ? "FPS_SetShow" : "KeepPreviousView_SetMode";
        s.Call(get, {}, g++);
        for (int v : {0x1202, 256, 7, 1}) s.Call(set, {I(v)}).Call(get, {}, g++);
    }
    s.Call("SYSTEM_IsResetOnce", {}, 60);
    Run(s);
    // In script order: the frame-rate sleep, the frame skip during message skip and the keeping of
    // the previous view start on, the others off.
    const int initial[8] = {1, 0, 0, 1, 0, 0, 1, 0};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(G(5 * k), initial[k]);
        EXPECT_EQ(G(5 * k + 1), 2);
        EXPECT_EQ(G(5 * k + 2), 0);
        EXPECT_EQ(G(5 * k + 3), 7);
        EXPECT_EQ(G(5 * k + 4), 1);
    }
    EXPECT_EQ(G(60), 1);
}

// Switching the frame-rate sleep on starts a new pacing window; setting it on
// while it is on (whatever byte) does not.
TEST_F(SpriteLibraryScript, FrameRateSleepRestartsItsWindowOnlyWhenSwitchedOn) {
    Script s;
    // The switch is on from the start, so passing 2 changes the stored byte but does not count as
    // switching on.
    s.Call("SYSTEM_SetConfigOverFrameRateSleep", {I(2)});
    Run(s, {}, [&] {
        Engine().frameCount = 40;
        Engine().pacingWindowStart = 5;
        main.timer.now = 9000;
    });
    // The frame count and the window start still hold the values set before the run.
    EXPECT_EQ(Engine().frameCount, 40);
    EXPECT_EQ(Engine().pacingWindowStart, 5u);
    Script t;
    t.Call("SYSTEM_SetConfigOverFrameRateSleep", {I(0)}).Call("SYSTEM_SetConfigOverFrameRateSleep", {I(3)});
    // Tears the fixture down and sets it up again, so the second script meets a fresh engine with
    // the switch on. The framework calls the final TearDown itself.
    TearDown();
    SetUp();
    Run(t, {}, [&] {
        Engine().frameCount = 40;
        Engine().pacingWindowStart = 5;
        main.timer.now = 9000;
    });
    // Going from 0 to 3 switches it on: the frame count restarts and the window begins at the
    // timer's current 9000.
    EXPECT_EQ(Engine().frameCount, 0);
    EXPECT_EQ(Engine().pacingWindowStart, 9000u);
}

// Checks the call-stack text at several depths, then the memory and fill-rate figures.
TEST_F(SpriteLibraryScript, Debugging) {
    Script s;
    // The script's main calls f, and f calls g, where the stack is read four times with the depths
    // -1, 1, 2147483647 and 0. The text lists the innermost function first.
    s.Function("f", "  CALLFUNC g\n  RETURN\n")
        .Function("g", "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(kText0) +
                           "\n  REF\n  PUSH -1\n  CALLHLL DravelSpriteEngine Debug_GetFuncStack\n"
                           "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(kText0 + 1) +
                           "\n  REF\n  PUSH 1\n  CALLHLL DravelSpriteEngine Debug_GetFuncStack\n"
                           "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(kText0 + 2) +
                           "\n  REF\n  PUSH 2147483647\n  CALLHLL DravelSpriteEngine Debug_GetFuncStack\n"
                           "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(kText0 + 3) +
                           "\n  REF\n  PUSH 0\n  CALLHLL DravelSpriteEngine Debug_GetFuncStack\n  RETURN\n")
        .Raw("  CALLFUNC f\n")
        .Call("Debug_GetCurrentAllocatedMemorySize", {}, 0)
        .Call("Debug_GetMaxAllocatedMemorySize", {}, 1)
        .Call("Debug_GetFillRate", {}, 2)
        .SetInt(3, -1).SetInt(4, -1).SetInt(5, -1)
        .Call("Debug_GetVideoMemoryInfo", {R(3), R(4), R(5)}, 6)
        .Call("Debug_GetVideoMemoryInfo", {R(7), R(8), R(9)}, 10)
        .Call("Debug_GetVideoMemoryInfo", {R(11), R(12), R(13)}, 14)
        .Call("Debug_Pause");
    // The two memory figures are plain engine fields, set here to known values. Rendering one view
    // gives the fill-rate counter something to report.
    Run(s, {}, [&] {
        Engine().workingSetNow = 12;
        Engine().largestWorkingSet = 34;
        Manager().Renderer()->RenderView(&main.surface, 0, 0, Manager().Current());  // 64 x 48 cleared
    });
    EXPECT_EQ(T(0), "g←f←main←");
    // The depth counts the callers shown besides the current function: 1 gives g and f, 0 gives g
    // alone. A negative or very large depth gives the whole stack.
    EXPECT_EQ(T(1), "g←f←");
    EXPECT_EQ(T(2), "g←f←main←");
    EXPECT_EQ(T(3), "g←");
    EXPECT_EQ(G(0), 12);
    EXPECT_EQ(G(1), 34);
    // The cleared view in kilobytes: 64 * 48 pixels of 4 bytes are 12288 bytes, so 12.
    EXPECT_EQ(G(2), 64 * 48 * 4 / 1024);
    EXPECT_EQ(G(6), 1);
    EXPECT_EQ(G(3), 1000);
    EXPECT_EQ(G(4), 600);
    EXPECT_EQ(G(5), 600);
}

}  // namespace
}  // namespace spritelib::testing

namespace spritelib::testing {
namespace {

// Turns file bytes into a string by range, so zero bytes inside the data are kept.
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Runs the CG and surface functions in one script against generated images, then compares the
// globals and struct members with the images themselves. It also checks that writing to sprites
// leaves the cached CG alone.
TEST_F(SpriteLibraryScript, CGAndSurfaceFunctions) {
    const fixtures::Image bg = fixtures::RandomImage(20, 16, 1);
    const fixtures::Image plain = fixtures::RandomImage(8, 6, 2, true, false);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"codeCG.zfa", Bytes(fixtures::WriteZFA({{"bg.qnt", 1, fixtures::WriteQNT(bg)},
                                                  {"plain.qnt", 2, fixtures::WriteQNT(plain)}}))},
        {"pic.qnt", Bytes(fixtures::WriteQNT(fixtures::RandomImage(3, 5, 3)))},
    };
    // Emits the code that pushes a reference to member m of the struct held in global s. The
    // caller appends a value and ASSIGN to store into it.
    auto member = [](int s, int m) {
        return "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(s) + "\n  REF\n  PUSH " + std::to_string(m) + "\n";
    };
    Script s;
    // Marks two members before the calls: -5 in the struct that must be refused, and 99 in the
    // eighth member of the larger struct, beyond the seven that CG_GetMetrics fills.
    s.Raw(member(kStructFloat3, 0) + "  PUSH -5\n  ASSIGN\n  POP\n")
        .Raw(member(kStruct8, 7) + "  PUSH 99\n  ASSIGN\n  POP\n")
        .Call("CG_IsExist", {S("bg")}, 0)
        .Call("CG_IsExist", {S("none")}, 1)
        .Call("CG_GetFormat", {S("bg")}, 2)
        .Call("CG_GetFormat", {S("none")}, 3)
        .Call("CG_GetMetrics", {S("bg"), P(kStruct7)}, 4)
        .Call("CG_GetMetrics", {S("none"), P(kStruct7)}, 5)
        .Call("CG_GetMetrics", {S("bg"), P(kStruct6)}, 6)
        .Call("CG_GetMetrics", {S("bg"), P(kStructFloat3)}, 7)
        .Call("CG_GetMetrics", {S("plain"), P(kStruct8)}, 8)
        .Call("SP_SetCG", {I(1), S("bg")}, 9)
        .Call("SP_SetCG", {I(2), S("bg")}, 10)
        .Call("SP_SetCG", {I(0), S("bg")}, 11)
        .Call("SP_SetCG", {I(3), S("none")}, 12)
        .Call("SP_SetCutCG", {I(3), S("bg"), I(-10), I(-10), I(15), I(12)}, 13)
        .Call("SP_GetWidth", {I(3)}, 14)
        .Call("SP_GetHeight", {I(3)}, 15)
        .Call("SP_SetCutCG", {I(4), S("bg"), I(30), I(0), I(5), I(5)}, 16)
        .Call("SP_IsUsing", {I(4)}, 17)
        .Call("SP_SetCGFromFile", {I(5), S("pic.qnt")}, 18)
        .Call("SP_GetHeight", {I(5)}, 19)
        .Call("SP_SetCGFromFile", {I(4), S("missing.qnt")}, 20)
        .Call("SP_SaveCG", {I(1), S("saved.qnt")}, 21)
        .Call("SP_SaveCG", {I(99), S("never.qnt")}, 22)
        .Call("SP_CreateCopy", {I(6), I(1)}, 23)
        .Call("SP_CreateCopy", {I(7), I(99)}, 24)
        .Call("SP_GetAMapValue", {I(1), I(3), I(2)}, 25)
        .Call("SP_GetAMapValue", {I(1), I(20), I(0)}, 26)
        .Call("SP_SetCG", {I(10), S("plain")})
        .Call("SP_GetAMapValue", {I(10), I(0), I(0)}, 27)
        .Call("SP_GetPixelValue", {I(1), I(3), I(2), R(28), R(29), R(30)}, 31)
        .SetInt(32, -7)
        .Call("SP_GetPixelValue", {I(1), I(-1), I(0), R(32), R(32), R(32)}, 33)
        .Call("CG_RotateRGB", {I(6), I(0), I(0), I(1), I(1), I(4)})
        .Call("SP_GetPixelValue", {I(6), I(0), I(0), R(34), R(35), R(36)})
        .Call("SP_Create", {I(8), I(4), I(4), I(0), I(0), I(0), I(10)})
        .Call("CG_BlendAMapBin", {I(8), I(-1), I(0), I(1), I(0), I(0), I(4), I(4), I(-5)})
        .Call("SP_GetPixelValue", {I(8), I(0), I(0), R(37), R(38), R(39)})
        .Call("SP_GetAMapValue", {I(8), I(0), I(0)}, 40)
        .Call("SP_GetPixelValue", {I(8), I(3), I(0), R(41), R(42), R(43)})
        .Call("CG_RotateRGB", {I(99), I(0), I(0), I(1), I(1), I(1)})
        .Call("SP_Create", {I(9), I(8), I(8), I(9), I(9), I(9), I(255)})
        .Call("SP_RenderView", {I(9)}, 44)
        .Call("SP_RenderView", {I(99)}, 45);
    Run(s, files);

    // Loaded after the run to get the pitches and to compare identities. The reference is released
    // further down.
    ISurface* cg = cgmanager::GetManager()->LoadSurface("bg");
    ASSERT_NE(cg, nullptr);
    // Width, height, bits per pixel, the two pitches, then flags for pixels and alpha map. The
    // pitches come from the surface, so the test does not assume a row layout.
    const std::vector<int> metrics = {20, 16, 32, cg->GetPitch(), cg->GetAMapPitch(), 1, 1};
    // The cut at (-10, -10) of 15 by 12 keeps 15 - 10 = 5 columns and 12 - 10 = 2 rows, which
    // globals 14 and 15 show. An alpha read answers -1 both outside the image and on a CG without
    // an alpha map. A colour read outside answers 0 and leaves its references at -7.
    const std::vector<std::pair<int, int>> want = {
        {0, 1},  {1, 0},  {2, kCGFormatQNT}, {3, -1}, {4, 1},  {5, 0},  {6, 0},  {7, 0},  {8, 1},  {9, 1},
        {10, 1}, {11, 0}, {12, 0},           {13, 1}, {14, 5}, {15, 2}, {16, 0}, {17, 0}, {18, 1}, {19, 5},
        {20, 0}, {21, 1}, {22, 0},           {23, 1}, {24, 0}, {26, -1}, {27, -1}, {31, 1}, {32, -7}, {33, 0},
        {40, 10}, {44, 1}, {45, 0},
    };
    for (auto [g, v] : want) EXPECT_EQ(G(g), v) << "global " << g;
    // A global of struct type holds a handle, which Slot takes together with the member index.
    const int32_t m7 = G(kStruct7), mf = G(kStructFloat3), m8 = G(kStruct8);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(run->Slot(m7, i), metrics[size_t(i)]) << i;
    EXPECT_EQ(run->Slot(mf, 0), -5);  // nothing written before every type passed
    // A struct with more members than needed is accepted: the first seven are filled and the
    // eighth keeps its 99. One with six members was refused in global 6.
    EXPECT_EQ(run->Slot(m8, 0), 8);
    EXPECT_EQ(run->Slot(m8, 1), 6);
    EXPECT_EQ(run->Slot(m8, 5), 1);
    EXPECT_EQ(run->Slot(m8, 6), 0);  // no alpha map
    EXPECT_EQ(run->Slot(m8, 7), 99);
    // The two pixel reads, against the image itself.
    const uint8_t* p = bg.At(3, 2);
    EXPECT_EQ(G(25), p[3]);
    // The image stores blue first, while the script function returns red first.
    EXPECT_EQ((std::vector<int>{G(28), G(29), G(30)}), (std::vector<int>{p[2], p[1], p[0]}));
    // Count 4 rotates by one: red takes the old green, green the old blue.
    const uint8_t* q = bg.At(0, 0);
    // Three steps bring the channels back where they began, so 4 acts as 1. Blue takes the old
    // red, which closes the cycle.
    EXPECT_EQ((std::vector<int>{G(34), G(35), G(36)}), (std::vector<int>{q[1], q[0], q[2]}));
    // Threshold -5 copies every colour of the clipped block (x from 1 on); alpha stays.
    const uint8_t* b = bg.At(1, 0);
    // The destination starts at column -1, so clipping drops the first source column as well:
    // column 0 receives the source's column 1.
    EXPECT_EQ((std::vector<int>{G(37), G(38), G(39)}), (std::vector<int>{b[2], b[1], b[0]}));
    // Of the four columns only three remain after clipping, 0 to 2. Column 3 keeps the black the
    // sprite was created with.
    EXPECT_EQ((std::vector<int>{G(41), G(42), G(43)}), (std::vector<int>{0, 0, 0}));
    // Sprite 2 still shows the cached CG; sprite 1, the blend's source, took its
    // own copy; the copy and the rotation did not touch the cache.
    EXPECT_EQ(Manager().Current().Find(2)->surface, cg);
    EXPECT_NE(Manager().Current().Find(1)->surface, cg);
    EXPECT_EQ(std::memcmp(cg->GetPixelAddress(0, 0), q, 4), 0);
    cg->Release();
    // The saved file decodes back to the sprite's image.
    const std::string saved = run->folder.Get("saved.qnt");
    // The decoder hands over a surface that the test must release.
    ICGSurface* back = decodecg::GetDecoder()->Decode(saved.data(), int32_t(saved.size()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetWidth(), 20);
    EXPECT_EQ(back->GetHeight(), 16);
    EXPECT_EQ(std::memcmp(back->GetPixelAddress(5, 5), bg.At(5, 5), 4), 0);
    back->Release();
    // Saving a missing sprite answers 0 and must not leave an empty file behind.
    EXPECT_FALSE(run->folder.Exists("never.qnt"));
    // Two of these come from the structs that CG_GetMetrics refused, one from sprite number 0 and
    // one from rotating the missing sprite 99. CG names that do not exist answer 0 or -1 without a
    // report.
    EXPECT_EQ(Reports(), (std::vector<std::string>{
                             "CG_GetMetrics内部エラー\n構造体メンバー個数不足\n",
                             "CG_GetMetrics内部エラー\n構造体メンバー型異常\n3番のメンバ\n",
                             "nSP_SetCG\nnSP=0\nnCG=bg\n",
                             "無効なスプライト番号が使用された\nSP=99\n(CGetSurface::Change)\n",
                         }));
}

}  // namespace
}  // namespace spritelib::testing

namespace spritelib::testing {
namespace {

// Registers the program's transitions before the engine fixture starts and removes them after it
// has stopped, so the source is in place for the engine's whole life and does not carry over into
// other tests.
class SpriteLibraryViewScript : public SpriteLibraryScript {
protected:
    void SetUp() override {
        dravel::SetViewTransitionSource(viewtrans::CreateInterface);
        SpriteLibraryScript::SetUp();
    }
    void TearDown() override {
        SpriteLibraryScript::TearDown();
        dravel::SetViewTransitionSource(nullptr);
    }
    // Drops the top byte, so a test compares only red, green and blue.
    uint32_t ViewAt(int x, int y) { return main.surface.At(x, y) & 0xFFFFFF; }
};

// Follows one transition from a red scene to a blue one, along with the view mode, the view offset
// and the frame-rate reading.
TEST_F(SpriteLibraryViewScript, ViewTransitionsAndFrameRate) {
    Script s;
    // The red sprite is drawn by Update, which keeps it as the previous view; only then is the
    // same number recreated in blue. TRANS_Begin refuses the unknown number 9999 and accepts 1.
    // The second TRANS_End has nothing left to end.
    s.Call("VIEW_GetMode", {}, 0)
        .Call("VIEW_SetMode", {I(1)}, 1)  // no Direct3D view in this program
        .Call("VIEW_GetMode", {}, 2)
        .Call("VIEW_SetMode", {I(5)}, 3)
        .Call("VIEW_SetMode", {I(0)}, 4)
        .Call("SP_Create", {I(1), I(64), I(48), I(255), I(0), I(0), I(255)})
        .Call("Update", {}, 5)
        .Call("SP_Create", {I(1), I(64), I(48), I(0), I(0), I(255), I(255)})
        .Call("TRANS_Begin", {I(9999)}, 6)
        .Call("TRANS_Begin", {I(1)}, 7)
        .Call("TRANS_Update", {F(0.5f)}, 8)
        .Call("TRANS_End", {}, 10)
        .Call("TRANS_End", {}, 11)
        .Call("VIEW_SetOffsetPos", {I(3), I(-2)})
        .Call("FPS_Get", {}, 12)
        .Call("KeepPreviousView_SetMode", {I(0)}, 13)
        .Call("SP_Count", {}, 14)
        .Call("CombineTexture")
        .Call("ReleaseCombinedTexture");
    // The frame rate is preset so that FPS_Get has a known value with a fraction to return.
    Run(s, {}, [&] { Manager().FrameRate().framesPerSecond = 59.5f; });
    EXPECT_EQ(G(0), 0);
    EXPECT_EQ(G(1), 0);
    EXPECT_EQ(G(2), 0);
    EXPECT_EQ(G(3), 0);
    EXPECT_EQ(G(4), 1);
    EXPECT_EQ(G(5), 1);
    EXPECT_EQ(G(6), 0);
    EXPECT_EQ(G(7), 1);
    EXPECT_EQ(G(8), 1);
    EXPECT_EQ(G(10), 1);
    EXPECT_EQ(G(11), 0);  // nothing runs: no frame
    // End drew one normal frame of the new scene (alpha 255 over black: 254).
    EXPECT_EQ(ViewAt(10, 10), 0x0000FEu);
    EXPECT_EQ(Manager().OffsetX(), 3);
    EXPECT_EQ(Manager().OffsetY(), -2);
    // The result is a float, so it is read as one from global 12 instead of through the integer
    // reading used for the others.
    EXPECT_EQ(run->FloatSlot(0, 12), 59.5f);
    EXPECT_EQ(G(13), 1);
    // Creating sprite 1 a second time replaced it, so only one is counted.
    EXPECT_EQ(G(14), 1);
    EXPECT_EQ(Manager().Previous().Count(), 0u);  // the kept view went with the switch
    EXPECT_TRUE(Reports().empty());
}

// The transition frame mixes the kept previous view (rate 0) into the current one (rate 1).
TEST_F(SpriteLibraryViewScript, TransitionFrameMixesTheViews) {
    // Each rate gets its own script on a fresh engine, so no frame or transition of one round
    // reaches the next.
    for (float rate : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(rate);
        Script s;
        s.Call("SP_Create", {I(1), I(64), I(48), I(255), I(0), I(0), I(255)})
            .Call("Update", {}, 0)
            .Call("SP_Create", {I(1), I(64), I(48), I(0), I(0), I(255), I(255)})
            .Call("TRANS_Begin", {I(1)}, 1)
            .Call("TRANS_Update", {F(rate)}, 2);
        // The script stops without ending the transition, which leaves the mixed frame in the view
        // for the checks.
        Run(s);
        EXPECT_EQ(G(0), 1);
        EXPECT_EQ(G(1), 1);
        EXPECT_EQ(G(2), 1);
        const uint32_t v = ViewAt(20, 20);
        const int red = int(v >> 16 & 255), blue = int(v & 255);
        // Each scene is an alpha-255 sprite over black: 254.
        if (rate == 0.0f) {
            EXPECT_EQ(v, 0xFE0000u);
        } else if (rate == 1.0f) {
            EXPECT_EQ(v, 0x0000FEu);
        } else {
            // Half of 254 is 127. The tolerance of 2 around 128 allows for rounding in the blend.
            EXPECT_NEAR(red, 128, 2);
            EXPECT_NEAR(blue, 128, 2);
        }
        // The restart also runs after the last rate, which leaves a live fixture for the
        // framework's own TearDown.
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace spritelib::testing

namespace spritelib::testing {
namespace {

// An image that declares functions with other types than the library's, or a
// name it does not have, does not load; one box lists every one of them.
TEST_F(SpriteLibraryScript, BindingRefusesWrongTypesAndUnknownNames) {
    // The standard declarations must load without a message box; this is the baseline for the
    // altered ones.
    Script good;
    MachineRun all(good.Source());
    EXPECT_TRUE(all.Init());
    EXPECT_TRUE(all.Boxes().empty());

    Script bad;
    // Three declarations are replaced by versions with a wrong type. The fourth uses a name the
    // library lacks: its setter is spelled Sprite_SetTextureFilerType.
    MachineRun run(bad.Source(Declarations({"SP_SetCG", "FPS_Get", "SP_Enum"},
                                           "  SP_SetCG ret=47 { 10 sp  10 name }\n"
                                           "  FPS_Get ret=10\n"
                                           "  SP_Enum ret=10 { 14 numbers }\n"
                                           "  Sprite_SetTextureFilterType ret=47 { 10 sp  10 type }\n")));
    EXPECT_FALSE(run.Init());
    // The list comes first; the load's own failure boxes follow it.
    ASSERT_GE(run.Boxes().size(), 1u);
    // A type mismatch shows the declared types and then the function's own, with the return type
    // before the brackets. SP_SetCG, for example, declares 10 for the name where the function has
    // 12. An unknown name is listed without types.
    EXPECT_EQ(run.Boxes()[0], "以下のHLL関数アドレス取得に失敗しました\n\n"
                              "DravelSpriteEngine.SP_SetCG() 型が一致しません 宣言 47(10,10) 関数 47(10,12)\n"
                              "DravelSpriteEngine.FPS_Get() 型が一致しません 宣言 10() 関数 11()\n"
                              "DravelSpriteEngine.SP_Enum() 型が一致しません 宣言 10(14) 関数 10(22)\n"
                              "DravelSpriteEngine.Sprite_SetTextureFilterType()\n");
}

}  // namespace
}  // namespace spritelib::testing

namespace spritelib::testing {
namespace {

// Counts references without ever deleting itself, so it can live on the stack. The count starts at
// 1 for the test's own hold, and whatever is above that belongs to the engine.
class CountedObject final : public IInterface {
public:
    int AddRef() override { return ++count; }
    int Release() override { return --count; }
    int count = 1;
};

// The two entries that are not script functions: the supplier's plug-in
// manager and the sprite debugger's number list.
TEST_F(SpriteLibraryScript, ComponentEntries) {
    // Deliberately odd starting values: the call has to replace them with a null list and a count
    // of 0 for the checks to pass.
    int* numbers = reinterpret_cast<int*>(1);
    int count = -1;
    EXPECT_TRUE(dravel::GetSpriteNumberList(&numbers, &count));  // before the engine starts
    EXPECT_EQ(count, 0);
    EXPECT_EQ(numbers, nullptr);
    const InterfaceID other = IID_DrawPluginManager;
    // Before the engine starts there is no plug-in manager to hand out, even for the right ID.
    EXPECT_EQ(dravel::GetD3DPluginManager(&IID_DrawD3DPluginManager), nullptr);

    Script s;
    s.Call("SP_Create", {I(8), I(1), I(1), I(0), I(0), I(0), I(0)})
        .Call("SP_CreateCustom", {I(-3)})
        .Call("SP_CreateCustom", {I(5)})
        .Call("SP_Suspend", {I(5)});
    Run(s);
    ASSERT_TRUE(dravel::GetSpriteNumberList(&numbers, &count));
    ASSERT_EQ(count, 3);
    // The list is ascending and includes negative numbers and the suspended sprite 5.
    EXPECT_EQ(std::vector<int>(numbers, numbers + count), (std::vector<int>{-3, 5, 8}));

    EXPECT_EQ(dravel::GetD3DPluginManager(&other), nullptr);
    EXPECT_EQ(dravel::GetD3DPluginManager(nullptr), nullptr);
    // Through the component supplier's row, as the shell asks.
    const SupplierRow& row = kDravelSpriteEngineComponent.supplierRows[0];
    ASSERT_EQ(kDravelSpriteEngineComponent.supplierRowCount, 1u);
    EXPECT_TRUE(IsEqualInterfaceID(row.id, IID_DrawD3DPluginManager));
    // The row's result is converted to the base interface first and then down to the plug-in
    // interface. Casting straight to the derived type would presume where the base lies within the
    // object.
    auto* plugins = static_cast<IDrawD3DPluginManager*>(static_cast<IInterface*>(row.get(IID_DrawD3DPluginManager)));
    ASSERT_NE(plugins, nullptr);
    EXPECT_EQ(static_cast<IInterface*>(plugins), dravel::GetD3DPluginManager(&IID_DrawD3DPluginManager));
    EXPECT_EQ(plugins->AddRef(), 4);  // one made, two handed out, this one
    EXPECT_EQ(plugins->Release(), 3);
    EXPECT_EQ(row.get(other), nullptr);

    CountedObject object;
    EXPECT_FALSE(plugins->SetSpritePlugin(99, &object));
    EXPECT_FALSE(Manager().Current().Exists(99));  // none made
    EXPECT_FALSE(plugins->SetSpritePlugin(8, nullptr));
    EXPECT_TRUE(plugins->SetSpritePlugin(8, &object));
    EXPECT_TRUE(plugins->SetSpritePlugin(5, &object));
    // The test's own reference and one for each of the two sprites.
    EXPECT_EQ(object.count, 3);
    EXPECT_TRUE(plugins->HasSpritePlugin(8));
    EXPECT_FALSE(plugins->HasSpritePlugin(-3));
    EXPECT_FALSE(plugins->HasSpritePlugin(99));
    // The kept previous view shares the objects; removing takes them from every place.
    ASSERT_TRUE(Manager().CopyToPreviousView());
    // Copying the view copies both sprite records, and each copy holds a reference of its own: 3 +
    // 2 = 5.
    EXPECT_EQ(object.count, 5);
    EXPECT_TRUE(plugins->RemovePlugin(&object));
    // All four engine references are gone, those of the previous view included, and only the
    // test's own remains.
    EXPECT_EQ(object.count, 1);
    EXPECT_FALSE(plugins->HasSpritePlugin(8));
    EXPECT_TRUE(plugins->SetSpritePlugin(8, &object));
    EXPECT_TRUE(plugins->ReleaseSpritePlugin(8));
    EXPECT_FALSE(plugins->ReleaseSpritePlugin(99));
    // Setting the plug-in on sprite 8 raised the count to 2 and releasing it brought it back. The
    // refused release on sprite 99 changed nothing.
    EXPECT_EQ(object.count, 1);
    // Releases past zero answer 0 and never free the embedded object.
    for (int k = 0; k < 5; ++k) plugins->Release();
    EXPECT_EQ(plugins->Release(), 0);
    EXPECT_TRUE(plugins->HasSpritePlugin(5) == false);
}

}  // namespace
}  // namespace spritelib::testing

namespace spritelib::testing {
namespace {

// A plain string behind the script's string interface. The pointer from Get holds only until the
// text changes, and Set needs a non-null argument.
class Text final : public IString {
public:
    explicit Text(std::string t) : text(std::move(t)) {}
    const char* Get() override { return text.c_str(); }
    void Set(const char* t) override { text = t; }
    std::string text;
};

// The functions the GUI parts engine calls as plain C++ functions.
TEST_F(SpriteLibraryScript, SharedFunctionsCalledDirectly) {
    const fixtures::Image bg = fixtures::RandomImage(6, 4, 9);
    // Runs an empty script, only to start the engine with these files in place. The direct calls
    // below then act on that engine.
    Run(Script(), {{"codeCG.zfa", Bytes(fixtures::WriteZFA({{"bg.qnt", 1, fixtures::WriteQNT(bg)}}))},
                   {"loose.qnt", Bytes(fixtures::WriteQNT(bg))}});
    Text bgName("bg"), loose("loose.qnt"), none("none");
    // A null name and an unknown one both answer false, and neither adds a report, as the last
    // check of the test confirms.
    EXPECT_FALSE(dravel::SP_SetCG(1, nullptr));
    EXPECT_FALSE(dravel::SP_SetCG(1, &none));
    EXPECT_TRUE(dravel::SP_SetCG(1, &bgName));
    EXPECT_TRUE(dravel::SP_SetCutCG(2, &bgName, 1, 1, 100, 100));
    // The image is 6 by 4, so a cut starting at column 1 keeps 6 - 1 = 5 columns of the 100 asked
    // for.
    EXPECT_EQ(Manager().Current().Find(2)->width, 5);
    EXPECT_FALSE(dravel::SP_SetCutCG(3, nullptr, 0, 0, 1, 1));
    EXPECT_TRUE(dravel::SP_SetCGFromFile(3, &loose));
    EXPECT_FALSE(dravel::SP_SetCGFromFile(4, nullptr));
    EXPECT_EQ(dravel::CG_GetFormat(&bgName), kCGFormatQNT);
    EXPECT_EQ(dravel::CG_GetFormat(&none), -1);
    EXPECT_EQ(dravel::CG_GetFormat(nullptr), -1);
    EXPECT_TRUE(dravel::SP_SetMultipleColor(1, 10, 20, 30));
    EXPECT_TRUE(dravel::SP_SetAddColor(1, 1, 2, 3, 0));
    EXPECT_FALSE(dravel::SP_SetMultipleColor(9, 10, 20, 30));
    // Sprite 9 does not exist yet. The colour setter above refuses it, while the transform setter
    // makes its record.
    EXPECT_TRUE(dravel::SP_SetSpriteTransformMode(9, 2));
    // Four corners of six values each: x, y, z, a fourth coordinate of 1, then the texture
    // position. The last corner is (6, 4) and samples (6, 4), so the picture is placed at its own
    // size.
    EXPECT_TRUE(dravel::SP_SetSpriteTransformPos(9, 0, 0, 0, 1, 0, 0, 6, 0, 0, 1, 6, 0, 0, 4, 0, 1, 0, 4, 6, 4, 0, 1,
                                                 6, 4));
    dravel::Sprite* s9 = Manager().Current().Find(9);
    ASSERT_NE(s9, nullptr);
    EXPECT_EQ(s9->transformMode, 2);
    EXPECT_EQ(s9->corners[3].x, 6.0f);
    EXPECT_EQ(s9->tex[3].v, 4.0f);
    dravel::Sprite* s1 = Manager().Current().Find(1);
    EXPECT_EQ(s1->multiply.g, 20);
    EXPECT_EQ(s1->add.b, 3);
    // An alpha of 0 is kept as passed.
    EXPECT_EQ(s1->add.a, 0);
    EXPECT_TRUE(Reports().empty());
}

}  // namespace
}  // namespace spritelib::testing
