#pragma once
// The log window component "BriselLogViewer": the script's own log window,
// in every run, and its script library of the same name.
#include "include/component_descriptor.h"
#include "include/native.h"

extern const ComponentDescriptor kBriselLogViewerComponent;
extern const NativeLibrary kBriselLogViewerLibrary;
