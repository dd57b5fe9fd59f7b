#pragma once
// Small file, folder, text and message services that start-up needs. They stand in
// until the shared path mapper, file helpers and message boxes take their place.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::interim {

// CP932 <-> UTF-8 at the OS edge; unconvertible characters become '?'.
std::string Cp932ToUtf8(const std::string& s);
std::string Utf8ToCp932(const std::string& s);

// Program path (Windows form, CP932) to an OS path: Shift-JIS-aware '\' to '/', UTF-8,
// each existing component matched case-insensitively when no exact match exists.
std::string ToNativePath(const std::string& path);
// OS path (UTF-8, '/') to the program form ('\', CP932).
std::string FromNativePath(const std::string& native);

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out);
bool IsFile(const std::string& path);
bool IsDirectory(const std::string& path);
bool MakeDirectory(const std::string& path);
// Temporary file in the same folder, flushed, then renamed over the old one.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size);

// Roots of the user's folders (program form, no trailing backslash); empty when unknown.
// MOORVALE_DOCUMENTS_DIR and MOORVALE_APPDATA_DIR redirect them.
std::string DocumentsRoot();
std::string AppDataRoot();

// Error box: headless runs record the text instead of showing it.
void ShowMessage(const std::string& caption, const std::string& text);
std::vector<std::string>& RecordedMessages();

}  // namespace platform::interim
