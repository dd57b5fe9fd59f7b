// The sound side's channel operations over the sound device's buffer table.
#include "sound/volume/sound_volume.h"

#include "sound/effect/volume_scale.h"

namespace pelko {

void CPlaxSound::Attach(SoundBufferTable* table, IZLDFile2* set) {
    table_ = table;
    // The new set gets its reference before the old one is released, so attaching the same set
    // again can't drop its last reference in between. The table is only borrowed.
    if (set) set->AddRef();
    if (set_) set_->Release();
    set_ = set;
}

CSoundChannel* CPlaxSound::GetChannel(int32_t channel, bool create) {
    if (CSoundChannel* c = FindChannel(channel)) return c;
    if (!create || !table_) return nullptr;
    // A channel is recorded only when the table yields a buffer, so a failure leaves no half-made
    // entry.
    IMusic* buffer = table_->GetOrMakeBuffer(channel);
    if (!buffer) return nullptr;
    return AddChannel(channel, buffer);
}

bool CPlaxSound::Prepare(int32_t channel, int32_t number) {
    CSoundChannel* c = GetChannel(channel, true);
    // A failed load keeps the channel, with its earlier group and state.
    if (!c || !c->buffer->Prepare(number)) return false;
    dataVolume_ = WaiVolumeOf(number);
    c->group = GroupOf(number);
    c->state = 1;
    return true;
}

bool CPlaxSound::PrepareFromMemory(int32_t channel, const uint8_t* data, int32_t size) {
    if (!data || size <= 0) return false;
    CSoundChannel* c = GetChannel(channel, true);
    if (!c) return false;
    auto* loader = static_cast<IMusicLoader*>(c->buffer->GetInterface(IID_MusicLoader));
    if (!loader || !loader->LoadFromMemory(data, size)) return false;
    c->state = 1;
    // Memory data has no number to look a group up by, so the default group applies. It is set
    // before the volume is worked out from the channel.
    c->group = defaultGroup_;
    if (IMusicMixer* m = MixerOf(c->buffer)) m->Fade(0, GetChannelVolume(*c), false);
    return true;
}

bool CPlaxSound::Unprepare(int32_t channel) {
    CSoundChannel* c = GetChannel(channel, false);
    if (!c) return false;
    c->buffer->Unprepare();
    // After this c must not be used.
    EraseChannel(channel);
    if (table_) table_->RemoveBuffer(channel);
    return true;
}

bool CPlaxSound::Play(int32_t channel) {
    CSoundChannel* c = GetChannel(channel, false);
    if (!c) return false;
    // A zero-length fade sets the volume before the first sample is heard.
    if (IMusicMixer* m = MixerOf(c->buffer)) m->Fade(0, GetChannelVolume(*c), false);
    return c->buffer->Play();
}

bool CPlaxSound::Fade(int32_t channel, int32_t duration, int32_t volume, bool stopAfter) {
    CSoundChannel* c = GetChannel(channel, false);
    IMusicMixer* m = c ? MixerOf(c->buffer) : nullptr;
    if (!m) return false;
    // Stored before GetChannelVolume is asked, so the channel already carries the new percentage.
    c->fadeVolume = ClampPercent(volume);
    return m->Fade(duration, GetChannelVolume(*c), stopAfter);
}

int32_t CPlaxSound::GetTimeLength(int32_t channel) {
    CSoundChannel* c = GetChannel(channel, false);
    if (!c) return 0;
    auto* pos = static_cast<IMusicPos*>(c->buffer->GetInterface(IID_MusicPos));
    return pos ? pos->GetLength() : 0;
}

}  // namespace pelko
