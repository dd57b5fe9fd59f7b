#pragma once
// The game, module, save-root and screenshot folders, fixed once at start-up.
#include <cstdint>
#include <string>

#include "include/shell_services.h"

namespace startup {

// Shift-JIS-aware helpers over program-form paths (the others are in pathutil.h).
void StripFolderBackslash(std::string* path);  // one trailing '\', except from a drive root "X:\"
bool MakeDirectoryTree(const std::string& path);
// "SFSF", version 0, mode <= 2. True with mode 0 when the file is absent; false when damaged.
bool ReadSaveFolderSetting(const std::string& path, uint32_t* mode);

class COrvanePath : public IOrvanePath {
public:
    bool Init(const std::string& gameName);  // always true

    const char* GetGameFolder() override { return game_.c_str(); }
    const char* GetModuleFolder() override { return module_.c_str(); }
    const char* GetSaveFolder() override { return saveRoot_.c_str(); }
    const std::string& ScreenshotFolder() const { return screenshot_; }

private:
    std::string game_, module_, saveRoot_, screenshot_;
};

}  // namespace startup
