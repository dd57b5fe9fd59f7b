/*
 * Keeps the timer in an atomic pointer, so it can be replaced while other threads read the clock.
 */
#include "sound/common/sound_clock.h"

#include <atomic>

namespace pelko {

namespace {
std::atomic<ITimer*> g_timer{nullptr};
}

void SetSoundTimer(ITimer* timer) { g_timer.store(timer); }

uint32_t SoundClock() {
    // Loaded once, so the null test and the call use the same pointer.
    ITimer* t = g_timer.load();
    return t ? t->Get() : 0;
}

}  // namespace pelko
