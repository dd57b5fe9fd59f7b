// Play, stop, fade, seek, loop counts, volume updates and prepares of music
// objects from several threads at once while their stream and fade threads
// and the mixer run: under ThreadSanitizer (the sound_tsan test) this finds
// races; here it finds hangs, crashes and threads left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "platform/audio/device.h"
#include "platform/audio/headless.h"
#include "sound/music/music.h"
#include "sound/sound_test_support.h"

namespace pelko {
namespace {

using namespace sound_test;

// A PCM source over bytes in memory.
class MemorySource final : public RefCounted<ISoundData> {
public:
    // The source keeps its own copy of the format and takes over the bytes, so it depends on
    // nothing from the caller afterwards.
    MemorySource(std::vector<uint8_t> pcm, const dsound::WaveFormat& f) : pcm_(std::move(pcm)), format_(f) {}
    bool Open(const char*, int32_t, int32_t) override { return true; }
    bool Close() override { return true; }
    // The read that meets the end gives what is left and returns true, and the next one returns
    // false. From byte 7900 of 8000, asking for 400 delivers 100.
    bool Read(void* dst, int32_t bytes, int32_t* delivered) override {
        if (delivered) *delivered = 0;
        if (!dst || bytes < 0 || position_ >= pcm_.size()) return false;
        const size_t n = std::min(size_t(bytes), pcm_.size() - position_);
        std::memcpy(dst, pcm_.data() + position_, n);
        position_ += n;
        if (delivered) *delivered = int32_t(n);
        return true;
    }
    // A position equal to the size is refused, so an empty source cannot be sought even to 0.
    bool Seek(int32_t position) override {
        if (position < 0 || size_t(position) >= pcm_.size()) return false;
        position_ = size_t(position);
        return true;
    }
    bool IsOpen() override { return true; }
    bool GetFormat(IWaveFormat* f) override {
        f->SetFormatTag(format_.formatTag);
        f->SetChannels(format_.channels);
        f->SetSamplesPerSec(format_.samplesPerSec);
        f->SetAvgBytesPerSec(format_.avgBytesPerSec);
        f->SetBlockAlign(format_.blockAlign);
        f->SetBitsPerSample(format_.bitsPerSample);
        return true;
    }
    int32_t GetPosition() override { return int32_t(position_); }
    int32_t GetSize() override { return int32_t(pcm_.size()); }

private:
    std::vector<uint8_t> pcm_;
    dsound::WaveFormat format_;
    // Not guarded here: the stream calls Read, Seek and GetPosition under its source lock.
    size_t position_ = 0;
};

// Volume channels that may be read from any thread.
struct QuietVolumes final : IVolumeValancer {
    std::atomic<int> volume{100};
    std::atomic<bool> mute{false};
    void SetChannelCount(int) override {}
    void SetChannelName(int, const char*) override {}
    void SetVolume(int, int v) override { volume = v; }
    void SetMute(int, bool m) override { mute = m; }
    void SetReserved(int, int) override {}
    int GetChannelCount() override { return 4; }
    const char* GetChannelName(int) override { return nullptr; }
    int GetVolume(int) override { return volume; }
    bool GetMute(int) override { return mute; }
    bool GetReserved(int) override { return false; }
    // No listener is kept, so storing a volume tells nobody; the worker calls UpdateVolume itself.
    void AddListener(IChangeVolumeCallback*) override {}
    void RemoveListener(IChangeVolumeCallback*) override {}
};

// Builds 16-bit stereo at a constant level, 4 bytes a frame: 2000 frames at 11025 are 8000 bytes,
// about 181 ms, so loop ends come often.
Ref<ISoundData> Source(size_t frames, uint16_t rate) {
    dsound::WaveFormat f;
    f.formatTag = dsound::WAVE_FORMAT_PCM;
    f.channels = 2;
    f.bitsPerSample = 16;
    f.blockAlign = 4;
    f.samplesPerSec = rate;
    f.avgBytesPerSec = rate * 4u;
    return Ref<ISoundData>::Adopt(new MemorySource(DcPcm16(frames, 2, 1200), f));
}

TEST(MusicStress, CallsFromSeveralThreadsAgainstTheStreamAndFadeThreads) {
    NoticeRecorder rec;
    auto sink = std::make_unique<platform::audio::NullSink>(platform::audio::NullSink::Pace::RealTime, 4096);
    Ref<dsound::IDirectSound> device;
    ASSERT_EQ(platform::audio::CreateDirectSoundOn(std::move(sink), device.Put()), 0);
    FakeTimer timer;
    QuietVolumes volumes;
    std::vector<Ref<CMusic>> music;
    for (int i = 0; i < 2; ++i) {
        music.push_back(Ref<CMusic>::Adopt(
            new CMusic(device.Get(), nullptr, nullptr, &timer, &volumes, 100.0f, false, i == 0)));
        // Both objects are prepared before any worker starts, so the first calls already find a
        // track.
        ASSERT_TRUE(music.back()->PrepareSource(Source(2000, 11025), nullptr));
    }
    // Each worker has its own generator, so none is shared. The vector is only read while they
    // run, and its references keep both objects alive.
    auto worker = [&](unsigned seed) {
        std::mt19937 rng(seed);
        for (int step = 0; step < 1500; ++step) {
            // The clock moves with the steps, not with real time: 3 workers x 1500 steps x 3 add
            // 13,500 in all.
            timer.now += 3;
            CMusic* m = music[rng() % music.size()].Get();
            switch (rng() % 12) {
                case 0: m->Play(); break;
                case 1: m->Stop(); break;
                // The order in which arguments are evaluated is unspecified, so the same seed may
                // give other values with another compiler.
                case 2: m->Mixer().Fade(int32_t(rng() % 40), int32_t(rng() % 120), rng() % 2 == 0); break;
                case 3: m->Mixer().StopFade(); break;
                case 4: m->SetLoopCount(int32_t(rng() % 3)); break;
                case 5: m->Seek(int32_t(rng() % 150)); break;
                // The comma keeps the order: the new volume is stored before UpdateVolume runs.
                case 6: volumes.volume = int(rng() % 101), m->UpdateVolume(); break;
                case 7: (void)m->IsPlaying(), (void)m->GetPos(), (void)m->Mixer().IsFading(); break;
                case 8:
                    // Reached in about 1 of 96 steps, some 47 of the 4500, so preparing stays rare
                    // among the other calls.
                    if (rng() % 8 == 0) {
                        // The second and third values are drawn apart, so 400 and 100 can meet,
                        // and the third can exceed the track's 1000 to 3999 frames.
                        BgiRow row{0, uint32_t(rng() % 500), uint32_t(rng() % 3000), 0, 0};
                        m->PrepareSource(Source(1000 + rng() % 3000, rng() % 2 ? 11025 : 22050), &row);
                    }
                    break;
                case 9: m->Mixer().SetVolume(float(rng() % 100)); break;
                case 10: {
                    uint8_t buf[64];
                    int32_t got = 0;
                    auto* data = static_cast<IMusicSampleData*>(m->GetInterface(IID_MusicSampleData));
                    data->GetSamples(buf, int32_t(rng() % 4000), sizeof buf, &got);
                    break;
                }
                // The pause of up to 1999 microseconds lets the other threads run against music
                // just started.
                case 11: m->Play(), std::this_thread::sleep_for(std::chrono::microseconds(rng() % 2000)); break;
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 3; ++t) threads.emplace_back(worker, 1000 + t);
    // The workers must be gone before the checks, or a late Play could follow the Stop below.
    for (auto& t : threads) t.join();
    for (auto& m : music) {
        EXPECT_TRUE(m->Stop());
        EXPECT_FALSE(m->IsPlaying());
        EXPECT_FALSE(m->Mixer().IsFading());
    }
    // Drops the objects before delivery, so what their teardown reports is checked too.
    music.clear();
    notices::Deliver();
    // Bad loop points may be reported; never a thread that would not end.
    for (auto& n : rec.Take()) EXPECT_EQ(n.text.find("タイムアウト"), std::string::npos) << n.text;
}

}  // namespace
}  // namespace pelko
