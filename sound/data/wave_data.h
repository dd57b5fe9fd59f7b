#pragma once
// Recognising a sound effect held in memory: Ogg Vorbis (decoded whole) or
// RIFF WAVE with PCM samples, in the one chunk order the data comes in.
#include <cstddef>
#include <cstdint>

#include "include/dsound.h"
#include "include/imemory.h"
#include "include/ref.h"
#include "sound/data/sound_data.h"

namespace pelko {

struct WaveView {
    dsound::WaveFormat format;
    const uint8_t* pcm = nullptr;
    uint32_t size = 0;
};

// RIFF, WAVE, "fmt " (16 bytes or more), an optional "fact", then "data".
// The data size is cut to the bytes the block holds. The format tag is not
// checked here.
bool ParseWave(const uint8_t* data, size_t size, WaveView* out);

struct RecognizedSound {
    dsound::WaveFormat format;
    const uint8_t* pcm = nullptr;
    uint32_t size = 0;
    Ref<IMemory> decoded;  // holds decoded Ogg PCM until the caller has copied it
};

// Ogg through the decoder, else PCM WAVE. A WAVE with another format tag
// fails, the first time in the process with the compressed-WAVE box.
bool RecognizeSoundData(const uint8_t* data, size_t size, ISoundDecoder* decoder, RecognizedSound* out);

// Tests: the compressed-WAVE box shows again.
void ResetCompressedWaveNotice();

}  // namespace pelko
