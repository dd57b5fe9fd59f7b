#pragma once
// Events of the Windows kind for the sound threads: auto-reset (a wait takes
// the signal) or manual-reset (it stays until Reset), waits with a time limit
// in milliseconds or without one, and a wait for the first of several. Any
// thread may set or wait.
#include <cstdint>

#include "include/dsound.h"

namespace platform {

inline constexpr uint32_t kWaitForever = 0xFFFFFFFF;

class Event final : public dsound::INotifySignal {
public:
    explicit Event(bool manualReset = false) : manual_(manualReset) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // True when the event was signalled within ms (an auto-reset event is taken).
    bool Wait(uint32_t ms = kWaitForever);
    bool IsSet() const;
    void Signal() override { Set(); }

    // The index of the first signalled event (taking it when auto-reset), or
    // -1 when none was signalled within ms.
    static int WaitAny(Event* const* events, int count, uint32_t ms = kWaitForever);

private:
    const bool manual_;
    bool signalled_ = false;  // guarded by the events' shared lock
};

}  // namespace platform
