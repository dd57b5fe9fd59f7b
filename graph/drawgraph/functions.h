#pragma once
// The DrawGraph script library's function table.
#include <span>

#include "include/native.h"

namespace drawgraph {
// Every function of the library in the order of its name table.
std::span<const NativeFunction> Functions();
}  // namespace drawgraph
