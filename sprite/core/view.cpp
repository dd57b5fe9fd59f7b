// Drawing and presenting a frame in the two view modes, the previous view and
// the screen transitions over it, and the view rendered into a sprite.
#include <new>

#include "base/usernotice.h"
#include "include/component.h"
#include "include/view_transition.h"
#include "include/window_services.h"
#include "platform/window/win.h"
#include "sprite/core/plax.h"
#include "sprite/core/sprite_manager.h"

namespace dravel {

namespace {
const Direct3DParts* g_direct3DParts = nullptr;
}  // namespace

void SetDirect3DParts(const Direct3DParts* parts) { g_direct3DParts = parts; }
const Direct3DParts* CurrentDirect3DParts() { return g_direct3DParts; }

void FrameRateCounter::Tick() {
    ++frames;
    const uint32_t now = timer ? timer->Get() : uint32_t(platform::win::TickCount64());
    const uint32_t elapsed = now - windowStart;
    if (elapsed < 1000) return;
    framesPerSecond = float(double(frames) * 1000.0 / double(elapsed));
    frames = 0;
    windowStart = now;
}

void CSpriteManager::ReleaseDeviceObjects() {
    if (dxPlugin_) dxPlugin_->Shutdown();
    current_.ReleasePluginObjects();
    previous_.ReleasePluginObjects();
}

bool CSpriteManager::DrawFrame() {
    frameRate_.Tick();
    if (viewMode_ == 0) return DrawSoftware();
    if (viewMode_ == 1) return DrawDirect3D();
    return false;
}

bool CSpriteManager::DrawSoftware() {
    if (!renderer_ || !mainSurface_) return false;
    renderer_->RenderView(mainSurface_, offsetX_, offsetY_, current_);
    mainSurface_->UpdateRect(0, 0, viewWidth_, viewHeight_);
    // The software frame is in the main surface whatever the window made of it.
    if (updateResult_) (void)updateResult_->Get();
    return keepPreviousView_ ? CopyToPreviousView() : true;
}

bool CSpriteManager::DrawDirect3D() {
    if (!d3dView_) return false;
    if (!d3dView_->Build(offsetX_, offsetY_, current_, previous_)) {
        base::ShowErrorMessage("Direct3Dビューの構築に失敗しました");
        return false;
    }
    if (!mainSurface_) return false;
    mainSurface_->UpdateRect(0, 0, viewWidth_, viewHeight_);
    if (updateResult_ && !updateResult_->Get()) return false;
    if (keepPreviousView_ && !CopyToPreviousView()) {
        base::ShowErrorMessage("バックシーンの作成に失敗しました");
        return false;
    }
    return true;
}

bool CSpriteManager::Present() {
    if (!mainSurface_) return false;
    mainSurface_->UpdateRect(0, 0, viewWidth_, viewHeight_);
    return updateResult_ ? updateResult_->Get() : true;
}

void CSpriteManager::LeaveDirect3D() {
    dxPlugin_.reset();
    d3dView_.reset();
}

bool CSpriteManager::SetViewMode(int32_t mode) {
    if (mode == viewMode_) return true;
    // Refused before anything is torn down, so a bad value leaves a working view.
    if (mode != 0 && mode != 1) return false;
    if (viewMode_ == 1) {
        LeaveDirect3D();
        viewMode_ = 0;
        return true;
    }
    dxPlugin_.reset();
    const Direct3DParts* parts = g_direct3DParts;
    if (!parts || !parts->createPlugin || !parts->createView) return false;
    std::unique_ptr<DXPluginPart> plugin(parts->createPlugin(this));
    if (!plugin || !plugin->Register()) return false;
    d3dView_.reset();
    std::unique_ptr<D3DViewPart> view(parts->createView(factory_, graph_, viewWidth_, viewHeight_));
    IInterface* transition = view ? NewTransitionObject(IID_ViewTransitionD3D9) : nullptr;
    if (!transition) {
        // A failed switch takes back what it made: nothing stays registered
        // with the shell, and the software view goes on as before.
        plugin->Shutdown();
        return false;
    }
    view->SetTransition(transition);
    dxPlugin_ = std::move(plugin);
    d3dView_ = std::move(view);
    viewMode_ = 1;
    return true;
}

void CSpriteManager::SetKeepPreviousView(uint8_t on) {
    if (keepPreviousView_ && !on) previous_.Clear();
    keepPreviousView_ = on;
}

bool CSpriteManager::CopyToPreviousView() {
    previous_.Clear();
    return previous_.CopyFrom(current_);
}

bool CSpriteManager::BeginTransition(int32_t type) {
    if (viewMode_ == 0) {
        IViewTransition* t = renderer_ ? renderer_->Transition() : nullptr;
        return t && t->Begin(type);
    }
    if (viewMode_ == 1) return d3dView_ && d3dView_->BeginTransition(type, GetAntialiasLevel());
    return false;
}

bool CSpriteManager::UpdateTransition(float rate) {
    frameRate_.Tick();
    if (viewMode_ == 0 && renderer_) {
        if (!mainSurface_) return false;
        if (!renderer_->UpdateTransition(mainSurface_, offsetX_, offsetY_, rate, current_, previous_)) return false;
        (void)Present();
        return true;
    }
    if (viewMode_ == 1 && d3dView_) {
        if (!d3dView_->UpdateTransition(current_, offsetX_, offsetY_, previous_, rate)) return false;
        return Present();
    }
    return false;
}

bool CSpriteManager::EndTransition() {
    bool ended = false;
    if (viewMode_ == 0) {
        IViewTransition* t = renderer_ ? renderer_->Transition() : nullptr;
        ended = t && t->End();
    } else if (viewMode_ == 1) {
        ended = d3dView_ && d3dView_->HasTransition() && d3dView_->EndTransition();
    }
    if (!ended) return false;
    return DrawFrame();
}

int32_t CSpriteManager::GetAntialiasLevel() {
    if (!dxPlugin_ || !main_) return 0;
    auto* option = static_cast<IDXOption*>(main_->GetInterface(IID_DXOption));
    int value = 0;
    if (!option || !option->GetOption(0, &value)) return 0;
    return value;
}

bool CPLAX::SP_RenderView(int n) {
    if (!spriteManager_) return false;
    CSpriteManager& m = *spriteManager_;
    ISurface* target = m.GetWritableSurface(n);
    if (!target) return false;
    CSoftRenderer* renderer = m.Renderer();
    if (!renderer) return false;
    // The set is drawn straight into the target, so its alpha plane is left as
    // the renderer's clear leaves it. Sprite n is in the set: where its surface
    // is read (as the sprite or as a clipper) while being written, the reads go
    // to a copy of its picture taken before the render.
    Sprite* self = m.Current().Find(n);
    bool readsItself = self->show && self->blendRate > 0;
    std::vector<int32_t> numbers;
    m.Current().GetNumbers(numbers);
    for (size_t i = 0; i < numbers.size() && !readsItself; ++i) {
        const Sprite* s = m.Current().Find(numbers[i]);
        readsItself = s->alphaClipper == n && s->show && s->blendRate > 0;
    }
    if (!readsItself) return renderer->RenderView(target, m.OffsetX(), m.OffsetY(), m.Current());
    if (!factory_ || !graph_) return false;
    const int w = target->GetWidth(), h = target->GetHeight();
    ISurface* before = !target->HasPixel() ? factory_->CreateAMapOnly(w, h)
                       : target->HasAMap() ? factory_->Create(w, h, 32)
                                           : factory_->CreatePixelOnly(w, h, 32);
    if (!before) return false;
    graph_->CopyWithAlphaMap(before, 0, 0, target, 0, 0, w, h);
    // The record holds the copy only for the render; the target keeps the
    // record's reference throughout.
    self->surface = before;
    const bool ok = renderer->RenderView(target, m.OffsetX(), m.OffsetY(), m.Current());
    self->surface = target;
    before->Release();
    return ok;
}

}  // namespace dravel
