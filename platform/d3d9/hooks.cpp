/*
 * Keeps one process-wide table of call names that are to fail, and an optional call log, both
 * behind a single mutex. The setters change the table or the logging flag and then recompute an
 * atomic flag, which detail::Active reads without taking the lock. detail::Enter handles one call:
 * it logs it, then looks through the failures under that name for one that is due.
 */
#include "platform/d3d9/hooks.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/d3d9/cpu_device.h"

namespace d3d9::hooks {
namespace {

struct Failure {
    int countdown = 0;  // 0: always
    HRESULT hr = D3DERR_INVALIDCALL;
};

struct State {
    std::mutex lock;
    std::multimap<std::string, Failure> failures;
    bool logging = false;
    std::vector<std::string> log;
};

State& S() {
    static State s;
    return s;
}
std::atomic<bool> g_active{false};

// Call with the lock held: it reads the table and the logging flag.
void Refresh() { g_active.store(!S().failures.empty() || S().logging, std::memory_order_relaxed); }

}  // namespace

void FailCall(const std::string& name, int nth, HRESULT hr) {
    std::lock_guard<std::mutex> g(S().lock);
    // A countdown of 0 means a failure that never expires, so nth below 1 is raised to 1, the next
    // call.
    S().failures.emplace(name, Failure{nth < 1 ? 1 : nth, hr});
    Refresh();
}

void FailAlways(const std::string& name, HRESULT hr) {
    std::lock_guard<std::mutex> g(S().lock);
    S().failures.emplace(name, Failure{0, hr});
    Refresh();
}

void ClearFailures() {
    std::lock_guard<std::mutex> g(S().lock);
    S().failures.clear();
    Refresh();
}

void LoseDevice(IDirect3DDevice9* device, int lostPolls) {
    if (auto* d = dynamic_cast<cpu::Device*>(device)) d->InjectLoss(lostPolls < 0 ? 0 : lostPolls);
}

void StartCallLog() {
    std::lock_guard<std::mutex> g(S().lock);
    S().logging = true;
    Refresh();
}

void StopCallLog() {
    std::lock_guard<std::mutex> g(S().lock);
    S().logging = false;
    Refresh();
}

std::vector<std::string> CallLog() {
    std::lock_guard<std::mutex> g(S().lock);
    return S().log;
}

void ClearCallLog() {
    std::lock_guard<std::mutex> g(S().lock);
    S().log.clear();
}

void Reset() {
    std::lock_guard<std::mutex> g(S().lock);
    S().failures.clear();
    S().logging = false;
    S().log.clear();
    Refresh();
}

namespace detail {

bool Active() { return g_active.load(std::memory_order_relaxed); }

bool Enter(const char* name, const std::string& args, HRESULT* hr) {
    std::lock_guard<std::mutex> g(S().lock);
    if (S().logging) S().log.push_back(std::string(name) + "(" + args + ")");
    auto range = S().failures.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.countdown == 0) {
            *hr = it->second.hr;
            return true;
        }
        // With nth 3 the count goes 2, 1, 0 and the third call fails. The entry is then erased,
        // and returning at once keeps the loop from advancing an erased iterator.
        if (--it->second.countdown == 0) {
            *hr = it->second.hr;
            S().failures.erase(it);
            Refresh();
            return true;
        }
    }
    return false;
}

}  // namespace detail
}  // namespace d3d9::hooks
