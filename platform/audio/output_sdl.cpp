#include <SDL.h>
#include <dlfcn.h>

#include "platform/audio/mixer.h"
#include "platform/audio/output.h"

namespace platform::audio {

namespace {

extern "C" void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// SDL's ALSA driver loads libasound, whose own handler prints every probe that
// fails (no card, no "default" device) to stderr: eight lines before the one
// that says the program goes on without sound. The library is taken once,
// its handler silenced, and kept, as the handler lives in it.
void SilenceAlsa() {
    static const bool done = [] {
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"));
        if (set) set(&SilentAlsaError);
        return true;
    }();
    (void)done;
}

class SdlOutput final : public AudioOutput {
public:
    ~SdlOutput() override { Stop(); }

    bool Start(Mixer& mixer) override {
        Stop();
        SilenceAlsa();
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
