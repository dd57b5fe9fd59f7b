#pragma once
// The wall clock and the median the benchmarks report their rounds by.
#include <time.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace bench {

inline double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The middle value (the upper one of an even count); 0 without values.
inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs `ours` and `reference` in alternating rounds, so that both see the
// same machine, for `seconds` and at least five rounds each; their median
// times in microseconds.
template <class Ours, class Reference>
std::pair<double, double> AlternatingMediansUs(double seconds, Ours ours, Reference reference) {
    std::vector<double> a, b;
    const double end = NowMs() + seconds * 1000.0;
    while (NowMs() < end || a.size() < 5) {
        double t = NowMs();
        ours();
        a.push_back(NowMs() - t);
        t = NowMs();
        reference();
        b.push_back(NowMs() - t);
    }
    return {Median(a) * 1000.0, Median(b) * 1000.0};
}

}  // namespace bench
