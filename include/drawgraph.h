#pragma once
// The component "DrawGraph": the built-in draw plug-in and the script library
// through which scripts draw into sprite surfaces.
#include "include/component_descriptor.h"
#include "include/drawplugin.h"
#include "include/native.h"

namespace drawgraph {
bool CreateComponent();   // (re)creates the one plug-in object; always true
void DestroyComponent();  // frees it whatever its count
// The plug-in for the IDrawPlugin identifier, not AddRef'd; null otherwise.
IDrawPlugin* GetInterface(const InterfaceID& id);
}  // namespace drawgraph

// The component "DrawGraph" and its script library.
extern const ComponentDescriptor kDrawGraphComponent;
extern const NativeLibrary kDrawGraphLibrary;
