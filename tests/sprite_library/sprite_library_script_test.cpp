// Every function of the "DravelSpriteEngine" library called by an assembled
// script through the machine's real native calls, family by family.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "tests/sprite_library/sprite_library_script_test_support.h"

namespace spritelib::testing {
namespace {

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
    Run(s);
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
    EXPECT_EQ((std::vector<int>{one->add.r, one->add.g, one->add.b, one->add.a}), (std::vector<int>{255, 0, 7, 255}));
    EXPECT_EQ(Manager().Current().Find(3), nullptr);
    dravel::Sprite* four = Manager().Current().Find(4);
    ASSERT_NE(four, nullptr);
    EXPECT_TRUE(four->custom);
    dravel::Sprite* t60 = Manager().Current().Find(60);
    ASSERT_NE(t60, nullptr);
    EXPECT_EQ(t60->transformMode, 1);
    EXPECT_EQ(t60->surface, nullptr);
    dravel::Sprite* t61 = Manager().Current().Find(61);
    ASSERT_NE(t61, nullptr);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(t61->corners[c].x, float(6 * c + 1));
        EXPECT_EQ(t61->corners[c].y, float(6 * c + 2));
        EXPECT_EQ(t61->corners[c].z, float(6 * c + 3));
        EXPECT_EQ(t61->corners[c].q, float(6 * c + 4));
        EXPECT_EQ(t61->tex[c].u, float(6 * c + 5));
        EXPECT_EQ(t61->tex[c].v, c == 3 ? 24.5f : float(6 * c + 6));
    }
}

// Getters on a number without a sprite: 1 for the filter type, -1 for the
// clipper, 0 for every other one; then SP_DeleteAll empties the table.
TEST_F(SpriteLibraryScript, GettersOfAMissingSpriteAndDeleteAll) {
    const std::vector<std::pair<const char*, int>> getters = {
        {"Sprite_GetTextureFilterType", 1}, {"SP_GetAlphaClipperSpriteNumber", -1}, {"SP_GetBrightness", 0},
        {"SP_IsUsing", 0}, {"SP_ExistAlpha", 0}, {"SP_GetPosX", 0}, {"SP_GetPosY", 0}, {"SP_GetWidth", 0},
        {"SP_GetHeight", 0}, {"SP_GetZ", 0}, {"SP_GetBlendRate", 0}, {"SP_GetShow", 0}, {"SP_GetDrawMethod", 0},
        {"SP_IsSuspend", 0},
    };
    Script s;
    int g = 0;
    for (auto [fn, v] : getters) s.SetInt(g, 77).Call(fn, {I(9)}, g), ++g;
    s.Call("SP_Create", {I(5), I(2), I(2), I(0), I(0), I(0), I(0)})
        .Call("SP_CreatePixelOnly", {I(6), I(2), I(2)})
        .Call("SP_Count", {}, 40)
        .Call("SP_DeleteAll", {}, 41)
        .Call("SP_Count", {}, 42)
        .Call("SP_DeleteAll", {}, 43);
    Run(s);
    g = 0;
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
    s.Call("SP_Create", {I(30), I(1), I(1), I(0), I(0), I(0), I(0)})
        .Call("SP_Create", {I(2), I(1), I(1), I(0), I(0), I(0), I(0)})
        .Call("SP_CreateCustom", {I(-4)})
        .Call("SP_Suspend", {I(30)})
        .Alloc(0, {5})
        .Alloc(1, {3})
        .Alloc(2, {2, 3})
        .Alloc(3, {2});
    for (int a = 0; a < 4; ++a)
        for (int i = 0; i < (a == 2 ? 2 : a == 1 ? 3 : a == 3 ? 2 : 5); ++i)
            s.Raw("  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(kArray0 + a) + "\n  REF\n  PUSH " +
                  std::to_string(i) + "\n  PUSH -9\n  ASSIGN\n  POP\n");
    for (int a = 0; a < 4; ++a) s.Call("SP_Enum", {P(kArray0 + a)}, a);
    // Copies element i of array a into global 10 + 5a + i before the run ends.
    const int sizes[4] = {5, 3, 2, 2};
    for (int a : {0, 1, 3})
        for (int i = 0; i < sizes[a]; ++i)
            s.Raw("  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(10 + 5 * a + i) + "\n  PUSH_GLOBAL_PAGE\n  PUSH " +
                  std::to_string(kArray0 + a) + "\n  REF\n  PUSH " + std::to_string(i) + "\n  REF\n  ASSIGN\n  POP\n");
    Run(s);
    auto elements = [&](int a) {
        std::vector<int> out;
        for (int i = 0; i < sizes[a]; ++i) out.push_back(G(10 + 5 * a + i));
        return out;
    };
    for (int a = 0; a < 4; ++a) EXPECT_EQ(G(a), 3) << a;
    EXPECT_EQ(elements(0), (std::vector<int>{-4, 2, 30, -9, -9}));
    EXPECT_EQ(elements(1), (std::vector<int>{-4, 2, 30}));
    EXPECT_EQ(elements(3), (std::vector<int>{-9, -9}));
    EXPECT_EQ(Reports(), (std::vector<std::string>{
                             "SP_Enumに渡す配列は１次元で確保されていなければならない\n",
                             "SP_Enumに渡す配列が必要個数分確保されていない\n必要な個数を取得するには、SP_Count()を呼び出す\n\n",
                         }));
}

}  // namespace
}  // namespace spritelib::testing
