#pragma once
// Formatting and parsing of the program's (CP932) texts.
#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// The program-wide bound of a formatted text: the buffer of the boxes, debug
// print and FormatString, whose results hold at most kFormatBufferSize - 1 bytes.
inline constexpr size_t kFormatBufferSize = 16384;

// printf-style formatting. A longer result is cut at the last whole character
// that fits (a two-byte character is never halved). Data never goes in as the
// format: pass it as an argument of "%s".
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// The longest head of `text` of at most `limit` bytes that ends on a character boundary.
std::string_view CutAtCharacter(std::string_view text, size_t limit);

// One decimal integer as "%d" reads it (leading blanks, a sign, digits; what
// follows is ignored); true when one was read. Values beyond int32 saturate.
bool ParseDecimal(const char* text, int32_t* out);

}  // namespace base
