#pragma once
// The Direct3D form of the screen transition: two off-screen render targets
// that the sprite engine's view draws into every frame, composed by one effect.
#include <memory>

#include "include/ref.h"
#include "include/view_transition.h"
#include "transitions/dx_effects.h"
#include "transitions/dx_helpers.h"

namespace viewtrans {

class CDXTransition final : public RefCounted<IViewTransitionD3D9> {
public:
    static CDXTransition* New();

    void SetDevice(d3d9::IDirect3DDevice9* device) override;
    bool Create(int width, int height, int multisampleLevel) override;
    bool Begin(int type) override;
    bool End() override;
    bool BeginDrawBefore() override;
    bool EndDrawBefore() override;
    bool BeginDrawAfter() override;
    bool EndDrawAfter() override;
    bool Draw() override;
    bool IsRunning() override { return running_; }
    void SetRate(float rate) override;
    bool OnLostDevice() override;
    bool OnResetDevice() override;

    // For tests.
    RenderTarget& Target1() { return target1_; }
    RenderTarget& Target2() { return target2_; }
    CDXTransitionType* Effect() const { return effect_.get(); }
    float Rate() const { return rate_; }
    int Level() const { return level_; }

    // The sample count for an anti-aliasing level, asked of the current device.
    static d3d9::D3DMULTISAMPLE_TYPE SamplesFor(int level);

private:
    CDXTransition() = default;
    ~CDXTransition() override;
    bool BeginTarget(RenderTarget& t);

    bool created_ = false;
    int level_ = 0;
    RenderTarget target1_, target2_;
    bool running_ = false;
    std::unique_ptr<CDXTransitionType> effect_;
    float rate_ = 0.0f;
    int width_ = 0, height_ = 0;
};

}  // namespace viewtrans
