#pragma once
// The part sounds' channel pool: 256 sound channels from 1000 up that the
// parts engine keeps for itself (on-cursor, click and miss sounds, motion
// sounds, movie sounds), so they never meet the channels the script uses.
//
// A slot is 0 free, 1 taken, 2 given back while its sound still played; a
// slot in state 2 is freed by the next sweep once its sound has ended, so a
// click sound is not cut off when its owner goes at once.
//
// Use: take a channel (null when all 256 are taken: the owner then plays
// nothing), prepare a sound on it, play it; deleting the handle gives the slot
// back. Without a running sound engine prepare, play and stop do nothing and
// channels are still taken and given back.
#include <cstdint>
#include <map>
#include <memory>

#include "parts/motion.h"

namespace fenna {

// The sound engine as the pool drives it, by sound channel number. The
// default is the real engine; tests put a recording layer in between.
class IPartSoundOps {
public:
    virtual bool Running() = 0;  // starts the engine when it has not started
    virtual bool Prepare(int channel, int soundNumber) = 0;
    virtual bool PrepareFromMemory(int channel, const uint8_t* data, int32_t size) = 0;
    virtual bool Play(int channel) = 0;
    // The channel's record exists (it was prepared and not unprepared).
    virtual bool HasChannel(int channel) = 0;
    virtual bool IsPlaying(int channel) = 0;
    virtual bool Stop(int channel) = 0;
    virtual bool Unprepare(int channel) = 0;

protected:
    ~IPartSoundOps() = default;
};
IPartSoundOps& PartSounds();
// Null gives back the real engine.
void SetPartSoundOps(IPartSoundOps* ops);

class SoundChannelPool;

// One taken slot; deleting it gives the slot back.
class SoundChannel {
public:
    ~SoundChannel();
    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;

    int Slot() const { return slot_; }
    int Channel() const;  // the sound channel number
    bool Prepare(int soundNumber);
    // The data is copied by the sound engine.
    bool PrepareFromMemory(const uint8_t* data, int32_t size);
    bool Play();
    bool Stop();

private:
    friend class SoundChannelPool;
    SoundChannel(SoundChannelPool* pool, int slot) : pool_(pool), slot_(slot) {}
    SoundChannelPool* pool_;
    int slot_;
};

class SoundChannelPool {
public:
    static constexpr int kBaseChannel = 1000;
    static constexpr int kSlots = 256;
    enum SlotState { kFree = 0, kTaken = 1, kDraining = 2 };

    SoundChannelPool() = default;
    // Sweeps; the pool must outlive every handle it gave.
    ~SoundChannelPool();
    SoundChannelPool(const SoundChannelPool&) = delete;
    SoundChannelPool& operator=(const SoundChannelPool&) = delete;

    // Frees every slot in state 2 whose sound has ended; always true.
    bool SweepChannels();
    // Sweeps, then the lowest free slot; null when all are taken.
    std::unique_ptr<SoundChannel> TakeChannel();
    int SlotState(int slot) const { return slot >= 0 && slot < kSlots ? slotStates_[slot] : kFree; }
    int baseChannel = kBaseChannel;

private:
    friend class SoundChannel;
    void GiveBack(int slot);
    int slotStates_[kSlots] = {};
};

// The motion sound cues on a pool: a cue's handle is the slot of the channel
// it holds, given back when the cue lets it go.
class PoolCueSounds final : public IMotionCueSounds {
public:
    explicit PoolCueSounds(SoundChannelPool* pool) : pool_(pool) {}
    int Take() override;
    void Give(int channel) override { taken_.erase(channel); }
    bool Prepare(int channel, int soundNumber) override;
    bool Play(int channel) override;

private:
    SoundChannelPool* pool_;
    std::map<int, std::unique_ptr<SoundChannel>> taken_;
};

}  // namespace fenna
