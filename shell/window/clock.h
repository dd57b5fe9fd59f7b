#pragma once
// The program's millisecond clock and the main system's timer.
#include <cstdint>

#include "include/window_services.h"

namespace orvane {

// Never decreases and never wraps (64 bits inside); safe from any thread.
uint64_t MonotonicTime64();
// The same clock cut to 32 bits, for callers that take differences unsigned.
uint32_t MonotonicTime();

class LTimer final : public ITimer {
public:
    void Init() { base_ = MonotonicTime64(); }
    void Reset() override {}
    uint32_t Get() override { return static_cast<uint32_t>(MonotonicTime64() - base_); }
    // The timer device's period has no counterpart here; only the bookkeeping stays.
    void BeginTimerPeriod();
    void EndTimerPeriod();
    bool IsPeriodBegun() const { return periodBegun_; }

private:
    uint64_t base_ = 0;
    uint32_t minPeriod_ = 1, maxPeriod_ = 1000000;
    bool periodBegun_ = false;
};

}  // namespace orvane
