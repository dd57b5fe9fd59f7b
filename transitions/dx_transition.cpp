/*
 * Composes one frame from two off-screen targets: Create makes the targets, Begin builds the
 * effect for their size, the BeginDraw and EndDraw pairs fill them, and Draw passes both textures
 * to the effect with the current rate. The device is not a member but the module's current one, so
 * SetDevice has to come before Create. The running flag gates the drawing calls. After a device
 * loss the order is OnLostDevice, SetDevice, OnResetDevice.
 */
#include "transitions/dx_transition.h"

#include <new>

#include "base/usernotice.h"
#include "transitions/transition.h"

namespace viewtrans {

using namespace d3d9;

CDXTransition* CDXTransition::New() { return new (std::nothrow) CDXTransition; }

CDXTransition::~CDXTransition() {
    // The effect's buffers go before the device they were made on.
    effect_.reset();
    target1_.Destroy();
    target2_.Destroy();
    SetCurrentDevice(nullptr);
}

void CDXTransition::SetDevice(IDirect3DDevice9* device) { SetCurrentDevice(device); }

D3DMULTISAMPLE_TYPE CDXTransition::SamplesFor(int level) {
    D3DMULTISAMPLE_TYPE samples;
    switch (level) {
        case 1: samples = D3DMULTISAMPLE_2_SAMPLES; break;
        case 2: samples = D3DMULTISAMPLE_4_SAMPLES; break;
        case 3: samples = D3DMULTISAMPLE_8_SAMPLES; break;
        case 4: samples = D3DMULTISAMPLE_16_SAMPLES; break;
        default: return D3DMULTISAMPLE_NONE;
    }
    IDirect3DDevice9* d = CurrentDevice();
    Ref<IDirect3D9> d3d;
    if (!d || Failed(d->GetDirect3D(d3d.Put())) || !d3d) return D3DMULTISAMPLE_NONE;
    // Only a refused sample count shows the box; having no device falls back to no multisampling
    // silently.
    if (Failed(d3d->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, true, samples,
                                               nullptr))) {
        base::ShowErrorText("マルチサンプルには対応していません");
        return D3DMULTISAMPLE_NONE;
    }
    return samples;
}

bool CDXTransition::Create(int width, int height, int level) {
    if (created_ && width == width_ && height == height_ && level == level_) return true;
    // The old effect ends before its targets are remade. With created_ cleared as well, a failure
    // below makes Begin refuse until some later Create succeeds.
    End();
    created_ = false;
    level_ = 0;
    const D3DMULTISAMPLE_TYPE samples = SamplesFor(level);
    if (!target1_.Create(samples, width, height) || !target2_.Create(samples, width, height)) return false;
    // Stores the level asked for, not the sample count obtained, so repeating a Create that fell
    // back to plain targets returns early without a second box.
    level_ = level;
    width_ = width, height_ = height;
    created_ = true;
    return true;
}

bool CDXTransition::Begin(int type) {
    // Without created targets there is nothing to compose.
    if (running_ || effect_ || !created_) return false;
    std::unique_ptr<CDXTransitionType> e = MakeDXEffect(type);
    if (!e || !e->Init(width_, height_)) return false;
    // Ownership moves only after Init succeeded; a failed effect dies with the local pointer.
    effect_ = std::move(e);
    running_ = true;
    return true;
}

bool CDXTransition::End() {
    if (!running_) return false;
    const bool ok = effect_ ? effect_->Finish() : true;
    effect_.reset();
    running_ = false;
    return ok;
}

bool CDXTransition::BeginTarget(RenderTarget& t) {
    if (!running_ || !t.Begin()) return false;
    CurrentDevice()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    return true;
}

bool CDXTransition::BeginDrawBefore() { return BeginTarget(target1_); }
bool CDXTransition::EndDrawBefore() { return running_ && target1_.End(); }
bool CDXTransition::BeginDrawAfter() { return BeginTarget(target2_); }
bool CDXTransition::EndDrawAfter() { return running_ && target2_.End(); }

bool CDXTransition::Draw() {
    if (!running_ || !effect_) return false;
    IDirect3DDevice9* d = CurrentDevice();
    // Between a device loss and its reset there is nothing to draw with.
    if (!d || !target1_.Texture() || !target2_.Texture()) return false;
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    DXStateCache cache;
    return effect_->Draw(target1_.Texture(), target2_.Texture(), cache, rate_);
}

void CDXTransition::SetRate(float rate) { rate_ = ClampRate(rate); }

bool CDXTransition::OnLostDevice() {
    target1_.OnLostDevice();
    target2_.OnLostDevice();
    if (effect_ && !effect_->OnLostDevice()) return false;
    // Comes last because the targets need the device to put its own surfaces back. From here
    // OnResetDevice refuses until SetDevice is called again.
    SetCurrentDevice(nullptr);
    return true;
}

bool CDXTransition::OnResetDevice() {
    if (!CurrentDevice()) return false;
    if (!target1_.OnResetDevice() || !target2_.OnResetDevice()) return false;
    return !effect_ || effect_->OnResetDevice();
}

}  // namespace viewtrans
