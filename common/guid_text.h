#pragma once
#include <string>

#include "include/guid.h"

// The braced upper-case text form, for messages and dumps.
std::string InterfaceIDToText(const InterfaceID& id);
