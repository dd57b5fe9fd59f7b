// The part sounds' channel pool through the real sound engine on the stepped
// null sink: equal sounds on two channels, a slot given back while its sound
// plays freed by the sweep once the sound has ended.
#include <memory>

#include "include/fenna_gui_engine.h"
#include "include/graph.h"
#include "include/sound_engine.h"
#include "include/surface.h"
#include "parts/engine.h"
#include "parts/sound_pool.h"
#include "tests/support/parts_sound_test_support.h"
#include "tests/support/sound_engine_test_support.h"

namespace {

using fenna::SoundChannelPool;

std::vector<uint8_t> ShortSound() {
    sound_test::WavSpec s;
    s.pcm = sound_test::DcPcm16(441, 2, 1000);  // 10 ms
    return sound_test::MakeWav(s);
}

struct PoolRig : ::testing::Test {
    sound_engine_test::Rig rig;
    void SetUp() override {
        rig.AddSound(7, ShortSound());
        rig.Start();
    }
    // Plays the sink on until every sound has ended.
    void PlayOut() { rig.dev.sink->Step(44100 / 10); }
};

TEST_F(PoolRig, SlotsAreTakenLowestFirstAndSweptOnceSilent) {
    SoundChannelPool pool;
    auto a = pool.TakeChannel(), b = pool.TakeChannel();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Channel(), 1000);
    EXPECT_EQ(b->Channel(), 1001);
    EXPECT_TRUE(a->Prepare(7));
    EXPECT_TRUE(b->Prepare(7));
    EXPECT_TRUE(a->Play());
    EXPECT_TRUE(b->Play());
    ASSERT_NE(pelko::SoundChannel(1000), nullptr);
    EXPECT_TRUE(pelko::SoundChannel(1000)->IsPlaying());
    EXPECT_TRUE(pelko::SoundChannel(1001)->IsPlaying());

    a.reset();  // still playing: kept until it ends
    EXPECT_EQ(pool.SlotState(0), SoundChannelPool::kDraining);
    EXPECT_TRUE(pelko::SoundChannel(1000)->IsPlaying());
    auto c = pool.TakeChannel();
    EXPECT_EQ(c->Slot(), 2);
    EXPECT_TRUE(b->Stop());
    b.reset();  // silent: free at once, its channel unprepared
    EXPECT_EQ(pool.SlotState(1), SoundChannelPool::kFree);
    EXPECT_EQ(pelko::SoundChannel(1001), nullptr);

    PlayOut();
    EXPECT_FALSE(pelko::SoundChannel(1000)->IsPlaying());
    EXPECT_EQ(pool.SlotState(0), SoundChannelPool::kDraining);  // until the next sweep
    auto d = pool.TakeChannel();
    EXPECT_EQ(d->Slot(), 0);
    EXPECT_EQ(pelko::SoundChannel(1000), nullptr);
}

TEST_F(PoolRig, AllSlotsTakenGivesNone) {
    SoundChannelPool pool;
    std::vector<std::unique_ptr<fenna::SoundChannel>> all;
    for (int i = 0; i < SoundChannelPool::kSlots; ++i) all.push_back(pool.TakeChannel());
    EXPECT_EQ(all.back()->Channel(), 1255);
    EXPECT_EQ(pool.TakeChannel(), nullptr);
    all[17].reset();
    EXPECT_EQ(pool.TakeChannel()->Slot(), 17);
}

// The click sounds of a click mode: taken at BeginClick, still heard after an EndClick at once.
TEST_F(PoolRig, ClickSoundOutlivesEndClick) {
    surfacefactory::CreateComponent();
    graph::CreateComponent();
    PartsSoundMainSystem services(rig);  // the start-up's INI and folders
    fenna::CreateComponent();
    fenna::CFennaGUIEngine& engine = *fenna::Engine();
    ASSERT_TRUE(engine.Init());
    engine.PartsList()->GetParts(1)->clickSoundNumber = 7;
    engine.PartsList()->GetParts(2)->clickSoundNumber = 7;
    engine.BeginClick();
    fenna::CParts* p1 = engine.PartsList()->GetParts(1);
    ASSERT_TRUE(p1->clickSoundChannel);
    EXPECT_EQ(p1->clickSoundChannel->Channel(), 1000);
    EXPECT_EQ(engine.PartsList()->GetParts(2)->clickSoundChannel->Channel(), 1001);
    EXPECT_NE(pelko::SoundChannel(1000), nullptr);
    EXPECT_NE(pelko::SoundChannel(1001), nullptr);
    EXPECT_TRUE(p1->clickSoundChannel->Play());  // what a click on part 1 does
    engine.EndClick();
    EXPECT_EQ(engine.SoundPool().SlotState(0), SoundChannelPool::kDraining);
    EXPECT_EQ(engine.SoundPool().SlotState(1), SoundChannelPool::kFree);
    EXPECT_TRUE(pelko::SoundChannel(1000)->IsPlaying());
    PlayOut();
    EXPECT_EQ(engine.SoundPool().TakeChannel()->Slot(), 0);
    fenna::DestroyComponent();
    graph::DestroyComponent();
    surfacefactory::DestroyComponent();
}

TEST(PartSoundsWithoutEngine, ChannelsAreStillTakenAndNothingSounds) {
    SoundChannelPool pool;  // no sound component at all
    auto a = pool.TakeChannel();
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->Prepare(7));
    EXPECT_FALSE(a->Play());
    EXPECT_FALSE(a->Stop());
    a.reset();
    EXPECT_EQ(pool.SlotState(0), SoundChannelPool::kFree);
}

}  // namespace
