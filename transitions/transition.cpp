/*
 * Runs one software transition at a time. Create drops the previous state, looks up the engines
 * and makes both pictures; Begin makes and initialises the effect for a type number; Update passes
 * it the target, the pictures and a clamped rate; End finishes it. The product table is built once
 * in New and stays through each Create, since effects reach it through the shared context.
 */
#include "transitions/transition.h"

#include <new>

#include "include/graph.h"
#include "transitions/dx_transition.h"
#include "transitions/type_table.h"

namespace viewtrans {

// Entry [i][j] is i * j / 255 rounded to nearest in integers: 1 * 128 gives (256 + 255) / 510 = 1,
// while 1 * 127 gives 509 / 510 = 0.
bool BuildProductTable(Array2D<uint8_t>& table) {
    if (!table.Allocate(256, 256)) return false;
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) table[i][j] = uint8_t((i * j * 2 + 255) / 510);
    return true;
}

bool CTransitionType::Init(int, int) { return true; }
bool CTransitionType::Finish() { return true; }

CTransition* CTransition::New() {
    CTransition* t = new (std::nothrow) CTransition();
    if (t && !BuildProductTable(t->context_.product)) {
        t->Release();
        return nullptr;
    }
    return t;
}

CTransition::~CTransition() {
    TearDown();
    context_.product.Release();
}

void CTransition::TearDown() {
    // End keeps the effect when Finish refuses, so the effect and the flag are cleared again below
    // whatever it answers.
    End();
    effect_.reset();
    running_ = false;
    SafeRelease(after_);
    SafeRelease(before_);
    // The engine singletons were taken without a reference.
    context_.graph = nullptr;
    factory_ = nullptr;
    width_ = height_ = 0;
}

bool CTransition::Create(int width, int height) {
    TearDown();
    ISurfaceFactory* factory = surfacefactory::GetInterface(IID_SurfaceFactoryShared);
    IGraph3* graph = graph::GetInterface(IID_Graph2);
    if (!factory || !graph) return false;
    if (!OutsideSurfaceSizeFits(width, height)) return false;
    factory_ = factory;
    context_.graph = graph;
    before_ = factory->CreatePixelOnly(width, height, 32);
    if (!before_) return false;
    after_ = factory->CreatePixelOnly(width, height, 32);
    if (!after_) return false;
    width_ = width;
    height_ = height;
    return true;
}

bool CTransition::Begin(int type) {
    if (running_ || effect_) return false;
    std::unique_ptr<CTransitionType> effect = MakeEffect(SoftwareEffectOf(type), &context_, factory_);
    // A refused effect dies with this local pointer, and the object stays ready for another Begin.
    if (!effect || !effect->Init(width_, height_)) return false;
    effect_ = std::move(effect);
    running_ = true;
    return true;
}

bool CTransition::End() {
    if (!running_) return false;
    if (effect_ && !effect_->Finish()) return false;
    effect_.reset();
    running_ = false;
    return true;
}

float ClampRate(float rate) {
    // The negated comparison catches NaN as well as negative rates.
    if (!(rate >= 0.0f)) return 0.0f;
    return rate > 1.0f ? 1.0f : rate;
}

bool CTransition::Update(ISurface* target, float rate) {
    if (!running_ || !effect_) return false;
    // The effects neither clip nor check: a target of another size or without
    // pixels would be written out of bounds.
    if (!target || !target->HasPixel() || target->GetBitsPerPixel() != 32 || target->GetWidth() != width_ ||
        target->GetHeight() != height_)
        return false;
    return effect_->Draw(target, before_, after_, ClampRate(rate));
}

IInterface* CreateInterface(const InterfaceID& id) {
    if (IsEqualInterfaceID(id, IID_ViewTransition)) return static_cast<IViewTransition*>(CTransition::New());
    if (IsEqualInterfaceID(id, IID_ViewTransitionD3D9))
        return static_cast<IViewTransitionD3D9*>(CDXTransition::New());
    return nullptr;
}

}  // namespace viewtrans
