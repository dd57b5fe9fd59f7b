#pragma once
// The list of part numbers the parts debugger's panes share: taken anew by
// the main window every eleventh tick of its timer; `taken` says whether that
// happened on the current tick, and the panes rebuild only then.
#include <cstdint>
#include <vector>

#include "debugger/parts/engine_reads.h"

namespace dpparts {

struct PartsSnapshot {
    std::vector<int32_t> numbers;  // every part's number, ascending
    uint8_t taken = 0;

    // The snapshot of this tick: cleared, then filled when the engine has a parts list.
    void Take() {
        taken = 1;
        numbers.clear();
        Engine().numbers(numbers);
    }
    // A tick on which no snapshot was taken.
    void Keep() { taken = 0; }
    bool Contains(int32_t n) const;
};

}  // namespace dpparts
