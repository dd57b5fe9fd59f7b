/*
 * Works out the program's folders from the current folder, the module path and a small settings
 * file that chooses where saves go. COrvanePath::Init reads that mode, picks and creates the save
 * root, and derives the screenshot folder from it. The backslash helpers walk the text by
 * Shift-JIS character, not by byte.
 */
#include "shell/startup/orvane_path.h"

#include <vector>

#include "base/fileutil.h"
#include "platform/folders.h"
#include "base/pathutil.h"
#include "platform/process/process.h"
#include "include/sjis.h"

namespace startup {

namespace {

// Index of the last single-byte backslash, or npos.
size_t LastBackslash(const std::string& s) {
    size_t last = std::string::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        // The second byte of a double-byte character can be 0x5C, the code of a backslash, as in
        // 95 5C, so the pair is skipped whole.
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

void StripFolderBackslash(std::string* path) {
    if (EndsInBackslash(*path) && !IsDriveRoot(*path)) path->pop_back();
}

bool MakeDirectoryTree(const std::string& path) {
    if (base::IsDirectoryExist(path)) return true;
    std::string trimmed = path;
    StripFolderBackslash(&trimmed);
    size_t b = LastBackslash(trimmed);
    std::string parent = b == std::string::npos ? std::string() : trimmed.substr(0, b);
    if (!parent.empty() && !MakeDirectoryTree(parent)) return false;
    if (IsDriveRoot(path)) return true;
    return base::MakeDirectory(path);
}

bool ReadSaveFolderSetting(const std::string& path, uint32_t* mode) {
    if (!base::IsFileExist(path)) {
        *mode = 0;
        return true;
    }
    base::CFileReader f;
    std::string tag;
    int32_t version, m;
    // The order matters: version and m are unset until their reads succeed. The unsigned cast also
    // turns a negative mode into a huge number, so it is refused.
    bool ok = f.Open(path) && f.ReadTag(&tag) && tag == "SFSF" && f.ReadInt(&version) && version == 0 &&
              f.ReadInt(&m) && uint32_t(m) <= 2;
    f.Close();
    if (ok) *mode = uint32_t(m);
    return ok;
}

bool COrvanePath::Init(const std::string& gameName) {
    game_ = base::AddTrailingBackslash(platform::CurrentFolder());
    module_ = base::GetDirectoryPart(platform::GetModulePath());
    uint32_t mode = 0;
    // A damaged file counts as mode 0, the documents folder; 1 means application data and 2 the
    // game folder.
    if (!ReadSaveFolderSetting(game_ + "InstallInfo\\SaveFolderSetting.ini", &mode)) mode = 0;
    if (mode == 2) {
        saveRoot_ = game_;
    } else {
        std::string base = mode == 1 ? platform::AppDataFolder() : platform::DocumentsFolder();
        if (base.empty()) base = platform::CurrentFolder();
        StripFolderBackslash(&base);
        std::string path = base::AddTrailingBackslash(base::AddTrailingBackslash(base) + "VelqSoft") + gameName;
        MakeDirectoryTree(path);
        saveRoot_ = base::AddTrailingBackslash(path);
    }
    screenshot_ = saveRoot_ + "Screenshot\\";
    return true;
}

}  // namespace startup
