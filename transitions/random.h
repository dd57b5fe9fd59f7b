#pragma once
// The transitions' own random numbers: one generator for the whole process,
// used by nothing else and never seeded, so the same sequence of transitions
// draws the same numbers in every run.
#include <cstdint>

namespace viewtrans {
int NextRandom();  // 0..32767
// Back to the state at start-up; for tests, which need each pattern alone.
void ResetRandom();
// Draws since the last reset (tests count what an effect takes).
uint64_t RandomDraws();
}  // namespace viewtrans
