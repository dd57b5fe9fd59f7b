#pragma once
// The update package's description, UpdateFiles\Update.ifo: zero-terminated
// Shift-JIS texts and little-endian 32-bit numbers, one field after another.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

// One file of an update, and one record of the installed-file list.
struct UpdateFileEntry {
    std::string path;  // first component: "CommonFiles" or a game key
    uint32_t size = 0;
    uint32_t crc = 0;  // 0: the installed copy is not verified
    bool operator==(const UpdateFileEntry&) const = default;
};

struct UpdatePackage {
    std::vector<std::string> acceptedVersions;
    std::string newVersion;
    std::string confirmationText;
    std::vector<std::string> installationKeys;
    std::string mutexName;
    std::vector<UpdateFileEntry> entries;
};

// A package description larger than this is refused before it is read in.
inline constexpr uint64_t kMaxPackageFileSize = 64ull << 20;

// Empties the package, then reads the file into it; true only when every field
// was there and passed its test. After a failure the package holds what was
// read before it.
bool ReadUpdatePackage(std::string_view path, UpdatePackage* package);
// The same over bytes already in memory.
bool ParseUpdatePackage(const std::vector<uint8_t>& bytes, UpdatePackage* package);

}  // namespace updater
