#pragma once
// The ZCXLoader component: compressed tables kept for the whole run.
#include "include/component_descriptor.h"
#include "include/native.h"

namespace zcxloader {
bool CreateComponent();   // an empty table list replaces the old one
void DestroyComponent();  // frees every table
}  // namespace zcxloader

// The component "ZCXLoader" and its script library.
extern const ComponentDescriptor kZCXLoaderComponent;
extern const NativeLibrary kZCXLoaderLibrary;
