#pragma once
// The software transition object: two pictures of the view's size and the
// effect of the running transition.
#include <memory>

#include "include/ref.h"
#include "include/view_transition.h"
#include "transitions/transition_type.h"

namespace viewtrans {

class CTransition final : public RefCounted<IViewTransition> {
public:
    // Null when the product table cannot be built.
    static CTransition* New();

    bool Create(int width, int height) override;
    bool Begin(int type) override;
    bool End() override;
    bool Update(ISurface* target, float rate) override;
    ISurface* GetBeforeSurface() override { return before_; }
    ISurface* GetAfterSurface() override { return after_; }
    bool IsRunning() override { return running_; }

    // For tests: the effect of the running transition and the shared table.
    CTransitionType* Effect() const { return effect_.get(); }
    const TransitionContext& Context() const { return context_; }

private:
    CTransition() = default;
    ~CTransition() override;
    void TearDown();

    ISurfaceFactory* factory_ = nullptr;
    TransitionContext context_;
    ISurface* before_ = nullptr;
    ISurface* after_ = nullptr;
    int width_ = 0, height_ = 0;
    bool running_ = false;
    std::unique_ptr<CTransitionType> effect_;
};

// The rate the effects are given: 0..1, NaN as 0.
float ClampRate(float rate);

}  // namespace viewtrans
