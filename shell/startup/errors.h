#pragma once
// The error box as start-up uses it; texts are CP932.
#include <string>

namespace startup {

// Caption of every box: the game name once the INI file has been read.
void SetErrorCaption(const std::string& caption);
const std::string& ErrorCaption();

// Formats (cut at 16 KB) and shows the error box; the arguments are never read as formats.
// Always false, so a caller can return its result.
bool ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace startup
