// Effect buffers on the stepped null sink: loop counts, fades, the volume
// scale, the messages of failed loads and their order.
#include "sound/effect/dsbuf.h"

#include <gtest/gtest.h>

#include "sound/effect/dsbuf_test_support.h"
#include "sound/effect/volume_scale.h"

namespace pelko {
namespace {

using namespace sound_test;

// Any non-zero level works for counting: each output sample that isn't zero is then one frame of
// the sound.
constexpr int16_t kLevel = 8000;

TEST(VolumeScale, PercentAndHundredthsOfDecibels) {
    struct {
        int64_t percent;
        // The values follow 2000 * log10(percent / 100) cut toward zero: 50 gives -602.06, so
        // -602, and 99 gives -8.73, so -8. Zero and below take the floor of -10000, and above 100
        // stays at 0.
        int32_t db;
    } cases[] = {{-50, -10000}, {0, -10000}, {1, -4000}, {50, -602}, {99, -8}, {100, 0}, {300, 0}};
    for (auto& c : cases) EXPECT_EQ(PercentToHundredthsDb(c.percent), c.db) << c.percent;
    EXPECT_EQ(HundredthsDbToPercent(-10000), 0);
    EXPECT_EQ(HundredthsDbToPercent(0), 100);
    EXPECT_EQ(HundredthsDbToPercent(-602), 50);
    EXPECT_EQ(HundredthsDbToPercent(500), 100);
}

TEST(EffectBuffer, LoopCountOnePlaysOnceWithoutAThread) {
    NoticeRecorder rec;
    EffectRig rig;
    rig.AddDc(1, 1000, kLevel);
    Ref<CDSBuf> b = rig.Make();
    ASSERT_TRUE(b->Prepare(1));
    EXPECT_EQ(b->PreparedNumber(), 1);
    EXPECT_EQ(b->GetLength(), 1000 * 1000 / 44100);
    rig.timer.now = 100;
    ASSERT_TRUE(b->Play());
    EXPECT_TRUE(b->IsPlaying());
    // Run rounds up to whole 64-frame steps: 600 becomes 640, short of the 1,000-frame end, and
    // the second run reaches 1,280 and passes it.
    rig.Run(b.Get(), 600);
    EXPECT_TRUE(b->IsPlaying());
    rig.timer.now = 130;
    // The position is clock time since the start, 130 - 100, and has nothing to do with the frames
    // mixed; it even exceeds the 22 ms length here.
    EXPECT_EQ(b->GetPos(), 30);
    rig.Run(b.Get(), 600);
    EXPECT_FALSE(b->IsPlaying());
    EXPECT_EQ(b->GetPos(), 0);
    const auto left = rig.TakeLeft();
    EXPECT_EQ(CountNonZero(left), 1000u);
    EXPECT_EQ(left[10], kLevel);
    EXPECT_TRUE(rec.Errors().empty());
}

TEST(EffectBuffer, LoopCountThreePlaysThreeTimesAndPosCountsFromTheFirstStart) {
    EffectRig rig;
    rig.AddDc(1, 1000, kLevel);
    Ref<CDSBuf> b = rig.Make();
    ASSERT_TRUE(b->Prepare(1));
    auto* loop = static_cast<IMusicLoop*>(b->GetInterface(IID_MusicLoop));
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->GetLoopCount(), 1);
    loop->SetLoopCount(3);
    rig.timer.now = 1000;
    ASSERT_TRUE(b->Play());
    // The play thread must have taken its start time at 1000 before the clock is moved, or the
    // position below would count from a later moment.
    EffectRig::Settle(b.Get());
    // A pass ends inside its sixteenth step, at 1,024 frames, so 2,560 mixed frames lie in the
    // third pass. The position of 50 there shows that restarts leave the start time alone.
    rig.Run(b.Get(), 2500);
    EXPECT_TRUE(b->IsPlaying());
    rig.timer.now = 1050;
    EXPECT_EQ(b->GetPos(), 50);
    rig.Run(b.Get(), 1000);
    EXPECT_FALSE(b->IsPlaying());
    const auto left = rig.TakeLeft();
    EXPECT_EQ(CountNonZero(left), 3000u);
    // The 24 silent frames that fill up the last step of a pass separate the bursts.
    EXPECT_EQ(Bursts(left), 3);
}

TEST(EffectBuffer, LoopCountZeroSetWhilePlayingLoopsUntilStopped) {
    EffectRig rig;
    rig.AddDc(1, 1000, kLevel);
    Ref<CDSBuf> b = rig.Make();
    ASSERT_TRUE(b->Prepare(1));
    b->SetLoopCount(3);
    ASSERT_TRUE(b->Play());
    EffectRig::Settle(b.Get());
    rig.Run(b.Get(), 1200);
    // The second pass is sounding by now; the thread sees the zero at that pass's end and goes on
    // restarting instead of stopping after the third.
    b->SetLoopCount(0);
    rig.Run(b.Get(), 5000);
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_TRUE(b->Stop());
    EXPECT_FALSE(b->IsPlaying());
    rig.Run(b.Get(), 1000);
    const auto left = rig.TakeLeft();
    // 98 steps in all hold six full passes of 16 steps and the start of a seventh, so 6,000 is a
    // lower bound.
    EXPECT_GE(CountNonZero(left), 6000u);
    EXPECT_GE(Bursts(left), 6);
    // Nothing after the stop.
    EXPECT_EQ(CountNonZero(std::vector<int16_t>(left.end() - 1000, left.end())), 0u);

    // Endless from the start: one seamless loop.
    ASSERT_TRUE(b->Play());
    EffectRig::Settle(b.Get());
    rig.Run(b.Get(), 4096);
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_TRUE(b->Play());  // a playing sound is not restarted
    b->Stop();
    const auto endless = rig.TakeLeft();
    EXPECT_EQ(CountNonZero(endless), 4096u);
    // The looping flag wraps inside the buffer without waiting for the thread, so there is no
    // silent gap as with counted passes.
    EXPECT_EQ(Bursts(endless), 1);
}

TEST(EffectBuffer, FadeStepsTheVolumeAndStopsAfter) {
    EffectRig rig;
    rig.AddDc(1, 1000, kLevel);
    Ref<CDSBuf> b = rig.Make();
    ASSERT_TRUE(b->Prepare(1));
    b->SetLoopCount(0);
    auto* mixer = static_cast<IMusicMixer*>(b->GetInterface(IID_MusicMixer));
    ASSERT_TRUE(mixer);
    auto volume = [&] {
        // Starts at 1, above the top of the volume scale, so a failed read can't pass for a real
        // volume.
        int32_t v = 1;
        b->SoundBuffer()->GetVolume(&v);
        return v;
    };
    ASSERT_TRUE(b->Play());
    EffectRig::Settle(b.Get());

    rig.timer.now = 0;
    // The fade has to read its start time while the clock stands at 0; moved to 500 too early, the
    // clock would make it count from there.
    ASSERT_TRUE(rig.timer.AfterRead([&] { return mixer->Fade(1000, 0, true); }));
    EXPECT_TRUE(mixer->IsFading());
    rig.timer.now = 500;
    ASSERT_TRUE(WaitUntil([&] { return volume() == PercentToHundredthsDb(50); })) << volume() << " fading " << mixer->IsFading() << " playing " << b->IsPlaying();
    rig.TakeLeft();
    rig.Run(b.Get(), 256);
    const auto half = rig.TakeLeft();
    // 50 percent is -602 hundredths of a decibel, about half the amplitude: 4000, with 160 allowed
    // either way.
    EXPECT_NEAR(half[100], kLevel / 2, kLevel / 50);
    // Ended early: the target at once, and the stop.
    EXPECT_TRUE(mixer->StopFade());
    EXPECT_FALSE(mixer->IsFading());
    EXPECT_EQ(volume(), dsound::DSBVOLUME_MIN);
    EXPECT_FALSE(b->IsPlaying());
    rig.Run(b.Get(), 256);
    EXPECT_EQ(CountNonZero(rig.TakeLeft()), 0u);

    // A whole fade, up this time, without a stop.
    ASSERT_TRUE(b->Play());
    EffectRig::Settle(b.Get());
    rig.timer.now = 2000;
    ASSERT_TRUE(rig.timer.AfterRead([&] { return mixer->Fade(400, 100, false); }));
    rig.timer.now = 2100;
    // Playing again doesn't restore the volume, so this fade rises from 0: 100 ms of 400 toward
    // 100 gives 25.
    ASSERT_TRUE(WaitUntil([&] { return volume() == PercentToHundredthsDb(25); }));
    rig.timer.now = 2400;
    ASSERT_TRUE(WaitUntil([&] { return !mixer->IsFading(); }));
    EXPECT_EQ(volume(), 0);
    EXPECT_TRUE(b->IsPlaying());

    // Out-of-range volumes are clamped before anything else.
    struct {
        int32_t volume;
        int32_t db;
    } cases[] = {{300, 0}, {150, 0}, {-50, dsound::DSBVOLUME_MIN}, {256, 0}, {50, -602}};
    for (auto& c : cases) {
        ASSERT_TRUE(mixer->Fade(0, c.volume, false));
        EXPECT_EQ(volume(), c.db) << c.volume;
    }
    // Duration 0 with stop-after stops at once.
    ASSERT_TRUE(mixer->Fade(0, 80, true));
    EXPECT_FALSE(b->IsPlaying());
}

TEST(EffectBuffer, FailedLoadsReportAtTheNextPlayInOrder) {
    NoticeRecorder rec;
    EffectRig rig;
    WavSpec s;
    // Well-formed data at a rate the buffer doesn't accept, so the load gets past decoding and
    // fails at the format check.
    s.rate = 48000;
    s.pcm = DcPcm16(100, 2, 1);
    rig.archive.entries[2] = MakeWav(s);
    Ref<CDSBuf> b = rig.Make();
    EXPECT_FALSE(b->Prepare(2));
    EXPECT_EQ(rec.Errors(), std::vector<std::string>{"サウンドデータの読み込みに失敗しました"});
    EXPECT_FALSE(b->Play());
    // The general message came up during Prepare; the detailed reason was held back and comes
    // first at Play, ahead of the one about the missing buffer.
    EXPECT_EQ(rec.Errors(), (std::vector<std::string>{"データ形式エラー\n",
                                                      "サウンドバッファが読み込まれていない状態で再生されました"}));
    EXPECT_EQ(b->PreparedNumber(), -1);

    // A missing entry fails quietly; the pending texts collect until a Play.
    EXPECT_FALSE(b->Prepare(99));
    EXPECT_TRUE(rec.Errors().empty());
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(b->LoadFromMemory(junk, sizeof junk));
    WavSpec zero;
    // A zero byte rate must be refused before the length is divided by it.
    zero.avg = 0;
    zero.pcm = DcPcm16(100, 2, 1);
    const auto z = MakeWav(zero);
    EXPECT_FALSE(b->LoadFromMemory(z.data(), int32_t(z.size())));
    EXPECT_TRUE(rec.Errors().empty());
    EXPECT_FALSE(b->Play());
    // Both failed loads added to one text, so they arrive as a single notice in load order.
    EXPECT_EQ(rec.Errors(), (std::vector<std::string>{"デコードに失敗しました\nデータ形式エラー\n",
                                                      "サウンドバッファが読み込まれていない状態で再生されました"}));
}

TEST(EffectBuffer, AcceptedFormatsAndLoadFromMemory) {
    NoticeRecorder rec;
    EffectRig rig;
    struct {
        uint16_t channels, bits;
        uint32_t rate;
        bool ok;
    } cases[] = {{1, 8, 22050, true},  {2, 16, 11025, true}, {1, 16, 44100, true}, {3, 16, 44100, false},
                 {2, 24, 44100, false}, {2, 16, 8000, false}, {2, 16, 48000, false}};
    for (auto& c : cases) {
        WavSpec s;
        s.channels = c.channels;
        s.bits = c.bits;
        s.rate = c.rate;
        s.pcm.assign(size_t(c.channels * c.bits / 8) * 200, 0x90);
        const auto w = MakeWav(s);
        Ref<CDSBuf> b = rig.Make();
        EXPECT_EQ(b->LoadFromMemory(w.data(), int32_t(w.size())), c.ok) << c.channels << " " << c.bits << " " << c.rate;
        if (c.ok) {
            EXPECT_EQ(b->PreparedNumber(), -2);
            // 200 frames last 9 ms at 22,050 Hz, 18 ms at 11,025 Hz and 4 ms at 44,100 Hz, all
            // rounded down.
            EXPECT_EQ(b->GetLength(), int32_t(200 * 1000 / c.rate));
        }
    }
    EXPECT_TRUE(rec.Errors().empty());  // LoadFromMemory shows nothing at once
    Ref<CDSBuf> b = rig.Make(true);
    WavSpec s;
    s.pcm = DcPcm16(300, 2, kLevel);
    const auto w = MakeWav(s);
    ASSERT_TRUE(b->LoadFromMemory(w.data(), int32_t(w.size())));
    dsound::BufferCaps caps;
    ASSERT_EQ(b->SoundBuffer()->GetCaps(&caps), 0);
    EXPECT_TRUE(caps.flags & dsound::DSBCAPS_GLOBALFOCUS);
    // 300 frames of two 16-bit channels take 4 bytes each.
    EXPECT_EQ(caps.bufferBytes, 1200u);
    ASSERT_TRUE(b->Play());
    rig.Run(b.Get(), 512);
    EXPECT_EQ(CountNonZero(rig.TakeLeft()), 300u);
    EXPECT_TRUE(b->Unprepare());
    EXPECT_EQ(b->SoundBuffer(), nullptr);
    EXPECT_EQ(b->GetInterface(MakeID("{00000000-0000-0000-0000-000000000002}")), nullptr);
}

TEST(SoundNotices, WorkerTextsWaitForTheHomeThreadInOrder) {
    NoticeRecorder rec;
    std::thread([] {
        notices::Error("from a worker");
        notices::Debug("a line");
    }).join();
    // Texts raised on another thread are queued, not shown; the next error on the home thread
    // brings them out first, ahead of its own.
    EXPECT_EQ(notices::Pending(), 2u);
    EXPECT_TRUE(rec.Take().empty());
    notices::Error("from home");
    const auto got = rec.Take();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].text, "from a worker");
    EXPECT_FALSE(got[1].error);
    EXPECT_EQ(got[2].text, "from home");
    EXPECT_EQ(notices::Pending(), 0u);
}

}  // namespace
}  // namespace pelko
