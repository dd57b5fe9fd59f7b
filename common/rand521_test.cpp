// The 521-word generator against a model written from its definition in
// Python (an independent reading of the same steps).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/rand521.h"

namespace {

// Python integers do not wrap, so the multiplication and the left shifts are masked to 32 bits to
// match uint32_t. The script must hold no single quote, because Model passes it to the shell
// between single quotes.
const char* kModel = R"PY(
import sys
def seed(s):
    w = [0] * 521
    u = 0
    for j in range(17):
        for _ in range(32):
            s = (s * 1566083941 + 1) & 0xFFFFFFFF
            u = (u >> 1) | (s & 0x80000000)
        w[j] = u
    w[16] = ((w[16] << 23) & 0xFFFFFFFF) ^ (w[0] >> 9) ^ w[15]
    for j in range(17, 521):
        w[j] = ((w[j - 17] << 23) & 0xFFFFFFFF) ^ (w[j - 16] >> 9) ^ w[j - 1]
    return w
def refresh(w):
    for j in range(32):
        w[j] ^= w[j + 489]
    for j in range(32, 521):
        w[j] ^= w[j - 32]
s = int(sys.argv[1]); n = int(sys.argv[2])
w = seed(s)
for _ in range(3):
    refresh(w)
i = 520
out = []
for _ in range(n):
    i += 1
    if i > 520:
        refresh(w)
        i = 0
    out.append(w[i])
print(" ".join(str(x) for x in out))
)PY";

// Answers an empty list when the pipe cannot be opened, and a short one when Python fails; the
// caller tells both by the size.
std::vector<uint32_t> Model(uint32_t seed, int n) {
    const char* py = std::getenv("MOORVALE_PYTHON");
    std::string cmd = std::string(py && *py ? py : "python3") + " -c '" + kModel + "' " + std::to_string(seed) + " " +
                      std::to_string(n);
    std::vector<uint32_t> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    unsigned long v = 0;
    while (fscanf(p, "%lu", &v) == 1) out.push_back(static_cast<uint32_t>(v));
    pclose(p);
    return out;
}

TEST(Rand521, MatchesTheModelAcrossTwoRefreshesForSeveralSeeds) {
    for (uint32_t seed : {0u, 1u, 12345u, 0x80000000u, 0xFFFFFFFFu}) {
        const int n = 1100;  // past the 521st and 1042nd draws, each a refresh
        const std::vector<uint32_t> want = Model(seed, n);
        // Must stop the test here, since the loop below indexes want up to n - 1.
        ASSERT_EQ(want.size(), static_cast<size_t>(n)) << "the Python model did not run";
        common::Rand521 r;
        r.SetSeed(seed);
        // The first draw refreshes too, because seeding leaves the index at 520; later refreshes
        // come at draws 522 and 1043.
        for (int i = 0; i < n; ++i) ASSERT_EQ(r.Next(), want[i]) << "seed " << seed << " draw " << i;
    }
}

TEST(Rand521, ReseedingReplaysTheSequence) {
    common::Rand521 fresh;
    std::vector<uint32_t> first;
    // 600 draws go past the refresh at draw 522 and leave the index at 78, so reseeding has to
    // reset both words and index. The constructor seeds with 0, hence SetSeed(0) below.
    for (int i = 0; i < 600; ++i) first.push_back(fresh.Next());
    fresh.SetSeed(0);
    for (int i = 0; i < 600; ++i) EXPECT_EQ(fresh.Next(), first[i]) << i;
}

}  // namespace
