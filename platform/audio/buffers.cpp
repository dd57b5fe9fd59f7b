// Secondary buffers (PCM mixed by the device), their notification facet and
// the primary buffer (the output format, nothing to play).
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/audio/device.h"
#include "platform/audio/device_internal.h"

namespace platform::audio {

using namespace dsound;

namespace {

// How far ahead of the play cursor a write is safe: the mixer takes its
// frames in chunks of this order.
constexpr uint32_t kWriteLeadMs = 15;

// Samples, position, rate and gains live in voice_, which the mixer is given by address. Changes
// to that shared state after construction are made under voice_.lock, while flags_, size_ and
// format_ stay fixed and are read without it.
class SecondaryBuffer final : public RefCounted<IDirectSoundBuffer> {
public:
    // Needs a non-null format with a non-zero blockAlign, since the frame count is a division by
    // it: 176400 bytes at 4 per frame give 44100 frames, and a trailing partial frame is not
    // counted.
    SecondaryBuffer(SoundDevice* device, const BufferDesc& desc)
        : device_(Ref<SoundDevice>::Share(device)),
          flags_((desc.flags & ~DSBCAPS_LOCHARDWARE) | DSBCAPS_LOCSOFTWARE),
          size_(desc.bufferBytes),
          format_(*desc.format) {
        format_.extraSize = 0;
        voice_.channels = format_.channels;
        voice_.bits = format_.bitsPerSample;
        voice_.blockAlign = format_.blockAlign;
        voice_.frames = size_ / format_.blockAlign;
        voice_.rate = format_.samplesPerSec;
        voice_.globalFocus = (flags_ & DSBCAPS_GLOBALFOCUS) != 0;
    }

    // Allocates the sample memory; false when there is not enough.
    bool Allocate() {
        try {
            // Silence depends on the width: 8-bit PCM is unsigned with its midpoint at 0x80, while
            // 16-bit PCM is signed around 0.
            voice_.data.assign(size_, format_.bitsPerSample == 8 ? uint8_t(0x80) : uint8_t(0));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    ~SecondaryBuffer() override {
        // The mixer must let go of the voice before its memory goes away. This runs before
        // voice_.lock is taken, just as Play calls Add after releasing it.
        device_->GetMixer().Remove(&voice_);
        std::lock_guard<std::mutex> g(voice_.lock);
        // Releasing a buffer that is still playing counts as a stop, so a waiting listener gets
        // its signal here too.
        if (voice_.playing) {
            voice_.playing = false;
            voice_.active.store(false);
            if (voice_.stopSignal) voice_.stopSignal->Signal();
        }
    }

    Result GetCaps(BufferCaps* caps) override {
        if (!caps) return DSERR_INVALIDPARAM;
        caps->flags = flags_;
        caps->bufferBytes = size_;
        return DS_OK;
    }

    Result GetCurrentPosition(uint32_t* play, uint32_t* write) override {
        std::lock_guard<std::mutex> g(voice_.lock);
        // The position is fixed point with the whole frame in the upper 32 bits and the fraction
        // below. Frame 100 at 4 bytes per frame reports byte 400.
        const uint32_t p = uint32_t(voice_.position >> 32) * voice_.blockAlign;
        if (play) *play = p;
        if (write) {
            // A stopped buffer has no lead, so both cursors coincide.
            if (!voice_.playing) {
                *write = p;
            } else {
                // At 44100 Hz and 4 bytes per frame this is 661 frames, or 2644 bytes. Multiplying
                // by blockAlign last keeps the lead a whole number of frames; the sum then wraps
                // at the end of the buffer.
                const uint64_t lead = uint64_t(voice_.rate) * kWriteLeadMs / 1000 * voice_.blockAlign;
                *write = uint32_t((p + lead) % size_);
            }
        }
        return DS_OK;
    }

    Result GetFormat(WaveFormat* format) override {
        if (!format) return DSERR_INVALIDPARAM;
        *format = format_;
        return DS_OK;
    }

    Result GetVolume(int32_t* volume) override {
        if (!volume) return DSERR_INVALIDPARAM;
        if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
        std::lock_guard<std::mutex> g(voice_.lock);
        *volume = volume_;
        return DS_OK;
    }

    Result GetPan(int32_t* pan) override {
        if (!pan) return DSERR_INVALIDPARAM;
        if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
        std::lock_guard<std::mutex> g(voice_.lock);
        *pan = pan_;
        return DS_OK;
    }

    Result GetFrequency(uint32_t* frequency) override {
        if (!frequency) return DSERR_INVALIDPARAM;
        if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
        std::lock_guard<std::mutex> g(voice_.lock);
        *frequency = voice_.rate;
        return DS_OK;
    }

    // Looping is reported only during playback, because voice_.looping keeps its last value after
    // a stop.
    Result GetStatus(uint32_t* status) override {
        if (!status) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> g(voice_.lock);
        *status = voice_.playing ? (DSBSTATUS_PLAYING | (voice_.looping ? DSBSTATUS_LOOPING : 0)) : 0;
        return DS_OK;
    }

    // Hands out one region, split in two when it runs past the end. The pointers refer to staging_
    // and are meant to be returned through Unlock before the next Lock.
    Result Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2,
                uint32_t flags) override {
        // The outputs are cleared ahead of the other checks, so a later failure leaves null
        // pointers and zero sizes.
        if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
        *part1 = nullptr;
        *bytes1 = 0;
        if (part2) *part2 = nullptr;
        if (bytes2) *bytes2 = 0;
        // Must come before the lock below: GetCurrentPosition takes the same non-recursive mutex.
        // The caller's offset is replaced by the write cursor.
        if (flags & DSBLOCK_FROMWRITECURSOR) {
            uint32_t play = 0;
            GetCurrentPosition(&play, &offset);
        }
        if (flags & DSBLOCK_ENTIREBUFFER) bytes = size_;
        std::lock_guard<std::mutex> g(voice_.lock);
        if (locked_) return DSERR_INVALIDCALL;
        if (offset >= size_ || bytes == 0 || bytes > size_) return DSERR_INVALIDPARAM;
        // With size_ 1000, offset 900 and 300 bytes, a is 100 up to the end and b is 200 from the
        // start.
        const uint32_t a = std::min(bytes, size_ - offset);
        const uint32_t b = bytes - a;
        // A wrapping request is refused, not shortened, when the caller gave no place for the
        // second part.
        if (b > 0 && (!part2 || !bytes2)) return DSERR_INVALIDPARAM;
        // The caller writes into a copy, which reaches the samples at Unlock:
        // the mixer never reads memory that another thread is writing.
        try {
            staging_.resize(bytes);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        // The copy starts with the current samples, so bytes the caller leaves untouched are
        // written back unchanged.
        std::memcpy(staging_.data(), voice_.data.data() + offset, a);
        if (b) std::memcpy(staging_.data() + a, voice_.data.data(), b);
        // Set only after everything that can fail, so a refused Lock leaves no lock outstanding.
        locked_ = true;
        lockOffset_ = offset;
        lockA_ = a;
        lockB_ = b;
        *part1 = staging_.data();
        *bytes1 = a;
        if (b) {
            *part2 = staging_.data() + a;
            *bytes2 = b;
        }
        return DS_OK;
    }

    Result Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) override {
        std::lock_guard<std::mutex> g(voice_.lock);
        if (!locked_) return DSERR_INVALIDCALL;
        // The pointers must be the ones Lock returned, and the sizes may be smaller but not
        // larger. A rejected call leaves locked_ set, so the caller can try again with correct
        // arguments.
        if (part1 != staging_.data() || bytes1 > lockA_) return DSERR_INVALIDPARAM;
        if (part2 ? (lockB_ == 0 || part2 != staging_.data() + lockA_ || bytes2 > lockB_) : bytes2 != 0)
            return DSERR_INVALIDPARAM;
        // Just the reported byte counts reach the samples. The second part always lands at offset
        // 0, since it exists only after a wrap.
        std::memcpy(voice_.data.data() + lockOffset_, staging_.data(), bytes1);
        if (part2 && bytes2) std::memcpy(voice_.data.data(), staging_.data() + lockA_, bytes2);
        locked_ = false;
        return DS_OK;
    }

    // Starts from the current position without rewinding. On a buffer already playing, it changes
    // just the looping flag.
    Result Play(uint32_t reserved, uint32_t priority, uint32_t flags) override {
        if (reserved != 0 || priority != 0) return DSERR_INVALIDPARAM;
        {
            // This scope ends before Add, so the mixer is not entered with voice_.lock held.
            std::lock_guard<std::mutex> g(voice_.lock);
            voice_.looping = (flags & DSBPLAY_LOOPING) != 0;
            if (voice_.playing) return DS_OK;
            voice_.playing = true;
            voice_.active.store(true, std::memory_order_release);
        }
        device_->GetMixer().Add(&voice_);
        return DS_OK;
    }

    Result SetCurrentPosition(uint32_t position) override {
        std::lock_guard<std::mutex> g(voice_.lock);
        if (position >= size_) return DSERR_INVALIDPARAM;
        // Rounds down to a whole frame: byte 403 at 4 bytes per frame becomes frame 100. The clamp
        // matters when size_ is not a multiple of blockAlign: with 10 bytes, offset 9 gives 2, but
        // the last whole frame is 1.
        const uint32_t frame = std::min(position / voice_.blockAlign, voice_.frames - 1);
        voice_.position = uint64_t(frame) << 32;
        return DS_OK;
    }

    // The format is fixed at creation, because the frame count and sample layout were derived from
    // it.
    Result SetFormat(const WaveFormat*) override { return DSERR_INVALIDCALL; }

    Result SetVolume(int32_t volume) override {
        if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> g(voice_.lock);
        volume_ = volume;
        // Gains are recomputed under the same lock, so the mixer cannot see the new volume paired
        // with old gains while holding it.
        UpdateGains();
        return DS_OK;
    }

    Result SetPan(int32_t pan) override {
        if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> g(voice_.lock);
        pan_ = pan;
        UpdateGains();
        return DS_OK;
    }

    Result SetFrequency(uint32_t frequency) override {
        if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
        // DSBFREQUENCY_ORIGINAL is a request, not a rate, so it skips the range check. The
        // format's own rate is stored in its place, and GetFrequency then reports that rate.
        if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> g(voice_.lock);
        voice_.rate = frequency == DSBFREQUENCY_ORIGINAL ? format_.samplesPerSec : frequency;
        return DS_OK;
    }

    // The position is kept, so a later Play resumes there. Stopping twice signals once, as the
    // second call returns early.
    Result Stop() override {
        std::lock_guard<std::mutex> g(voice_.lock);
        if (!voice_.playing) return DS_OK;
        voice_.playing = false;
        voice_.active.store(false, std::memory_order_release);
        // Runs with voice_.lock held, so a Signal implementation must not call back into methods
        // of this buffer that take the lock.
        if (voice_.stopSignal) voice_.stopSignal->Signal();
        return DS_OK;
    }

    // The samples sit in ordinary process memory, which is not lost, so there is nothing to
    // restore.
    Result Restore() override { return DS_OK; }

    Result QueryNotify(IDirectSoundNotify** notify) override;

    // Accepts at most one entry, which must be a stop notification with a signal; a count of 0
    // removes the current one. The buffer must be stopped, so the signal cannot change in
    // mid-playback.
    Result SetNotificationPositions(uint32_t count, const PositionNotify* positions) {
        if (count > 1 || (count == 1 && !positions)) return DSERR_INVALIDPARAM;
        if (count == 1 && (positions[0].offset != DSBPN_OFFSETSTOP || !positions[0].signal))
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> g(voice_.lock);
        if (voice_.playing) return DSERR_INVALIDCALL;
        voice_.stopSignal = count == 1 ? positions[0].signal : nullptr;
        return DS_OK;
    }

private:
    // Call with voice_.lock held. Volume scales both sides and pan sets each side's share, so a
    // change to either needs both values.
    void UpdateGains() {
        float l = 1.0f, r = 1.0f;
        PanToGains(pan_, &l, &r);
        const float g = VolumeToGain(volume_);
        voice_.gainLeft = g * l;
        voice_.gainRight = g * r;
    }

    // Declared first and so destroyed last: the device outlives voice_ and the destructor's use of
    // the mixer.
    Ref<SoundDevice> device_;
    const uint32_t flags_;
    const uint32_t size_;
    WaveFormat format_;
    Voice voice_;
    // Guarded by voice_.lock.
    int32_t volume_ = 0;
    int32_t pan_ = 0;
    bool locked_ = false;
    // The region of the current lock: lockA_ bytes from lockOffset_, then lockB_ bytes from the
    // start of the buffer.
    uint32_t lockOffset_ = 0, lockA_ = 0, lockB_ = 0;
    std::vector<uint8_t> staging_;
};

// Holds a reference to the buffer, which therefore lives on while the facet is held. The buffer
// keeps no reference back, so there is no cycle.
class Notify final : public RefCounted<IDirectSoundNotify> {
public:
    explicit Notify(SecondaryBuffer* b) : buffer_(Ref<SecondaryBuffer>::Share(b)) {}
    Result SetNotificationPositions(uint32_t count, const PositionNotify* positions) override {
        return buffer_->SetNotificationPositions(count, positions);
    }

private:
    Ref<SecondaryBuffer> buffer_;
};

// Defined after Notify because it constructs one. The output is null on every failure past the
// argument check, including a buffer created without the notify flag.
Result SecondaryBuffer::QueryNotify(IDirectSoundNotify** notify) {
    if (!notify) return DSERR_INVALIDPARAM;
    *notify = nullptr;
    if (!(flags_ & DSBCAPS_CTRLPOSITIONNOTIFY)) return DSERR_NOINTERFACE;
    *notify = new (std::nothrow) Notify(this);
    return *notify ? DS_OK : DSERR_OUTOFMEMORY;
}

// The primary buffer stands for the output: its format is recorded (the
// mixer converts every buffer to 44,100 Hz 16-bit stereo whatever it says).
class PrimaryBuffer final : public RefCounted<IDirectSoundBuffer> {
public:
    // This format is what GetFormat returns until SetFormat succeeds; 2 channels of 16 bits make
    // the 4-byte frame.
    PrimaryBuffer(SoundDevice* device, const BufferDesc& desc)
        : device_(Ref<SoundDevice>::Share(device)), flags_(desc.flags | DSBCAPS_LOCSOFTWARE) {
        format_.formatTag = WAVE_FORMAT_PCM;
        format_.channels = 2;
        format_.samplesPerSec = kOutputRate;
        format_.bitsPerSample = 16;
        format_.blockAlign = 4;
        format_.avgBytesPerSec = kOutputRate * 4;
    }

    Result GetCaps(BufferCaps* caps) override {
        if (!caps) return DSERR_INVALIDPARAM;
        caps->flags = flags_;
        caps->bufferBytes = kSize;
        return DS_OK;
    }
    Result GetCurrentPosition(uint32_t* play, uint32_t* write) override {
        // The cursor is derived from the mixer's running frame count, as if it filled a ring of
        // kSize bytes. After 5000 frames, 20000 % 17640 gives 2360.
        const uint32_t p = uint32_t(device_->GetMixer().FramesMixed() * 4 % kSize);
        if (play) *play = p;
        if (write) *write = p;
        return DS_OK;
    }
    Result GetFormat(WaveFormat* format) override {
        if (!format) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> g(lock_);
        *format = format_;
        return DS_OK;
    }
    Result GetVolume(int32_t*) override { return DSERR_CONTROLUNAVAIL; }
    Result GetPan(int32_t*) override { return DSERR_CONTROLUNAVAIL; }
    Result GetFrequency(uint32_t*) override { return DSERR_CONTROLUNAVAIL; }
    // Reflects whether the mixer has playing voices; Play and Stop on this buffer record nothing
    // and do not affect it.
    Result GetStatus(uint32_t* status) override {
        if (!status) return DSERR_INVALIDPARAM;
        *status = device_->GetMixer().PlayingVoices() ? (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING) : 0;
        return DS_OK;
    }
    // Direct access to the output is refused at every cooperative level, with the given outputs
    // cleared first.
    Result Lock(uint32_t, uint32_t, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2,
                uint32_t) override {
        if (part1) *part1 = nullptr;
        if (bytes1) *bytes1 = 0;
        if (part2) *part2 = nullptr;
        if (bytes2) *bytes2 = 0;
        return DSERR_PRIOLEVELNEEDED;
    }
    Result Play(uint32_t reserved, uint32_t priority, uint32_t flags) override {
        // The primary buffer has no end to stop at, so a request without looping is rejected.
        if (reserved != 0 || priority != 0 || !(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
        return DS_OK;
    }
    Result SetCurrentPosition(uint32_t) override { return DSERR_INVALIDCALL; }
    Result SetFormat(const WaveFormat* format) override {
        if (!format) return DSERR_INVALIDPARAM;
        // The level is tested before the format, so a caller below DSSCL_PRIORITY gets that error
        // even for a bad format. Any failure leaves the recorded format as it was.
        if (device_->Level() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
        if (Result r = CheckSecondaryFormat(*format); r != DS_OK) return r;
        std::lock_guard<std::mutex> g(lock_);
        format_ = *format;
        format_.extraSize = 0;
        return DS_OK;
    }
    Result SetVolume(int32_t) override { return DSERR_CONTROLUNAVAIL; }
    Result SetPan(int32_t) override { return DSERR_CONTROLUNAVAIL; }
    Result SetFrequency(uint32_t) override { return DSERR_CONTROLUNAVAIL; }
    Result Stop() override { return DS_OK; }
    // Lock never succeeds here, so there is no region to give back.
    Result Unlock(void*, uint32_t, void*, uint32_t) override { return DSERR_INVALIDCALL; }
    Result Restore() override { return DS_OK; }
    Result QueryNotify(IDirectSoundNotify** notify) override {
        if (notify) *notify = nullptr;
        return DSERR_NOINTERFACE;
    }

private:
    // A tenth of a second of 4-byte frames: 44100 / 10 * 4 is 17640 bytes.
    static constexpr uint32_t kSize = kOutputRate / 10 * 4;
    Ref<SoundDevice> device_;
    const uint32_t flags_;
    std::mutex lock_;
    WaveFormat format_;
};

}  // namespace

// Allocation is a separate step because the constructor has no result to report failure with. The
// output is written only on success, and the caller then owns the reference.
Result MakeSecondaryBuffer(SoundDevice* device, const BufferDesc& desc, IDirectSoundBuffer** out) {
    auto* b = new (std::nothrow) SecondaryBuffer(device, desc);
    if (!b) return DSERR_OUTOFMEMORY;
    if (!b->Allocate()) {
        // Dropping the reference runs the destructor, which asks the mixer to remove a voice that
        // was never added.
        b->Release();
        return DSERR_OUTOFMEMORY;
    }
    *out = b;
    return DS_OK;
}

// Uses just the flags of the description; size and format come from the class itself, so there is
// no sample memory to allocate.
Result MakePrimaryBuffer(SoundDevice* device, const BufferDesc& desc, IDirectSoundBuffer** out) {
    auto* b = new (std::nothrow) PrimaryBuffer(device, desc);
    if (!b) return DSERR_OUTOFMEMORY;
    *out = b;
    return DS_OK;
}

}  // namespace platform::audio
