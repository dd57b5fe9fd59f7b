/*
 * Declares the software transitions, each a subclass of CTransitionType whose Draw composes one
 * frame in dst from two pictures at a given rate. Most need nothing between frames and are stamped
 * out by macros; others prepare tables or sizes in Init, read them in Draw and may drop them in
 * Finish, so Init has to succeed first. Mind the parameter names: explosion.cpp, with the same
 * Draw signature, takes before as the picture coming in and after as the one leaving. Variants
 * such as side, direction and flip are fixed at construction.
 */
#pragma once
// The software effects, one class each, as the type table makes them.
#include <cstdint>
#include <vector>

#include "transitions/transition_type.h"

namespace viewtrans {

// Overrides Draw alone, so Init and Finish stay those of CTransitionType. The body ends without a
// semicolon, which the line using the macro supplies.
#define VIEWTRANS_EFFECT(Name)                                                            \
    class Name : public CTransitionType {                                                 \
    public:                                                                               \
        using CTransitionType::CTransitionType;                                           \
        bool Draw(ISurface* dst, ISurface* before, ISurface* after, float rate) override; \
    }

// Cross-fades.
VIEWTRANS_EFFECT(CTransitionCrossFade);
VIEWTRANS_EFFECT(CTransitionCrossFadeTB);
VIEWTRANS_EFFECT(CTransitionCrossFadeBT);
VIEWTRANS_EFFECT(CTransitionCrossFadeMosaic);

// The stored-size effects keep the size Init was given.
class CSizedTransition : public CTransitionType {
public:
    using CTransitionType::CTransitionType;
    // Accepts any size, zero included, and cannot fail, so a Draw that divides by the size has to
    // guard itself.
    bool Init(int width, int height) override {
        width_ = width;
        height_ = height;
        return true;
    }

protected:
    // Zero until the first Init; nothing here resets them at Finish, so the last size stays until
    // the next Init.
    int width_ = 0, height_ = 0;
};

// Same shape as VIEWTRANS_EFFECT, but the base supplies width_ and height_, so Draw can use the
// size given to Init.
#define VIEWTRANS_SIZED_EFFECT(Name)                                                      \
    class Name : public CSizedTransition {                                                \
    public:                                                                               \
        using CSizedTransition::CSizedTransition;                                         \
        bool Draw(ISurface* dst, ISurface* before, ISurface* after, float rate) override; \
    }

VIEWTRANS_SIZED_EFFECT(CTransitionCrossFadeLR);
VIEWTRANS_SIZED_EFFECT(CTransitionCrossFadeRL);
VIEWTRANS_SIZED_EFFECT(CTransitionZoomInCrossFade);

// Switches 16 x 16 blocks at random moments. Block (bx, by) turns new once its level is below the
// rate scaled to 255: at 0.5 that is 127, so level 126 shows the new picture and 127 still the old
// one.
class CTransitionBlockDissolve : public CTransitionType {
public:
    using CTransitionType::CTransitionType;
    bool Init(int width, int height) override;
    bool Finish() override;
    bool Draw(ISurface* dst, ISurface* before, ISurface* after, float rate) override;
    // Returns the live table by reference, so the result must not outlive the effect.
    const Array2D<uint8_t>& Levels() const { return levels_; }

private:
    // Indexed row first, as levels_[by][bx].
    Array2D<uint8_t> levels_;
};

// Blinds, stretch and page turn.
VIEWTRANS_EFFECT(CTransitionBlindLR);
VIEWTRANS_EFFECT(CTransitionBlindTB);
VIEWTRANS_EFFECT(CTransitionBlindTBLR);
VIEWTRANS_EFFECT(CTransitionTurnPage);

class CTransitionStretchLR : public CTransitionType {
public:
    CTransitionStretchLR(TransitionContext* c, ISurfaceFactory* f, uint8_t side) : CTransitionType(c, f), side_(side) {}
    bool Draw(ISurface* dst, ISurface* before, ISurface* after, float rate) override;

private:
    uint8_t side_;  // 0: the new picture comes in from the left, 1: from the right
};

// Rotations, flips and the star.
class CTransitionRotateOut : public CTransitionType {
public:
    CTransitionRotateOut(TransitionContext* c, ISurfaceFactory* f, uint8_t direction)
        : CTransitionType(c, f), direction_(direction) {}
    bool Draw(ISurface* dst, ISurface* before, ISurface* after, float rate) override;

private:
    uint8_t direction_;
};

class CTransitionRotateIn : public CTransitionType {
public:
    CTransitionRotateIn(TransitionContext* c, ISurfaceFactory* f, uint8_t direction)
        : CTransitionType(c, f), direction_(direction) {}
    bool Draw(ISurface* dst, ISurface* before, ISurface* after, float rate) override;

private:
    uint8_t direction_;
};

class CTransitionRotateX : public CTransitionType {
public:
    CTransitionRotateX(TransitionContext* c, ISurfaceFactory* f, uint8_t flip) : CTransitionType(c, f), flip_(flip) {}
    bool Draw(ISurface* dst, ISurface* before, ISurface* after, float rate) override;

private:
    uint8_t flip_;
};

class CTransitionRotateY : public CTransitionType {
public:
    CTransitionRotateY(TransitionContext* c, ISurfaceFactory* f, uint8_t flip) : CTransitionType(c, f), flip_(flip) {}
    bool Draw(ISurface* dst, ISurface* before, ISurface* after, float rate) override;

private:
    uint8_t flip_;
};

class CTransitionZoomStar : public CTransitionType {
public:
    // closing and sixPoints are both uint8_t, so swapped arguments would compile without a word.
    CTransitionZoomStar(TransitionContext* c, ISurfaceFactory* f, uint8_t closing, uint8_t sixPoints)
        : CTransitionType(c, f), closing_(closing), six_(sixPoints) {}
    bool Init(int width, int height) override;
    bool Finish() override;
    bool Draw(ISurface* dst, ISurface* before, ISurface* after, float rate) override;

    struct Run {
        int start, length;
    };
    const std::vector<std::vector<Run>>& Spans() const { return spans_; }
    // The reach for a view: the radius at which the star covers it.
    static float Reach(int width, int height, bool sixPoints);

private:
    void AddTriangle(Vec2 a, Vec2 b, Vec2 c, int width, int height);
    uint8_t closing_, six_;
    // Lists of start and length runs, kept as a member and so available from one frame to the
    // next.
    std::vector<std::vector<Run>> spans_;
};

#undef VIEWTRANS_EFFECT
#undef VIEWTRANS_SIZED_EFFECT

}  // namespace viewtrans
