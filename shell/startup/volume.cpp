/*
 * Keeps volume, mute and name for up to 64 channels and carries volume and mute from run to run in
 * a small binary file. Loading and saving need Attach, which supplies the folders: it fills the
 * channels from the INI, lets a saved file override them and sets the channel count. The volume
 * and mute setters then change the table and tell the registered listeners, and Save or the
 * destructor writes the first count_ channels back.
 */
#include "shell/startup/volume.h"

#include <algorithm>

#include "base/usernotice.h"
#include "shell/startup/ini_file.h"
#include "base/fileutil.h"

namespace startup {

namespace {
bool InRange(int ch) { return ch >= 0 && ch < CVolumeDlg::kChannels; }
int Clamp100(int v) { return std::clamp(v, 0, 100); }
}  // namespace

CVolumeDlg::CVolumeDlg() = default;

CVolumeDlg::~CVolumeDlg() {
    // An object that was never attached writes nothing here, as Save returns at once without its
    // folders.
    if (!saved_) Save();
}

std::string CVolumeDlg::SettingsFolder() const {
    // Nothing is put between the two parts, so the save root must already end in a separator.
    return std::string(path_->GetSaveFolder()) + ini_->GetSaveFolder() + "\\";
}

void CVolumeDlg::Attach(IOrvanePath* path, CIniFile* ini, const std::string& fileName) {
    path_ = path;
    ini_ = ini;
    fileName_ = fileName;
    saved_ = false;
    for (auto& c : channels_) c.volume = Clamp100(ini->GetDefaultVolumeRate());
    int32_t n = ini->GetVolumeChannelCount();
    for (int32_t i = 0; i < std::min(n, int32_t(kChannels)); ++i) {
        VolumeChannelEntry e = ini->GetVolumeChannel(i);
        // -1 marks an entry without a volume of its own; the channel keeps the default rate set
        // above.
        if (e.value != -1) channels_[i].volume = Clamp100(e.value);
    }
    // The settings folder is where the file is written, so its copy is the player's latest;
    // a copy in the save root itself only counts when there is none there.
    if (!ReadFile(SettingsFolder() + fileName_)) ReadFile(path_->GetSaveFolder() + fileName_);
    // More than 64 entries leaves the count unchanged, as SetChannelCount ignores it.
    SetChannelCount(n > kChannels ? -1 : int(n));
}

bool CVolumeDlg::ReadFile(const std::string& path) {
    std::vector<uint8_t> b;
    if (!base::ReadFileToVector(path, &b) || b.empty()) return false;
    // A one-byte file still counts as found, so Attach does not go on to the save root's copy.
    if (b.size() < 2) return true;
    size_t n = b[1];
    // A channel is read only when all three of its bytes are there: {0, 2, 70, 0, 0, 150, 1}
    // announces two channels, but the second would need 8 bytes and the file has 7, so only
    // channel 0 is set, to 70.
    for (size_t i = 0; i < n && 2 + 3 * i + 3 <= b.size(); ++i) {
        if (i >= size_t(kChannels)) break;
        channels_[i].volume = Clamp100(b[2 + 3 * i]);
        channels_[i].mute = b[3 + 3 * i] != 0;
    }
    return true;
}

bool CVolumeDlg::Save() {
    if (!path_ || !ini_) return true;
    // Set before the write, so that after a failure the destructor neither tries again nor shows
    // the error box a second time.
    saved_ = true;
    // The count is at most 64 and the volumes are held to 0-100, so each fits its single byte.
    std::vector<uint8_t> b{0, uint8_t(count_)};
    for (int i = 0; i < count_; ++i) {
        b.push_back(uint8_t(channels_[i].volume));
        b.push_back(channels_[i].mute ? 1 : 0);
        b.push_back(0);
    }
    std::string folder = SettingsFolder();
    if (!base::IsDirectoryExist(folder)) base::MakeDirectory(folder);
    std::string file = folder + fileName_;
    if (!base::WriteVectorToFile(b, file))
        return base::ShowErrorMessage("【 %s 】の保存に失敗しました", file.c_str());
    return true;
}

void CVolumeDlg::SetChannelCount(int count) {
    if (count >= 0 && count <= kChannels) count_ = count;
}

void CVolumeDlg::SetChannelName(int ch, const char* name) {
    if (InRange(ch)) channels_[ch].name = name ? name : "";
}

void CVolumeDlg::SetVolume(int ch, int volume) {
    if (InRange(ch)) channels_[ch].volume = Clamp100(volume);
    for (auto* l : listeners_) l->OnChangeVolume(ch, volume);
}

void CVolumeDlg::SetMute(int ch, bool mute) {
    if (InRange(ch)) channels_[ch].mute = mute;
    for (auto* l : listeners_) l->OnChangeMute(ch, mute);
}

const char* CVolumeDlg::GetChannelName(int ch) { return InRange(ch) ? channels_[ch].name.c_str() : nullptr; }
int CVolumeDlg::GetVolume(int ch) { return InRange(ch) ? channels_[ch].volume : 0; }
bool CVolumeDlg::GetMute(int ch) { return InRange(ch) && channels_[ch].mute; }

}  // namespace startup
