/*
 * Passes each call on to the service that Display() returns; only a null mode list is refused
 * here, before any back end writes through it.
 */
#include "platform/display/display.h"

#include "platform/services.h"

namespace platform::display {

bool ListModes(std::vector<Mode>* out) { return out && Display().ListModes(out); }
Mode DesktopMode() { return Display().DesktopMode(); }
bool SetMode(const Mode& m) { return Display().SetMode(m); }
bool RestoreMode() { return Display().RestoreMode(); }
bool ChangedMode(Mode* m) { return Display().ChangedMode(m); }

}  // namespace platform::display
