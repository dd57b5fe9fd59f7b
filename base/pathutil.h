#pragma once
// Path helpers over CP932 text: a byte 0x81-0x9F or 0xE0-0xFF begins a
// two-byte character whose second byte is never taken for '\' or '.'.
#include <string>
#include <string_view>

namespace base {

// Up to and including the last single-byte '\'; empty when there is none.
std::string GetDirectoryPart(std::string_view path);
// The path, with a '\' appended unless it already ends in one ("" gives "\").
std::string AddTrailingBackslash(std::string_view path);
// The text before the last single-byte '.'; the whole text when there is none.
std::string RemoveExtension(std::string_view name);
// The text after the last single-byte '\'; the whole text when there is none.
std::string GetFileNamePart(std::string_view path);
// The path without its last character when that is a single-byte '\'.
std::string StripTrailingBackslash(std::string_view path);
// GetDirectoryPart without its trailing '\'.
std::string GetFolderNoBackslash(std::string_view path);

// A name joined under a folder that stays inside it: not empty, no root, no
// drive, and no ".." component (separators '\\' and '/', CP932-aware). The
// save files of the machine and of the script libraries are held to it.
bool StaysInsideFolder(std::string_view name);

}  // namespace base
