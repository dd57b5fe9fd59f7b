#pragma once
// A view for transition tests: the engine singletons, a transition object of
// the view's size with distinct patterns in its two pictures, and a target.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "include/graph.h"
#include "include/surface.h"
#include "include/view_transition.h"
#include "transitions/random.h"
#include "transitions/transition.h"

namespace viewtrans::testing {

struct Engines {
    Engines() {
        surfacefactory::CreateComponent();
        graph::CreateComponent();
        graph::GetInterface(IID_Graph3)->Init();
    }
    ~Engines() {
        graph::DestroyComponent();
        surfacefactory::DestroyComponent();
    }
};

inline ISurfaceFactory* Factory() { return surfacefactory::GetInterface(IID_SurfaceFactoryShared); }

// Distinct colours per pixel and picture, alpha bytes set so that writes to
// them show.
inline void Pattern(ISurface* s, int seed) {
    for (int y = 0; y < s->GetHeight(); ++y)
        for (int x = 0; x < s->GetWidth(); ++x) {
            uint8_t* p = s->GetPixelAddress(x, y);
            p[0] = uint8_t(x * 3 + seed * 71);
            p[1] = uint8_t(y * 5 + seed * 29);
            p[2] = uint8_t((x ^ y) + seed * 113);
            p[3] = uint8_t(0xA0 + seed);
        }
}

// Pixels of a surface, row by row, without padding.
inline std::vector<uint8_t> Pixels(ISurface* s) {
    std::vector<uint8_t> v;
    for (int y = 0; y < s->GetHeight(); ++y) {
        const uint8_t* p = s->GetPixelAddress(0, y);
        v.insert(v.end(), p, p + 4 * s->GetWidth());
    }
    return v;
}

// Colour bytes only (the effects never write alpha).
inline std::vector<uint8_t> Colour(ISurface* s) {
    std::vector<uint8_t> v;
    for (int y = 0; y < s->GetHeight(); ++y)
        for (int x = 0; x < s->GetWidth(); ++x) {
            const uint8_t* p = s->GetPixelAddress(x, y);
            v.insert(v.end(), p, p + 3);
        }
    return v;
}

class View {
public:
    View(int w, int h) : w_(w), h_(h) {
        t_ = static_cast<CTransition*>(static_cast<IViewTransition*>(CreateInterface(IID_ViewTransition)));
        EXPECT_TRUE(t_->Create(w, h));
        Pattern(t_->GetAfterSurface(), 1);   // O
        Pattern(t_->GetBeforeSurface(), 2);  // N
        target_ = Factory()->CreatePixelOnly(w, h, 32);
        Pattern(target_, 3);
    }
    ~View() {
        target_->Release();
        t_->Release();
    }
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    CTransition* T() { return t_; }
    ISurface* D() { return target_; }
    ISurface* O() { return t_->GetAfterSurface(); }
    ISurface* N() { return t_->GetBeforeSurface(); }
    int W() const { return w_; }
    int H() const { return h_; }
    const uint8_t* Px(ISurface* s, int x, int y) { return s->GetPixelAddress(x, y); }
    bool Same(int x, int y, ISurface* s) { return std::memcmp(Px(D(), x, y), Px(s, x, y), 3) == 0; }
    // One frame of a type at a rate, the random generator reset first.
    bool Frame(int type, float rate) {
        ResetRandom();
        if (!t_->Begin(type)) return false;
        const bool ok = t_->Update(target_, rate);
        t_->End();
        return ok;
    }

private:
    int w_, h_;
    CTransition* t_;
    ISurface* target_;
};

}  // namespace viewtrans::testing
