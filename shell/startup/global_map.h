#pragma once
#include "base/interface_map.h"

namespace startup {

using base::CreateInterfaceMap;
using base::DestroyInterfaceMap;
using base::RegisterGlobalInterface;

}  // namespace startup
