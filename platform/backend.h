#pragma once

namespace platform {

enum class Backend { Sdl, Headless };

// Chosen once per process from MOORVALE_PLATFORM ("headless" selects the headless back end).
Backend CurrentBackend();
bool IsHeadless();

}  // namespace platform
