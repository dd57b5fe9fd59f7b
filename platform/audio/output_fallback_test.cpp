// A sound device on the desktop back end whose SDL audio cannot open: it falls
// back to the null sink and the program's sound goes on, silent. The back end
// is chosen once per process, so the case runs in a child of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "include/dsound.h"
#include "include/ref.h"
#include "platform/audio/device.h"
#include "platform/audio/mixer.h"
#include "platform/audio/output.h"

namespace {

using namespace dsound;

// Sets a variable for the test's length and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_.c_str(), old_->c_str(), 1);
        else unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// The child's part: exits 0 when the device opened on the null sink and plays.
[[noreturn]] void OpenTheDefaultDeviceAndPlay() {
    platform::audio::Mixer mixer;
    {
        std::unique_ptr<platform::audio::AudioOutput> out = platform::audio::StartOutput(mixer);
        if (!out) _exit(10);
        if (std::string(out->Name()) != "null") _exit(11);
        out->Stop();
    }
    // The device the program makes: Initialize succeeds and buffers play on.
    Ref<IDirectSound> device;
    if (platform::audio::CreateDirectSound(device.Put()) != DS_OK) _exit(12);
    if (device->Initialize(nullptr) != DS_OK) _exit(13);
    WaveFormat f;
    f.formatTag = WAVE_FORMAT_PCM;
    f.channels = 2;
    f.bitsPerSample = 16;
    f.samplesPerSec = 44100;
    f.blockAlign = 4;
    f.avgBytesPerSec = 44100 * 4;
    BufferDesc d;
    d.flags = DSBCAPS_CTRLVOLUME;
    d.bufferBytes = 44100 * 4;  // one second: the cursor cannot wrap while we look
    d.format = &f;
    Ref<IDirectSoundBuffer> b;
    if (device->CreateSoundBuffer(&d, b.Put(), nullptr) != DS_OK) _exit(14);
    if (b->Play(0, 0, DSBPLAY_LOOPING) != DS_OK) _exit(15);
    // The null sink pulls at the real pace: the play cursor moves.
    uint32_t play = 0;
    for (int i = 0; i < 400 && play == 0; ++i) {
        usleep(5 * 1000);
        if (b->GetCurrentPosition(&play, nullptr) != DS_OK) _exit(16);
    }
    if (play == 0) _exit(17);
    b = nullptr;
    device = nullptr;
    _exit(0);
}

TEST(SoundOutput, SdlAudioThatCannotOpenFallsBackToTheNullSink) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the back end is not chosen yet
    ScopedEnv backend("MOORVALE_PLATFORM", "sdl");
    ScopedEnv driver("SDL_AUDIODRIVER", "moorvale-no-such-driver");
    EXPECT_EXIT(OpenTheDefaultDeviceAndPlay(), ::testing::ExitedWithCode(0),
                "no audio device could be opened; sound runs on the null sink");
}

}  // namespace
