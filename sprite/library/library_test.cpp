// The sprite library's name table and signatures, and its string routines.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "include/istring.h"
#include "include/sprite_engine.h"
#include "sprite/library/functions.h"

namespace {

// Signatures as the library's tables give them: the result, then the
// parameters. i int, f float, b bool, s string, S string out, I int out,
// A referenced int array, T referenced struct, M main system, v none.
const std::vector<std::pair<const char*, const char*>> kSignatures = {
    {"Init", "b(M)"}, {"Error", "i(s)"}, {"GetScreenWidth", "i()"}, {"GetScreenHeight", "i()"}, {"Update", "b()"},
    {"SP_GetUnuseNum", "i(i)"}, {"SP_Count", "i()"}, {"SP_Enum", "i(A)"}, {"SP_SetCG", "b(is)"},
    {"SP_SetCutCG", "b(isiiii)"}, {"SP_SetCGFromFile", "b(is)"}, {"SP_SaveCG", "b(is)"},
    {"SP_Create", "b(iiiiiii)"}, {"SP_CreatePixelOnly", "b(iii)"}, {"SP_CreateCustom", "b(i)"},
    {"SP_Delete", "b(i)"}, {"SP_DeleteAll", "b()"}, {"SP_SetPos", "b(iii)"}, {"SP_SetX", "b(ii)"},
    {"SP_SetY", "b(ii)"}, {"SP_SetZ", "b(ii)"}, {"SP_SetBlendRate", "b(ii)"}, {"SP_SetMultipleColor", "b(iiii)"},
    {"SP_SetAddColor", "b(iiiii)"}, {"SP_SetShow", "b(ib)"}, {"SP_SetDrawMethod", "b(ii)"},
    {"SP_SetSurfaceArea", "b(iiiii)"}, {"SP_GetSurfaceArea", "b(iIIII)"}, {"SP_SetSpriteTransformMode", "b(ii)"},
    {"SP_SetSpriteTransformPos", "b(iffffffffffffffffffffffff)"}, {"Sprite_SetTextureFilerType", "b(ii)"},
    {"Sprite_GetTextureFilterType", "i(i)"}, {"SP_IsUsing", "b(i)"}, {"SP_ExistAlpha", "b(i)"},
    {"SP_GetPosX", "i(i)"}, {"SP_GetPosY", "i(i)"}, {"SP_GetWidth", "i(i)"}, {"SP_GetHeight", "i(i)"},
    {"SP_GetZ", "i(i)"}, {"SP_GetBlendRate", "i(i)"}, {"SP_GetShow", "b(i)"}, {"SP_GetDrawMethod", "i(i)"},
    {"SP_RenderView", "b(i)"}, {"SP_IsPtIn", "b(iii)"}, {"SP_IsPtInRect", "b(iii)"},
    {"SP_SetAlphaClipperSpriteNumber", "b(ii)"}, {"SP_GetAlphaClipperSpriteNumber", "i(i)"},
    {"FPS_SetShow", "v(b)"}, {"FPS_GetShow", "b()"}, {"FPS_Get", "f()"}, {"GAME_MSG_GetNumof", "i()"},
    {"GAME_MSG_Get", "v(iS)"}, {"IntToZenkaku", "v(Siib)"}, {"IntToHankaku", "v(Siib)"},
    {"StringPopFront", "i(SS)"}, {"Mouse_GetPos", "b(II)"}, {"Mouse_ClearWheel", "v()"},
    {"Mouse_GetWheel", "v(II)"}, {"Key_ClearFlag", "b()"}, {"Key_IsDown", "b(i)"}, {"KEY_GetState", "b(i)"},
    {"Timer_Get", "i()"}, {"CG_IsExist", "b(s)"}, {"CG_GetMetrics", "b(sT)"}, {"CG_GetFormat", "i(s)"},
    {"System_GetDate", "b(IIII)"}, {"System_GetTime", "b(IIII)"}, {"CG_RotateRGB", "v(iiiiii)"},
    {"CG_BlendAMapBin", "v(iiiiiiiii)"}, {"Debug_Pause", "v()"}, {"Debug_GetFuncStack", "v(Si)"},
    {"SP_GetAMapValue", "i(iii)"}, {"SP_GetPixelValue", "b(iiiIII)"}, {"SP_SetBrightness", "b(ii)"},
    {"SP_GetBrightness", "i(i)"}, {"SP_CreateCopy", "b(ii)"}, {"Key_ClearFlagNoCtrl", "b()"},
    {"Key_ClearFlagOne", "v(i)"}, {"TRANS_Begin", "b(i)"}, {"TRANS_Update", "b(f)"}, {"TRANS_End", "b()"},
    {"VIEW_SetMode", "b(i)"}, {"VIEW_GetMode", "i()"}, {"VIEW_SetOffsetPos", "v(ii)"},
    {"DX_GetUsePower2Texture", "b()"}, {"DX_SetUsePower2Texture", "v(b)"}, {"KeepPreviousView_SetMode", "b(b)"},
    {"KeepPreviousView_GetMode", "b()"}, {"SYSTEM_IsResetOnce", "b()"},
    {"SYSTEM_SetConfigOverFrameRateSleep", "v(b)"}, {"SYSTEM_GetConfigOverFrameRateSleep", "b()"},
    {"SYSTEM_SetConfigSleepByInactiveWindow", "v(b)"}, {"SYSTEM_GetConfigSleepByInactiveWindow", "b()"},
    {"SYSTEM_SetReadMessageSkipping", "v(b)"}, {"SYSTEM_GetReadMessageSkipping", "b()"},
    {"SYSTEM_SetConfigFrameSkipWhileMessageSkip", "v(b)"}, {"SYSTEM_GetConfigFrameSkipWhileMessageSkip", "b()"},
    {"SYSTEM_SetInvalidateFrameSkipWhileMessageSkip", "v(b)"},
    {"SYSTEM_GetInvalidateFrameSkipWhileMessageSkip", "b()"}, {"Debug_GetCurrentAllocatedMemorySize", "i()"},
    {"Debug_GetMaxAllocatedMemorySize", "i()"}, {"Debug_GetFillRate", "i()"}, {"SP_Suspend", "b(i)"},
    {"SP_Resume", "b(i)"}, {"SP_IsSuspend", "b(i)"}, {"Debug_GetVideoMemoryInfo", "b(III)"},
    {"CombineTexture", "v()"}, {"ReleaseCombinedTexture", "v()"},
};

// Turns a signature letter into the type number a table row carries, so that the readable strings
// can be compared with returnType and paramTypes. Case matters: s is 12 for a string passed in, S
// is 20 for one passed out. A letter outside the map makes at() throw, which fails the test
// instead of comparing a wrong number.
int32_t Code(char c) {
    static const std::map<char, int32_t> codes = {{'i', 10}, {'f', 11}, {'b', 47}, {'s', 12}, {'S', 20}, {'I', 18},
                                                  {'A', 22}, {'T', 21}, {'M', 26}, {'v', 0}};
    return codes.at(c);
}

TEST(SpriteLibrary, EveryNameInLookupOrderWithItsSignature) {
    // Must stop the test on a mismatch, because the loop uses one index for both tables.
    ASSERT_EQ(kDravelSpriteEngineLibrary.count, kSignatures.size());
    EXPECT_STREQ(kDravelSpriteEngineLibrary.name, "DravelSpriteEngine");
    for (size_t k = 0; k < kSignatures.size(); ++k) {
        const auto [name, sig] = kSignatures[k];
        SCOPED_TRACE(name);
        const NativeFunction& f = kDravelSpriteEngineLibrary.table[k];
        EXPECT_STREQ(f.name, name);
        // The same row must come back, not just an equal one. If two rows shared a name, lookup
        // could return only one of them and the other would fail here.
        EXPECT_EQ(dravel::GetFunction(name), &f);
        EXPECT_EQ(f.returnType, Code(sig[0]));
        // Skips the result letter and the opening bracket and drops the closing one: "b(is)"
        // leaves "is", and "i()" leaves an empty string.
        const std::string params(sig + 2, sig + std::strlen(sig) - 1);
        // Stops before the loop can read paramTypes beyond the row's own count.
        ASSERT_EQ(f.paramCount, int32_t(params.size()));
        for (size_t p = 0; p < params.size(); ++p) EXPECT_EQ(f.paramTypes[p], Code(params[p])) << p;
        EXPECT_NE(f.thunk, nullptr);
    }
}

TEST(SpriteLibrary, LookupIsExactAndCaseSensitive) {
    // Near misses of real names: the Set and Get filter functions are spelled differently from
    // each other, and so are the Key_ and KEY_ prefixes. The others try case, spaces at either
    // end, a cut-off name and no name at all.
    for (const char* name : {"Sprite_SetTextureFilterType", "Sprite_GetTextureFilerType", "Key_GetState",
                             "KEY_IsDown", "sp_count", "SP_Count ", " SP_Count", "SP_COUNT", "", "SP_Coun"})
        EXPECT_EQ(dravel::GetFunction(name), nullptr) << '"' << name << '"';
    EXPECT_EQ(dravel::GetFunction(nullptr), nullptr);
    EXPECT_NE(dravel::GetFunction("Sprite_SetTextureFilerType"), nullptr);
    EXPECT_NE(dravel::GetFunction("KEY_GetState"), nullptr);
}

// Width -1 takes the digits as they are; the sign goes in front when padding
// with spaces, or when the digits already fill the width; zeros leave the
// sign the first place of the width.
struct NumberCase {
    // The width counts characters, not bytes: 7 at width 3 is three bytes in the half form and six
    // in the full one.
    int value, width;
    bool zero;
    const char* half;
    const char* full;
};
// For -12 at width 5, zeros give the sign one place and pad the digits to four, "-0012", while
// spaces pad the signed text, "  -12". At width 1 the digit of -5 already fills the width, so the
// result is two characters long. INT_MIN is here because its magnitude does not fit in an int and
// cannot be had by plain negation.
const NumberCase kNumbers[] = {
    {0, -1, false, "0", "０"},
    {0, -1, true, "0", "０"},
    {7, 3, false, "  7", "　　７"},
    {7, 3, true, "007", "００７"},
    {-12, 5, true, "-0012", "－００１２"},
    {-12, 5, false, "  -12", "　　－１２"},
    {12345, 3, false, "12345", "１２３４５"},
    {12345, 3, true, "12345", "１２３４５"},
    {-5, 1, true, "-5", "－５"},
    {-5, 2, true, "-5", "－５"},
    {-5, 3, true, "-05", "－０５"},
    {-5, 0, false, "-5", "－５"},
    {-5, -1, true, "-5", "－５"},
    {-5, -2, false, "-5", "－５"},
    {INT_MAX, -1, false, "2147483647", "２１４７４８３６４７"},
    {INT_MIN, -1, false, "-2147483648", "－２１４７４８３６４８"},
    {INT_MIN, 12, true, "-02147483648", "－０２１４７４８３６４８"},
};

TEST(SpriteLibrary, HankakuAndZenkakuTable) {
    for (const NumberCase& c : kNumbers) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.width << " " << c.zero);
        EXPECT_EQ(dravel::lib::HankakuText(c.value, c.width, c.zero), c.half);
        EXPECT_EQ(dravel::lib::ZenkakuText(c.value, c.width, c.zero), c.full);
    }
    // Full-width characters are the Shift-JIS pairs, whatever the source encoding.
    EXPECT_EQ(dravel::lib::ZenkakuText(9, 2, true), "\x82\x4F\x82\x58");
    EXPECT_EQ(dravel::lib::ZenkakuText(-1, 2, false), "\x81\x7C\x82\x50");
    EXPECT_EQ(dravel::lib::ZenkakuText(1, 2, false), "\x81\x40\x82\x50");
}

TEST(SpriteLibrary, AHugeWidthPadsOnlyToTheTextLimit) {
    // The limit is 4096 bytes: 4095 spaces and the digit.
    const std::string half = dravel::lib::HankakuText(5, INT_MAX, false);
    EXPECT_EQ(half.size(), 4096u);
    EXPECT_EQ(half.back(), '5');
    // The sign keeps its first place: the text is the one of the widest width.
    const std::string full = dravel::lib::ZenkakuText(-5, 1 << 30, true);
    EXPECT_EQ(full, dravel::lib::ZenkakuText(-5, 2048, true));
    EXPECT_EQ(full.size(), 4096u);
    EXPECT_EQ(full.substr(0, 2), "－");
    EXPECT_EQ(full.substr(2, 2), "０");
    EXPECT_EQ(full.substr(full.size() - 2), "５");
    EXPECT_EQ(dravel::lib::HankakuText(-5, INT_MAX, true).substr(0, 2), "-0");
}

// A byte from 81 to 9F or from E0 up takes the next byte with it, if there is one; 80, A0 and DF
// stand alone. The pair 83 5C has a backslash as its second byte and must not be split there. Its
// literal is written in two parts because a following "a" would be read as part of the hex escape.
TEST(SpriteLibrary, FirstCharacterTable) {
    const std::vector<std::pair<std::string, size_t>> cases = {
        {"", 0},         {"a", 1},        {"ab", 1},         {"漢字", 2},     {"\x81", 1},  // a lead byte alone
        {"\x9F\x40", 2}, {"\xA0\x41", 1}, {"\xDF\x41", 1},   {"\xE0\x40", 2}, {"\xFF\x40", 2},
        {"\x80\x40", 1}, {"\x5C", 1},     {"\x83\x5C" "a", 2},
    };
    for (const auto& [text, n] : cases) EXPECT_EQ(dravel::lib::FirstCharacterBytes(text), n) << text;
}

// A minimal string wrapper that owns its text. The pointer from Get holds only until the text is
// next changed.
class Text final : public IString {
public:
    explicit Text(std::string t) : text(std::move(t)) {}
    const char* Get() override { return text.c_str(); }
    void Set(const char* t) override { text = t; }
    std::string text;
};

// StringPopFront moves the first character of rest into first.
TEST(SpriteLibrary, StringPopFrontTable) {
    // The result is not always the number of bytes moved: a lone lead byte returns 2 although one
    // byte moves, whereas FirstCharacterBytes gives 1 for the same text.
    struct Case {
        std::string rest, first, left;
        int result;
    };
    const Case cases[] = {
        {"ab", "a", "b", 1},
        {"漢字", "漢", "字", 2},
        {"字", "字", "", 2},
        {"ｱa", "ｱ", "a", 1},  // a half-width kana is one byte
        {"\x81", "\x81", "", 2},  // a lead byte at the end still counts two
        {"\x83\x5C\\", "\x83\x5C", "\\", 2},
        {"", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        // The old content shows that first is replaced and not appended to, and that it is emptied
        // when rest is empty.
        Text first("old"), rest(c.rest);
        EXPECT_EQ(dravel::lib::StringPopFront({&first}, {&rest}), c.result);
        EXPECT_EQ(first.text, c.first);
        EXPECT_EQ(rest.text, c.left);
    }
}

}  // namespace
