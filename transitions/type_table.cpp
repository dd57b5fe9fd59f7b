#include "transitions/type_table.h"

#include <new>

#include "transitions/effects.h"
#include "transitions/explosion.h"
#include "transitions/filter.h"

namespace viewtrans {

TypeEntry SoftwareEffectOf(int type) {
    using E = Effect;
    switch (type) {
        case 6: return {E::CrossFadeMosaic};
        case 7: return {E::BlindTB};
        case 8: return {E::BlindLR};
        case 9: return {E::BlindTBLR};
        case 12: return {E::CrossFadeTB};
        case 13: return {E::CrossFadeBT};
        case 14: return {E::ZoomStar, 0, 0};
        case 15: return {E::ZoomStar, 1, 0};
        case 16: return {E::ZoomStar, 0, 1};
        case 17: return {E::ZoomStar, 1, 1};
        case 20: return {E::RotateOut, 0};
        case 21: return {E::RotateIn, 0};
        case 22: return {E::RotateOut, 1};
        case 23: return {E::RotateIn, 1};
        case 24: return {E::BlockDissolve};
        case 25: return {E::RotateY, 0};
        case 26: return {E::RotateY, 1};
        case 28: return {E::RotateX, 1};
        case 29: return {E::RotateX, 0};
        case 31: return {E::CrossFadeUneune};
        case 34: return {E::PolyExplosion};
        case 35: return {E::CrossFadeNoize};
        case 36: return {E::TurnPage};
        case 37: return {E::CrossFadeSepiaNoize};
        case 39: return {E::CrossFadeUneuneY, 0, 1};
        case 40: return {E::LineBlur};
        case 41: return {E::ColumnBlur};
        case 43: return {E::StretchLR, 0};
        case 44: return {E::StretchLR, 1};
        case 45: return {E::CrossFadeLR};
        case 46: return {E::CrossFadeRL};
        case 47: return {E::PixelExplosion};
        case 48: return {E::ZoomInCrossFade};
        case 49: return {E::PixelFall};
        case 50: return {E::FadeOutBlur};
        case 51: return {E::CrossFadeBlur};
        case 53: return {E::CrossFade};
        case 54: return {E::CrossFadeUneuneY, 1, 1};
        case 55: return {E::CrossFadeUneuneY, 2, 1};
        case 56: return {E::CrossFadeUneuneY, 3, 1};
        case 57: return {E::CrossFadeUneuneY, 0, 0};
        case 58: return {E::CrossFadeUneuneY, 1, 0};
        case 59: return {E::CrossFadeUneuneY, 2, 0};
        case 60: return {E::CrossFadeUneuneY, 3, 0};
        default: return {type >= 1 && type <= 60 ? E::CrossFade : E::None};
    }
}

std::unique_ptr<CTransitionType> MakeEffect(const TypeEntry& e, TransitionContext* c, ISurfaceFactory* f) {
    using E = Effect;
    CTransitionType* t = nullptr;
    switch (e.effect) {
        case E::CrossFade: t = new (std::nothrow) CTransitionCrossFade(c, f); break;
        case E::CrossFadeMosaic: t = new (std::nothrow) CTransitionCrossFadeMosaic(c, f); break;
        case E::BlindTB: t = new (std::nothrow) CTransitionBlindTB(c, f); break;
        case E::BlindLR: t = new (std::nothrow) CTransitionBlindLR(c, f); break;
        case E::BlindTBLR: t = new (std::nothrow) CTransitionBlindTBLR(c, f); break;
        case E::CrossFadeTB: t = new (std::nothrow) CTransitionCrossFadeTB(c, f); break;
        case E::CrossFadeBT: t = new (std::nothrow) CTransitionCrossFadeBT(c, f); break;
        case E::CrossFadeLR: t = new (std::nothrow) CTransitionCrossFadeLR(c, f); break;
        case E::CrossFadeRL: t = new (std::nothrow) CTransitionCrossFadeRL(c, f); break;
        case E::ZoomStar: t = new (std::nothrow) CTransitionZoomStar(c, f, e.a, e.b); break;
        case E::RotateOut: t = new (std::nothrow) CTransitionRotateOut(c, f, e.a); break;
        case E::RotateIn: t = new (std::nothrow) CTransitionRotateIn(c, f, e.a); break;
        case E::BlockDissolve: t = new (std::nothrow) CTransitionBlockDissolve(c, f); break;
        case E::RotateY: t = new (std::nothrow) CTransitionRotateY(c, f, e.a); break;
        case E::RotateX: t = new (std::nothrow) CTransitionRotateX(c, f, e.a); break;
        case E::StretchLR: t = new (std::nothrow) CTransitionStretchLR(c, f, e.a); break;
        case E::TurnPage: t = new (std::nothrow) CTransitionTurnPage(c, f); break;
        case E::ZoomInCrossFade: t = new (std::nothrow) CTransitionZoomInCrossFade(c, f); break;
        case E::CrossFadeUneune: t = new (std::nothrow) CTransitionCrossFadeUneune(c, f); break;
        case E::CrossFadeUneuneY: t = new (std::nothrow) CTransitionCrossFadeUneuneY(c, f, e.a, e.b); break;
        case E::PolyExplosion: t = new (std::nothrow) CTransitionPolyExplosion(c, f); break;
        case E::CrossFadeNoize: t = new (std::nothrow) CTransitionCrossFadeNoize(c, f); break;
        case E::CrossFadeSepiaNoize: t = new (std::nothrow) CTransitionCrossFadeSepiaNoize(c, f); break;
        case E::LineBlur: t = new (std::nothrow) CTransitionLineBlur(c, f); break;
        case E::ColumnBlur: t = new (std::nothrow) CTransitionColumnBlur(c, f); break;
        case E::PixelExplosion: t = new (std::nothrow) CTransitionPixelExplosion(c, f); break;
        case E::PixelFall: t = new (std::nothrow) CTransitionPixelFall(c, f); break;
        case E::FadeOutBlur: t = new (std::nothrow) CTransitionFadeOutBlur(c, f); break;
        case E::CrossFadeBlur: t = new (std::nothrow) CTransitionCrossFadeBlur(c, f); break;
        default: break;
    }
    return std::unique_ptr<CTransitionType>(t);
}

}  // namespace viewtrans
