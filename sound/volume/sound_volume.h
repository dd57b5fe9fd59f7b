#pragma once
// The player's volume channels as the sound engine hears them: the two master
// listeners, the sound side's group records and channel records, and the
// integer volume formula that turns them into a channel's volume.
//
// Channel 0 is the master of everything, channel 3 a second master for
// groups 4 and above, channel 2 the default group of effects. Every volume
// that arrives is clamped to 0..100 before it is kept.
#include <cstdint>
#include <map>
#include <memory>

#include "include/music.h"
#include "include/ref.h"
#include "include/shell_services.h"
#include "include/zld.h"
#include "sound/volume/wai.h"

namespace pelko {

class CPlaxSound;

// Where the sound side gets a channel's effect buffer: the sound device's
// buffer table, one buffer per channel number above 0.
class SoundBufferTable {
public:
    virtual IMusic* GetOrMakeBuffer(int32_t channel) = 0;  // null for channels of 0 or less
    virtual void RemoveBuffer(int32_t channel) = 0;
protected:
    ~SoundBufferTable() = default;
};

// What the music side does when a master changes (it reads the channels itself).
class MusicVolumeTarget {
public:
    virtual void UpdateVolumes() = 0;   // after a volume change
    virtual void UpdateVolumes2() = 0;  // after a mute change
protected:
    ~MusicVolumeTarget() = default;
};

class CSoundVolume final : public IChangeVolumeCallback {
public:
    void OnChangeVolume(int channel, int volume) override;
    void OnChangeMute(int channel, bool mute) override;
    void OnChangeReserved(int, int) override {}

    void SetChannel(int channel) { channel_ = channel; }
    void SetSoundTarget(CPlaxSound* sound) { sound_ = sound; }
    void SetMusicTarget(MusicVolumeTarget* music) { music_ = music; }
    int Channel() const { return channel_; }
    int Volume() const { return volume_; }
    bool Mute() const { return mute_; }
    // The volume as it scales: 0 while muted.
    int Effective() const { return mute_ ? 0 : volume_; }

private:
    int channel_ = -1;
    int volume_ = 100;
    bool mute_ = false;
    CPlaxSound* sound_ = nullptr;
    MusicVolumeTarget* music_ = nullptr;
};

class CSoundGroupInfo {
public:
    virtual ~CSoundGroupInfo() = default;
    uint8_t unused = 0;
    bool mute = false;
    int volume = 100;
};

class CSoundChannel {
public:
    CSoundChannel(IMusic* b, int32_t g) : buffer(b), group(g) {}
    virtual ~CSoundChannel() = default;
    IMusic* buffer;  // owned by the buffer table, not by the record
    int32_t state = 1;
    int32_t group;
    int32_t fadeVolume = 100;
};

// The sound side's volume state: group records, channel records, the WAI
// table and the data volume W (one value for the whole side, replaced by
// every prepare by data number).
class CPlaxSound : public IChangeVolumeCallback {
public:
    static constexpr int32_t kDefaultGroup = 2;
    static constexpr int32_t kGroupBoundary = 4;

    explicit CPlaxSound(int32_t defaultGroup = kDefaultGroup);
    virtual ~CPlaxSound();

    void OnChangeVolume(int channel, int volume) override;
    void OnChangeMute(int channel, bool mute) override;
    void OnChangeReserved(int, int) override {}

    void SetMasters(CSoundVolume* first, CSoundVolume* second) {
        first_ = first;
        second_ = second;
    }

    // Every channel in ascending order: a running fade is ended, then the
    // channel volume is set at once.
    void UpdateChannels();
    int32_t GetChannelVolume(const CSoundChannel& channel) const;

    // Channel records; the engine makes them when it makes the buffers.
    CSoundChannel* AddChannel(int32_t number, IMusic* buffer);
    CSoundChannel* FindChannel(int32_t number) const;
    void EraseChannel(int32_t number);
    const std::map<int32_t, std::unique_ptr<CSoundChannel>>& Channels() const { return channels_; }

    const CSoundGroupInfo* FindGroup(int32_t channel) const;

    // The WAI table (empty until loaded), and what it says for a data number.
    CPlaxWAI& Wai() { return *wai_; }
    int32_t GroupOf(int32_t number) const;
    int32_t WaiVolumeOf(int32_t number) const;

    int32_t DataVolume() const { return dataVolume_; }
    void SetDataVolume(int32_t w) { dataVolume_ = w; }
    int32_t DefaultGroup() const { return defaultGroup_; }

    // The mixer facet of a buffer, or null.
    static IMusicMixer* MixerOf(IMusic* buffer);

    // The engine's operations on channels (the script library and the parts
    // engine call them). The table is borrowed; the set gets a reference.
    void Attach(SoundBufferTable* table, IZLDFile2* set);
    CSoundChannel* GetChannel(int32_t channel, bool create);
    bool Prepare(int32_t channel, int32_t number);
    bool PrepareFromMemory(int32_t channel, const uint8_t* data, int32_t size);
    bool Unprepare(int32_t channel);
    bool Play(int32_t channel);
    bool Fade(int32_t channel, int32_t duration, int32_t volume, bool stopAfter);
    int32_t GetTimeLength(int32_t channel);

private:
    CSoundGroupInfo& Group(int32_t channel);

    Ref<CPlaxWAI> wai_;
    std::map<int32_t, std::unique_ptr<CSoundChannel>> channels_;
    std::map<int32_t, std::unique_ptr<CSoundGroupInfo>> groups_;
    int32_t dataVolume_ = 100;
    int32_t defaultGroup_;
    int32_t groupBoundary_ = kGroupBoundary;
    CSoundVolume* first_ = nullptr;
    CSoundVolume* second_ = nullptr;
    SoundBufferTable* table_ = nullptr;
    IZLDFile2* set_ = nullptr;
};

}  // namespace pelko
