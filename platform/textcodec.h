#pragma once
// Text at the edge of the program: inside, every narrow string is CP932;
// the system (file names, SDL, the terminal) speaks UTF-8.
#include <string>
#include <string_view>

namespace platform {

// For display (boxes, clipboard, terminal): a character that has no Unicode
// form becomes U+FFFD, one per character, so nothing disappears unseen.
std::string Cp932ToUtf8(std::string_view cp932);
// A character that CP932 cannot hold becomes '?'.
std::string Utf8ToCp932(std::string_view utf8);

// For names on disk: lossless both ways. A CP932 byte pair (or byte) without
// a Unicode form is kept as private-use characters U+F700 + byte, which turn
// back into the same bytes; two different program names never share a file.
std::string Cp932ToUtf8Name(std::string_view cp932);
// Names found on disk: private-use escapes return to their bytes, characters
// CP932 cannot hold become '?' (such a file can be listed, not opened by name).
std::string Utf8ToCp932Name(std::string_view utf8);

}  // namespace platform
