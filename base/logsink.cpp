/*
 * Hands each line to the current sink or, while there is none, keeps it in memory. One mutex
 * guards the sink, its context and the kept lines.
 */
#include "base/logsink.h"

#include <deque>
#include <mutex>

namespace base {

namespace logsink {
namespace {

struct State {
    std::mutex mu;
    Sink sink = nullptr;
    void* context = nullptr;
    std::deque<std::string> kept;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

void SetSink(Sink sink, void* context) {
    std::lock_guard<std::mutex> l(S().mu);
    S().sink = sink;
    S().context = context;
}

void OutputDefault(std::string_view text) {
    std::string line(text);
    std::unique_lock<std::mutex> l(S().mu);
    if (Sink sink = S().sink) {
        void* ctx = S().context;
        // Unlocked before the call, so a sink that logs or calls SetSink does not deadlock.
        l.unlock();
        sink(ctx, line.c_str());
        return;
    }
    S().kept.push_back(std::move(line));
    // Past kKeptLines the oldest line is dropped, so the newest ones remain.
    if (S().kept.size() > kKeptLines) S().kept.pop_front();
}

std::vector<std::string> KeptLines() {
    std::lock_guard<std::mutex> l(S().mu);
    return std::vector<std::string>(S().kept.begin(), S().kept.end());
}

std::vector<std::string> TakeKeptLines() {
    std::lock_guard<std::mutex> l(S().mu);
    std::vector<std::string> out(S().kept.begin(), S().kept.end());
    S().kept.clear();
    return out;
}

}  // namespace logsink

}  // namespace base
