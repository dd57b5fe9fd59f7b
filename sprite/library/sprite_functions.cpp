// Engine and sprite functions of the script library.
#include <cstdint>
#include <new>

#include "include/istring.h"
#include "include/ivmvalue.h"
#include "include/value_types.h"
#include "sprite/core/helpers.h"
#include "sprite/core/plax.h"
#include "sprite/library/functions.h"

namespace dravel::lib {

CPLAX* Engine() { return CurrentEngine(); }

CSpriteManager* Manager() {
    CPLAX* e = Engine();
    return e ? e->SpriteManager() : nullptr;
}

Sprite* Find(int sp) {
    CSpriteManager* m = Manager();
    return m ? m->Current().Find(sp) : nullptr;
}

std::string Text(IString* s) {
    const char* t = s ? s->Get() : nullptr;
    return t ? t : "";
}

bool Init(IMainSystem* main) {
    CPLAX* e = Engine();
    return e && e->Init(main);
}

int Error(IString* text) {
    if (CPLAX* e = Engine()) e->ReportError(Text(text).c_str());
    return 0;
}

int GetScreenWidth() {
    CPLAX* e = Engine();
    IMainSurface* s = e ? e->MainSurface() : nullptr;
    return s ? s->GetWidth() : 0;
}

int GetScreenHeight() {
    CPLAX* e = Engine();
    IMainSurface* s = e ? e->MainSurface() : nullptr;
    return s ? s->GetHeight() : 0;
}

bool Update() {
    CPLAX* e = Engine();
    return e && e->Update();
}

int SP_GetUnuseNum(int min) {
    CSpriteManager* m = Manager();
    return m ? m->GetUnusedNumber(min) : min;
}

int SP_Count() {
    CPLAX* e = Engine();
    return e ? e->SP_Count() : 0;
}

int SP_Enum(native::IntArrayRef numbers) {
    CPLAX* e = Engine();
    CSpriteManager* m = Manager();
    if (!e || !m) return 0;
    Ref<CIntArray> list = Ref<CIntArray>::Adopt(new (std::nothrow) CIntArray);
    if (!list) return 0;
    m->EnumSpriteNumbers(list.Get());
    const int count = list->Size();
    IVMArray2* a = numbers;
    if (!a || a->GetRank() != 1)
        e->ReportError("SP_Enumに渡す配列は１次元で確保されていなければならない");
    else if (a->GetType() != kTypeInt)
        e->ReportError("SP_Enumの引数はintの配列でなければならない");
    else if (a->GetNumof() < count)
        e->ReportError(
            "SP_Enumに渡す配列が必要個数分確保されていない\n必要な個数を取得するには、SP_Count()を呼び出す\n");
    else
        for (int i = 0; i < count; ++i) a->Set(i, list->At(i));
    return count;
}

bool SP_Create(int sp, int width, int height, int r, int g, int b, int a) {
    CPLAX* e = Engine();
    return e && e->SP_Create(sp, width, height, r, g, b, a);
}

bool SP_CreatePixelOnly(int sp, int width, int height) {
    CPLAX* e = Engine();
    return e && e->SP_CreatePixelOnly(sp, width, height);
}

bool SP_CreateCustom(int sp) {
    CPLAX* e = Engine();
    return e && e->SP_CreateCustom(sp);
}

bool SP_Delete(int sp) {
    CPLAX* e = Engine();
    return e && e->SP_Delete(sp);
}

bool SP_DeleteAll() {
    if (CSpriteManager* m = Manager()) m->Current().Clear();
    return true;
}

bool SP_SetPos(int sp, int x, int y) {
    CPLAX* e = Engine();
    return e && e->SP_SetPos(sp, x, y);
}

bool SP_SetX(int sp, int x) {
    CPLAX* e = Engine();
    return e && e->SP_SetX(sp, x);
}

bool SP_SetY(int sp, int y) {
    CPLAX* e = Engine();
    return e && e->SP_SetY(sp, y);
}

bool SP_SetZ(int sp, int z) {
    CPLAX* e = Engine();
    return e && e->SP_SetZ(sp, z);
}

bool SP_SetBlendRate(int sp, int rate) {
    CPLAX* e = Engine();
    return e && e->SP_SetBlendRate(sp, rate);
}

bool SP_SetBrightness(int sp, int value) {
    CPLAX* e = Engine();
    return e && e->SP_SetBrightness(sp, value);
}

int SP_GetBrightness(int sp) {
    Sprite* s = Find(sp);
    return s ? s->multiply.r : 0;
}

bool SP_SetShow(int sp, bool show) {
    CPLAX* e = Engine();
    return e && e->SP_Show(sp, show);
}

bool SP_SetDrawMethod(int sp, int method) {
    CPLAX* e = Engine();
    return e && e->SP_SetDrawMethod(sp, method);
}

bool SP_SetSurfaceArea(int sp, int x, int y, int width, int height) {
    CSpriteManager* m = Manager();
    return m && m->SetSurfaceArea(sp, x, y, width, height);
}

bool SP_GetSurfaceArea(int sp, int* x, int* y, int* width, int* height) {
    CSpriteManager* m = Manager();
    return m && m->GetSurfaceArea(sp, x, y, width, height);
}

bool Sprite_SetTextureFilerType(int sp, int type) {
    Sprite* s = Find(sp);
    if (!s) return false;
    s->textureFilter = type;
    return true;
}

int Sprite_GetTextureFilterType(int sp) {
    Sprite* s = Find(sp);
    return s ? s->textureFilter : 1;
}

bool SP_IsUsing(int sp) { return Find(sp) != nullptr; }

bool SP_ExistAlpha(int sp) {
    Sprite* s = Find(sp);
    return s && s->surface && s->surface->HasAMap();
}

int SP_GetPosX(int sp) {
    Sprite* s = Find(sp);
    return s ? s->x : 0;
}

int SP_GetPosY(int sp) {
    Sprite* s = Find(sp);
    return s ? s->y : 0;
}

int SP_GetWidth(int sp) {
    Sprite* s = Find(sp);
    return s ? s->width : 0;
}

int SP_GetHeight(int sp) {
    Sprite* s = Find(sp);
    return s ? s->height : 0;
}

int SP_GetZ(int sp) {
    Sprite* s = Find(sp);
    return s ? s->z : 0;
}

int SP_GetBlendRate(int sp) {
    Sprite* s = Find(sp);
    return s ? s->blendRate : 0;
}

bool SP_GetShow(int sp) {
    Sprite* s = Find(sp);
    return s && s->show;
}

int SP_GetDrawMethod(int sp) {
    Sprite* s = Find(sp);
    return s ? s->drawMethod : 0;
}

bool SP_IsPtIn(int sp, int x, int y) {
    CPLAX* e = Engine();
    return e && e->SP_IsPtIn(sp, x, y);
}

bool SP_IsPtInRect(int sp, int x, int y) {
    CPLAX* e = Engine();
    return e && e->SP_IsPtInRect(sp, x, y);
}

bool SP_SetAlphaClipperSpriteNumber(int sp, int clipper) {
    Sprite* s = Find(sp);
    if (!s) return false;
    s->alphaClipper = clipper;
    return true;
}

int SP_GetAlphaClipperSpriteNumber(int sp) {
    Sprite* s = Find(sp);
    return s ? s->alphaClipper : -1;
}

bool SP_Suspend(int sp) {
    Sprite* s = Find(sp);
    if (!s) return false;
    s->suspended = true;
    return true;
}

bool SP_Resume(int sp) {
    Sprite* s = Find(sp);
    if (!s) return false;
    s->suspended = false;
    return true;
}

bool SP_IsSuspend(int sp) {
    Sprite* s = Find(sp);
    return s && s->suspended;
}

}  // namespace dravel::lib

namespace dravel {

bool SP_SetMultipleColor(int sp, int r, int g, int b) {
    Sprite* s = lib::Find(sp);
    if (!s) return false;
    const QuadColor c = ClampColor(r, g, b, 255);
    s->multiply = {c.r, c.g, c.b, 255};
    return true;
}

bool SP_SetAddColor(int sp, int r, int g, int b, int a) {
    Sprite* s = lib::Find(sp);
    if (!s) return false;
    s->add = ClampColor(r, g, b, a);
    return true;
}

bool SP_SetSpriteTransformMode(int sp, int mode) {
    CSpriteManager* m = lib::Manager();
    if (!m) return false;
    Sprite* s = m->Current().Find(sp);
    if (!s) {
        if (!m->CreateSprite(sp)) return false;
        s = m->Current().Find(sp);
        if (!s) return false;
    }
    s->transformMode = mode;
    return true;
}

bool SP_SetSpriteTransformPos(int sp, float x0, float y0, float z0, float w0, float u0, float v0, float x1, float y1,
                              float z1, float w1, float u1, float v1, float x2, float y2, float z2, float w2, float u2,
                              float v2, float x3, float y3, float z3, float w3, float u3, float v3) {
    CSpriteManager* m = lib::Manager();
    if (!m) return false;
    const float values[24] = {x0, y0, z0, w0, u0, v0, x1, y1, z1, w1, u1, v1,
                              x2, y2, z2, w2, u2, v2, x3, y3, z3, w3, u3, v3};
    return m->SetTransformPos(sp, values);
}

}  // namespace dravel
