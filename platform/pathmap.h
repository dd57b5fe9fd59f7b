#pragma once
// The program's paths keep their Windows form: CP932 text, '\' separators.
// This maps them once onto the Linux file system.
#include <string>
#include <string_view>

namespace platform {

// Maps a program path to a native (UTF-8) path: separators '\' and '/'
// (a trail byte 0x5C is part of its character), names converted losslessly,
// and each component resolved case-insensitively: the exact name when it
// exists, else the first name of the folder (in byte order) that equals it
// with ASCII letters folded; a name that matches nothing is kept as written,
// so a write creates it. A leading separator makes the path absolute; other
// paths are relative to the current directory. Drive letters ("C:"), UNC
// prefixes ("\\server"), empty paths and embedded NULs are refused (false).
bool MapPath(std::string_view path, std::string* native);

// The program's form of a native path: CP932 name, '\' separators.
std::string ToProgramPath(std::string_view native);

// ASCII-case-insensitive comparison of two texts (other bytes as they are).
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

}  // namespace platform
