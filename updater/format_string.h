#pragma once
// printf-style texts for the updater's messages, cut to 16,383 bytes.
#include <string>

namespace updater {

inline constexpr size_t kFormatBufferSize = 16384;

std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace updater
