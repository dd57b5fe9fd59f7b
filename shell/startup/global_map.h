#pragma once
#include "include/interface_map.h"

namespace startup {

// Destroys any map and creates an empty one; always true.
bool CreateInterfaceMap();
void DestroyInterfaceMap();
// The entry's value slot, inserted null when absent; fails when there is no map.
void** RegisterGlobalInterface(const InterfaceID& id);

}  // namespace startup
