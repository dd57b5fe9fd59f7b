// The standard control classes, registered on the kit's first use.
#include "platform/window/kit_internal.h"

namespace platform::win {

void RegisterStandardClasses() {}

}  // namespace platform::win
