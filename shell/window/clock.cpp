/*
 * Gives a millisecond time that never runs backwards, even between threads, by keeping the highest
 * tick handed out in one shared atomic; the timer's period calls only keep a flag.
 */
#include "shell/window/clock.h"

#include <atomic>

#include "platform/window/win.h"

namespace orvane {

namespace {
std::atomic<uint64_t> g_last{0};
}

uint64_t MonotonicTime64() {
    const uint64_t now = platform::win::TickCount64();
    uint64_t last = g_last.load(std::memory_order_relaxed);
    // A failed exchange reloads last, so the loop ends once another thread has stored the same or
    // a later time.
    while (now > last && !g_last.compare_exchange_weak(last, now, std::memory_order_relaxed)) {
    }
    return now > last ? now : last;
}

uint32_t MonotonicTime() { return static_cast<uint32_t>(MonotonicTime64()); }

void LTimer::BeginTimerPeriod() {
    EndTimerPeriod();
    periodBegun_ = minPeriod_ <= maxPeriod_;
}

void LTimer::EndTimerPeriod() { periodBegun_ = false; }

}  // namespace orvane
