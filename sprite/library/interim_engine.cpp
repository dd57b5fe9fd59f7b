// Placeholders of the frame and surface operations until they are built.
#include "sprite/core/plax.h"

namespace dravel {

// Most of these definitions ignore their arguments and report failure with false or -1, or do
// nothing when they return no value. The frame-rate reset, the view mode and the keep-previous
// switch do change state.
bool CPLAX::Update() { return false; }
bool CPLAX::TRANS_Update(float) { return false; }
void CPLAX::ResetFrameRateMeasure() {
    frameCount = 0;
    // Without a timer the window starts at 0.
    pacingWindowStart = systemTimer_ ? systemTimer_->Get() : 0;
}
bool CPLAX::Debug_GetVideoMemoryInfo(uint32_t*, uint32_t*, uint32_t*) { return false; }
bool CPLAX::SP_RenderView(int) { return false; }
bool CPLAX::SP_SaveCG(int, const char*) { return false; }
void CPLAX::CG_BlendAMapBin(int, int, int, int, int, int, int, int, int) {}
void CPLAX::CG_RotateRGB(int, int, int, int, int, int) {}

bool CSpriteManager::SetViewMode(int32_t mode) {
    // A refused mode leaves the current one unchanged.
    if (mode != 0) return false;
    viewMode_ = 0;
    return true;
}
void CSpriteManager::SetKeepPreviousView(uint8_t on) {
    // The old value must be tested before it is overwritten: the kept view is cleared only on the
    // change from on to off.
    if (keepPreviousView_ && !on) previous_.Clear();
    keepPreviousView_ = on;
}
bool CSpriteManager::BeginTransition(int32_t) { return false; }
bool CSpriteManager::EndTransition() { return false; }
bool CSpriteManager::SetCutCG(int32_t, const char*, int32_t, int32_t, int32_t, int32_t) { return false; }
bool CSpriteManager::SetCGFromFile(int32_t, const char*) { return false; }
bool CSpriteManager::CreateCopy(int32_t, int32_t) { return false; }
// The same -1 that the script function returns when there is no sprite manager.
int32_t CSpriteManager::GetAMapValue(int32_t, int32_t, int32_t) { return -1; }
bool CSpriteManager::GetPixelValue(int32_t, int32_t, int32_t, int32_t*, int32_t*, int32_t*) { return false; }
bool CSpriteManager::GetCGMetrics(const char*, CGMetrics*) { return false; }

}  // namespace dravel
