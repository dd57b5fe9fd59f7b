/*
 * Formats printf-style messages and shows them in an error box under one caption that the whole
 * program shares.
 */
#include "errors.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "interim.h"

namespace startup {

namespace {
// The string is made on first use, so it exists even for a caller that runs during static
// initialisation.
std::string& Caption() {
    static std::string caption;
    return caption;
}
}  // namespace

void SetErrorCaption(const std::string& caption) { Caption() = caption; }
const std::string& ErrorCaption() { return Caption(); }

bool ReportError(const char* format, ...) {
    std::vector<char> buf(16384);
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf.data(), buf.size(), format, ap);
    va_end(ap);
    platform::interim::ShowMessage(Caption(), buf.data());
    return false;
}

}  // namespace startup
