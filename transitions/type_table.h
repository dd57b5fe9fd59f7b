#pragma once
// Which software effect each transition type number makes.
#include <cstdint>
#include <memory>

#include "transitions/transition_type.h"

namespace viewtrans {

enum class Effect : uint8_t {
    None,  // no effect: Begin fails
    CrossFade,
    CrossFadeMosaic,
    BlindTB,
    BlindLR,
    BlindTBLR,
    CrossFadeTB,
    CrossFadeBT,
    CrossFadeLR,
    CrossFadeRL,
    ZoomStar,      // setting a: closing, b: six points
    RotateOut,     // a: direction
    RotateIn,      // a: direction
    BlockDissolve,
    RotateY,       // a: flip
    RotateX,       // a: flip
    StretchLR,     // a: side
    TurnPage,
    ZoomInCrossFade,
    // Explosions, blurs, noise and waves.
    CrossFadeUneune,
    CrossFadeUneuneY,  // a: amplitude index (0.5, 0.25, 0.125, 0.0625), b: scrolling
    PolyExplosion,
    CrossFadeNoize,
    CrossFadeSepiaNoize,
    LineBlur,
    ColumnBlur,
    PixelExplosion,
    PixelFall,
    FadeOutBlur,
    CrossFadeBlur,
};

struct TypeEntry {
    Effect effect;
    uint8_t a = 0, b = 0;
};

// The entry of a type number; Effect::None outside 1..60.
TypeEntry SoftwareEffectOf(int type);
// The effect object for an entry, null for None or when memory runs out.
std::unique_ptr<CTransitionType> MakeEffect(const TypeEntry& entry, TransitionContext* context,
                                            ISurfaceFactory* factory);

}  // namespace viewtrans
