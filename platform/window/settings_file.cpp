/*
 * Reads, writes and deletes small files whole, reporting failure through a bool. The existence
 * check maps the program's path to a native one itself; the other calls hand the program's path to
 * the file layer as it is.
 */
#include "platform/window/settings_file.h"

#include <sys/stat.h>

#include "platform/fileio.h"
#include "platform/pathmap.h"

namespace platform::win {

std::string NativePath(const std::string& programPath) {
    std::string native;
    return platform::MapPath(programPath, &native) ? native : std::string();
}

bool SettingsFileExists(const std::string& programPath) {
    const std::string p = NativePath(programPath);
    struct stat st{};
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadSettingsFile(const std::string& programPath, std::vector<uint8_t>& out) {
    out.clear();
    platform::InputFile f;
    // A settings file is a few bytes; a huge one is refused, not allocated.
    if (!f.Open(programPath) || f.Size() > (1u << 20)) return false;
    out.resize(static_cast<size_t>(f.Size()));
    size_t got = 0;
    // An empty file skips the read and succeeds. After a failed read, out holds bytes the caller
    // must not use.
    if (!out.empty() && (!f.Read(out.data(), out.size(), &got) || got != out.size())) return false;
    return true;
}

bool DeleteSettingsFile(const std::string& programPath) {
    // A file that is already absent counts as deleted.
    return !SettingsFileExists(programPath) || platform::RemoveFile(programPath);
}

bool WriteSettingsFileAtomic(const std::string& programPath, const std::vector<uint8_t>& bytes) {
    return platform::WriteFileAtomic(programPath, bytes.data(), bytes.size());
}

}  // namespace platform::win
