#pragma once
// The 521-word lagged XOR random generator (x^521 + x^32 + 1) that scripts and
// the parts engine draw from; reproduced bit for bit.
#include <cstdint>

namespace common {

class Rand521 {
public:
    Rand521() { SetSeed(0); }
    void SetSeed(uint32_t seed);
    uint32_t Next();

private:
    void Refresh();
    int32_t index_ = 0;
    uint32_t words_[521] = {};
};

}  // namespace common
