// View, transitions, Direct3D options and the frame-rate figure of the
// script library, and the sprite debugger's number list.
#include <cstdint>
#include <vector>

#include "sprite/core/plax.h"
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

}  // namespace dravel

namespace dravel {

IInterface* GetD3DPluginManager(const InterfaceID* id) {
    CSpriteManager* m = lib::Manager();
    if (!m || !id || !IsEqualInterfaceID(*id, IID_DrawD3DPluginManager)) return nullptr;
    m->D3DPlugins().AddRef();
    return &m->D3DPlugins();
}

}  // namespace dravel
