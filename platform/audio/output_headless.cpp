/*
 * Pulls frames from the mixer without a sound device, optionally keeping them for a WAVE file. In
 * real time Start launches Run, which wakes about every 10 ms and takes what the clock says is
 * due; a stepped sink has no thread and moves only in Step. Both go through Take with lock_ held,
 * as it changes the scratch buffer, the recording and the frame count. The destructor stops the
 * thread first, then writes the file.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/audio/headless.h"
#include "platform/audio/mixer.h"

namespace platform::audio {

namespace {
constexpr size_t kMaxStep = 4096;
}

NullSink::NullSink(Pace pace, size_t recordLimitFrames) : pace_(pace), recordLimit_(recordLimitFrames) {
    scratch_.resize(2 * kMaxStep);
}

NullSink::~NullSink() {
    Stop();
    if (!recordFile_.empty()) WriteRecording();
}

void NullSink::WriteRecording() {
    std::vector<int16_t> pcm = Recorded();
    const uint32_t bytes = uint32_t(pcm.size() * 2);
    uint8_t head[44];
    auto put32 = [&](int at, uint32_t v) { for (int i = 0; i < 4; ++i) head[at + i] = uint8_t(v >> (8 * i)); };
    auto put16 = [&](int at, uint32_t v) { head[at] = uint8_t(v), head[at + 1] = uint8_t(v >> 8); };
    std::memcpy(head, "RIFF", 4);
    // The RIFF size leaves out the first 8 of the 44 header bytes, hence 36 plus the samples.
    put32(4, 36 + bytes);
    std::memcpy(head + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, kOutputRate);
    put32(28, kOutputRate * 4);
    put16(32, 4);
    put16(34, 16);
    std::memcpy(head + 36, "data", 4);
    put32(40, bytes);
    // Little-endian samples as the machine holds them (x86-64); written whole, then renamed.
    const std::string tmp = recordFile_ + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok = f && std::fwrite(head, 1, sizeof head, f) == sizeof head &&
              std::fwrite(pcm.data(), 1, bytes, f) == bytes;
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok || std::rename(tmp.c_str(), recordFile_.c_str()) != 0) {
        std::remove(tmp.c_str());
        std::fprintf(stderr, "moorvale: cannot write the sound recording %s\n", recordFile_.c_str());
    }
}

bool NullSink::Start(Mixer& mixer) {
    // The old thread must be gone before mixer_ and stopping_ are set, as they are written without
    // lock_ here.
    Stop();
    mixer_ = &mixer;
    stopping_ = false;
    if (pace_ == Pace::RealTime) thread_ = std::thread([this] { Run(); });
    return true;
}

void NullSink::Stop() {
    {
        std::lock_guard<std::mutex> g(lock_);
        // Set under the lock so that Run cannot test it and then sleep through the notify.
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined outside lock_, since Run needs that lock to wake and leave.
    if (thread_.joinable()) thread_.join();
}

void NullSink::Step(size_t frames) {
    std::lock_guard<std::mutex> g(lock_);
    if (!mixer_ || stopping_) return;
    Take(frames);
}

void NullSink::Take(size_t frames) {
    while (frames > 0) {
        const size_t n = std::min(frames, kMaxStep);
        mixer_->Mix(scratch_.data(), n);
        // Counted in samples: a limit of 100 frames is 200, so with 150 held 50 more fit; once
        // full, mixing goes on unrecorded.
        const size_t room = recordLimit_ * 2 > recorded_.size() ? recordLimit_ * 2 - recorded_.size() : 0;
        const size_t keep = std::min(room, 2 * n);
        recorded_.insert(recorded_.end(), scratch_.begin(), scratch_.begin() + ptrdiff_t(keep));
        taken_ += n;
        frames -= n;
    }
}

void NullSink::Run() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::unique_lock<std::mutex> g(lock_);
    while (!stopping_) {
        wake_.wait_for(g, std::chrono::milliseconds(10), [this] { return stopping_; });
        if (stopping_) break;
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        // Reckoned from the start rather than per wake, so late wakes and rounding do not add up:
        // 10 ms is 441 frames, 25 ms is 1102.
        const uint64_t due = uint64_t(elapsed) * kOutputRate / 1000000;
        if (due > taken_) Take(size_t(due - taken_));
    }
}

std::vector<int16_t> NullSink::Recorded() {
    std::lock_guard<std::mutex> g(lock_);
    return recorded_;
}

void NullSink::ClearRecorded() {
    std::lock_guard<std::mutex> g(lock_);
    recorded_.clear();
}

uint64_t NullSink::FramesTaken() {
    std::lock_guard<std::mutex> g(lock_);
    return taken_;
}

std::unique_ptr<AudioOutput> MakeHeadlessOutput() {
    // MOORVALE_HEADLESS_AUDIO=FILE: the sink keeps up to two minutes of what it
    // took and writes it to FILE when it goes, so tests can hear the game.
    const char* file = std::getenv("MOORVALE_HEADLESS_AUDIO");
    // With no record limit given it is 0, so nothing is kept.
    if (!file || !*file) return std::make_unique<NullSink>(NullSink::Pace::RealTime);
    auto sink = std::make_unique<NullSink>(NullSink::Pace::RealTime, size_t(120) * kOutputRate);
    sink->WriteRecordingAtEnd(file);
    return sink;
}

}  // namespace platform::audio
