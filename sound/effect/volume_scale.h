#pragma once
// Percent (the engine's volumes) against the sound device's hundredths of a decibel.
#include <cmath>
#include <cstdint>

#include "include/dsound.h"

namespace pelko {

inline int32_t PercentToHundredthsDb(int64_t percent) {
    if (percent <= 0) return dsound::DSBVOLUME_MIN;
    if (percent >= 100) return dsound::DSBVOLUME_MAX;
    return int32_t(2000.0 * std::log10(double(percent) / 100.0));  // truncated toward zero
}

inline int32_t HundredthsDbToPercent(int32_t volume) {
    const double p = 100.0 * std::pow(10.0, double(volume) / 2000.0);
    if (!(p > 0)) return 0;
    return p >= 100 ? 100 : int32_t(p);
}

inline int32_t ClampPercent(int64_t v) { return v < 0 ? 0 : v > 100 ? 100 : int32_t(v); }

}  // namespace pelko
