// Arbitrary bytes as the parts engine's script and save-data inputs that are
// text: a name pattern for the one-integer formatter (its output may hold
// nothing but the pattern's own bytes, digits, signs, blanks and hex
// letters), and the save-thumbnail table.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "parts/int_pattern.h"
#include "parts/thumbnail_table.h"
#include "platform/responder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string pattern(reinterpret_cast<const char*>(data), size);
    int value = 0;
    if (size >= 4) std::memcpy(&value, data, 4);
    const std::string out = fenna::FormatIntPattern(pattern, value);
    for (char c : out)
        if (pattern.find(c) == std::string::npos && !std::strchr("0123456789abcdefABCDEFxX+- ", c)) __builtin_trap();
    if (out.size() > size + 2 * (fenna::kMaxPatternField + 16)) __builtin_trap();
    std::map<int, int> table;
    fenna::ParseThumbnailCGTable(table, reinterpret_cast<const char*>(data), size);
    platform::responder::Reset();  // repeated keys show boxes
    return 0;
}
