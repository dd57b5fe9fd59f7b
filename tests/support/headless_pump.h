#pragma once
// The message pump of window tests on the headless back end: the messages
// waiting, then the fake clock on, round after round.
#include <cstdint>

#include "platform/window/headless.h"

namespace testpump {

// The messages waiting now (at most `most`, so a window that posts to itself
// forever cannot hold the test).
inline void DrainMessages(int most = 10000) {
    namespace pw = platform::win;
    pw::Msg m;
    for (int i = 0; i < most && pw::PeekMessage(m); ++i) {
        if (m.message == pw::WM_QUIT) continue;
        pw::TranslateMessage(m);
        pw::DispatchMessage(m);
    }
}

// rounds times: the waiting messages, then the clock step ms on.
inline void PumpRounds(int rounds, uint64_t step) {
    for (int round = 0; round < rounds; ++round) {
        DrainMessages();
        platform::win::headless::Advance(step);
    }
}

// The rounds of step ms that cover ms.
inline void PumpFor(int ms, uint64_t step) {
    if (ms > 0) PumpRounds(int((uint64_t(ms) + step - 1) / step), step);
}

}  // namespace testpump
