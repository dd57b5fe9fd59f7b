#pragma once
// Small questions the engine asks of the system.
#include <cstdint>
#include <mutex>

namespace base {

// The working set of this process in MiB; 0 when the system does not say.
int32_t GetWorkingSetMB();
// Today's local date: year in full, month 1-12, day, weekday 0 = Sunday. Always true.
bool GetLocalDate(int32_t* year, int32_t* month, int32_t* day, int32_t* weekday);

// A lock that the holder owns; the same thread may take it again.
class CriticalSectionHolder {
public:
    void Enter() { mu_.lock(); }
    void Leave() { mu_.unlock(); }
    std::recursive_mutex& Mutex() { return mu_; }

private:
    std::recursive_mutex mu_;
};

}  // namespace base
