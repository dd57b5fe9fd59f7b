#include "platform/event.h"

#include <condition_variable>
#include <mutex>

namespace platform {

namespace {

// One lock and one condition for all events: sets are rare next to the mixing
// work, and a wait for any of several events needs nothing more.
std::mutex& Lock() {
    static std::mutex m;
    return m;
}
std::condition_variable& Changed() {
    static std::condition_variable c;
    return c;
}

}  // namespace

void Event::Set() {
    {
        std::lock_guard<std::mutex> g(Lock());
        signalled_ = true;
    }
    Changed().notify_all();
}

void Event::Reset() {
    std::lock_guard<std::mutex> g(Lock());
    signalled_ = false;
}

bool Event::IsSet() const {
    std::lock_guard<std::mutex> g(Lock());
    return signalled_;
}

bool Event::Wait(uint32_t ms) {
    Event* self = this;
    return WaitAny(&self, 1, ms) == 0;
}

int Event::WaitAny(Event* const* events, int count, uint32_t ms) {
    std::unique_lock<std::mutex> g(Lock());
    auto take = [&]() -> int {
        for (int i = 0; i < count; ++i) {
            if (events[i] && events[i]->signalled_) {
                if (!events[i]->manual_) events[i]->signalled_ = false;
                return i;
            }
        }
        return -1;
    };
    int got = take();
    if (got >= 0 || ms == 0) return got;
    if (ms == kWaitForever) {
        Changed().wait(g, [&] { return (got = take()) >= 0; });
        return got;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    Changed().wait_until(g, until, [&] { return (got = take()) >= 0; });
    return got;
}

}  // namespace platform
