#pragma once
// The parts debugger plug-in "DPParts": its component, which makes the
// plug-in object at every build of the components; the debug host attaches
// it in debug mode and offers it in the debug plug-ins menu.
#include "include/component_descriptor.h"

extern const ComponentDescriptor kDPPartsComponent;
