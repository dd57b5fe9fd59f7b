#pragma once
// Identifiers of components not built yet that the component supplier
// already lists; each moves to its component's header when it is built.
#include "include/guid.h"

inline constexpr InterfaceID IID_DrawD3DPluginManager = MakeID("{E8E1172B-49C5-4DF7-8527-D0F140E344EE}");
