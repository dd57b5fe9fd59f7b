#pragma once
// What every effect shares: the transition's context (the pixel engine and
// the rounded product table) and the abstract effect.
#include <cstdint>

#include "include/graph.h"
#include "include/surface.h"
#include "transitions/geometry.h"

namespace viewtrans {

struct TransitionContext {
    IGraph3* graph = nullptr;
    // [i][j] = floor(i * j / 255 + 0.5): row r scales a channel by r / 255.
    Array2D<uint8_t> product;
};

// Fills a 256 x 256 product table; false when memory runs out.
bool BuildProductTable(Array2D<uint8_t>& table);

class CTransitionType {
public:
    CTransitionType(TransitionContext* context, ISurfaceFactory* factory) : context_(context), factory_(factory) {}
    virtual ~CTransitionType() = default;
    virtual bool Init(int width, int height);
    virtual bool Finish();
    // Rate 0 shows after, rate 1 before (each effect tells its exceptions).
    // The surfaces all have the created size; rate lies in 0..1.
    virtual bool Draw(ISurface* dst, ISurface* before, ISurface* after, float rate) = 0;

protected:
    IGraph3* Graph() const { return context_->graph; }
    const uint8_t* Row(int level) const { return context_->product[level]; }

    TransitionContext* context_;
    ISurfaceFactory* factory_;
};

}  // namespace viewtrans
