#pragma once
// Shift-JIS-aware path pieces: a '\' that is the trail byte of a double-byte
// character never separates. Paths keep the program's form ('\' separators).
#include <string>
#include <string_view>

namespace updater {

// Lead bytes 0x81-0x9F and 0xE0-0xFF.
inline bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; }

// The path with one '\' at its end (an empty path stays empty).
std::string AddTrailingBackslash(std::string_view path);
// The path without a final '\' (only one is taken away).
std::string RemoveTrailingBackslash(std::string_view path);
// Up to and including the last '\'; empty when there is none.
std::string GetDirectoryPart(std::string_view path);
// After the last '\'; the whole path when there is none.
std::string GetFileNamePart(std::string_view path);
// Before the first '\'; empty when there is none.
std::string GetFirstPathComponent(std::string_view path);
// After the first '\'; the whole path when there is none.
std::string StripFirstPathComponent(std::string_view path);

}  // namespace updater
