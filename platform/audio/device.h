#pragma once
// The software sound device: an IDirectSound whose buffers are mixed by
// platform::audio::Mixer and played through the process's audio output.
#include <memory>

#include "include/dsound.h"
#include "platform/audio/output.h"

namespace platform::audio {

// A new device object, not initialised: Initialize (default device) opens the output.
dsound::Result CreateDirectSound(dsound::IDirectSound** device);
// A device already initialised over the given output (tests: a stepped null sink).
dsound::Result CreateDirectSoundOn(std::unique_ptr<AudioOutput> output, dsound::IDirectSound** device);

// Format checks as the device makes them when a buffer is created.
dsound::Result CheckSecondaryFormat(const dsound::WaveFormat& f);

}  // namespace platform::audio
