#pragma once
// The sprite engine component "DravelSpriteEngine" and the software screen
// transition it drives.
#include <cstdint>

#include "include/component_descriptor.h"
#include "include/guid.h"
#include "include/interface.h"
#include "include/surface.h"
#include "include/view_transition.h"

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
