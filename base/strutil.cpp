/*
 * Formats, cuts and parses CP932 text without halving a two-byte character. FormatString hands its
 * arguments to FormatStringV, which shares WholeCharacters with CutAtCharacter for text that is
 * too long. ParseDecimal stands apart and works on plain digits.
 */
#include "base/strutil.h"

#include <cstdio>
#include <vector>

#include "include/sjis.h"

namespace base {

namespace {
// The head of `text` of at most `limit` bytes made of whole characters.
std::string_view WholeCharacters(std::string_view text, size_t limit) {
    // Reads text[i] for i below limit, so limit must not exceed text.size(); both callers see to
    // that. "ab" plus a two-byte character with limit 3 stops at i = 2, since 2 + 2 > 3.
    size_t i = 0;
    while (i < limit) {
        size_t n = IsSjisLead(text[i]) ? 2 : 1;
        if (i + n > limit) break;
        i += n;
    }
    return text.substr(0, i);
}
}  // namespace

std::string_view CutAtCharacter(std::string_view text, size_t limit) {
    return text.size() <= limit ? text : WholeCharacters(text, limit);
}

std::string FormatStringV(const char* format, va_list args) {
    if (!format) return std::string();
    std::vector<char> buf(kFormatBufferSize);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(buf.data(), buf.size(), format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    // n is the full length the text would need, without the terminating zero. 16383 still fits;
    // from 16384 on the text is cut.
    if (size_t(n) < buf.size()) return std::string(buf.data(), size_t(n));
    // Cut: vsnprintf may have stopped between the two bytes of a character.
    return std::string(WholeCharacters(std::string_view(buf.data(), buf.size() - 1), buf.size() - 1));
}

std::string FormatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = FormatStringV(format, args);
    va_end(args);
    return s;
}

bool ParseDecimal(const char* text, int32_t* out) {
    if (!text) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    bool negative = false;
    // Takes one sign at most: in "+-5" the '-' is then no digit and the parse fails, leaving *out
    // unwritten.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // Clamping at 2147483648 on each digit keeps v * 10 far from the int64_t limit. The extra
        // 1 over INT32_MAX lets a negative value reach INT32_MIN exactly.
        if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    *out = int32_t(v);
    return true;
}

}  // namespace base
