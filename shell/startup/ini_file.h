#pragma once
// The game's fixed configuration, "VelqStart.ini" and the files it includes.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "include/shell_services.h"

namespace startup {

struct VolumeChannelEntry {
    std::string name;
    int32_t value = -1;
};

class CIniFile : public IOrvaneIni2 {
public:
    // Includes nest at most this deep; a file that includes itself fails there.
    static constexpr int kMaxIncludeDepth = 16;

    // Parses one file into the object; later values override, lists append.
    bool LoadIniFile(const std::string& path);

    int GetIniFileVersion() override { return iniFileVersion_; }
    int GetViewWidth() override { return viewWidth_; }
    int GetViewHeight() override { return viewHeight_; }
    const char* GetGameName() override { return gameName_.c_str(); }
    const char* GetRegName() override { return regName_.c_str(); }
    const char* GetCodeName() override { return codeName_.c_str(); }
    const char* GetMainVM() override { return "OrvaneVM"; }
    const char* GetDLL() override { return dll_.c_str(); }
    const char* GetLoadDll(int index) override {
        return index < 0 || size_t(index) >= loadDll_.size() ? nullptr : loadDll_[size_t(index)].c_str();
    }
    const char* GetSaveFolder() override { return saveFolder_.c_str(); }

    const std::string& GetBootName() const { return bootName_; }
    bool GetUseJoypad() const { return useJoypad_; }
    int GetDefaultVolumeRate() const { return defaultVolumeRate_; }
    const std::vector<std::string>& LoadDllList() const { return loadDll_; }

    // Highest index written + 1; unwritten entries read as an empty name and -1.
    int32_t GetVolumeChannelCount() const { return volumeCount_; }
    VolumeChannelEntry GetVolumeChannel(int32_t index) const;
    void SetVolumeChannelEntry(int32_t index, const std::string& name, int32_t value);

    // The same over bytes already read; the path names them in messages.
    bool LoadIniBytes(const std::string& path, const std::vector<uint8_t>& bytes) { return Parse(path, bytes, 0); }

private:
    bool LoadAt(const std::string& path, int depth);
    bool Parse(const std::string& path, const std::vector<uint8_t>& bytes, int depth);

    int iniFileVersion_ = 1;
    int viewWidth_ = 800;
    int viewHeight_ = 600;
    std::string gameName_;
    std::string regName_;
    std::string codeName_ = "code.vdb";
    std::string bootName_ = "OrvaneMutex";
    std::string dll_ = "DLL";
    std::vector<std::string> loadDll_;
    // Sparse: an index of two thousand million must not allocate that many entries.
    std::map<int32_t, VolumeChannelEntry> volume_;
    int32_t volumeCount_ = 0;
    std::string saveFolder_ = "SaveData";
    bool useJoypad_ = false;
    int defaultVolumeRate_ = 100;
};

// Lower-cased text after the last '.', Shift-JIS aware; empty without a '.'.
std::string GetFileExtensionLower(const std::string& name);

}  // namespace startup
