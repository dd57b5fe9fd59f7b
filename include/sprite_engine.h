#pragma once
// The sprite engine component "DravelSpriteEngine" and the software screen
// transition it drives.
#include <cstdint>

#include "include/component_descriptor.h"
#include "include/guid.h"
#include "include/interface.h"
#include "include/surface.h"

// The software transition between the previous and the current view.
class IViewTransition : public IInterface {
public:
    virtual bool Create(int width, int height) = 0;
    virtual bool Begin(int type) = 0;
    virtual bool End() = 0;
    virtual bool Update(ISurface* target, float rate) = 0;
    virtual ISurface* GetBeforeSurface() = 0;  // shown at rate 1; not AddRef'd
    virtual ISurface* GetAfterSurface() = 0;   // shown at rate 0; not AddRef'd
protected:
    ~IViewTransition() = default;
};
inline constexpr InterfaceID IID_ViewTransition = MakeID("{85BFAE84-B7D8-4E37-8827-577EDC6633A4}");

namespace dravel {
class CPLAX;
// Registry start-up: releases the current engine object and makes a new one.
bool CreateComponent();
void DestroyComponent();
// The current engine object, null before CreateComponent and after DestroyComponent.
CPLAX* CurrentEngine();
// The transitions component's creator ({85BFAE84-...} gives a new software
// transition). While no transitions component is part of the program the
// renderer runs without one: transition frames then draw nothing.
void SetViewTransitionSource(IInterface* (*create)(const InterfaceID& id));
}  // namespace dravel

extern const ComponentDescriptor kDravelSpriteEngineComponent;
