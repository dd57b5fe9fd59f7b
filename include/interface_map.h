#pragma once
// The process-wide map through which components find the main system.
#include "include/guid.h"

// The object registered under the identifier (not counted), or null.
void* GetGlobalInterface(const InterfaceID& id);
