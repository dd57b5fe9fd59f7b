// Processor time per second of music for streaming an Ogg Vorbis track the
// way a playing music object does (the streaming source decoding ahead, the
// looped read into the two-second buffer by halves, the mixer producing the
// output from it) against the reference: vorbisfile decoding the same file
// from memory alone, 4096 bytes per read. Both are timed on this thread, best
// of several rounds, alternating, in one run; the ratio is the first over the
// second, the median of the rounds' ratios (the bests' ratio is printed too).
//
//   sound_stream_bench [SECONDS] [ROUNDS]    a track of SECONDS (default 60), ROUNDS (default 9)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "include/dsound.h"
#include "include/ref.h"
#include "platform/audio/device.h"
#include "platform/audio/headless.h"
#include "sound/decodeogg/ogg_decoder.h"
#include "sound/music/stream.h"

namespace {

using namespace dsound;

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

// Something like music: a few drifting partials, a beat and a little noise.
bool WriteWav(const std::string& path, int seconds) {
    const uint32_t frames = uint32_t(seconds) * 44100;
    std::vector<uint8_t> v;
    for (const char* t : {"RIFF", "", "WAVE", "fmt "}) {
        if (*t) v.insert(v.end(), t, t + 4);
        else Put32(v, 36 + frames * 4);
    }
    Put32(v, 16);
    Put16(v, 1);
    Put16(v, 2);
    Put32(v, 44100);
    Put32(v, 176400);
    Put16(v, 4);
    Put16(v, 16);
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    Put32(v, frames * 4);
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0, 300);
    const double notes[] = {220.0, 277.18, 329.63, 440.0, 554.37};
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = i / 44100.0;
        double l = 0, r = 0;
        for (int k = 0; k < 5; ++k) {
            const double f = notes[(k + int(t * 2)) % 5] * (k + 1) * 0.5;
            const double a = 2500.0 / (k + 1) * (0.6 + 0.4 * std::sin(t * (k + 1)));
            l += a * std::sin(2 * M_PI * f * t);
            r += a * std::sin(2 * M_PI * f * t + k);
        }
        const double beat = std::fmod(t, 0.5) < 0.05 ? 6000 * std::sin(2 * M_PI * 60 * t) : 0;
        Put16(v, uint16_t(int16_t(l + beat + noise(rng))));
        Put16(v, uint16_t(int16_t(r + beat + noise(rng))));
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(v.data(), 1, v.size(), f) == v.size();
    return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::vector<uint8_t> v;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return v;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) v.insert(v.end(), buf, buf + n);
    std::fclose(f);
    return v;
}

// The reference: vorbisfile alone over the file's bytes in memory.
double Reference(const std::vector<uint8_t>& ogg, int64_t* bytesOut) {
    const double t0 = CpuSeconds();
    decodeogg::MemorySource src{ogg.data(), ogg.size(), 0};
    OggVorbis_File vf;
    if (ov_open_callbacks(&src, &vf, nullptr, 0, decodeogg::MemoryCallbacks()) != 0) return -1;
    static char pcm[4096];
    int bitstream = 0;
    int64_t bytes = 0;
    long r;
    while ((r = ov_read(&vf, pcm, sizeof pcm, 0, 2, 1, &bitstream)) > 0) bytes += r;
    ov_clear(&vf);
    *bytesOut = bytes;
    return CpuSeconds() - t0;
}

// What a playing music object does, driven on this thread: the source opened
// from the file, both halves filled, then every 50 ms of output mixed and the
// stream polled, until the single pass has been heard.
double Streamed(const std::string& path, int64_t* framesOut) {
    auto sinkOwner = std::make_unique<platform::audio::NullSink>(platform::audio::NullSink::Pace::Stepped, 0);
    platform::audio::NullSink* sink = sinkOwner.get();
    Ref<IDirectSound> ds;
    if (platform::audio::CreateDirectSoundOn(std::move(sinkOwner), ds.Put()) != DS_OK) return -1;
    const double t0 = CpuSeconds();
    Ref<ISoundData> source = Ref<ISoundData>::Adopt(new decodeogg::CSoundDataOgg());
    if (!source->Open(path.c_str(), 0, -1)) return -1;
    Ref<pelko::CWaveFormat> fmt = Ref<pelko::CWaveFormat>::Adopt(pelko::CWaveFormat::Create());
    source->GetFormat(fmt.Get());
    const WaveFormat f = fmt->Record();
    BufferDesc d;
    d.flags = DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;
    d.bufferBytes = f.avgBytesPerSec * 2;
    d.format = &f;
    Ref<IDirectSoundBuffer> buffer;
    if (ds->CreateSoundBuffer(&d, buffer.Put(), nullptr) != DS_OK) return -1;
    std::mutex bufferLock, sourceLock;
    pelko::LoopCounter loops;
    loops.count = 1;
    std::atomic<int64_t> position{0};
    const uint32_t samples = uint32_t(source->GetSize() / f.blockAlign);
    pelko::MusicStreamer streamer(buffer.Get(), bufferLock, source.Get(), sourceLock, f, 0, samples, loops, position);
    int64_t frames = 0;
    if (streamer.Start()) {
        do {
            sink->Step(2205);
            frames += 2205;
        } while (streamer.Poll() && frames < int64_t(samples) + 3 * 44100);
    }
    streamer.Finish();
    const double cpu = CpuSeconds() - t0;
    *framesOut = frames;
    return cpu;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 9);
    char dir[] = "/tmp/sound_stream_bench_XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string wav = std::string(dir) + "/track.wav", ogg = std::string(dir) + "/track.ogg";
    if (!WriteWav(wav, seconds) ||
        std::system(("oggenc -Q -q 5 -o '" + ogg + "' '" + wav + "' >/dev/null 2>&1").c_str()) != 0) {
        std::printf("oggenc is needed (vorbis-tools)\n");
        return 1;
    }
    const std::vector<uint8_t> bytes = ReadAll(ogg);
    double bestRef = 1e9, bestOurs = 1e9;
    int64_t refBytes = 0, frames = 0;
    std::vector<double> ratios;
    for (int i = 0; i < rounds; ++i) {
        // Each round times both, in turns of order, so a change of load on the machine hits both.
        double r, s;
        if (i % 2 == 0) {
            r = Reference(bytes, &refBytes);
            s = Streamed(ogg, &frames);
        } else {
            s = Streamed(ogg, &frames);
            r = Reference(bytes, &refBytes);
        }
        if (r <= 0 || s <= 0) {
            std::printf("decoding failed\n");
            return 1;
        }
        bestRef = std::min(bestRef, r);
        bestOurs = std::min(bestOurs, s);
        ratios.push_back(s / r);
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    const double music = double(refBytes) / 176400.0;
    std::printf("track: %.1f s of 44,100 Hz stereo, Ogg quality 5, %zu bytes; %d rounds\n", music, bytes.size(), rounds);
    std::printf("vorbisfile decoding alone:          %.3f ms per second of music (best)\n", 1000 * bestRef / music);
    std::printf("streamed, looped reads and mixing:  %.3f ms per second of music (best; %.1f s mixed)\n",
                1000 * bestOurs / music, double(frames) / 44100.0);
    std::printf("ratio of the bests: %.3f\n", bestOurs / bestRef);
    std::printf("ratio: %.3f (median of the rounds' ratios; goal: at most 1.1)\n", median);
    std::remove(wav.c_str());
    std::remove(ogg.c_str());
    rmdir(dir);
    return 0;
}
