#pragma once
// The log viewer ("DPLogViewer"): its named pages exist in every run and take
// debug print, the machine's text output and the OutputLog library's text;
// its window is a debugger plug-in, offered in debug mode only.
#include "include/component_descriptor.h"

extern const ComponentDescriptor kDPLogViewerComponent;
