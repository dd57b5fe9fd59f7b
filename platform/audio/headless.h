#pragma once
// The headless back end's null sink: it takes the mixer's frames at the real
// pace on its own thread, or only when a test steps it, and records what it took.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/output.h"

namespace platform::audio {

class NullSink final : public AudioOutput {
public:
    enum class Pace { RealTime, Stepped };
    explicit NullSink(Pace pace = Pace::RealTime, size_t recordLimitFrames = 0);
    ~NullSink() override;

    bool Start(Mixer& mixer) override;
    void Stop() override;
    const char* Name() const override { return "null"; }

    // Stepped sinks: mixes `frames` frames now, on the caller's thread.
    void Step(size_t frames);
    // The recorded frames (interleaved left, right), at most the record limit.
    std::vector<int16_t> Recorded();
    void ClearRecorded();
    uint64_t FramesTaken();
    // Writes what was recorded to `path` as a 16-bit stereo WAVE file when the sink goes.
    void WriteRecordingAtEnd(std::string path) { recordFile_ = std::move(path); }

private:
    void Take(size_t frames);
    void Run();
    void WriteRecording();

    const Pace pace_;
    const size_t recordLimit_;
    Mixer* mixer_ = nullptr;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
    std::vector<int16_t> scratch_;
    std::vector<int16_t> recorded_;
    uint64_t taken_ = 0;
    std::string recordFile_;
};

}  // namespace platform::audio
