/*
 * Steps a linear congruential generator whose state wraps modulo 2^32, and returns bits 16 to 30
 * of it.
 */
#include "transitions/random.h"

namespace viewtrans {
namespace {
uint32_t g_state = 1;
uint64_t g_draws = 0;
}  // namespace

int NextRandom() {
    g_state = g_state * 214013u + 2531011u;
    ++g_draws;
    return int((g_state >> 16) & 0x7FFF);
}

void ResetRandom() {
    g_state = 1;
    g_draws = 0;
}

uint64_t RandomDraws() { return g_draws; }

}  // namespace viewtrans
