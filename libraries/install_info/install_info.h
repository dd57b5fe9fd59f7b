#pragma once
// Whether one other game of the same maker is installed: the script names it
// by its Japanese title, and the machine-wide settings hold its key.
#include <string_view>

namespace installinfo {

// The title the build knows (its settings supply the text), CP932.
std::string_view KnownTitle();

// True only for exactly the known title (a non-empty one) when the
// machine-wide key of that game is there; nothing is read under it.
bool IsInstalled(std::string_view title, std::string_view known);

}  // namespace installinfo
