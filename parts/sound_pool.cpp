/*
 * Lends out a fixed number of sound channels and takes them back without cutting off a sound that
 * still plays. A slot goes from free to taken when it is lent; on return it becomes free at once,
 * or drains while its sound plays on. Draining slots are freed by a sweep, which runs before each
 * loan and when the pool ends. Calls to the sound engine go through one replaceable table of
 * operations, shared by the whole program.
 */
#include "parts/sound_pool.h"

#include "include/music.h"
#include "include/sound_engine.h"

namespace fenna {

namespace {
class EngineSoundOps final : public IPartSoundOps {
public:
    bool Running() override { return pelko::SoundInit(); }
    bool Prepare(int channel, int soundNumber) override { return pelko::SoundPrepare(channel, soundNumber); }
    bool PrepareFromMemory(int channel, const uint8_t* data, int32_t size) override {
        return pelko::SoundPrepareFromMemory(channel, data, size);
    }
    bool Play(int channel) override { return pelko::SoundPlay(channel); }
    bool HasChannel(int channel) override { return pelko::SoundChannel(channel) != nullptr; }
    bool IsPlaying(int channel) override {
        IMusic* m = pelko::SoundChannel(channel);
        return m && m->IsPlaying();
    }
    bool Stop(int channel) override {
        IMusic* m = pelko::SoundChannel(channel);
        return m && m->Stop();
    }
    bool Unprepare(int channel) override { return pelko::SoundUnprepare(channel); }
};
EngineSoundOps g_engineOps;
IPartSoundOps* g_ops = &g_engineOps;
}  // namespace

IPartSoundOps& PartSounds() { return *g_ops; }
// The table is not owned, so it must outlive its use here; null brings back the engine's own.
void SetPartSoundOps(IPartSoundOps* ops) { g_ops = ops ? ops : &g_engineOps; }

// The channel reaches back into its pool here, so the pool must outlive the channels it lent.
SoundChannel::~SoundChannel() { pool_->GiveBack(slot_); }
int SoundChannel::Channel() const { return pool_->baseChannel + slot_; }

bool SoundChannel::Prepare(int soundNumber) {
    return PartSounds().Running() && PartSounds().Prepare(Channel(), soundNumber);
}

bool SoundChannel::PrepareFromMemory(const uint8_t* data, int32_t size) {
    return PartSounds().Running() && PartSounds().PrepareFromMemory(Channel(), data, size);
}

bool SoundChannel::Play() { return PartSounds().Running() && PartSounds().Play(Channel()); }

bool SoundChannel::Stop() {
    IPartSoundOps& s = PartSounds();
    return s.Running() && s.HasChannel(Channel()) && s.Stop(Channel());
}

SoundChannelPool::~SoundChannelPool() { SweepChannels(); }

bool SoundChannelPool::SweepChannels() {
    IPartSoundOps& s = PartSounds();
    bool running = false, asked = false;  // asked once, at the first slot that needs it
    for (int i = 0; i < kSlots; ++i) {
        // Taken slots are left alone, since their holder may still play them. When the sound
        // engine is not running, a draining slot is freed without any call on its channel.
        if (slotStates_[i] != kDraining) continue;
        if (!asked) running = s.Running(), asked = true;
        const int c = baseChannel + i;
        const bool exists = running && s.HasChannel(c);
        if (exists && s.IsPlaying(c)) continue;
        if (exists) s.Stop(c);
        if (running) s.Unprepare(c);
        slotStates_[i] = kFree;
    }
    return true;
}

// Gives the lowest free slot, or null when each one is taken or still draining. Sweeping first
// makes slots available whose sounds have ended since.
std::unique_ptr<SoundChannel> SoundChannelPool::TakeChannel() {
    SweepChannels();
    for (int i = 0; i < kSlots; ++i)
        if (slotStates_[i] == kFree) {
            slotStates_[i] = kTaken;
            return std::unique_ptr<SoundChannel>(new SoundChannel(this, i));
        }
    return nullptr;
}

void SoundChannelPool::GiveBack(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    IPartSoundOps& s = PartSounds();
    const int c = baseChannel + slot;
    const bool running = s.Running();
    if (running && s.HasChannel(c) && s.IsPlaying(c)) {
        slotStates_[slot] = kDraining;
        return;
    }
    if (running && s.HasChannel(c)) s.Stop(c);
    if (running) s.Unprepare(c);
    slotStates_[slot] = kFree;
}

// The number returned is the slot, not the engine's channel, and it is the key for Prepare and
// Play. Keeping the handle in taken_ holds the slot; -1 means no pool or no free slot.
int PoolCueSounds::Take() {
    std::unique_ptr<SoundChannel> c = pool_ ? pool_->TakeChannel() : nullptr;
    if (!c) return -1;
    const int slot = c->Slot();
    taken_[slot] = std::move(c);
    return slot;
}

bool PoolCueSounds::Prepare(int channel, int soundNumber) {
    auto it = taken_.find(channel);
    return it != taken_.end() && it->second->Prepare(soundNumber);
}

bool PoolCueSounds::Play(int channel) {
    auto it = taken_.find(channel);
    return it != taken_.end() && it->second->Play();
}

}  // namespace fenna
