/*
 * Keeps the volumes and mutes that arrive per channel and turns them into percent volumes on the
 * effect buffers. A CSoundVolume stores only the changes of its own channel, while CPlaxSound
 * makes a group record for whichever channel number it hears. Both lead to UpdateChannels, which
 * computes GetChannelVolume anew for the records whose buffer has a mixer. A master without a
 * sound target must hear a change before CPlaxSound does, or that pass still uses its old value.
 */
#include "sound/volume/sound_volume.h"

#include "sound/effect/volume_scale.h"

namespace pelko {

void CSoundVolume::OnChangeVolume(int channel, int volume) {
    // Comes before the channel test, so the music side hears of changes to other channels too.
    if (music_) music_->UpdateVolumes();
    if (channel != channel_) return;
    volume_ = ClampPercent(volume);
    if (sound_) sound_->UpdateChannels();
}

void CSoundVolume::OnChangeMute(int channel, bool mute) {
    if (music_) music_->UpdateVolumes2();
    if (channel != channel_) return;
    mute_ = mute;
    if (sound_) sound_->UpdateChannels();
}

CPlaxSound::CPlaxSound(int32_t defaultGroup) : wai_(MakeRef<CPlaxWAI>()), defaultGroup_(defaultGroup) {}

CPlaxSound::~CPlaxSound() {
    channels_.clear();
    groups_.clear();
    wai_ = nullptr;
    if (set_) set_->Release();
}

CSoundGroupInfo& CPlaxSound::Group(int32_t channel) {
    auto& g = groups_[channel];
    if (!g) g = std::make_unique<CSoundGroupInfo>();
    return *g;
}

const CSoundGroupInfo* CPlaxSound::FindGroup(int32_t channel) const {
    auto it = groups_.find(channel);
    return it == groups_.end() ? nullptr : it->second.get();
}

void CPlaxSound::OnChangeVolume(int channel, int volume) {
    Group(channel).volume = ClampPercent(volume);
    UpdateChannels();
}

void CPlaxSound::OnChangeMute(int channel, bool mute) {
    Group(channel).mute = mute;
    UpdateChannels();
}

IMusicMixer* CPlaxSound::MixerOf(IMusic* buffer) {
    return buffer ? static_cast<IMusicMixer*>(buffer->GetInterface(IID_MusicMixer)) : nullptr;
}

void CPlaxSound::UpdateChannels() {
    for (auto& [number, channel] : channels_) {
        IMusicMixer* m = MixerOf(channel->buffer);
        if (!m) continue;
        if (m->IsFading()) m->StopFade();
        m->Fade(0, GetChannelVolume(*channel), false);
    }
}

int32_t CPlaxSound::GetChannelVolume(const CSoundChannel& channel) const {
    // Each division drops its fraction, so the order of the steps counts. Masters 80 and 50, group
    // 2 at 60, fade 50 and W 80 give c = 30, t = 30, then 24 and at last 19.
    const int64_t a = first_ ? first_->Effective() : 100;
    const int64_t b = second_ ? second_->Effective() : 100;
    const CSoundGroupInfo* g = FindGroup(channel.group);
    const int64_t level = g ? g->volume : 100;
    const int64_t c = g && g->mute ? 0 : level * channel.fadeVolume / 100;
    const int64_t t = channel.group < groupBoundary_ ? c : b * c / 100;
    const int64_t v = (a * t / 100) * dataVolume_ / 100;
    return ClampPercent(v);
}

CSoundChannel* CPlaxSound::AddChannel(int32_t number, IMusic* buffer) {
    auto& c = channels_[number];
    // Destroys an earlier record of the same number, so pointers handed out for it end here.
    c = std::make_unique<CSoundChannel>(buffer, defaultGroup_);
    return c.get();
}

CSoundChannel* CPlaxSound::FindChannel(int32_t number) const {
    auto it = channels_.find(number);
    return it == channels_.end() ? nullptr : it->second.get();
}

void CPlaxSound::EraseChannel(int32_t number) { channels_.erase(number); }

int32_t CPlaxSound::GroupOf(int32_t number) const {
    const CWAIInfo* row = wai_->Find(number);
    return row && row->group != -1 ? row->group : defaultGroup_;
}

int32_t CPlaxSound::WaiVolumeOf(int32_t number) const {
    const CWAIInfo* row = wai_->Find(number);
    return row && row->volume > 0 ? row->volume : 100;
}

}  // namespace pelko
