// The library "DravelSpriteEngine": its names in lookup order. The text and
// character-sprite functions take their places when the text engine is built.
#include <iterator>

#include "sprite/library/functions.h"

namespace dravel {
namespace {

using namespace lib;

// A constant table here ties script names to C++ functions and is published twice: GetFunction
// searches it by name, and the library record hands out the table with its length. FN makes one
// row from a function's identifier, so the C++ spelling is also the name that lookup expects. The
// using directive lets rows name functions of both dravel and dravel::lib without a prefix.
#define FN(f) MOORVALE_NATIVE(f)

// Position matters: library_test.cpp compares row by row, so a row that is added, moved or removed
// needs the same change in its signature list. Spellings such as Sprite_SetTextureFilerType must
// stay, since a corrected name would no longer be found by lookup.
const NativeFunction kFunctions[] = {
    FN(Init), FN(Error), FN(GetScreenWidth), FN(GetScreenHeight), FN(Update),
    FN(SP_GetUnuseNum), FN(SP_Count), FN(SP_Enum), FN(SP_SetCG), FN(SP_SetCutCG), FN(SP_SetCGFromFile),
    FN(SP_SaveCG), FN(SP_Create), FN(SP_CreatePixelOnly), FN(SP_CreateCustom), FN(SP_Delete), FN(SP_DeleteAll),
    FN(SP_SetPos), FN(SP_SetX), FN(SP_SetY), FN(SP_SetZ), FN(SP_SetBlendRate), FN(SP_SetMultipleColor),
    FN(SP_SetAddColor), FN(SP_SetShow), FN(SP_SetDrawMethod), FN(SP_SetSurfaceArea), FN(SP_GetSurfaceArea),
    FN(SP_SetSpriteTransformMode), FN(SP_SetSpriteTransformPos), FN(Sprite_SetTextureFilerType),
    FN(Sprite_GetTextureFilterType), FN(SP_IsUsing), FN(SP_ExistAlpha), FN(SP_GetPosX), FN(SP_GetPosY),
    FN(SP_GetWidth), FN(SP_GetHeight), FN(SP_GetZ), FN(SP_GetBlendRate), FN(SP_GetShow), FN(SP_GetDrawMethod),
    FN(SP_RenderView), FN(SP_IsPtIn), FN(SP_IsPtInRect),
    FN(SP_SetAlphaClipperSpriteNumber), FN(SP_GetAlphaClipperSpriteNumber), FN(FPS_SetShow), FN(FPS_GetShow),
    FN(FPS_Get), FN(GAME_MSG_GetNumof), FN(GAME_MSG_Get), FN(IntToZenkaku), FN(IntToHankaku), FN(StringPopFront),
    FN(Mouse_GetPos), FN(Mouse_ClearWheel), FN(Mouse_GetWheel), FN(Key_ClearFlag), FN(Key_IsDown),
    FN(KEY_GetState), FN(Timer_Get), FN(CG_IsExist), FN(CG_GetMetrics), FN(CG_GetFormat), FN(System_GetDate),
    FN(System_GetTime), FN(CG_RotateRGB), FN(CG_BlendAMapBin), FN(Debug_Pause), FN(Debug_GetFuncStack),
    FN(SP_GetAMapValue), FN(SP_GetPixelValue), FN(SP_SetBrightness), FN(SP_GetBrightness), FN(SP_CreateCopy),
    FN(Key_ClearFlagNoCtrl), FN(Key_ClearFlagOne), FN(TRANS_Begin), FN(TRANS_Update), FN(TRANS_End),
    FN(VIEW_SetMode), FN(VIEW_GetMode), FN(VIEW_SetOffsetPos), FN(DX_GetUsePower2Texture),
    FN(DX_SetUsePower2Texture), FN(KeepPreviousView_SetMode), FN(KeepPreviousView_GetMode),
    FN(SYSTEM_IsResetOnce), FN(SYSTEM_SetConfigOverFrameRateSleep), FN(SYSTEM_GetConfigOverFrameRateSleep),
    FN(SYSTEM_SetConfigSleepByInactiveWindow), FN(SYSTEM_GetConfigSleepByInactiveWindow),
    FN(SYSTEM_SetReadMessageSkipping), FN(SYSTEM_GetReadMessageSkipping),
    FN(SYSTEM_SetConfigFrameSkipWhileMessageSkip), FN(SYSTEM_GetConfigFrameSkipWhileMessageSkip),
    FN(SYSTEM_SetInvalidateFrameSkipWhileMessageSkip), FN(SYSTEM_GetInvalidateFrameSkipWhileMessageSkip),
    FN(Debug_GetCurrentAllocatedMemorySize), FN(Debug_GetMaxAllocatedMemorySize), FN(Debug_GetFillRate),
    FN(SP_Suspend), FN(SP_Resume), FN(SP_IsSuspend), FN(Debug_GetVideoMemoryInfo), FN(CombineTexture),
    FN(ReleaseCombinedTexture),
};

#undef FN

}  // namespace

// Gives null for a null name and for anything but an exact match, including a difference in case.
const NativeFunction* GetFunction(const char* name) {
    return FindNativeFunction(kFunctions, std::size(kFunctions), name);
}

}  // namespace dravel

// The record only points at the table, which has static storage and so outlives every use. Being a
// const object at namespace scope, it is visible to other files only through an extern declaration
// in an included header.
const NativeLibrary kDravelSpriteEngineLibrary{"DravelSpriteEngine", dravel::kFunctions, std::size(dravel::kFunctions)};
