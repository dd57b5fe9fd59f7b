#pragma once
// The GUI parts engine component "FennaGUIEngine": numbered screen parts drawn
// through the sprite engine.
#include "include/component_descriptor.h"
#include "include/native.h"

namespace fenna {
// Releases the engine object when there is one and makes a new one.
bool CreateComponent();
void DestroyComponent();
}  // namespace fenna

extern const ComponentDescriptor kFennaGUIEngineComponent;
extern const NativeLibrary kFennaGUIEngineLibrary;
