// Mixer processor time for N looping voices per second of audio produced
// (44,100 stereo frames). "core%" is the share of one core that real-time
// playback costs. Voices alternate between the formats the engine uses:
// 16-bit stereo at 44,100 Hz, 16-bit stereo at 22,050 Hz (resampled) and
// 8-bit mono at 22,050 Hz (resampled), each at its own volume and pan.
// The reference is the same voice count with every voice at 44,100 Hz.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "include/dsound.h"
#include "include/ref.h"
#include "platform/audio/device.h"
#include "platform/audio/headless.h"

namespace {

using namespace dsound;

WaveFormat Pcm(uint16_t channels, uint16_t bits, uint32_t rate) {
    WaveFormat f;
    f.formatTag = WAVE_FORMAT_PCM;
    f.channels = channels;
    f.bitsPerSample = bits;
    f.samplesPerSec = rate;
    f.blockAlign = uint16_t(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void MixVoices(benchmark::State& state) {
    const int voices = int(state.range(0));
    const bool mixedRates = state.range(1) != 0;
    auto sinkOwner = std::make_unique<platform::audio::NullSink>(platform::audio::NullSink::Pace::Stepped, 0);
    platform::audio::NullSink* sink = sinkOwner.get();
    Ref<IDirectSound> ds;
    if (platform::audio::CreateDirectSoundOn(std::move(sinkOwner), ds.Put()) != DS_OK) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<Ref<IDirectSoundBuffer>> buffers;
    for (int i = 0; i < voices; ++i) {
        const int kind = mixedRates ? i % 3 : 0;
        const WaveFormat f = kind == 0 ? Pcm(2, 16, 44100) : kind == 1 ? Pcm(2, 16, 22050) : Pcm(1, 8, 22050);
        BufferDesc d;
        d.flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;
        d.bufferBytes = f.avgBytesPerSec * 2 / 3 + uint32_t(i) * f.blockAlign * 37;  // lengths out of step
        d.format = &f;
        Ref<IDirectSoundBuffer> b;
        if (ds->CreateSoundBuffer(&d, b.Put(), nullptr) != DS_OK) {
            state.SkipWithError("no buffer");
            return;
        }
        void *p1, *p2;
        uint32_t n1, n2;
        b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER);
        auto* bytes = static_cast<uint8_t*>(p1);
        for (uint32_t k = 0; k < n1; ++k) bytes[k] = uint8_t(128 + 100 * std::sin(k * 0.01 * (i + 1)));
        b->Unlock(p1, n1, p2, 0);
        b->SetVolume(-(i % 10) * 150);
        b->SetPan((i % 5 - 2) * 2000);
        b->Play(0, 0, DSBPLAY_LOOPING);
        buffers.push_back(std::move(b));
    }
    const double start = ThreadCpuSeconds();
    for (auto _ : state) sink->Step(44100);  // one second of audio
    const double cpu = ThreadCpuSeconds() - start;
    // Processor seconds per second of audio, as a share of one core.
    state.counters["core%"] = 100.0 * cpu / double(state.iterations());
    state.counters["ns/frame"] = 1e9 * cpu / (double(state.iterations()) * 44100.0);
}

}  // namespace

BENCHMARK(MixVoices)
    ->ArgNames({"voices", "resampled"})
    ->Args({1, 0})
    ->Args({8, 0})
    ->Args({32, 0})
    ->Args({8, 1})
    ->Args({32, 1})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
