/*
 * Plays a sound defined in a small SWF movie through the sound engine and checks the mixed
 * samples. Each test starts a rig, writes the movie with SwfTags, loads it from Player's in-memory
 * files and steps it once. The movie reaches the engine through PoolChannels, which forwards its
 * calls to numbered sound channels, and rig.Run then produces the output that Take returns. The
 * rig is declared before Player, so it outlives the movie.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "include/compress.h"
#include "include/sound_engine.h"
#include "include/surface.h"
#include "parts/flash/flash_movie.h"
#include "parts/flash/flash_movie_test_support.h"
#include "tests/fixtures/swf_writer.h"
#include "tests/support/sound_engine_test_support.h"

namespace {

// The channel pool as the parts engine keeps it: slot i is sound channel 1000 + i.
class PoolChannels final : public fenna::FlashSoundOps {
public:
    std::vector<bool> used = std::vector<bool>(256, false);
    // Hands out the lowest free slot, so the first sound on a fresh pool gets slot 0 and plays on
    // channel 1000. Gives -1 when all 256 are in use.
    int Take() override {
        for (size_t i = 0; i < used.size(); ++i)
            if (!used[i]) {
                used[i] = true;
                return int(i);
            }
        return -1;
    }
    void GiveBack(int h) override { used[size_t(h)] = false; }
    bool EngineRuns() override { return pelko::SoundInit(); }
    bool PrepareFromMemory(int h, const uint8_t* data, int32_t size) override {
        return pelko::SoundPrepareFromMemory(1000 + h, data, size);
    }
    bool Play(int h) override { return pelko::SoundPlay(1000 + h); }
    void Stop(int h) override {
        if (IMusic* m = pelko::SoundChannel(1000 + h)) m->Stop();
    }
};

struct Player {
    int first = 8000;
    Ref<IDecompressor> z =
        Ref<IDecompressor>::Adopt(static_cast<IDecompressor*>(lomba::CreateInterface(IID_Decompressor)));
    fenna::testing::RecordingSprites sprites;
    fenna::testing::MemoryMovies movies;
    PoolChannels pool;
    std::unique_ptr<fenna::FlashMovie> movie;
    Player() {
        surfacefactory::CreateComponent();
        movie = std::make_unique<fenna::FlashMovie>(&first, surfacefactory::GetInterface(IID_SurfaceFactoryShared),
                                                    z.Get(), &sprites, &pool, &movies);
    }
    ~Player() {
        // The movie was built with the factory's interface, so it must go before the factory does.
        movie.reset();
        surfacefactory::DestroyComponent();
    }
};

// Gives the size of s when every sample is zero, which is how the tests recognise silence; {0, 0,
// 5} gives 2.
size_t FirstNonZero(const std::vector<int16_t>& s) {
    return size_t(std::find_if(s.begin(), s.end(), [](int16_t v) { return v != 0; }) - s.begin());
}

TEST(FlashSound, AMoviesSoundReachesTheSinkSampleForSample) {
    sound_engine_test::Rig rig;
    rig.Start();
    constexpr size_t kFrames = 4410;  // 0.1 s of 16-bit stereo at 44,100 Hz, the mixer's own format
    const std::vector<uint8_t> pcm = sound_engine_test::TrackPcm(kFrames);
    fixtures::SwfTags t;
    t.DefineSound(7, 3, 3, true, true, kFrames, pcm).StartSound(7).ShowFrame().ShowFrame().End();
    Player p;
    p.movies.files["s.swf"] = fixtures::WriteSWF(t);
    ASSERT_TRUE(p.movie->LoadMovie("s.swf"));
    ASSERT_EQ(p.movie->Sounds().size(), 1u);
    p.movie->Step(0);  // frame 1 starts the sound
    rig.Run(kFrames * 2, nullptr);
    const std::vector<int16_t> got = rig.Take();
    std::vector<int16_t> want;
    // Samples are interleaved, and the second channel is the first one negated, so swapped or
    // merged channels would not match.
    for (size_t i = 0; i < kFrames; ++i) {
        want.push_back(sound_engine_test::TrackSample(i));
        want.push_back(int16_t(-sound_engine_test::TrackSample(i)));
    }
    ASSERT_EQ(FirstNonZero(got), 0u) << "the sound starts with the first mixed frame";
    // Keeps the iterators below in range, as they reach want.size() samples into got.
    ASSERT_GE(got.size(), want.size());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
    EXPECT_EQ(FirstNonZero(std::vector<int16_t>(got.begin() + long(want.size()), got.end())),
              got.size() - want.size())
        << "silence after its end";
}

TEST(FlashSound, PausingStopsTheMoviesSounds) {
    sound_engine_test::Rig rig;
    rig.Start();
    fixtures::SwfTags t;
    t.DefineSound(1, 3, 3, true, true, 44100, sound_engine_test::TrackPcm(44100)).StartSound(1).ShowFrame().End();
    Player p;
    p.movies.files["s.swf"] = fixtures::WriteSWF(t);
    ASSERT_TRUE(p.movie->LoadMovie("s.swf"));
    p.movie->Step(0);
    // Only 2,205 of the sound's 44,100 frames, so it is still playing when Pause comes.
    rig.Run(2205, nullptr);
    EXPECT_GT(rig.Take().size(), 0u);
    ASSERT_NE(pelko::SoundChannel(1000), nullptr);
    EXPECT_TRUE(pelko::SoundChannel(1000)->IsPlaying());
    p.movie->Pause();
    EXPECT_FALSE(pelko::SoundChannel(1000)->IsPlaying());
    rig.Run(4410, nullptr);
    const auto after = rig.Take();
    EXPECT_EQ(FirstNonZero(after), after.size());
}

}  // namespace
