/*
 * Declares the reference-counted device that owns one mixer and the output pulling from it, and
 * the two factories that build buffers on it. GetMixer hands the mixer out without taking lock_,
 * as the mixer does its own locking.
 */
#pragma once
// The device object shared by the device and its buffers.
#include <memory>
#include <mutex>

#include "include/dsound.h"
#include "include/ref.h"
#include "platform/audio/mixer.h"
#include "platform/audio/output.h"

namespace platform::audio {

class SoundDevice final : public RefCounted<dsound::IDirectSound> {
public:
    SoundDevice() = default;
    ~SoundDevice() override;

    dsound::Result CreateSoundBuffer(const dsound::BufferDesc* desc, dsound::IDirectSoundBuffer** buffer,
                                     IInterface* outer) override;
    dsound::Result GetCaps(dsound::DeviceCaps* caps) override;
    dsound::Result SetCooperativeLevel(void* window, uint32_t level) override;
    dsound::Result Initialize(const InterfaceID* device) override;

    dsound::Result InitializeWith(std::unique_ptr<AudioOutput> output);
    Mixer& GetMixer() { return mixer_; }
    uint32_t Level();

private:
    // Guards initialized_, level_ and window_; output_ is set under it too.
    std::mutex lock_;
    bool initialized_ = false;
    uint32_t level_ = 0;
    void* window_ = nullptr;
    Mixer mixer_;
    // Declared after mixer_ so that it is destroyed first: the output pulls from the mixer on its
    // own thread.
    std::unique_ptr<AudioOutput> output_;
};

// Made by SoundDevice::CreateSoundBuffer.
dsound::Result MakeSecondaryBuffer(SoundDevice* device, const dsound::BufferDesc& desc,
                                   dsound::IDirectSoundBuffer** out);
dsound::Result MakePrimaryBuffer(SoundDevice* device, const dsound::BufferDesc& desc,
                                 dsound::IDirectSoundBuffer** out);

}  // namespace platform::audio
