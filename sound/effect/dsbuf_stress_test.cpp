// Play, stop, fade, loop changes and unprepare from the script's thread while
// the play and fade threads and the mixer run: under ThreadSanitizer (the
// sound_tsan test) this finds races; here it finds hangs and crashes.
#include <gtest/gtest.h>

#include <random>

#include "platform/audio/headless.h"
#include "sound/effect/dsbuf_test_support.h"
#include "sound/volume/sound_volume.h"

namespace pelko {
namespace {

using namespace sound_test;

TEST(EffectStress, ScriptCallsAgainstWorkerThreads) {
    NoticeRecorder rec;
    // A real-time sink: the mixer runs on its own thread the whole time.
    auto sink = std::make_unique<platform::audio::NullSink>(platform::audio::NullSink::Pace::RealTime, 4096);
    Ref<dsound::IDirectSound> device;
    ASSERT_EQ(platform::audio::CreateDirectSoundOn(std::move(sink), device.Put()), 0);
    FakeArchive archive;
    FakeTimer timer;
    SetSoundTimer(&timer);
    for (int i = 1; i <= 3; ++i) {
        WavSpec s;
        s.pcm = DcPcm16(size_t(40 * i), 2, int16_t(1000 * i));
        archive.entries[i] = MakeWav(s);
    }
    Ref<ISoundDecoder> decoder = Ref<ISoundDecoder>::Adopt(new decodeogg::COGGDecoder());
    std::vector<Ref<CDSBuf>> bufs;
    CSoundVolume first;
    first.SetChannel(0);
    CPlaxSound side;
    side.SetMasters(&first, nullptr);
    first.SetSoundTarget(&side);
    for (int i = 0; i < 4; ++i) {
        bufs.push_back(Ref<CDSBuf>::Adopt(new CDSBuf(device.Get(), &archive, decoder.Get(), i % 2 == 0)));
        side.AddChannel(i + 1, bufs.back().Get());
    }
    std::mt19937 rng(12345);
    for (int step = 0; step < 8000; ++step) {
        timer.now += 7;
        CDSBuf* b = bufs[rng() % bufs.size()].Get();
        switch (rng() % 10) {
            case 0: b->Prepare(int32_t(1 + rng() % 3)); break;
            case 1: b->SetLoopCount(int32_t(rng() % 4)); break;
            case 2:
            case 3: b->Play(); break;
            case 4: b->Stop(); break;
            case 5: b->Fade(int32_t(rng() % 60), int32_t(rng() % 120), rng() % 2 == 0); break;
            case 6: b->StopFade(); break;
            case 7: b->Unprepare(); break;
            case 8: first.OnChangeVolume(0, int(rng() % 101)); break;
            case 9: (void)b->IsPlaying(), (void)b->GetPos(), (void)b->IsFading(); break;
        }
    }
    for (auto& b : bufs) b->Unprepare();
    bufs.clear();
    SetSoundTimer(nullptr);
    notices::Deliver();
    // Only play-without-data boxes may come up; never a timeout.
    for (const std::string& e : rec.Errors())
        EXPECT_EQ(e, "サウンドバッファが読み込まれていない状態で再生されました");
}

}  // namespace
}  // namespace pelko
