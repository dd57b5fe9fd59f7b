/*
 * Walks a cursor through a record's bytes and passes whole-file work to the platform layer under
 * the path folder + name. A failed read leaves cursor and output unchanged. The reader keeps bare
 * pointers, so its vector must outlive it unmodified.
 */
#include "shell/window/settings_record.h"

#include "platform/window/settings_file.h"
#include "include/bytereader.h"

namespace orvane {

bool RecordReader::ReadString(std::string& out) {
    const uint8_t* z = p_;
    while (z < end_ && *z) ++z;
    // Without a terminator before the end nothing is consumed; the bytes 41 42 00 give "AB" and
    // advance by 3.
    if (z == end_) return false;
    out.assign(reinterpret_cast<const char*>(p_), static_cast<size_t>(z - p_));
    p_ = z + 1;
    return true;
}

bool RecordReader::ReadInt(int32_t& out) {
    if (end_ - p_ < 4) return false;
    out = static_cast<int32_t>(LoadLE32(p_));
    p_ += 4;
    return true;
}

bool SettingsExists(const std::string& folder, const std::string& name) {
    return platform::win::SettingsFileExists(folder + name);
}
bool ReadSettings(const std::string& folder, const std::string& name, std::vector<uint8_t>& out) {
    return platform::win::ReadSettingsFile(folder + name, out);
}
bool DeleteSettings(const std::string& folder, const std::string& name) {
    return platform::win::DeleteSettingsFile(folder + name);
}
bool WriteSettings(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    // An empty record is refused before the platform layer is called.
    if (bytes.empty()) return false;
    return platform::win::WriteSettingsFileAtomic(folder + name, bytes);
}

}  // namespace orvane
