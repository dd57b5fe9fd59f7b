#pragma once
// The sprite engine's script functions, one family per file; the lookup table
// lists them in the library's name order. The few that the GUI parts engine
// calls directly are declared in include/sprite_engine.h.
#include <cstdint>
#include <string>

#include "include/native.h"
#include "include/sprite_engine.h"

class IMainSystem;
class IString;
class IVMArray2;
class IVMStruct3;

namespace dravel {
class CPLAX;
class CSpriteManager;
class Sprite;
}  // namespace dravel

namespace dravel::lib {

// The engine object and its sprite manager, or null.
CPLAX* Engine();
CSpriteManager* Manager();
// The record of number sp in the current set, or null.
Sprite* Find(int sp);
// The wrapper's text, empty for a null wrapper or text.
std::string Text(IString* s);

// Engine.
bool Init(IMainSystem* main);
int Error(IString* text);
int GetScreenWidth();
int GetScreenHeight();
bool Update();

// Sprites.
int SP_GetUnuseNum(int min);
int SP_Count();
int SP_Enum(native::IntArrayRef numbers);
bool SP_Create(int sp, int width, int height, int r, int g, int b, int a);
bool SP_CreatePixelOnly(int sp, int width, int height);
bool SP_CreateCustom(int sp);
bool SP_Delete(int sp);
bool SP_DeleteAll();
bool SP_SetPos(int sp, int x, int y);
bool SP_SetX(int sp, int x);
bool SP_SetY(int sp, int y);
bool SP_SetZ(int sp, int z);
bool SP_SetBlendRate(int sp, int rate);
bool SP_SetBrightness(int sp, int value);
int SP_GetBrightness(int sp);
bool SP_SetShow(int sp, bool show);
bool SP_SetDrawMethod(int sp, int method);
bool SP_SetSurfaceArea(int sp, int x, int y, int width, int height);
bool SP_GetSurfaceArea(int sp, int* x, int* y, int* width, int* height);
bool Sprite_SetTextureFilerType(int sp, int type);
int Sprite_GetTextureFilterType(int sp);
bool SP_IsUsing(int sp);
bool SP_ExistAlpha(int sp);
int SP_GetPosX(int sp);
int SP_GetPosY(int sp);
int SP_GetWidth(int sp);
int SP_GetHeight(int sp);
int SP_GetZ(int sp);
int SP_GetBlendRate(int sp);
bool SP_GetShow(int sp);
int SP_GetDrawMethod(int sp);
bool SP_IsPtIn(int sp, int x, int y);
bool SP_IsPtInRect(int sp, int x, int y);
bool SP_SetAlphaClipperSpriteNumber(int sp, int clipper);
int SP_GetAlphaClipperSpriteNumber(int sp);
bool SP_Suspend(int sp);
bool SP_Resume(int sp);
bool SP_IsSuspend(int sp);

// CG and surfaces.
bool SP_SaveCG(int sp, IString* path);
bool SP_CreateCopy(int dst, int src);
bool SP_RenderView(int sp);
int SP_GetAMapValue(int sp, int x, int y);
bool SP_GetPixelValue(int sp, int x, int y, int* r, int* g, int* b);
bool CG_IsExist(IString* name);
bool CG_GetMetrics(IString* name, native::StructRef out);
void CG_BlendAMapBin(int dst, int dx, int dy, int src, int sx, int sy, int width, int height, int threshold);
void CG_RotateRGB(int sp, int x, int y, int width, int height, int count);

// Input and timer.
bool Mouse_GetPos(int* x, int* y);
void Mouse_ClearWheel();
void Mouse_GetWheel(int* forward, int* back);
bool Key_ClearFlag();
void Key_ClearFlagOne(int code);
bool Key_ClearFlagNoCtrl();
bool Key_IsDown(int code);
bool KEY_GetState(int code);
int Timer_Get();

// Game messages and strings.
int GAME_MSG_GetNumof();
void GAME_MSG_Get(int index, native::StringRef text);
void IntToZenkaku(native::StringRef text, int value, int width, bool zero);
void IntToHankaku(native::StringRef text, int value, int width, bool zero);
int StringPopFront(native::StringRef first, native::StringRef rest);
// The texts themselves, for the functions above and their tests.
std::string ZenkakuText(int value, int width, bool zero);
std::string HankakuText(int value, int width, bool zero);
// The bytes of the first character of `text` (a Shift-JIS pair counts as one).
size_t FirstCharacterBytes(const std::string& text);

// Date and time.
bool System_GetDate(int* year, int* month, int* day, int* weekday);
bool System_GetTime(int* hour, int* minute, int* second, int* fourth);

// Frame pacing and system switches: bytes as the script passed them.
void SYSTEM_SetConfigOverFrameRateSleep(native::BoolWord on);
native::BoolWord SYSTEM_GetConfigOverFrameRateSleep();
void SYSTEM_SetConfigSleepByInactiveWindow(native::BoolWord on);
native::BoolWord SYSTEM_GetConfigSleepByInactiveWindow();
void SYSTEM_SetReadMessageSkipping(native::BoolWord on);
native::BoolWord SYSTEM_GetReadMessageSkipping();
void SYSTEM_SetConfigFrameSkipWhileMessageSkip(native::BoolWord on);
native::BoolWord SYSTEM_GetConfigFrameSkipWhileMessageSkip();
void SYSTEM_SetInvalidateFrameSkipWhileMessageSkip(native::BoolWord on);
native::BoolWord SYSTEM_GetInvalidateFrameSkipWhileMessageSkip();
bool SYSTEM_IsResetOnce();

// Debugging.
void Debug_Pause();
void Debug_GetFuncStack(native::StringRef text, int depth);
int Debug_GetCurrentAllocatedMemorySize();
int Debug_GetMaxAllocatedMemorySize();
int Debug_GetFillRate();
bool Debug_GetVideoMemoryInfo(int* total, int* used, int* maxUsed);

// View, transitions, Direct3D options and the frame-rate figure.
bool VIEW_SetMode(int mode);
int VIEW_GetMode();
void VIEW_SetOffsetPos(int x, int y);
bool KeepPreviousView_SetMode(native::BoolWord keep);
native::BoolWord KeepPreviousView_GetMode();
bool TRANS_Begin(int kind);
bool TRANS_Update(float rate);
bool TRANS_End();
native::BoolWord DX_GetUsePower2Texture();
void DX_SetUsePower2Texture(native::BoolWord on);
void CombineTexture();
void ReleaseCombinedTexture();
void FPS_SetShow(native::BoolWord show);
native::BoolWord FPS_GetShow();
float FPS_Get();

}  // namespace dravel::lib
