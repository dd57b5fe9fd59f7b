#pragma once
// Where the developer tools keep a window's placement and their view values:
// the settings store (platform/settingsstore.h) under the tool's key, as
// number values "Left", "Top", "Width", "Height" and "Show" (the client area
// on the screen and SW_ state), and any other number by name.
#include <cstdint>
#include <string_view>

#include "platform/window/kit.h"

namespace platform::win {

bool SaveWindowPlacement(WindowHandle w, std::string_view key);
// False, with the window left as it is, when nothing is stored or the values
// do not fit (a size past kMaxClientSide, a place off every screen).
bool RestoreWindowPlacement(WindowHandle w, std::string_view key);
bool SaveViewValue(std::string_view key, std::string_view name, uint32_t value);
uint32_t LoadViewValue(std::string_view key, std::string_view name, uint32_t fallback);

}  // namespace platform::win
