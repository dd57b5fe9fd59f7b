/*
 * Reads MOORVALE_PLATFORM on the first call and keeps the answer; an unset or unknown value
 * selects Sdl.
 */
#include "platform/backend.h"

#include <cstdlib>
#include <cstring>

namespace platform {

Backend CurrentBackend() {
    static const Backend chosen = [] {
        const char* v = std::getenv("MOORVALE_PLATFORM");
        return v && std::strcmp(v, "headless") == 0 ? Backend::Headless : Backend::Sdl;
    }();
    return chosen;
}

}  // namespace platform
