#pragma once
// What the benchmarks of the developer tools' windows share: a private home
// (so the tool's settings are the bench's own) on the headless back end, the
// pump, and the CPU time per tick of the tool's refresh timer.
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/window/headless.h"
#include "tests/support/headless_pump.h"

namespace bench {

inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Every message waiting now (a tick of 2,000 rows posts many).
inline void PumpWaiting() { testpump::DrainMessages(100000); }

// CPU seconds per tick over `ticks` periods of periodMs (virtual), after warmUp periods.
inline double CpuPerTick(int warmUp, int ticks, uint64_t periodMs) {
    namespace hl = platform::win::headless;
    for (int k = 0; k < warmUp; ++k) hl::Advance(periodMs), PumpWaiting();
    const double t0 = CpuSeconds();
    for (int k = 0; k < ticks; ++k) {
        hl::Advance(periodMs);
        PumpWaiting();
    }
    return (CpuSeconds() - t0) / ticks;
}

// HOME and the settings in a fresh folder "moorvale-NAME-PID" of the
// temporary directory, and the headless back end; the folder goes at the end.
class HeadlessHome {
public:
    explicit HeadlessHome(const std::string& name)
        : home_(std::filesystem::temp_directory_path() / ("moorvale-" + name + "-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(home_);
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
        setenv("MOORVALE_PLATFORM", "headless", 1);
    }
    ~HeadlessHome() {
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
    HeadlessHome(const HeadlessHome&) = delete;
    HeadlessHome& operator=(const HeadlessHome&) = delete;

private:
    std::filesystem::path home_;
};

}  // namespace bench
