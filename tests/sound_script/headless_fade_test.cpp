// The program itself, headless with its sound recorded: an effect fading
// out over one second while the script sleeps through it in one long sleep
// must fall as it does in a real run, not hold and then drop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "sound/sound_test_support.h"
#include "tests/support/spawn.h"
#include "tests/support/temp_game.h"
#include "tests/support/test_env.h"

namespace {

constexpr int16_t kLevel = 16000;
constexpr size_t kRate = 44100;

const char kScript[] =
    "VERS 6\nFUNC { main }\nMAIN main\nSTR0 { \"se.wav\" }\n"
    "HLL0 { PelkoSoundEngine {\n"
    "  Sound_Play ret=bool { int ch }\n"
    "  Sound_Fade ret=bool { int ch  int time  int volume  int stop }\n"
    "  Sound_PrepareFromFile ret=bool { int ch  string path }\n"
    "} }\n"
    "CODE {\nmain:\n"
    "  PUSH 1\n  S_PUSH \"se.wav\"\n  CALLHLL PelkoSoundEngine Sound_PrepareFromFile\n  POP\n"
    "  PUSH 1\n  CALLHLL PelkoSoundEngine Sound_Play\n  POP\n"
    "  PUSH 1\n  PUSH 1000\n  PUSH 0\n  PUSH 1\n  CALLHLL PelkoSoundEngine Sound_Fade\n  POP\n"
    "  PUSH 1500\n  CALLSYS 21\n"
    "  PUSH 0\n  CALLSYS 0\n  RETURN\n}\n";

// Mean level of the left channel over [from, from + frames) in frames.
double Level(const std::vector<int16_t>& s, size_t from, size_t frames) {
    double sum = 0;
    for (size_t i = from; i < from + frames; ++i) sum += std::abs(double(s[2 * i]));
    return sum / double(frames) / kLevel;
}

TEST(HeadlessSound, FadeDuringOneLongSleepFallsAsItPlays) {
    TempGameFolder game;
    game.Put("VelqStart.ini",
             "GameName = \"FadeRun\"\nBootName = \"moorvale-fade-run\"\nCodeName = \"code.vdb\"\n");
    game.Put("fade.vdbs", kScript);
    ASSERT_EQ(testspawn::Run({BinDir() + "/vdbasm", game.Native("fade.vdbs"), "-o", game.Native("code.vdb")}, {}), 0);
    sound_test::WavSpec effect;
    effect.pcm = sound_test::DcPcm16(3 * kRate, 2, kLevel);
    const std::vector<uint8_t> wav = sound_test::MakeWav(effect);
    game.Put("se.wav", std::string(wav.begin(), wav.end()));
    game.Put("input.txt", "at 3600000 close\nanswer yes\n");
    const std::string heard = game.Native("heard.wav");
    ASSERT_EQ(testspawn::Run({BinDir() + "/moorvale", game.GameDir()},
                             {{"MOORVALE_PLATFORM", "headless"},
                              {"MOORVALE_HEADLESS_SCRIPT", game.Native("input.txt")},
                              {"MOORVALE_HEADLESS_AUDIO", heard}}),
              0);

    const std::vector<int16_t> s = sound_test::WavSamples16(sound_test::ReadFile(heard));
    size_t onset = 0;
    while (2 * onset < s.size() && s[2 * onset] == 0) ++onset;
    const size_t window = kRate / 50;  // 20 ms
    ASSERT_GE(s.size() / 2, onset + kRate * 14 / 10) << "the recording ends before the sleep does";
    // The level falls along the line from full to silence over the second
    // (the fade's 30 ms steps and the start of its thread within the margin).
    for (int ms = 50; ms <= 950; ms += 50) {
        const double want = 1.0 - ms / 1000.0;
        EXPECT_NEAR(Level(s, onset + kRate * ms / 1000 - window / 2, window), want, 0.1) << "at " << ms << " ms";
    }
    // No step of the fall is larger than a few of the fade's steps.
    double last = Level(s, onset, window);
    for (size_t at = onset + window; at + window <= onset + kRate; at += window) {
        const double now = Level(s, at, window);
        EXPECT_LT(last - now, 0.1) << "a jump at " << (at - onset) * 1000 / kRate << " ms";
        last = now;
    }
    // Then the sound stops, as the fade asked.
    EXPECT_NEAR(Level(s, onset + kRate * 11 / 10, kRate / 4), 0.0, 0.01);
}

}  // namespace
