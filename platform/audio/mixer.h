#pragma once
// The software mixer behind the sound device: every playing voice is read at
// its own rate, resampled linearly to 44,100 Hz, scaled by its volume and pan,
// summed and saturated into 16-bit stereo. The output back end calls Mix from
// its own thread; everything else may be called from any thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "include/dsound.h"

namespace platform::audio {

inline constexpr uint32_t kOutputRate = 44100;
inline constexpr int kOutputChannels = 2;

// Linear gain of a volume in hundredths of a decibel; DSBVOLUME_MIN is exact silence.
float VolumeToGain(int32_t volume);
// Left and right gains of a pan; the far side of DSBPAN_LEFT or DSBPAN_RIGHT is exact silence.
void PanToGains(int32_t pan, float* left, float* right);

// Whether the program's window has the focus. Buffers made without global
// focus keep playing while it is lost, but are not heard. True until a
// window says otherwise.
void SetProgramFocus(bool focused);
bool ProgramFocus();

// One buffer's sound as the mixer sees it. Its lock guards everything below;
// `active` mirrors `playing` for the mixer's list.
struct Voice {
    std::mutex lock;
    // Format, fixed when made.
    uint32_t channels = 2;
    uint32_t bits = 16;
    uint32_t blockAlign = 4;
    uint32_t frames = 0;
    std::vector<uint8_t> data;
    // Play state.
    bool playing = false;
    bool looping = false;
    uint64_t position = 0;  // frames, 32.32 fixed point
    uint32_t rate = kOutputRate;
    float gainLeft = 1.0f, gainRight = 1.0f;
    // Heard while the program has lost the focus (DSBCAPS_GLOBALFOCUS); fixed when made.
    bool globalFocus = false;
    dsound::INotifySignal* stopSignal = nullptr;
    std::atomic<bool> active{false};
    bool listed = false;  // guarded by the mixer's list lock
};

class Mixer {
public:
    Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // A voice that starts playing joins the mix (again); it leaves on its own once stopped.
    void Add(Voice* v);
    // Takes a voice out for good; when Remove returns the mixer no longer touches it.
    void Remove(Voice* v);

    // Writes `frames` stereo frames (interleaved, left first) and moves every
    // playing voice on by that much. No allocation while the voice count
    // stays within what the mixer has seen before.
    void Mix(int16_t* out, size_t frames);

    // Frames produced so far: the mixer's clock.
    uint64_t FramesMixed() const { return framesMixed_.load(std::memory_order_acquire); }
    size_t PlayingVoices();

private:
    static constexpr size_t kChunk = 512;
    void MixChunk(int16_t* out, size_t frames);

    std::mutex listLock_;
    std::vector<Voice*> voices_;
    std::atomic<uint64_t> framesMixed_{0};
};

}  // namespace platform::audio
