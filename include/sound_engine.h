#pragma once
// The sound engine component "PelkoSoundEngine" and its script library, and
// the calls the GUI parts engine makes on the engine's sound side (part
// sounds, motion sounds, Flash sounds). Each call starts the engine when it
// has not started yet and answers false (or 0, or null) when it cannot run.
#include <cstdint>

#include "include/component_descriptor.h"
#include "include/music.h"
#include "include/native.h"

namespace pelko {

bool CreateComponent();   // a new engine, not started, in place of an old one
void DestroyComponent();  // shuts the engine down and frees it
const NativeFunction* GetFunction(const char* name);

// The sound side, by sound channel number (channels of 0 or less hold nothing).
bool SoundInit();
bool SoundPrepare(int32_t channel, int32_t number);
bool SoundPrepareFromMemory(int32_t channel, const uint8_t* data, int32_t size);
bool SoundUnprepare(int32_t channel);
bool SoundPlay(int32_t channel);
bool SoundFade(int32_t channel, int32_t duration, int32_t volume, bool stopAfter);
int32_t SoundGetTimeLength(int32_t channel);
// The channel's effect buffer (Stop, IsPlaying, its facets), or null when the channel was never made.
IMusic* SoundChannel(int32_t channel);

}  // namespace pelko

extern const ComponentDescriptor kPelkoSoundEngineComponent;
extern const NativeLibrary kPelkoSoundEngineLibrary;
