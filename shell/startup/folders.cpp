/*
 * Works out the game, module, save and screenshot folders and makes the save folder when needed.
 * Init takes the game folder from the current folder, then lets the mode in the settings file
 * choose where saves go. The path helpers look for backslashes by character, because the second
 * byte of a Shift-JIS character may have the same value.
 */
#include "folders.h"

#include <vector>

#include "byte_order.h"
#include "interim.h"
#include "process.h"
#include "sjis.h"

namespace startup {

namespace {

// Index of the last single-byte backslash, or npos.
size_t LastBackslash(const std::string& s) {
    size_t last = std::string::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        // Skips both bytes of a double-byte character: in 0x95 0x5C the second byte equals a
        // backslash but separates nothing.
        if (IsSjisLead(s[i]) && i + 1 < s.size()) {
            ++i;
            continue;
        }
        if (s[i] == '\\') last = i;
    }
    return last;
}

bool EndsInBackslash(const std::string& s) { return !s.empty() && LastBackslash(s) == s.size() - 1; }

bool IsDriveRoot(const std::string& s) {
    return s.size() == 3 && ((s[0] | 0x20) >= 'a' && (s[0] | 0x20) <= 'z') && s[1] == ':' && s[2] == '\\';
}

}  // namespace

std::string AddTrailingBackslash(const std::string& path) { return EndsInBackslash(path) ? path : path + "\\"; }

std::string GetDirectoryPart(const std::string& path) {
    size_t b = LastBackslash(path);
    return b == std::string::npos ? std::string() : path.substr(0, b + 1);
}

void StripFolderBackslash(std::string* path) {
    // A drive root keeps its backslash, since "C:" alone means the current folder on that drive.
    if (EndsInBackslash(*path) && !IsDriveRoot(*path)) path->pop_back();
}

bool MakeDirectoryTree(const std::string& path) {
    if (platform::interim::IsDirectory(path)) return true;
    std::string trimmed = path;
    StripFolderBackslash(&trimmed);
    size_t b = LastBackslash(trimmed);
    std::string parent = b == std::string::npos ? std::string() : trimmed.substr(0, b);
    if (!parent.empty() && !MakeDirectoryTree(parent)) return false;
    if (IsDriveRoot(path)) return true;
    return platform::interim::MakeDirectory(path);
}

bool ReadSaveFolderSetting(const std::string& path, uint32_t* mode) {
    // No file is a valid state and means mode 0; a file with wrong content returns false and
    // leaves mode unset.
    if (!platform::interim::IsFile(path)) {
        *mode = 0;
        return true;
    }
    std::vector<uint8_t> b;
    // Twelve bytes are needed: the four letters, a little-endian zero and the little-endian mode,
    // 0 to 2. Bytes after them are ignored.
    if (!platform::interim::ReadWholeFile(path, &b) || b.size() < 12) return false;
    if (b[0] != 'S' || b[1] != 'F' || b[2] != 'S' || b[3] != 'F') return false;
    if (ReadLE32(&b[4]) != 0) return false;
    uint32_t m = ReadLE32(&b[8]);
    if (m > 2) return false;
    *mode = m;
    return true;
}

bool COrvanePath::Init(const std::string& gameName) {
    game_ = AddTrailingBackslash(platform::GetCurrentFolder());
    module_ = GetDirectoryPart(platform::GetModulePath());
    uint32_t mode = 0;
    if (!ReadSaveFolderSetting(game_ + "InstallInfo\\SaveFolderSetting.ini", &mode)) mode = 0;
    // Mode 2 keeps saves in the game folder, 1 uses application data and 0 documents.
    if (mode == 2) {
        saveRoot_ = game_;
    } else {
        std::string base = mode == 1 ? platform::interim::AppDataRoot() : platform::interim::DocumentsRoot();
        // With no such root, the current folder takes its place.
        if (base.empty()) base = platform::GetCurrentFolder();
        StripFolderBackslash(&base);
        std::string path = AddTrailingBackslash(AddTrailingBackslash(base) + "VelqSoft") + gameName;
        MakeDirectoryTree(path);
        saveRoot_ = AddTrailingBackslash(path);
    }
    screenshot_ = saveRoot_ + "Screenshot\\";
    return true;
}

}  // namespace startup
