#pragma once
// The process-wide interface map: the main system registers itself here and
// every component and library finds it through GetGlobalInterface
// (include/interface_map.h), without knowing the shell.
#include "include/interface_map.h"

namespace base {

// Destroys any map and creates an empty one; always true.
bool CreateInterfaceMap();
void DestroyInterfaceMap();
// The entry's value slot, inserted null when absent; fails when there is no map.
void** RegisterGlobalInterface(const InterfaceID& id);

}  // namespace base
