// The engine over fixture archives on the stepped null sink: music loops
// from the BGI table sample for sample, seek, fades, mutes, the engine's
// start, failed start, finalizer and restart, and the script functions'
// own rules.
#include "sound/engine/engine.h"

#include <gtest/gtest.h>

#include "tests/support/sound_engine_test_support.h"

namespace pelko {
namespace {

using namespace sound_engine_test;
using sound_test::MakeWav;
using sound_test::WaitUntil;
using sound_test::WavSpec;

// One second in frames at 44100 Hz. The vectors taken from the rig hold interleaved stereo
// samples, so a second of output is 2 * kSecond elements.
constexpr size_t kSecond = 44100;

std::vector<uint8_t> Track(size_t frames) {
    WavSpec s;
    s.pcm = TrackPcm(frames);
    return MakeWav(s);
}

// Calls a script function of the library by name with int arguments.
int32_t Call(const char* name, std::initializer_list<int32_t> args = {}) {
    const NativeFunction* f = GetFunction(name);
    // EXPECT instead of ASSERT, because ASSERT needs a function returning void. The -999 below
    // lets the test carry on without calling through a null pointer.
    EXPECT_NE(f, nullptr) << name;
    if (!f) return -999;
    std::vector<NativeArg> a;
    for (int32_t v : args) {
        NativeArg x;
        x.i = v;
        a.push_back(x);
    }
    NativeRet r;
    r.i = 0;
    f->thunk(a.data(), &r);
    // A bool result is meaningful in its low byte alone, so the rest is masked off before tests
    // compare it with 0 or 1.
    return f->returnType == kTypeBool ? (r.i & 0xFF) : r.i;
}

// The interleaved frames the track's frames [from, to) make.
void AppendFrames(std::vector<int16_t>& out, size_t from, size_t to) {
    // The right channel is the left one negated, so swapped or shifted channels show up in a
    // comparison. Frames 0 to 2 give s0, -s0, s1, -s1.
    for (size_t i = from; i < to; ++i) {
        out.push_back(TrackSample(i));
        out.push_back(int16_t(-TrackSample(i)));
    }
}

// Returns the size when every sample is zero, so "all silent" is written as a result equal to the
// size. An empty vector counts as silent too.
size_t FirstNonZero(const std::vector<int16_t>& s) {
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0) return i;
    return s.size();
}

// The 1 stands for "no buffer or no answer". It cannot be mistaken for a volume, since those run
// from DSBVOLUME_MIN up to 0.
int32_t BufferVolume(CMusic* m) {
    int32_t v = 1;
    if (!m->StreamBuffer() || m->StreamBuffer()->GetVolume(&v) != 0) return 1;
    return v;
}

// The count is the number of times the loop end is reached. The first pass starts at frame 0 and
// later ones at the loop start: count 2 over 44100 to 88200 plays 88200 frames, then 44100 more,
// and stops without playing the track's last second.
TEST(MusicStream, CountedLoopsFromTheBgiTableSampleForSample) {
    // {loop start, loop end, count} on a 3 s track, and the frames heard before silence.
    struct Case {
        const char* name;
        uint32_t start, end;
        int count;
        std::vector<std::pair<size_t, size_t>> heard;
    } cases[] = {
        {"count 2 over the second second", 44100, 88200, 2, {{0, 88200}, {44100, 88200}}},
        {"count 1 plays to the loop end", 44100, 88200, 1, {{0, 88200}}},
        {"a loop end past the track is its end", 0, 10000000, 2, {{0, 132300}, {0, 132300}}},
        {"count 3 over the last second", 88200, 132300, 3, {{0, 132300}, {88200, 132300}, {88200, 132300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.AddTrack(1, Track(3 * kSecond));
        rig.WriteBgi({{1, c.start, c.end}});
        rig.Start();
        ASSERT_TRUE(rig.Engine()->Init());
        CMusic* m = rig.Engine()->Music()->GetMusic(0, true);
        ASSERT_TRUE(m->Prepare(1));
        EXPECT_EQ(m->LoopStart(), c.start);
        EXPECT_EQ(m->GetLength(), 3000);
        m->SetLoopCount(c.count);
        ASSERT_TRUE(m->Play());
        ASSERT_TRUE(Rig::Started(m));
        std::vector<int16_t> want;
        for (auto [from, to] : c.heard) AppendFrames(want, from, to);
        // Half the sample count is the frame count; the extra three seconds leave room for an
        // unwanted further pass to be heard.
        rig.Run(want.size() / 2 + 3 * kSecond, m);
        EXPECT_TRUE(WaitUntil([&] { return !m->IsPlaying(); }));
        const std::vector<int16_t> got = rig.Take();
        const size_t at = FirstNonZero(got);
        // This also relies on TrackSample(0) not being zero; otherwise the first non-zero sample
        // would come later even with a correct start.
        ASSERT_EQ(at, 0u) << "the track starts with the first mixed frame";
        ASSERT_GE(got.size(), want.size());
        EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
        // The tail is searched by itself, and a result equal to its length means that nothing but
        // zeros followed the last pass.
        EXPECT_EQ(FirstNonZero(std::vector<int16_t>(got.begin() + want.size(), got.end())),
                  got.size() - want.size())
            << "silence after the last pass";
    }
}

TEST(MusicStream, WithoutBgiTheTrackLoopsWithoutEnd) {
    Rig rig;
    rig.AddTrack(2, Track(kSecond));
    rig.Start();
    ASSERT_TRUE(rig.Engine()->Init());
    CMusic* m = rig.Engine()->Music()->GetMusic(3, true);
    ASSERT_TRUE(m->Prepare(2));
    // With no table the loop covers the whole track, and a loop count of 0 means no end.
    EXPECT_EQ(m->LoopEnd(), kSecond);
    EXPECT_EQ(m->GetLoopCount(), 0);
    ASSERT_TRUE(m->Play());
    EXPECT_FALSE(m->Play()) << "already playing";
    ASSERT_TRUE(Rig::Started(m));
    // 3.5 s is 154350 frames: three passes of 44100 and another 22050. That is why the position
    // read below is about 500 ms, counted within the track and not from the start of playing.
    rig.Run(kSecond * 7 / 2, m);
    EXPECT_TRUE(m->IsPlaying());
    std::vector<int16_t> want;
    for (int i = 0; i < 3; ++i) AppendFrames(want, 0, kSecond);
    AppendFrames(want, 0, kSecond / 2);
    const std::vector<int16_t> got = rig.Take();
    ASSERT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
    EXPECT_NEAR(m->GetPos(), 500, 60);
    EXPECT_TRUE(m->Stop());
    EXPECT_FALSE(m->IsPlaying());
}

// The points in the debug line are bytes: frame 1000 of 4-byte frames is 4000. A track without a
// row in an existing table gets 0 and 0, unlike a track with no table at all, which loops as a
// whole.
TEST(MusicStream, BadLoopPointsWriteTheDebugLineAndPlayNothing) {
    struct Case {
        const char* name;
        std::vector<BgiLine> rows;
        const char* line;
    } cases[] = {
        {"loop end equal to loop start", {{1, 1000, 1000}}, "ループ位置エラー 4000 ～ 4000\n"},
        {"a table without the track's row", {{5, 0, 100}}, "ループ位置エラー 0 ～ 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.AddTrack(1, Track(kSecond));
        rig.WriteBgi(c.rows);
        rig.Start();
        ASSERT_TRUE(rig.Engine()->Init());
        CMusic* m = rig.Engine()->Music()->GetMusic(0, true);
        ASSERT_TRUE(m->Prepare(1));
        // Prepare and Play both succeed with bad points. The error shows later, when playing ends
        // by itself, so the test has to wait for that.
        EXPECT_TRUE(m->Play());
        EXPECT_TRUE(WaitUntil([&] { return !m->IsPlaying(); }));
        rig.Run(kSecond / 2, nullptr);
        const auto got = rig.Take();
        EXPECT_EQ(FirstNonZero(got), got.size());
        notices::Deliver();
        std::vector<std::string> lines;
        for (auto& n : rig.notices.Take())
            if (!n.error) lines.push_back(n.text);
        // Comparing whole vectors also requires that the line was written exactly once.
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
    }
}

TEST(MusicStream, SeekOnlyWhileStoppedAndPlayStartsThere) {
    Rig rig;
    rig.AddTrack(1, Track(2 * kSecond));
    rig.Start();
    ASSERT_TRUE(rig.Engine()->Init());
    CMusic* m = rig.Engine()->Music()->GetMusic(0, true);
    ASSERT_TRUE(m->Prepare(1));
    auto* seek = static_cast<IMusicSeek*>(m->GetInterface(IID_MusicSeek));
    ASSERT_NE(seek, nullptr);
    EXPECT_EQ(seek->GetLength(), 2000);
    ASSERT_TRUE(m->Play());
    ASSERT_TRUE(Rig::Started(m));
    // Refused while playing; the same call form succeeds below once the track is stopped.
    EXPECT_FALSE(seek->Seek(500));
    EXPECT_TRUE(m->Stop());
    // The length itself is already outside: a 2000 ms track takes 0 to 1999.
    for (int32_t outside : {-5, 2000, 5000, INT32_MAX}) EXPECT_FALSE(seek->Seek(outside)) << outside;
    EXPECT_TRUE(seek->Seek(1000));
    // Throws away what was heard before the seek, so that got[0] below is the first sample of the
    // new play.
    rig.Take();
    ASSERT_TRUE(m->Play());
    ASSERT_TRUE(Rig::Started(m));
    rig.Run(4410, m);
    const auto got = rig.Take();
    ASSERT_GE(got.size(), 2u);
    // 1000 ms is frame 44100, and the 4410 frames run after it add 100 ms, giving the position of
    // about 1100.
    EXPECT_EQ(got[0], TrackSample(kSecond));
    EXPECT_NEAR(m->GetPos(), 1100, 60);
    // Stop rewinds: the next play starts at the beginning.
    EXPECT_TRUE(m->Stop());
    ASSERT_TRUE(m->Play());
    ASSERT_TRUE(Rig::Started(m));
    rig.Run(441, m);
    EXPECT_EQ(rig.Take()[0], TrackSample(0));
}

TEST(MusicStream, TwoSecondFadeWithStopAndStopFadeInBetween) {
    for (bool stopEarly : {false, true}) {
        SCOPED_TRACE(stopEarly ? "StopFade at 500 ms" : "the whole fade");
        Rig rig;
        rig.AddTrack(1, Track(kSecond));
        rig.Start();
        ASSERT_TRUE(rig.Engine()->Init());
        CMusic* m = rig.Engine()->Music()->GetMusic(0, true);
        ASSERT_TRUE(m->Prepare(1));
        ASSERT_TRUE(m->Play());
        ASSERT_TRUE(Rig::Started(m));
        EXPECT_EQ(BufferVolume(m), 0);
        // The fade follows the rig's timer, which moves only when the test sets it. Its start is
        // therefore 10000, and the later times give exact levels.
        rig.sys.timer.now = 10000;
        ASSERT_TRUE(rig.sys.timer.AfterRead([&] { return m->Mixer().Fade(2000, 0, true); }));
        EXPECT_TRUE(m->Mixer().IsFading());
        rig.sys.timer.now = 10500;
        // The level falls in a straight line: 500 of 2000 ms leaves 0.75, and 1000 ms leaves 0.5.
        // The waits are needed because the volume is not updated by the assignment to the timer
        // itself.
        EXPECT_TRUE(WaitUntil([&] { return BufferVolume(m) == LevelToHundredthsDb(0.75); }));
        if (stopEarly) {
            // StopFade jumps to the fade's target instead of holding the level at 0.75. As the
            // fade was asked to stop the track at its end, the track stops as well, and the checks
            // after the branch hold for both cases.
            EXPECT_TRUE(m->Mixer().StopFade());
        } else {
            rig.sys.timer.now = 11000;
            EXPECT_TRUE(WaitUntil([&] { return BufferVolume(m) == LevelToHundredthsDb(0.5); }));
            EXPECT_TRUE(m->IsPlaying());
            rig.sys.timer.now = 12000;
        }
        EXPECT_TRUE(WaitUntil([&] { return !m->IsPlaying(); }));
        EXPECT_FALSE(m->Mixer().IsFading());
        EXPECT_EQ(m->Mixer().Level(), 0.0);
        EXPECT_EQ(BufferVolume(m), dsound::DSBVOLUME_MIN);
        // Prepare sets the level back to full.
        ASSERT_TRUE(m->Prepare(1));
        EXPECT_EQ(BufferVolume(m), 0);
    }
}

TEST(MusicStream, VolumeChannelsMutesAndTheBgiVolume) {
    Rig rig;
    rig.AddTrack(1, Track(kSecond));
    rig.AddTrack(2, Track(kSecond));
    // A row is track, loop start, loop end, then optionally a volume channel and a volume. Track 1
    // leaves them out and listens to channel 1 at full volume.
    rig.WriteBgi({{1, 0, 44100}, {2, 0, 44100, 5, 50}});
    rig.Start();
    ASSERT_TRUE(rig.Engine()->Init());
    CMusic* m = rig.Engine()->Music()->GetMusic(0, true);
    ASSERT_TRUE(m->Prepare(1));
    EXPECT_EQ(BufferVolume(m), 0);
    rig.sys.volumes.SetMute(1, true);
    EXPECT_EQ(BufferVolume(m), dsound::DSBVOLUME_MIN);
    // A fade of zero length sets the level at once.
    m->Mixer().Fade(0, 100, false);
    EXPECT_EQ(BufferVolume(m), dsound::DSBVOLUME_MIN) << "muted whatever the mixer level";
    rig.sys.volumes.SetMute(1, false);
    rig.sys.volumes.SetVolume(0, 50);
    EXPECT_EQ(BufferVolume(m), LevelToHundredthsDb(0.5));
    rig.sys.volumes.SetVolume(1, 150);  // clamped to 100
    // The master and music channels multiply: 0.5 by 1.0 gives 0.5. Without the clamp, 150 would
    // give 0.75.
    EXPECT_EQ(BufferVolume(m), LevelToHundredthsDb(0.5));
    rig.sys.volumes.SetVolume(0, 100);
    // Track 2 listens to channel 5 at a BGI volume of 50.
    ASSERT_TRUE(m->Prepare(2));
    EXPECT_EQ(m->VolumeChannel(), 5);
    EXPECT_EQ(m->BgiVolume(), 50);
    // Master and channel are at full here, so the half comes from the track's own volume of 50.
    EXPECT_EQ(BufferVolume(m), LevelToHundredthsDb(0.5));
    rig.sys.volumes.SetMute(5, true);
    EXPECT_EQ(BufferVolume(m), dsound::DSBVOLUME_MIN);
    // Channel 1 is muted before channel 5 is opened, so a listener still tied to the old channel
    // would stay silent in the next check.
    rig.sys.volumes.SetMute(1, true);
    rig.sys.volumes.SetMute(5, false);
    EXPECT_EQ(BufferVolume(m), LevelToHundredthsDb(0.5)) << "channel 1 no longer counts";
}

TEST(MusicStream, EightBitTracksEndInSilence) {
    Rig rig;
    WavSpec s;
    s.channels = 1;
    s.bits = 8;
    s.rate = 22050;
    // Eight-bit samples are unsigned with silence at 0x80, so 0xC0 is a steady level above it and
    // the output should never drop below zero.
    for (int i = 0; i < 22050; ++i) s.pcm.push_back(uint8_t(0xC0));
    rig.AddTrack(1, MakeWav(s));
    rig.Start();
    ASSERT_TRUE(rig.Engine()->Init());
    CMusic* m = rig.Engine()->Music()->GetMusic(0, true);
    ASSERT_TRUE(m->Prepare(1));
    m->SetLoopCount(1);
    ASSERT_TRUE(m->Play());
    ASSERT_TRUE(Rig::Started(m));
    rig.Run(3 * kSecond, m, 4410);
    EXPECT_TRUE(WaitUntil([&] { return !m->IsPlaying(); }));
    const auto got = rig.Take();
    size_t loud = 0;
    for (int16_t v : got) {
        EXPECT_GE(v, 0) << "a padding of zero bytes would be the lowest level";
        loud += v != 0;
    }
    // 22050 frames at 22050 Hz last one second, which the sink plays as 44100 stereo frames, or
    // 88200 samples that are not zero. The tolerance of 4 allows for rate conversion at the edges.
    EXPECT_NEAR(double(loud), 2.0 * kSecond, 4.0);
}

TEST(MusicStream, OggTrackStreamsFromTheArchive) {
    Rig rig;
    const std::string wav = rig.game.GameDir() + "/t.wav", ogg = rig.game.GameDir() + "/t.ogg";
    // The test needs the sox and oggenc programs; when one cannot be run, it fails here and not in
    // a later comparison.
    ASSERT_TRUE(sound_test::Run("sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth 1.5 sine 440 gain -6"));
    ASSERT_TRUE(sound_test::Run("oggenc -Q -q 6 -o '" + ogg + "' '" + wav + "'"));
    rig.AddTrack(1, sound_test::ReadFile(ogg));
    rig.WriteBgi({{1, 0, 44100}});
    rig.Start();
    ASSERT_TRUE(rig.Engine()->Init());
    CMusic* m = rig.Engine()->Music()->GetMusic(0, true);
    ASSERT_TRUE(m->Prepare(1));
    EXPECT_EQ(m->GetLength(), 1500);
    m->SetLoopCount(2);
    ASSERT_TRUE(m->Play());
    ASSERT_TRUE(Rig::Started(m));
    rig.Run(4 * kSecond, m);
    EXPECT_TRUE(WaitUntil([&] { return !m->IsPlaying(); }));
    // Two passes of the first second: the same decoded samples twice, then silence.
    const auto got = rig.Take();
    const auto want = sound_test::WavSamples16(sound_test::ReadFile(wav));
    ASSERT_GE(got.size(), 4 * kSecond * 2);
    std::vector<int16_t> first(got.begin(), got.begin() + 2 * kSecond);
    std::vector<int16_t> second(got.begin() + 2 * kSecond, got.begin() + 4 * kSecond);
    // The two passes must match bit for bit, which shows that going back to the loop start lands
    // on the exact sample.
    EXPECT_TRUE(first == second);
    // Vorbis is lossy, so the decoded pass is held against the source by signal-to-noise ratio and
    // not by equality.
    EXPECT_GT(sound_test::SnrDb(std::vector<int16_t>(want.begin(), want.begin() + 2 * kSecond), first), 20.0);
    EXPECT_EQ(FirstNonZero(std::vector<int16_t>(got.begin() + 4 * kSecond, got.end())), got.size() - 4 * kSecond);
}

TEST(SoundEngine, EffectAndTrackByNumberThroughTheScriptFunctions) {
    Rig rig;
    rig.AddSound(3, MakeWav([] {
                     WavSpec s;
                     s.pcm = sound_test::DcPcm16(1000, 2, 3000);
                     return s;
                 }()));
    rig.AddTrack(1, Track(kSecond));
    rig.Start();
    // Init is not called in this test; the script functions start the engine when they need it.
    EXPECT_EQ(Call("Sound_Stop", {1}), 0) << "never prepared";
    EXPECT_EQ(Call("Sound_IsExist", {3}), 1);
    EXPECT_EQ(Call("Sound_IsExist", {4}), 0);
    EXPECT_EQ(Call("Music_IsExist", {1}), 1);
    EXPECT_EQ(Call("Sound_Prepare", {0, 3}), 0) << "channel 0 holds nothing";
    EXPECT_EQ(Call("Sound_Prepare", {1, 3}), 1);
    EXPECT_EQ(Call("Sound_Stop", {1}), 1) << "prepared, silent";
    // 1000 frames at 44100 Hz are 22.67 ms, cut down to 22.
    EXPECT_EQ(Call("Sound_GetTimeLength", {1}), 22);
    EXPECT_EQ(Call("Sound_GetGroupNum", {1}), 2);
    EXPECT_EQ(Call("Sound_GetGroupNumFromDataNum", {3}), 2);
    EXPECT_EQ(Call("Music_Prepare", {4, 1}), 1);
    EXPECT_EQ(Call("Music_GetLength", {4}), 1000);
    EXPECT_EQ(Call("Music_SetLoopCount", {4, 1}), 1);
    EXPECT_EQ(Call("Music_GetLoopCount", {4}), 1);
    EXPECT_EQ(Call("Sound_Play", {1}), 1);
    EXPECT_EQ(Call("Music_Play", {4}), 1);
    CMusic* m = rig.Engine()->Music()->GetMusic(4, false);
    ASSERT_TRUE(Rig::Started(m));
    EXPECT_EQ(Call("Music_IsPlay", {4}), 1);
    // Pause and the four calls after it answer 0 and change nothing, which is why the track must
    // still be playing afterwards.
    EXPECT_EQ(Call("Music_Pause", {4}), 0);
    EXPECT_EQ(Call("Music_Restart", {4}), 0);
    EXPECT_EQ(Call("Music_IsPause", {4}), 0);
    EXPECT_EQ(Call("Music_GetSamplePos", {4}), 0);
    EXPECT_EQ(Call("Music_GetSampleLength", {4}), 0);
    EXPECT_EQ(Call("Music_IsPlay", {4}), 1) << "still playing";
    rig.Run(2 * kSecond, m);
    std::vector<int16_t> want;
    AppendFrames(want, 0, kSecond);
    // The effect lasts 1000 frames, so it adds 3000 to the first 2000 interleaved samples. The
    // later comparison holds only if effect and track begin in the same mixed frame.
    for (size_t i = 0; i < 2000; ++i) want[i] = int16_t(want[i] + (i % 2 ? 3000 : 3000));
    const auto got = rig.Take();
    ASSERT_GE(got.size(), want.size());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
    EXPECT_EQ(Call("Music_IsPlay", {4}), 0);
    EXPECT_EQ(Call("Sound_IsPlay", {1}), 0);
    // The format of the track and the stubs' answers.
    int32_t rate = 0, bits = 0, channels = 0;
    const NativeFunction* f = GetFunction("Music_GetFormat");
    // Call passes integers only, so the function with output parameters is called directly, with
    // the address of each result in a slot.
    NativeArg a[4];
    a[0].i = 4;
    a[1].slot = &rate;
    a[2].slot = &bits;
    a[3].slot = &channels;
    NativeRet r;
    f->thunk(a, &r);
    EXPECT_EQ(r.i & 0xFF, 1);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(Call("Music_MillisecondsToSamples", {1500, 44100}), 66150);
    EXPECT_EQ(Call("Sound_Unprepare", {1}), 1);
    EXPECT_EQ(Call("Sound_Stop", {1}), 0);
    // Unprepare takes the channel's buffer out of the device table and does not merely empty it.
    EXPECT_EQ(rig.Engine()->Device().BufferCount(), 0u);
    EXPECT_TRUE(rig.notices.Errors().empty());
}

TEST(SoundEngine, MusicChannelsMadeByTheLoopPointFunctions) {
    Rig rig;
    rig.Start();
    EXPECT_EQ(Call("Music_Play", {8}), 0) << "never made";
    // The answer is 0 although the call makes channel 7. Play then succeeds on 7, while channel 8,
    // which nothing made, refuses.
    EXPECT_EQ(Call("Music_SetLoopStartPos", {7, 1000}), 0);
    EXPECT_EQ(Call("Music_Play", {7}), 1) << "made, its thread ends for want of data";
    EXPECT_TRUE(WaitUntil([] { return Call("Music_IsPlay", {7}) == 0; }));
    EXPECT_EQ(Call("Music_SetLoopEndPos", {9, 1000}), 0);
    EXPECT_NE(rig.Engine()->Music()->GetMusic(9, false), nullptr);
    EXPECT_EQ(Call("Music_Seek", {7, 0}), 0) << "no source";
    EXPECT_EQ(Call("Music_GetPos", {7}), 0);
}

TEST(SoundEngine, MillisecondsToSamplesWithoutADevice) {
    Rig rig;
    rig.sys.pointer.device = nullptr;
    rig.Start();
    EXPECT_EQ(Call("Music_MillisecondsToSamples", {1500, 44100}), 66150);
    // The product is worked out in 64 bits and then cut to 32: 94704028832 becomes 214748320.
    EXPECT_EQ(Call("Music_MillisecondsToSamples", {INT32_MAX, 44100}), int32_t(int64_t(INT32_MAX) * 44100 / 1000));
    // The conversion is plain arithmetic and does not start the engine. Sound_Prepare does need
    // it, and fails because the device is null.
    EXPECT_FALSE(rig.Engine()->Started());
    EXPECT_EQ(Call("Sound_Prepare", {1, 1}), 0);
}

TEST(SoundEngine, FailedStartReleasesWhatItMadeAndTheNextCallStartsAgain) {
    Rig rig;
    rig.Start();
    // The release list is the last thing the start asks for.
    rig.sys.missing = {IID_SetCallback};
    // By this point the device, both sides and the listeners exist, so this failure exercises the
    // whole teardown, where the missing window below fails before the device record has made
    // anything.
    EXPECT_FALSE(rig.Engine()->Init());
    EXPECT_FALSE(rig.Engine()->Started());
    EXPECT_TRUE(rig.sys.volumes.listeners.empty());
    EXPECT_EQ(rig.Engine()->Device().KeepAlive(), nullptr);
    // The sink is stepped before the count is read; a keep-alive buffer still playing would show
    // in playingBuffers.
    rig.dev.sink->Step(64);
    dsound::DeviceCaps caps;
    rig.dev.device->GetCaps(&caps);
    EXPECT_EQ(caps.playingBuffers, 0u);
    rig.sys.missing = {IID_Window};
    EXPECT_FALSE(rig.Engine()->Init());
    rig.sys.missing.clear();
    EXPECT_TRUE(rig.Engine()->Init());
    // Master 0, master 3, the sound side, the music side: each once.
    EXPECT_EQ(rig.sys.volumes.listeners.size(), 4u);
    ASSERT_NE(rig.Engine()->Device().KeepAlive(), nullptr);
    uint32_t status = 0;
    rig.Engine()->Device().KeepAlive()->GetStatus(&status);
    EXPECT_TRUE(status & dsound::DSBSTATUS_LOOPING);
    // The failed starts did not get as far as adding a finalizer, so the successful one is alone
    // on the list.
    EXPECT_EQ(rig.sys.callbacks.added.size(), 1u);
}

TEST(SoundEngine, FinalizerClosesTheRunAndRestartRecovers) {
    Rig rig;
    rig.AddSound(1, MakeWav([] {
                     WavSpec s;
                     s.pcm = sound_test::DcPcm16(100, 2, 1000);
                     return s;
                 }()));
    rig.AddTrack(1, Track(kSecond));
    rig.Start();
    EXPECT_EQ(Call("Sound_Prepare", {1, 1}), 1);
    EXPECT_EQ(Call("Music_Prepare", {0, 1}), 1);
    EXPECT_EQ(Call("Music_Play", {0}), 1);
    ASSERT_EQ(rig.sys.callbacks.added.size(), 1u);
    EXPECT_EQ(rig.sys.callbacks.added[0]->AddRef(), 1) << "the finalizer counts nothing";
    // Releasing the list runs the finalizer, which shuts the engine down and marks it closed while
    // the track is still playing.
    rig.sys.callbacks.ReleaseAll();
    EXPECT_TRUE(rig.Engine()->Closed());
    EXPECT_TRUE(rig.sys.volumes.listeners.empty()) << "nothing left listening after the sides are gone";
    // The sides are destroyed by now, so a listener left registered would be called through a
    // dangling pointer.
    rig.sys.volumes.SetVolume(0, 40);  // must reach nobody
    EXPECT_FALSE(rig.Engine()->Init());
    EXPECT_EQ(Call("Sound_Prepare", {1, 1}), 0);
    EXPECT_EQ(Call("Music_IsPlay", {0}), 0);
    // Needs no running engine, so it still answers after the close.
    EXPECT_EQ(Call("Music_MillisecondsToSamples", {1000, 22050}), 22050);
    // Restart: the component is destroyed and made again.
    pelko::DestroyComponent();
    // closed_ is not reset by the engine itself; a new engine object is what makes starting
    // possible again.
    ASSERT_TRUE(pelko::CreateComponent());
    EXPECT_EQ(Call("Sound_Prepare", {1, 1}), 1);
    EXPECT_EQ(rig.sys.volumes.listeners.size(), 4u);
    // One again and not two: releasing the list emptied it, and the new engine added its own
    // finalizer.
    EXPECT_EQ(rig.sys.callbacks.added.size(), 1u);
    rig.sys.callbacks.ReleaseAll();
}

TEST(SoundEngine, GlobalFocusIsTakenWhenTheEngineStarts) {
    for (bool before : {true, false}) {
        SCOPED_TRACE(before ? "SetGlobalFocus(0) before the start" : "after the start");
        Rig rig;
        rig.AddSound(1, MakeWav([] {
                         WavSpec s;
                         s.pcm = sound_test::DcPcm16(100, 2, 1000);
                         return s;
                     }()));
        rig.AddTrack(1, Track(kSecond));
        rig.Start();
        if (!before) {
            // Any call that starts the engine would do; from here on the focus setting has already
            // been copied.
            EXPECT_EQ(Call("Sound_IsExist", {1}), 1);
        }
        // 0x100 is not zero as an integer, but its low byte is, so focus is switched off.
        Call("SetGlobalFocus", {0x100});  // the low byte counts: 0
        EXPECT_EQ(Call("Sound_Prepare", {1, 1}), 1);
        EXPECT_EQ(Call("Music_Prepare", {0, 1}), 1);
        dsound::BufferCaps effect, music;
        // The cast holds because GetOrMakeBuffer puts nothing but CDSBuf objects in the table.
        auto* buf = static_cast<CDSBuf*>(rig.Engine()->Sound()->GetChannel(1, false)->buffer);
        ASSERT_EQ(buf->SoundBuffer()->GetCaps(&effect), 0);
        ASSERT_EQ(rig.Engine()->Music()->GetMusic(0, false)->StreamBuffer()->GetCaps(&music), 0);
        // Start passes the flag to the device record and the music system, which keep using that
        // value. Buffers made after a late change therefore still have global focus.
        const uint32_t want = before ? 0 : dsound::DSBCAPS_GLOBALFOCUS;
        EXPECT_EQ(effect.flags & dsound::DSBCAPS_GLOBALFOCUS, want);
        EXPECT_EQ(music.flags & dsound::DSBCAPS_GLOBALFOCUS, want);
    }
}

TEST(SoundEngine, PartsEngineCallsStartTheEngine) {
    Rig rig;
    rig.AddSound(2, MakeWav([] {
                     WavSpec s;
                     s.pcm = sound_test::DcPcm16(441, 2, 1000);
                     return s;
                 }()));
    rig.Start();
    // Asking for a channel does not make one; SoundPrepare does.
    EXPECT_EQ(SoundChannel(1000), nullptr);
    EXPECT_TRUE(SoundPrepare(1000, 2));
    ASSERT_NE(SoundChannel(1000), nullptr);
    // 441 frames at 44100 Hz are 10 ms; the 4410 frames of the sound from memory further down are
    // 100 ms.
    EXPECT_EQ(SoundGetTimeLength(1000), 10);
    EXPECT_TRUE(SoundPlay(1000));
    EXPECT_TRUE(SoundChannel(1000)->IsPlaying());
    // With no duration the fade reaches 0 and stops the sound within the call, so the next line
    // needs no wait.
    EXPECT_TRUE(SoundFade(1000, 0, 0, true));
    EXPECT_FALSE(SoundChannel(1000)->IsPlaying());
    const std::vector<uint8_t> wav = MakeWav([] {
        WavSpec s;
        s.pcm = sound_test::DcPcm16(4410, 2, 1000);
        return s;
    }());
    EXPECT_TRUE(SoundPrepareFromMemory(1001, wav.data(), int32_t(wav.size())));
    EXPECT_EQ(SoundGetTimeLength(1001), 100);
    // A sound from memory has no data number to look a group up by, and gets the default group 2.
    EXPECT_EQ(Call("Sound_GetGroupNum", {1001}), 2);
    EXPECT_FALSE(SoundPrepareFromMemory(1002, nullptr, 10));
    EXPECT_TRUE(SoundUnprepare(1000));
    EXPECT_EQ(SoundChannel(1000), nullptr);
    // The first call removed the channel, so there is nothing left to release and the answer is
    // false.
    EXPECT_FALSE(SoundUnprepare(1000));
}

TEST(SoundEngine, EveryNameBindsAndOnlyThose) {
    const char* names[] = {"SetGlobalFocus", "Music_IsExist", "Music_Prepare", "Music_Unprepare", "Music_Play",
                           "Music_Stop", "Music_IsPlay", "Music_SetLoopCount", "Music_GetLoopCount",
                           "Music_SetLoopStartPos", "Music_SetLoopEndPos", "Music_Fade", "Music_StopFade",
                           "Music_IsFade", "Music_Pause", "Music_Restart", "Music_IsPause", "Music_GetPos",
                           "Music_GetLength", "Music_GetSamplePos", "Music_GetSampleLength", "Music_Seek",
                           "Music_MillisecondsToSamples", "Music_GetFormat", "Sound_IsExist", "Sound_Prepare",
                           "Sound_Unprepare", "Sound_Play", "Sound_Stop", "Sound_IsPlay", "Sound_Fade",
                           "Sound_StopFade", "Sound_IsFade", "Sound_GetTimeLength", "Sound_GetGroupNum",
                           "Sound_GetGroupNumFromDataNum", "Sound_PrepareFromFile"};
    // ASSERT, because the loop indexes the library's table by the length of names and would run
    // past its end if the table were shorter. Equal counts also mean that no further name is
    // bound.
    ASSERT_EQ(kPelkoSoundEngineLibrary.count, std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_STREQ(kPelkoSoundEngineLibrary.table[i].name, names[i]);
        // The lookup must return the table's own entry, not just one with the same name, which
        // would also reveal a duplicate.
        EXPECT_EQ(GetFunction(names[i]), &kPelkoSoundEngineLibrary.table[i]);
    }
    // Names are matched exactly: case counts, and a trailing space is not trimmed.
    EXPECT_EQ(GetFunction("music_play"), nullptr);
    EXPECT_EQ(GetFunction("Music_Play "), nullptr);
}

}  // namespace
}  // namespace pelko
