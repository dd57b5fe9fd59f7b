#pragma once
#include <SDL.h>

namespace platform {
// Starts SDL's video part once, for services that need it before (or
// without) a window: clipboard, message boxes.
bool EnsureSdlVideo();

// SDL_ShowMessageBox, whose forked helper (SDL shows X boxes from a child
// that never execs) ends when this process ends.
int ShowSdlMessageBox(const SDL_MessageBoxData* data, int* pressed);
// How many boxes have opened so far: the window layer counts the focus that
// goes to one of them as staying among the program's own windows.
unsigned long OwnBoxesShown();
}  // namespace platform
