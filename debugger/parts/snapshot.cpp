/*
 * Binary search, right only while `numbers` stays in ascending order.
 */
#include "debugger/parts/snapshot.h"

#include <algorithm>

namespace dpparts {

bool PartsSnapshot::Contains(int32_t n) const { return std::binary_search(numbers.begin(), numbers.end(), n); }

}  // namespace dpparts
