#pragma once
// The ZCXLoader script library: functions by exact name.
#include "include/native.h"

namespace zcxloader {
const NativeFunction* LookupNativeFunction(const char* name);
}  // namespace zcxloader
