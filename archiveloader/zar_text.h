#pragma once
// Shift-JIS text routines of the library's own: a two-byte character is
// always stepped over whole, so its trail byte is never lowered or taken for '.'.
#include <string>

namespace zarloader {

// A copy with A to Z lowered; two-byte characters are copied unchanged.
std::string ToLowerAscii(const std::string& text);

// The text before its last '.'; the whole text when it has none.
std::string RemoveExtension(const std::string& text);

}  // namespace zarloader
