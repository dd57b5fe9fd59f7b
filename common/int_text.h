#pragma once
// Texts kept in script int arrays: one int per byte, the byte taken as a
// signed 8-bit value (Shift-JIS lead bytes become -128..-1), then a 0.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace common {

inline void WriteStringToIntArray(std::string_view text, std::vector<int32_t>& out) {
    for (char c : text) out.push_back(static_cast<int8_t>(c));
    out.push_back(0);
}

// Reads from pos up to and including the first 0 (or the end of the list),
// advancing pos; the text is the low bytes up to the first zero byte.
inline void ReadStringFromIntArray(const std::vector<int32_t>& in, size_t& pos, std::string& text) {
    text.clear();
    bool ended = false;
    while (pos < in.size()) {
        const int32_t v = in[pos++];
        if (v == 0) break;
        const char b = static_cast<char>(v & 0xFF);
        if (b == 0) ended = true;
        if (!ended) text.push_back(b);
    }
}

}  // namespace common
