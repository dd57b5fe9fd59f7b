#pragma once
// Where the mixed sound goes: an output pulls 44,100 Hz 16-bit stereo frames
// from the mixer on a thread of its own. Two back ends: SDL audio and the
// null sink of the headless back end (headless.h).
#include <memory>

namespace platform::audio {

class Mixer;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts pulling from the mixer; false when the device cannot be opened.
    virtual bool Start(Mixer& mixer) = 0;
    // Stops pulling; when it returns the mixer is no longer called.
    virtual void Stop() = 0;
    virtual const char* Name() const = 0;
};

std::unique_ptr<AudioOutput> MakeSdlOutput();
std::unique_ptr<AudioOutput> MakeHeadlessOutput();

// The process's output, started: the back end chosen at start, or the null
// sink when the SDL device cannot be opened (the sound system runs on, silent).
std::unique_ptr<AudioOutput> StartOutput(Mixer& mixer);

}  // namespace platform::audio
