#pragma once
// The look a part hands to its state sprite (z, shown, blend rate, draw
// method, alpha clipper, add and multiply colours) goes the same way to every
// sprite-engine sprite the kind holds. Written once here: a kind derives from
// SpriteLook<itself> and names its live sprites through EachSprite(f).
#include <algorithm>

#include "include/parts_sprite.h"
#include "include/ref.h"
#include "parts/sprite_seam.h"

namespace fenna {

template <class Kind>
class SpriteLook : public RefCounted<ISprite> {
public:
    void SetZ(int z) override {
        const int v = z > 1 ? z : 1;
        Each([&](int n) { Sprites().SetZ(n, v); });
    }
    void SetShow(bool show) override {
        Each([&](int n) { Sprites().SetShow(n, show); });
    }
    void SetBlendRate(int rate) override {
        const int v = std::clamp(rate, 0, 255);
        Each([&](int n) { Sprites().SetBlendRate(n, v); });
    }
    void SetDrawMethod(int method) override {
        Each([&](int n) { Sprites().SetDrawMethod(n, method); });
    }
    void SetAlphaClipperSpriteNumber(int clipper) override {
        Each([&](int n) { Sprites().SetAlphaClipper(n, clipper); });
    }
    void SetAddColor(int r, int g, int b) override {
        Each([&](int n) { Sprites().SetAddColor(n, r, g, b, 0); });
    }
    void SetMultiplyColor(int r, int g, int b) override {
        Each([&](int n) { Sprites().SetMultiplyColor(n, r, g, b); });
    }

private:
    template <class F>
    void Each(F f) {
        static_cast<Kind*>(this)->EachSprite(f);
    }
};

}  // namespace fenna
