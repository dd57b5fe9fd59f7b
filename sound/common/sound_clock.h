#pragma once
// The sound clock: the main system's timer taken at engine start, read by
// the script's thread and by every play, fade and stream thread.
#include <cstdint>

#include "include/window_services.h"

namespace pelko {

// Null: the clock reads 0. The timer must be safe to read from any thread.
void SetSoundTimer(ITimer* timer);
uint32_t SoundClock();

}  // namespace pelko
