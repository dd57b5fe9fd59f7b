/*
 * Implements the software sound device and the two ways to make one. Initialize opens the
 * process's output, while CreateDirectSoundOn hands over the caller's output and starts it; both
 * set initialized_, and until then the cooperative level, caps and buffer calls are refused.
 * CreateSoundBuffer checks the description here and leaves the making to the primary or secondary
 * factory. The device's own state sits behind lock_, which is let go before a factory runs or the
 * mixer counts its voices.
 */
#include "platform/audio/device.h"

#include "platform/audio/device_internal.h"

namespace platform::audio {

using namespace dsound;

SoundDevice::~SoundDevice() {
    // Every buffer holds a reference to the device, so none is left to mix.
    if (output_) output_->Stop();
}

// Takes ownership but does not start the output: CreateDirectSoundOn does that once this has
// succeeded.
dsound::Result SoundDevice::InitializeWith(std::unique_ptr<AudioOutput> output) {
    std::lock_guard<std::mutex> g(lock_);
    if (initialized_) return DSERR_ALREADYINITIALIZED;
    if (!output) return DSERR_NODRIVER;
    output_ = std::move(output);
    initialized_ = true;
    return DS_OK;
}

Result SoundDevice::Initialize(const InterfaceID* device) {
    if (device) {
        static constexpr InterfaceID kNone{};
        // Only the default device exists.
        if (!IsEqualInterfaceID(*device, kNone)) return DSERR_NODRIVER;
    }
    std::lock_guard<std::mutex> g(lock_);
    if (initialized_) return DSERR_ALREADYINITIALIZED;
    // lock_ stays held while the output opens, so two callers cannot both open one; on failure
    // initialized_ stays false and the call can be made again.
    output_ = StartOutput(mixer_);
    if (!output_) return DSERR_NODRIVER;
    initialized_ = true;
    return DS_OK;
}

uint32_t SoundDevice::Level() {
    std::lock_guard<std::mutex> g(lock_);
    return level_;
}

Result SoundDevice::SetCooperativeLevel(void* window, uint32_t level) {
    std::lock_guard<std::mutex> g(lock_);
    if (!initialized_) return DSERR_UNINITIALIZED;
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    window_ = window;
    level_ = level;
    return DS_OK;
}

Result SoundDevice::GetCaps(DeviceCaps* caps) {
    if (!caps) return DSERR_INVALIDPARAM;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!initialized_) return DSERR_UNINITIALIZED;
    }
    *caps = DeviceCaps{};
    caps->playingBuffers = uint32_t(mixer_.PlayingVoices());
    return DS_OK;
}

Result SoundDevice::CreateSoundBuffer(const BufferDesc* desc, IDirectSoundBuffer** buffer, IInterface* outer) {
    if (!buffer) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    // *buffer is null from here on, so a check that fails below leaves no stale pointer with the
    // caller.
    if (outer) return DSERR_NOAGGREGATION;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!initialized_) return DSERR_UNINITIALIZED;
    }
    if (!desc || (desc->size != 20 && desc->size != 36)) return DSERR_INVALIDPARAM;
    if ((desc->flags & DSBCAPS_LOCHARDWARE) && (desc->flags & DSBCAPS_LOCSOFTWARE)) return DSERR_INVALIDPARAM;
    if (desc->flags & DSBCAPS_LOCHARDWARE) return DSERR_UNSUPPORTED;  // software mixing only
    if (desc->flags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->bufferBytes != 0 || desc->format) return DSERR_INVALIDPARAM;
        if (desc->flags & (DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_STATIC))
            return DSERR_INVALIDPARAM;
        return MakePrimaryBuffer(this, *desc, buffer);
    }
    if (!desc->format) return DSERR_INVALIDPARAM;
    if (Result r = CheckSecondaryFormat(*desc->format); r != DS_OK) return r;
    if (desc->bufferBytes < DSBSIZE_MIN || desc->bufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    // Comes after the format check, which has proved blockAlign to be the true frame size.
    if (desc->bufferBytes < desc->format->blockAlign) return DSERR_INVALIDPARAM;
    return MakeSecondaryBuffer(this, *desc, buffer);
}

Result CheckSecondaryFormat(const WaveFormat& f) {
    if (f.formatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
    if (f.channels != 1 && f.channels != 2) return DSERR_BADFORMAT;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return DSERR_BADFORMAT;
    if (f.samplesPerSec < DSBFREQUENCY_MIN || f.samplesPerSec > DSBFREQUENCY_MAX) return DSERR_BADFORMAT;
    // For 16-bit stereo this gives 2 * 16 / 8 = 4 bytes a frame, and at 44100 Hz the next line
    // wants 176400 bytes a second.
    if (f.blockAlign != f.channels * f.bitsPerSample / 8) return DSERR_BADFORMAT;
    if (f.avgBytesPerSec != f.samplesPerSec * f.blockAlign) return DSERR_BADFORMAT;
    return DS_OK;
}

Result CreateDirectSound(IDirectSound** device) {
    if (!device) return DSERR_INVALIDPARAM;
    *device = new (std::nothrow) SoundDevice();
    return *device ? DS_OK : DSERR_OUTOFMEMORY;
}

Result CreateDirectSoundOn(std::unique_ptr<AudioOutput> output, IDirectSound** device) {
    if (!device) return DSERR_INVALIDPARAM;
    *device = nullptr;
    auto* d = new (std::nothrow) SoundDevice();
    if (!d) return DSERR_OUTOFMEMORY;
    // Kept because the move below empties output; a null one is refused by InitializeWith, so raw
    // is not used then.
    AudioOutput* raw = output.get();
    if (Result r = d->InitializeWith(std::move(output)); r != DS_OK) {
        d->Release();
        return r;
    }
    // Started only once the device owns it, so giving up the device on failure disposes of the
    // output too.
    if (!raw->Start(d->GetMixer())) {
        d->Release();
        return DSERR_NODRIVER;
    }
    *device = d;
    return DS_OK;
}

}  // namespace platform::audio
