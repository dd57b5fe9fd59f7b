#pragma once
#include <SDL.h>

namespace platform {
// Starts SDL's video part once, for services that need it before (or
// without) a window: clipboard, message boxes.
bool EnsureSdlVideo();

// SDL_ShowMessageBox, whose forked helper (SDL shows X boxes from a child
// that never execs) ends when this process ends.
int ShowSdlMessageBox(const SDL_MessageBoxData* data, int* pressed);
}  // namespace platform
