#pragma once
// The source debugger ("DPAnalysis"): a debugger plug-in, offered in debug
// mode from the plug-ins menu of the main window.
#include "include/component_descriptor.h"

extern const ComponentDescriptor kDPAnalysisComponent;
