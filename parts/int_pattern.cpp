#include "parts/int_pattern.h"

#include <cstdio>
#include <cstring>

namespace fenna {

namespace {
// Reads digits at i; false when the number passes the field limit.
bool ReadField(std::string_view s, size_t& i, int& out) {
    out = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        out = out * 10 + (s[i] - '0');
        if (out > kMaxPatternField) return false;
        ++i;
    }
    return true;
}
}  // namespace

std::string FormatIntPattern(std::string_view pattern, int value) {
    std::string out;
    out.reserve(pattern.size() + 16);
    bool used = false;
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        if (used) {  // a second conversion stays text
            out += c;
            ++i;
            continue;
        }
        // Try to read one whole integer conversion; anything short of it is text.
        size_t j = i + 1;
        std::string spec = "%";
        while (j < pattern.size() && std::strchr("-+ #0", pattern[j]) && pattern[j] != '\0') spec += pattern[j++];
        int width = 0, precision = -1;
        const size_t widthStart = j;
        bool ok = ReadField(pattern, j, width);
        if (ok && j > widthStart) spec += std::to_string(width);
        if (ok && j < pattern.size() && pattern[j] == '.') {
            ++j;
            ok = ReadField(pattern, j, precision);
            if (ok) spec += "." + std::to_string(precision);
        }
        const char conv = ok && j < pattern.size() ? pattern[j] : '\0';
        if (conv == '\0' || !std::strchr("diuoxX", conv)) {
            out += c;
            ++i;
            continue;
        }
        spec += conv;
        // At most 255 of width or precision plus a sign and a prefix.
        char buf[kMaxPatternField + 16];
        const bool isSigned = conv == 'd' || conv == 'i';
        const int n = isSigned ? std::snprintf(buf, sizeof buf, spec.c_str(), value)
                               : std::snprintf(buf, sizeof buf, spec.c_str(), static_cast<unsigned>(value));
        if (n > 0) out.append(buf, size_t(n) < sizeof buf ? size_t(n) : sizeof buf - 1);
        used = true;
        i = j + 1;
    }
    return out;
}

}  // namespace fenna
