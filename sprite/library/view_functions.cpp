// View, transitions, Direct3D options and the frame-rate figure of the
// script library, and the sprite debugger's number list.
#include <cstdint>
#include <vector>

#include "sprite/core/plax.h"
#include "sprite/d3d/d3d_view.h"
#include "sprite/library/functions.h"

namespace dravel::lib {

bool Debug_GetVideoMemoryInfo(int* total, int* used, int* maxUsed) {
    CPLAX* e = Engine();
    uint32_t t = 0, u = 0, m = 0;
    if (!e || !e->Debug_GetVideoMemoryInfo(&t, &u, &m)) return false;
    if (total) *total = int(t);
    if (used) *used = int(u);
    if (maxUsed) *maxUsed = int(m);
    return true;
}

bool VIEW_SetMode(int mode) {
    CSpriteManager* m = Manager();
    return m && m->SetViewMode(mode);
}

int VIEW_GetMode() {
    CSpriteManager* m = Manager();
    return m ? m->ViewMode() : 0;
}

void VIEW_SetOffsetPos(int x, int y) {
    if (CSpriteManager* m = Manager()) m->SetViewOffset(x, y);
}

bool KeepPreviousView_SetMode(native::BoolWord keep) {
    if (CSpriteManager* m = Manager()) m->SetKeepPreviousView(uint8_t(keep.value));
    return true;
}

native::BoolWord KeepPreviousView_GetMode() {
    CSpriteManager* m = Manager();
    return {m ? m->KeepPreviousView() : 1};
}

bool TRANS_Begin(int kind) {
    CSpriteManager* m = Manager();
    return m && m->BeginTransition(kind);
}

bool TRANS_Update(float rate) {
    CPLAX* e = Engine();
    return e && e->TRANS_Update(rate);
}

bool TRANS_End() {
    CSpriteManager* m = Manager();
    return m && m->EndTransition();
}

native::BoolWord DX_GetUsePower2Texture() {
    CSpriteManager* m = Manager();
    return {m ? m->UsePower2Texture() : 0};
}

void DX_SetUsePower2Texture(native::BoolWord on) {
    if (CSpriteManager* m = Manager()) m->SetUsePower2Texture(uint8_t(on.value));
}

// Texture pages belong to the Direct3D view; before it was first built there
// is nothing to pack.
void CombineTexture() {
    CSpriteManager* m = Manager();
    if (D3DViewPart* v = m ? m->Direct3DView() : nullptr) v->CombineTexture();
}

void ReleaseCombinedTexture() {
    CSpriteManager* m = Manager();
    if (D3DViewPart* v = m ? m->Direct3DView() : nullptr) v->ReleaseCombinedTexture();
}

void FPS_SetShow(native::BoolWord show) {
    if (CSpriteManager* m = Manager()) m->FrameRate().show = uint8_t(show.value);
}

native::BoolWord FPS_GetShow() {
    CSpriteManager* m = Manager();
    return {m ? m->FrameRate().show : 0};
}

float FPS_Get() {
    CSpriteManager* m = Manager();
    return m ? m->FrameRate().framesPerSecond : 0.0f;
}

}  // namespace dravel::lib

namespace dravel {

bool GetSpriteNumberList(int** numbers, int* count) {
    static std::vector<int32_t> list;
    list.clear();
    if (CSpriteManager* m = lib::Manager()) m->Current().GetNumbers(list);
    if (count) *count = int(list.size());
    if (numbers) *numbers = list.empty() ? nullptr : list.data();
    return true;
}

namespace {
CD3DView* Direct3D() {
    CSpriteManager* m = lib::Manager();
    return m ? dynamic_cast<CD3DView*>(m->Direct3DView()) : nullptr;
}
}  // namespace

bool HasSpriteManager() { return lib::Manager() != nullptr; }

int32_t GetSpriteViewMode() {
    CSpriteManager* m = lib::Manager();
    return m ? m->ViewMode() : 0;
}

bool HasDirect3DView() {
    CSpriteManager* m = lib::Manager();
    return m && m->Direct3DView();
}

bool FindSpriteRecord(int32_t n, SpriteDebugRecord* out) {
    CSpriteManager* m = lib::Manager();
    const Sprite* s = m ? m->Current().Find(n) : nullptr;
    if (!s || !out) return false;
    out->x = s->x;
    out->y = s->y;
    out->z = s->z;
    out->blendRate = s->blendRate;
    out->drawMethod = s->drawMethod;
    out->show = s->show ? 1 : 0;
    out->surface = s->surface;
    out->width = s->surface ? s->width : 0;
    out->height = s->surface ? s->height : 0;
    return true;
}

bool HasCombinedTexture(int32_t n) {
    CD3DView* v = Direct3D();
    return v && v->CurrentSet().HasTexture(n);
}

int32_t GetTexturePageCount() {
    CD3DView* v = Direct3D();
    return v ? v->CurrentSet().Pages().PageCount() : 0;
}

ISurface* GetTexturePagePreview(int32_t i) {
    CD3DView* v = Direct3D();
    return v ? v->CurrentSet().Pages().GetPage(i) : nullptr;
}

bool GetTexturePageSize(int32_t i, int32_t* width, int32_t* height) {
    CD3DView* v = Direct3D();
    return v && v->CurrentSet().Pages().GetPageTexture(i, width, height);
}

}  // namespace dravel

namespace dravel {

IInterface* GetD3DPluginManager(const InterfaceID* id) {
    CSpriteManager* m = lib::Manager();
    if (!m || !id || !IsEqualInterfaceID(*id, IID_DrawD3DPluginManager)) return nullptr;
    m->D3DPlugins().AddRef();
    return &m->D3DPlugins();
}

}  // namespace dravel
