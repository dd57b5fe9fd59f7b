#include "updater/format_string.h"

#include <cstdarg>
#include <cstdio>

namespace updater {

std::string FormatString(const char* format, ...) {
    char buffer[kFormatBufferSize];
    va_list ap;
    va_start(ap, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);
    if (n < 0) return {};
    return std::string(buffer, size_t(n) < sizeof buffer ? size_t(n) : sizeof buffer - 1);
}

}  // namespace updater
