/*
 * Puts a flat set of functions over the current engine's sprite manager and looks the engine up
 * again at each call. The style setters edit one shared style, which the text, dash and font
 * metric functions read later, so a script sets the style first and makes the sprite afterwards.
 * Character sprites are reached through a table by handle and get their style from an argument
 * instead. The array at the end lists the functions for binding by name.
 */
#include "sprite/text/text_library.h"

#include <string>

#include "sprite/core/helpers.h"
#include "sprite/core/plax.h"
#include "sprite/text/char_sprite.h"
#include "sprite/text/glyph_cache.h"

namespace dravel {

namespace {

// Nothing is kept between calls, so no pointer outlives a change of engine. The answer is null
// without an engine and also while the engine has no sprite manager.
CSpriteManager* Manager() {
    CPLAX* e = CurrentEngine();
    return e ? e->SpriteManager() : nullptr;
}

// Points into the manager itself, so a write through it changes the style for later calls.
TextStyle* Style() {
    CSpriteManager* m = Manager();
    return m ? &m->CurrentTextStyle() : nullptr;
}

// A handle's character sprite. Handles outside the table and empty slots
// reach nothing: the function then does nothing.
CharSprite* Handle(int h) {
    CSpriteManager* m = Manager();
    return m ? m->CharSprites().At(h) : nullptr;
}

// Makes a copy, so the text no longer depends on the script's string. A null object and a null
// pointer from Get both read as empty text.
std::string Text(IString* s) {
    const char* t = s ? s->Get() : nullptr;
    return t ? t : "";
}

}  // namespace

void SP_SetTextSpriteType(int type) {
    if (TextStyle* s = Style()) s->fontType = type;
}

void SP_SetTextSpriteSize(int size) {
    if (TextStyle* s = Style()) s->size = size;
}

void SP_SetTextSpriteColor(int r, int g, int b) {
    // The casts keep the low 8 bits and do not clamp: 256 becomes 0 and -1 becomes 255. Setting a
    // colour also sets the alpha to 255.
    if (TextStyle* s = Style()) s->r = uint8_t(r), s->g = uint8_t(g), s->b = uint8_t(b), s->a = 255;
}

void SP_SetTextSpriteBoldWeight(float weight) {
    if (TextStyle* s = Style()) s->boldWeight = weight;
}

void SP_SetTextSpriteEdgeWeight(float weight) {
    if (TextStyle* s = Style()) s->edgeWeight = weight;
}

void SP_SetTextSpriteEdgeColor(int r, int g, int b) {
    if (TextStyle* s = Style()) s->edgeR = uint8_t(r), s->edgeG = uint8_t(g), s->edgeB = uint8_t(b), s->edgeA = 255;
}

bool SP_SetTextSprite(int sp, IString* text) {
    CSpriteManager* m = Manager();
    return m && m->SetTextSprite(sp, Text(text));
}

bool SP_SetDashTextSprite(int sp, int width, int height) {
    CSpriteManager* m = Manager();
    return m && m->SetDashTextSprite(sp, width, height);
}

bool SP_GetFontDescent(int* descent) {
    CSpriteManager* m = Manager();
    int v = 0;
    // On failure the function leaves before the write, so the caller's value stays as it was,
    // unlike in SP_GetFontWidth.
    if (!m || !m->TextCache().Renderer().GetDescent(m->CurrentTextStyle(), &v)) return false;
    if (descent) *descent = v;
    return true;
}

bool SP_GetFontWidth(IString* text, int* width) {
    CSpriteManager* m = Manager();
    if (!m) return false;
    int v = 0;
    const bool ok = m->TextCache().Renderer().GetTextWidth(m->CurrentTextStyle(), Text(text), &v);
    // Written even when measuring fails; width then gets whatever GetTextWidth left in v, which is
    // 0 if it wrote nothing. Without a manager width is not touched.
    if (width) *width = v;
    return ok;
}

int CharSpriteManager_CreateHandle() {
    CSpriteManager* m = Manager();
    return m ? m->CharSprites().CreateHandle() : -1;
}

bool CharSpriteManager_ReleaseHandle(int handle) {
    CSpriteManager* m = Manager();
    return m && m->CharSprites().ReleaseHandle(handle);
}

void CharSpriteManager_Clear() {
    if (CSpriteManager* m = Manager()) m->CharSprites().Clear();
}

void CharSpriteManager_Rebuild() {
    if (CSpriteManager* m = Manager()) m->CharSprites().Rebuild();
}

bool CharSpriteManager_Save(native::IntArrayRef array) {
    CSpriteManager* m = Manager();
    return m && m->CharSprites().Save(array.value);
}

bool CharSpriteManager_Load(native::IntArrayRef array) {
    CSpriteManager* m = Manager();
    return m && m->CharSprites().Load(array.value);
}

void CharSprite_Release(int handle) {
    // Works on the sprite alone; giving up the handle goes through
    // CharSpriteManager_ReleaseHandle.
    if (CharSprite* c = Handle(handle)) c->Reset();
}

void CharSprite_SetChar(int handle, IString* text, IVMStruct3* style) {
    // The arguments are converted only after the handle is found to name a sprite, so with a bad
    // handle neither text nor style is read.
    if (CharSprite* c = Handle(handle)) c->Set(Text(text), CharSprite::ReadStyle(style));
}

void CharSprite_SetPos(int handle, int x, int y) {
    if (CharSprite* c = Handle(handle)) c->SetPos(x, y);
}

void CharSprite_SetZ(int handle, int z) {
    if (CharSprite* c = Handle(handle)) c->SetZ(z);
}

void CharSprite_SetAlphaRate(int handle, int rate) {
    if (CharSprite* c = Handle(handle)) c->SetAlphaRate(rate);
}

void CharSprite_SetShow(int handle, bool show) {
    if (CharSprite* c = Handle(handle)) c->SetShow(show);
}

void CharSprite_GetChar(int handle, native::StringRef text) {
    CharSprite* c = Handle(handle);
    // A bad handle writes an empty string, so the caller is not left with the old content.
    if (text.value) text.value->Set(c ? c->text.c_str() : "");
}

int CharSprite_GetAlphaRate(int handle) {
    CharSprite* c = Handle(handle);
    // A bad handle gives 0 too, which cannot be told from a sprite whose rate is 0.
    return c ? c->alphaRate : 0;
}

// A function declared in the header can be bound by name only once it has an entry here.
const NativeFunction kTextFunctions[] = {
    MOORVALE_NATIVE(SP_SetTextSpriteType),
    MOORVALE_NATIVE(SP_SetTextSpriteSize),
    MOORVALE_NATIVE(SP_SetTextSpriteColor),
    MOORVALE_NATIVE(SP_SetTextSpriteBoldWeight),
    MOORVALE_NATIVE(SP_SetTextSpriteEdgeWeight),
    MOORVALE_NATIVE(SP_SetTextSpriteEdgeColor),
    MOORVALE_NATIVE(SP_SetTextSprite),
    MOORVALE_NATIVE(SP_SetDashTextSprite),
    MOORVALE_NATIVE(SP_GetFontDescent),
    MOORVALE_NATIVE(SP_GetFontWidth),
    MOORVALE_NATIVE(CharSpriteManager_CreateHandle),
    MOORVALE_NATIVE(CharSpriteManager_ReleaseHandle),
    MOORVALE_NATIVE(CharSpriteManager_Clear),
    MOORVALE_NATIVE(CharSpriteManager_Rebuild),
    MOORVALE_NATIVE(CharSpriteManager_Save),
    MOORVALE_NATIVE(CharSpriteManager_Load),
    MOORVALE_NATIVE(CharSprite_Release),
    MOORVALE_NATIVE(CharSprite_SetChar),
    MOORVALE_NATIVE(CharSprite_SetPos),
    MOORVALE_NATIVE(CharSprite_SetZ),
    MOORVALE_NATIVE(CharSprite_SetAlphaRate),
    MOORVALE_NATIVE(CharSprite_SetShow),
    MOORVALE_NATIVE(CharSprite_GetChar),
    MOORVALE_NATIVE(CharSprite_GetAlphaRate),
};
// Taken from the array itself, so it follows added entries. Other files see the array without its
// size and need this count.
const size_t kTextFunctionCount = std::size(kTextFunctions);

}  // namespace dravel
