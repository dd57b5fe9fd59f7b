#pragma once
// The variable watch: the debugger plug-in "DPVariable".
#include "include/component_descriptor.h"

extern const ComponentDescriptor kDPVariableComponent;
