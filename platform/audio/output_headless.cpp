#include <algorithm>

#include "platform/audio/headless.h"
#include "platform/audio/mixer.h"

namespace platform::audio {

namespace {
constexpr size_t kMaxStep = 4096;
}

NullSink::NullSink(Pace pace, size_t recordLimitFrames) : pace_(pace), recordLimit_(recordLimitFrames) {
    scratch_.resize(2 * kMaxStep);
}

NullSink::~NullSink() { Stop(); }

bool NullSink::Start(Mixer& mixer) {
    Stop();
    mixer_ = &mixer;
    stopping_ = false;
    if (pace_ == Pace::RealTime) thread_ = std::thread([this] { Run(); });
    return true;
}

void NullSink::Stop() {
    {
        std::lock_guard<std::mutex> g(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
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

std::unique_ptr<AudioOutput> MakeHeadlessOutput() { return std::make_unique<NullSink>(NullSink::Pace::RealTime); }

}  // namespace platform::audio
