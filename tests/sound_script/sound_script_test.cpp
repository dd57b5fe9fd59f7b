// An assembled script declares all 37 functions of PelkoSoundEngine, binds
// them through the program's registry and plays an effect and a track by
// number from fixture archives; the null sink's samples are checked against
// a reference built here.
#include <gtest/gtest.h>

#include <string>

#include "app/program.h"
#include "include/sound_engine.h"
#include "tests/support/machine_test_support.h"
#include "tests/support/sound_engine_test_support.h"

namespace {

using namespace sound_engine_test;
using orvanevm::testing::MachineRun;
using orvanevm::testing::Store;

// Pasted into the script source between its GLOB and CODE blocks, so the CALLHLL lines below can
// name these functions. Arguments are pushed in the order declared here, and a function without
// ret leaves no result to store.
const char kDeclarations[] =
    "HLL0 { PelkoSoundEngine {\n"
    "  SetGlobalFocus { bool flag }\n"
    "  Music_IsExist ret=bool { int n }\n"
    "  Music_Prepare ret=bool { int ch  int n }\n"
    "  Music_Unprepare ret=bool { int ch }\n"
    "  Music_Play ret=bool { int ch }\n"
    "  Music_Stop ret=bool { int ch }\n"
    "  Music_IsPlay ret=bool { int ch }\n"
    "  Music_SetLoopCount ret=bool { int ch  int count }\n"
    "  Music_GetLoopCount ret=int { int ch }\n"
    "  Music_SetLoopStartPos ret=bool { int ch  int pos }\n"
    "  Music_SetLoopEndPos ret=bool { int ch  int pos }\n"
    "  Music_Fade ret=bool { int ch  int time  int volume  int stop }\n"
    "  Music_StopFade ret=bool { int ch }\n"
    "  Music_IsFade ret=bool { int ch }\n"
    "  Music_Pause ret=bool { int ch }\n"
    "  Music_Restart ret=bool { int ch }\n"
    "  Music_IsPause ret=bool { int ch }\n"
    "  Music_GetPos ret=int { int ch }\n"
    "  Music_GetLength ret=int { int ch }\n"
    "  Music_GetSamplePos ret=int { int ch }\n"
    "  Music_GetSampleLength ret=int { int ch }\n"
    "  Music_Seek ret=bool { int ch  int ms }\n"
    "  Music_MillisecondsToSamples ret=int { int ms  int rate }\n"
    "  Music_GetFormat ret=bool { int ch  ref_int rate  ref_int bits  ref_int channels }\n"
    "  Sound_IsExist ret=bool { int n }\n"
    "  Sound_Prepare ret=bool { int ch  int n }\n"
    "  Sound_Unprepare ret=bool { int ch }\n"
    "  Sound_Play ret=bool { int ch }\n"
    "  Sound_Stop ret=bool { int ch }\n"
    "  Sound_IsPlay ret=bool { int ch }\n"
    "  Sound_Fade ret=bool { int ch  int time  int volume  int stop }\n"
    "  Sound_StopFade ret=bool { int ch }\n"
    "  Sound_IsFade ret=bool { int ch }\n"
    "  Sound_GetTimeLength ret=int { int ch }\n"
    "  Sound_GetGroupNum ret=int { int ch }\n"
    "  Sound_GetGroupNumFromDataNum ret=int { int n }\n"
    "  Sound_PrepareFromFile ret=bool { int ch  string path }\n"
    "} }\n";

TEST(SoundScript, EffectAndCountedTrackByNumberOnTheNullSink) {
    // Comes before the machine is built and initialised, so that the declarations bind to the
    // program's own functions.
    app::UseProgramLibraryRegistry();
    std::string src = std::string("VERS 6\nFUNC { main }\nMAIN main\nSTR0 { \"se.wav\" }\n") +
                      "GLOB { int r0  int r1  int r2  int r3  int r4  int r5  int r6  int r7  int r8  int r9"
                      "  int r10  int r11 }\n" +
                      kDeclarations + "CODE {\nmain:\n";
    // Called bare because it is declared without ret; the calls that follow are wrapped in Store,
    // which puts each result into the numbered global, r0 to r8.
    src += "  PUSH 0\n  CALLHLL PelkoSoundEngine SetGlobalFocus\n";
    // Effect number 3 goes on sound channel 1; the number must match the one given to AddSound
    // below.
    src += Store(0, "  PUSH 1\n  PUSH 3\n  CALLHLL PelkoSoundEngine Sound_Prepare\n");
    // Track number 1 goes on music channel 0, a numbering separate from the sound channels.
    // AddTrack and WriteBgi below use the same track number.
    src += Store(1, "  PUSH 0\n  PUSH 1\n  CALLHLL PelkoSoundEngine Music_Prepare\n");
    // A count of 2 means the loop section is heard twice in total, not once plus two repeats; the
    // reference samples below are built on that.
    src += Store(2, "  PUSH 0\n  PUSH 2\n  CALLHLL PelkoSoundEngine Music_SetLoopCount\n");
    src += Store(3, "  PUSH 1\n  CALLHLL PelkoSoundEngine Sound_Play\n");
    src += Store(4, "  PUSH 0\n  CALLHLL PelkoSoundEngine Music_Play\n");
    // 1500 ms at 44100 samples a second is 1500 * 44100 / 1000 = 66150, the value expected in r5.
    src += Store(5, "  PUSH 1500\n  PUSH 44100\n  CALLHLL PelkoSoundEngine Music_MillisecondsToSamples\n");
    src += Store(6, "  PUSH 2\n  S_PUSH \"se.wav\"\n  CALLHLL PelkoSoundEngine Sound_PrepareFromFile\n");
    src += Store(7, "  PUSH 2\n  CALLHLL PelkoSoundEngine Sound_GetGroupNum\n");
    // Each ref_int argument takes two pushes, a page and a slot index. Channel 0 is followed by
    // references to globals 9, 10 and 11, which receive the rate, bits and channels, while the
    // bool result goes to r8.
    src += Store(8, "  PUSH 0\n  PUSH_GLOBAL_PAGE\n  PUSH 9\n  PUSH_GLOBAL_PAGE\n  PUSH 10\n  PUSH_GLOBAL_PAGE\n"
                    "  PUSH 11\n  CALLHLL PelkoSoundEngine Music_GetFormat\n");
    src += "  RETURN\n}\n";

    // The machine is declared before the rig because the rig works on its folder; being destroyed
    // in reverse order, the rig goes first.
    MachineRun run(src);
    Rig rig(&run.folder);
    sound_test::WavSpec effect;
    // A constant level of 3000 for 2000 stereo frames, so its share of the mix is a plain addition
    // that the reference can repeat exactly.
    effect.pcm = sound_test::DcPcm16(2000, 2, 3000);
    rig.AddSound(3, sound_test::MakeWav(effect));
    sound_test::WavSpec track;
    // Three seconds long, one more than the loop end, so playing on past frame 88200 would show up
    // as a difference from the reference.
    track.pcm = TrackPcm(3 * 44100);
    rig.AddTrack(1, sound_test::MakeWav(track));
    // Track 1 loops over frames 44100 to 88200, its second second. The fixtures are all in place
    // before the rig starts and the script runs.
    rig.WriteBgi({{1, 44100, 88200}});
    const auto file = sound_test::MakeWav(effect);
    run.folder.Put("se.wav", std::string(file.begin(), file.end()));
    rig.Start();

    ASSERT_TRUE(run.Init());
    run.vm->Run();
    // Slots 5 and 7 are left out because they hold numbers, not success flags; they are checked on
    // their own below.
    for (int i : {0, 1, 2, 3, 4, 6}) EXPECT_EQ(run.Slot(0, i), 1) << "r" << i;
    EXPECT_EQ(run.Slot(0, 5), 66150);
    EXPECT_EQ(run.Slot(0, 7), 2);
    EXPECT_EQ(run.Slot(0, 8), 1);
    EXPECT_EQ(run.Slot(0, 9), 44100);
    EXPECT_EQ(run.Slot(0, 10), 16);
    EXPECT_EQ(run.Slot(0, 11), 2);

    pelko::CMusic* m = rig.Engine()->Music()->GetMusic(0, false);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(Rig::Started(m));
    // The first second, the second second twice, then silence; the effect on top of the start.
    std::vector<int16_t> want;
    // Appends frames [from, to) as interleaved stereo, the right channel being the left one
    // negated, so swapped or duplicated channels cannot match.
    auto append = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            want.push_back(TrackSample(i));
            want.push_back(int16_t(-TrackSample(i)));
        }
    };
    // Frames 0 to 88200 take in the lead-in and the first pass of the loop; the next call adds the
    // second pass. Together that is 132300 frames, or 264600 samples.
    append(0, 88200);
    append(44100, 88200);
    // The effect lies over the first 2000 frames, which are 4000 interleaved samples, and adds the
    // same 3000 to both channels.
    for (size_t i = 0; i < 2 * 2000; ++i) want[i] = int16_t(want[i] + 3000);
    // Runs two seconds beyond the reference, 132300 + 88200 = 220500 frames, so that the silence
    // after the last pass is recorded too.
    rig.Run(want.size() / 2 + 2 * 44100, m);
    EXPECT_TRUE(sound_test::WaitUntil([&] { return !m->IsPlaying(); }));
    const std::vector<int16_t> got = rig.Take();
    ASSERT_GE(got.size(), want.size() + 2 * 44100);
    // Starts at the size, which stands for no difference. The loop stops at the first mismatch, so
    // a failure reports one index instead of one line for every sample after it.
    size_t firstDiff = want.size();
    for (size_t i = 0; i < want.size(); ++i)
        if (got[i] != want[i]) {
            firstDiff = i;
            break;
        }
    EXPECT_EQ(firstDiff, want.size()) << "first difference at sample " << firstDiff;
    // ASSERT ends the test at the first sample that is not silent, where EXPECT would print a line
    // for each.
    for (size_t i = want.size(); i < got.size(); ++i) ASSERT_EQ(got[i], 0) << "sample " << i;

    // The run is over: the per-run release list closes the engine.
    rig.sys.callbacks.ReleaseAll();
    EXPECT_TRUE(rig.Engine()->Closed());
}

}  // namespace
