#pragma once
// Effects that run the cross-fade through a filter: blurs, noise in grey or
// sepia, and two wave distortions.
#include <cstdint>
#include <vector>

#include "transitions/transition_type.h"

namespace viewtrans {

// Holds work surfaces of the Init size, made by the surface factory.
template <int Count>
class CWorkSurfaceTransition : public CTransitionType {
public:
    using CTransitionType::CTransitionType;
    ~CWorkSurfaceTransition() override { CWorkSurfaceTransition::Finish(); }
    bool Init(int width, int height) override;
    bool Finish() override;

protected:
    ISurface* work_[Count] = {};
    int width_ = 0, height_ = 0;
};

// The blur radius of the line and column blurs at a rate: rising from 0 to
// w / 2 at the middle and back.
int LineBlurRadius(float rate, int width);

class CTransitionLineBlur : public CWorkSurfaceTransition<1> {
public:
    using CWorkSurfaceTransition::CWorkSurfaceTransition;
    bool Draw(ISurface* dst, ISurface* before, ISurface* after, float rate) override;
};

class CTransitionColumnBlur : public CWorkSurfaceTransition<1> {
public:
    using CWorkSurfaceTransition::CWorkSurfaceTransition;
    bool Draw(ISurface* dst, ISurface* before, ISurface* after, float rate) override;
};

class CTransitionFadeOutBlur : public CWorkSurfaceTransition<1> {
public:
    using CWorkSurfaceTransition::CWorkSurfaceTransition;
    bool Draw(ISurface* dst, ISurface* before, ISurface* after, float rate) override;
};

class CTransitionCrossFadeBlur : public CWorkSurfaceTransition<2> {
public:
    using CWorkSurfaceTransition::CWorkSurfaceTransition;
    bool Draw(ISurface* dst, ISurface* before, ISurface* after, float rate) override;
};

// A noise picture made at Init, laid over the cross-fade from a random offset.
class CNoiseTransition : public CWorkSurfaceTransition<1> {
public:
    using CWorkSurfaceTransition::CWorkSurfaceTransition;
    bool Draw(ISurface* dst, ISurface* before, ISurface* after, float rate) override;
    ISurface* Noise() const { return work_[0]; }
};

class CTransitionCrossFadeNoize : public CNoiseTransition {
public:
    using CNoiseTransition::CNoiseTransition;
    bool Init(int width, int height) override;
};

class CTransitionCrossFadeSepiaNoize : public CNoiseTransition {
public:
    using CNoiseTransition::CNoiseTransition;
    bool Init(int width, int height) override;
    struct Colour {
        uint8_t red, green, blue;
    };
    static Colour Sepia(int v);  // 0..255
};

class CTransitionCrossFadeUneune : public CTransitionType {
public:
    using CTransitionType::CTransitionType;
    bool Init(int width, int height) override;
    bool Draw(ISurface* dst, ISurface* before, ISurface* after, float rate) override;

private:
    std::vector<int> columnOffset_, rowOffset_;
    int width_ = 0, height_ = 0;
};

class CTransitionCrossFadeUneuneY : public CTransitionType {
public:
    // amplitude: 0..3 for 0.5, 0.25, 0.125 and 0.0625 of the width.
    CTransitionCrossFadeUneuneY(TransitionContext* c, ISurfaceFactory* f, uint8_t amplitude, uint8_t scrolling);
    bool Draw(ISurface* dst, ISurface* before, ISurface* after, float rate) override;
    float Amplitude() const { return amplitude_; }

private:
    void BlendRotated(ISurface* dst, int row, ISurface* src, int srcRow, int shift, int amount, int w);
    float amplitude_;
    uint8_t scrolling_;
};

}  // namespace viewtrans
