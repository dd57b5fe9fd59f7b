/*
 * Expands one 32-bit seed into 521 words, hands them out in order and remixes the whole array in
 * place once they are used up.
 */
#include "common/rand521.h"

namespace common {

void Rand521::SetSeed(uint32_t s) {
    uint32_t u = 0;
    for (int j = 0; j <= 16; ++j) {
        for (int k = 0; k < 32; ++k) {
            s = s * 1566083941u + 1u;
            u = (u >> 1) | (s & 0x80000000u);
        }
        words_[j] = u;
    }
    words_[16] = (words_[16] << 23) ^ (words_[0] >> 9) ^ words_[15];
    for (int j = 17; j <= 520; ++j) words_[j] = (words_[j - 17] << 23) ^ (words_[j - 16] >> 9) ^ words_[j - 1];
    Refresh();
    Refresh();
    Refresh();
    // With the index at the end, the first Next refreshes once more and answers word 0.
    index_ = 520;
}

void Rand521::Refresh() {
    for (int j = 0; j < 32; ++j) words_[j] ^= words_[j + 489];
    // Must run upward: words_[j - 32] has to be the already refreshed word.
    for (int j = 32; j <= 520; ++j) words_[j] ^= words_[j - 32];
}

uint32_t Rand521::Next() {
    if (++index_ > 520) {
        Refresh();
        index_ = 0;
    }
    return words_[index_];
}

}  // namespace common
