#pragma once

namespace platform {

enum class Backend { Sdl, Headless };

// Chosen once per process from MOORVALE_PLATFORM ("headless" selects the headless back end).
// Only platform/services.cpp asks: every service's back end is chosen there.
Backend CurrentBackend();

}  // namespace platform
