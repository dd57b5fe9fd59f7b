/*
 * Starts the chosen back end on the mixer and, when that fails, puts the headless output in its
 * place, returning null only if that cannot start either.
 */
#include <cstdio>

#include "platform/audio/output.h"
#include "platform/services.h"

namespace platform::audio {

std::unique_ptr<AudioOutput> StartOutput(Mixer& mixer) {
    std::unique_ptr<AudioOutput> out = MakeChosenOutput();
    if (out->Start(mixer)) return out;
    std::fprintf(stderr, "moorvale: no audio device could be opened; sound runs on the null sink\n");
    out = MakeHeadlessOutput();
    return out->Start(mixer) ? std::move(out) : nullptr;
}

}  // namespace platform::audio
