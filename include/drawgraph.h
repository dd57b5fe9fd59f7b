#pragma once
// The component "DrawGraph": the built-in draw plug-in and the script library
// through which scripts draw into sprite surfaces.
#include "include/drawplugin.h"
#include "include/native.h"

namespace drawgraph {
bool CreateComponent();   // (re)creates the one plug-in object; always true
void DestroyComponent();  // frees it whatever its count
// The plug-in for the IDrawPlugin identifier, not AddRef'd; null otherwise.
IDrawPlugin* GetInterface(const InterfaceID& id);
// The script function of that exact name, or null.
const NativeFunction* LookupNativeFunction(const char* name);
}  // namespace drawgraph
