#pragma once
// Shift-JIS-aware path routines over '\'-separated program paths, shared by
// the shell, the debuggers and the updater. Every routine walks the text from
// its start and takes a byte 0x81-0x9F or 0xE0-0xFF together with the byte
// after it, so the second byte of a two-byte character (which may be 0x5C) is
// never taken for a backslash. A lead byte as the very last byte stands alone.
#include <string>
#include <string_view>

namespace sjis_path {

// The path with '\' appended unless its last character is a backslash ("" gives "\").
std::string AddTrailingBackslash(std::string_view path);
// The path without its last character when that is a single-byte backslash.
std::string RemoveTrailingBackslash(std::string_view path);
// Up to and including the last backslash; empty when there is none.
std::string GetDirectoryPart(std::string_view path);
// After the last backslash; the whole text when there is none.
std::string GetFileNamePart(std::string_view path);
// After the first backslash; the whole text when there is none.
std::string StripFirstPathComponent(std::string_view path);
// Before the first backslash; empty when there is none.
std::string GetFirstPathComponent(std::string_view path);

// Offsets of the first and the last single-byte backslash, npos when none.
size_t FindFirstBackslash(std::string_view path);
size_t FindLastBackslash(std::string_view path);

}  // namespace sjis_path
