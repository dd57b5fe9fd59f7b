#pragma once
// Whole-file access for the window's small settings files. Paths are the
// program's own (CP932, '\' separators); a file is replaced atomically: written
// to a temporary file in the same folder, flushed, then renamed over the old one.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::win {

std::string NativePath(const std::string& programPath);
bool SettingsFileExists(const std::string& programPath);
bool ReadSettingsFile(const std::string& programPath, std::vector<uint8_t>& out);
bool DeleteSettingsFile(const std::string& programPath);
bool WriteSettingsFileAtomic(const std::string& programPath, const std::vector<uint8_t>& bytes);

}  // namespace platform::win
