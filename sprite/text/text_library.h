#pragma once
// The sprite library's text functions: the current text style, text and
// dash sprites, font metrics, and the character sprites by handle. Each
// reaches the engine through the current engine object; without one (or
// before its Init) they do nothing and answer false, 0 or -1.
#include <cstddef>
#include <cstdint>

#include "include/istring.h"
#include "include/ivmvalue.h"
#include "include/native.h"

namespace dravel {

void SP_SetTextSpriteType(int type);
void SP_SetTextSpriteSize(int size);
void SP_SetTextSpriteColor(int r, int g, int b);
void SP_SetTextSpriteBoldWeight(float weight);
void SP_SetTextSpriteEdgeWeight(float weight);
void SP_SetTextSpriteEdgeColor(int r, int g, int b);
// Also called directly by the GUI parts engine and the character sprites.
bool SP_SetTextSprite(int sp, IString* text);
bool SP_SetDashTextSprite(int sp, int width, int height);
bool SP_GetFontDescent(int* descent);
bool SP_GetFontWidth(IString* text, int* width);

int CharSpriteManager_CreateHandle();
bool CharSpriteManager_ReleaseHandle(int handle);
void CharSpriteManager_Clear();
void CharSpriteManager_Rebuild();
bool CharSpriteManager_Save(native::IntArrayRef array);
bool CharSpriteManager_Load(native::IntArrayRef array);
void CharSprite_Release(int handle);
void CharSprite_SetChar(int handle, IString* text, IVMStruct3* style);
void CharSprite_SetPos(int handle, int x, int y);
void CharSprite_SetZ(int handle, int z);
void CharSprite_SetAlphaRate(int handle, int rate);
void CharSprite_SetShow(int handle, bool show);
void CharSprite_GetChar(int handle, native::StringRef text);
int CharSprite_GetAlphaRate(int handle);

// The name-table entries of the functions above, for the sprite library's table.
extern const NativeFunction kTextFunctions[];
extern const size_t kTextFunctionCount;

}  // namespace dravel
