#pragma once
// The player's volume channels, kept in "Volume.sav" in the settings folder.
#include <string>
#include <vector>

#include "include/shell_services.h"

namespace startup {

class CIniFile;

class CVolumeDlg : public IVolumeValancer {
public:
    static constexpr int kChannels = 64;

    CVolumeDlg();
    ~CVolumeDlg();  // writes the file when start-up attached the folders

    // Start-up: INI defaults, then the saved file, then the channel count.
    void Attach(IOrvanePath* path, CIniFile* ini, const std::string& fileName);
    // Writes the file now (the destructor does the same); false after showing the error box.
    bool Save();
    void ClearListeners() { listeners_.clear(); }

    void SetChannelCount(int count) override;
    void SetChannelName(int channel, const char* name) override;
    void SetVolume(int channel, int volume) override;
    void SetMute(int channel, bool mute) override;
    void SetReserved(int, int) override {}
    int GetChannelCount() override { return count_; }
    const char* GetChannelName(int channel) override;
    int GetVolume(int channel) override;
    bool GetMute(int channel) override;
    bool GetReserved(int) override { return false; }
    void AddListener(IChangeVolumeCallback* listener) override { listeners_.push_back(listener); }
    void RemoveListener(IChangeVolumeCallback* listener) override {
        std::erase(listeners_, listener);
    }

private:
    struct Channel {
        int volume = 100;
        bool mute = false;
        std::string name;
    };
    bool ReadFile(const std::string& path);
    std::string SettingsFolder() const;

    Channel channels_[kChannels];
    int count_ = 0;
    std::vector<IChangeVolumeCallback*> listeners_;
    std::string fileName_;
    IOrvanePath* path_ = nullptr;
    CIniFile* ini_ = nullptr;
    bool saved_ = false;
};

}  // namespace startup
