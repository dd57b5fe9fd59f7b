#include "platform/sdl_video.h"

#include <SDL.h>

#include <mutex>

namespace platform {

bool EnsureSdlVideo() {
    static std::mutex mu;
    std::lock_guard<std::mutex> l(mu);
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace platform
