#include <SDL.h>

#include "platform/audio/mixer.h"
#include "platform/audio/output.h"

namespace platform::audio {

namespace {

class SdlOutput final : public AudioOutput {
public:
    ~SdlOutput() override { Stop(); }

    bool Start(Mixer& mixer) override {
        Stop();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioSpec want{};
        want.freq = int(kOutputRate);
        want.format = AUDIO_S16SYS;
        want.channels = uint8_t(kOutputChannels);
        want.samples = 1024;
        want.callback = &SdlOutput::Callback;
        want.userdata = &mixer;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the device wants.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void Stop() override {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);  // waits for the callback to return
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* Name() const override { return "sdl"; }

private:
    static void Callback(void* userdata, Uint8* stream, int bytes) {
        static_cast<Mixer*>(userdata)->Mix(reinterpret_cast<int16_t*>(stream), size_t(bytes) / 4);
    }

    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<AudioOutput> MakeSdlOutput() { return std::make_unique<SdlOutput>(); }

}  // namespace platform::audio
