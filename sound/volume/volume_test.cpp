// Volume channels, sound groups and the WAI table: the integer formula, the
// clamps, mutes on the mixed output, fades ended by a channel change, and
// which WAI files are taken.
#include "sound/volume/sound_volume.h"

#include <gtest/gtest.h>

#include "sound/effect/dsbuf_test_support.h"
#include "sound/effect/volume_scale.h"

namespace pelko {
namespace {

using namespace sound_test;

// Two masters and a sound side wired together. Only the first master has a sound target; a change
// of the second takes effect because the sound side hears it last and then updates its channels
// itself.
struct Side {
    CSoundVolume first, second;
    CPlaxSound sound;
    Side() {
        first.SetChannel(0);
        second.SetChannel(3);
        first.SetSoundTarget(&sound);
        sound.SetMasters(&first, &second);
    }
    // As the volume source tells every listener, in the order they were added.
    void SetVolume(int channel, int v) {
        first.OnChangeVolume(channel, v);
        second.OnChangeVolume(channel, v);
        sound.OnChangeVolume(channel, v);
    }
    void SetMute(int channel, bool m) {
        first.OnChangeMute(channel, m);
        second.OnChangeMute(channel, m);
        sound.OnChangeMute(channel, m);
    }
};

// Group 5 at 60 under masters 80 and 50 gives 50 * 60 / 100 = 30, then 80 * 30 / 100 = 24. Group 2
// lies below the boundary of 4 and skips the second master, so it gives 80 * 60 / 100 = 48.
TEST(ChannelVolume, FormulaTable) {
    struct Case {
        const char* name;
        int master, second, group, groupVolume, fade, w;
        bool muteMaster, muteSecond, muteGroup;
        int want;
    } cases[] = {
        {"group 5 under both masters", 80, 50, 5, 60, 100, 100, false, false, false, 24},
        {"group 2 ignores the second master", 80, 50, 2, 60, 100, 100, false, false, false, 48},
        {"fade volume and W", 80, 50, 2, 60, 50, 80, false, false, false, 19},
        {"muted master", 80, 50, 2, 60, 100, 100, true, false, false, 0},
        {"muted second master, group 2", 80, 50, 2, 60, 100, 100, false, true, false, 48},
        {"muted second master, group 4", 80, 50, 4, 60, 100, 100, false, true, false, 0},
        {"muted group", 80, 50, 5, 60, 100, 100, false, false, true, 0},
        {"master scales group 0 twice", 50, 100, 0, 50, 100, 100, false, false, false, 25},
        {"clamped inputs: -50 is silence", -50, 100, 2, 100, 100, 100, false, false, false, 0},
        {"clamped inputs: 300 is full", 300, 300, 5, 300, 100, 100, false, false, false, 100},
        {"W above 100 still gives at most 100", 100, 100, 2, 100, 100, 1000, false, false, false, 100},
    };
    for (const Case& c : cases) {
        Side s;
        s.SetVolume(0, c.master);
        s.SetVolume(3, c.second);
        // Group 0 shares its number with the first master, so a call here would replace the master
        // volume too. Its record already holds 50 from the master call, which gives 50 * 50 / 100
        // = 25.
        if (c.group != 0) s.SetVolume(c.group, c.groupVolume);
        s.SetMute(0, c.muteMaster);
        s.SetMute(3, c.muteSecond);
        if (c.muteGroup) s.SetMute(c.group, true);
        // W is kept as given, without a clamp. With 1000 the product reaches 1000, and the clamp
        // at the end of the formula brings it down to 100.
        s.sound.SetDataVolume(c.w);
        // The formula reads only the group and the fade volume, so a loose record with no buffer
        // is enough.
        CSoundChannel ch(nullptr, c.group);
        ch.fadeVolume = c.fade;
        EXPECT_EQ(s.sound.GetChannelVolume(ch), c.want) << c.name;
    }
    // No masters and no group record: everything at 100.
    CPlaxSound bare;
    // Group 7 takes the branch that uses the second master, so the missing second master is
    // covered as well as the missing first.
    CSoundChannel ch(nullptr, 7);
    EXPECT_EQ(bare.GetChannelVolume(ch), 100);
}

// Two constant signals of 4000 and 1000 play in groups 2 and 5, so the mixed level tells which of
// them is heard.
TEST(ChannelVolume, GroupMuteSilencesOnlyItsGroupOnTheMixedOutput) {
    EffectRig rig;
    rig.AddDc(1, 1000, 4000);
    rig.AddDc(2, 1000, 1000);
    Ref<CDSBuf> a = rig.Make(), b = rig.Make();
    ASSERT_TRUE(a->Prepare(1));
    ASSERT_TRUE(b->Prepare(2));
    Side s;
    // AddChannel gives the default group, and the group is set on the returned record. Nothing is
    // recomputed until the next volume or mute change.
    s.sound.AddChannel(1, a.Get())->group = 2;
    s.sound.AddChannel(2, b.Get())->group = 5;
    for (CDSBuf* x : {a.Get(), b.Get()}) {
        x->SetLoopCount(0);
        ASSERT_TRUE(x->Play());
        EffectRig::Settle(x);
    }
    // The first TakeLeft result is dropped, so the sample read belongs to the output of this step
    // of 64.
    auto level = [&] {
        rig.TakeLeft();
        rig.dev.sink->Step(64);
        return rig.TakeLeft()[32];
    };
    EXPECT_EQ(level(), 5000);
    s.SetMute(2, true);
    int32_t v = 0;
    a->SoundBuffer()->GetVolume(&v);
    EXPECT_EQ(v, dsound::DSBVOLUME_MIN);
    EXPECT_EQ(level(), 1000);
    s.SetMute(2, false);
    EXPECT_EQ(level(), 5000);
    s.SetMute(5, true);
    EXPECT_EQ(level(), 4000);
    // Group 5 is still muted here, so the master mute only has the 4000 of group 2 left to
    // silence.
    s.SetMute(0, true);
    EXPECT_EQ(level(), 0);
}

TEST(ChannelVolume, AnyChannelChangeEndsFadesAndStopsThoseThatStopAfter) {
    EffectRig rig;
    rig.AddDc(1, 1000, 4000);
    Ref<CDSBuf> a = rig.Make();
    ASSERT_TRUE(a->Prepare(1));
    Side s;
    s.sound.AddChannel(1, a.Get());
    s.SetVolume(2, 50);
    a->SetLoopCount(0);
    ASSERT_TRUE(a->Play());
    EffectRig::Settle(a.Get());
    // A long fade towards 0 that would stop the sound at its end, so it is still running when the
    // next change comes.
    ASSERT_TRUE(a->Fade(5000, 0, true));
    EXPECT_TRUE(a->IsFading());
    // The sound side makes a group record for channel 9 and then walks its channel records,
    // whatever their group.
    s.SetVolume(9, 70);  // a channel nobody plays on
    EXPECT_FALSE(a->IsFading());
    // Ending a fade that stops after it stops the sound at once, long before its 5000 are over.
    EXPECT_FALSE(a->IsPlaying());
    int32_t v = 0;
    a->SoundBuffer()->GetVolume(&v);
    // The volume is that of group 2 again and not the fade's target of 0: the fade was started on
    // the buffer itself, so the record's fadeVolume stayed at 100.
    EXPECT_EQ(v, PercentToHundredthsDb(50));
}

// An XI2 loader over rows in memory. Release only counts and never deletes, so the object can live
// on the stack and refs shows whether Load gave its reference back.
struct FakeTable final : IXXILoader {
    bool loads = true;
    int32_t version = 1, columns = 4;
    std::vector<std::vector<uint32_t>> rows;
    int refs = 1;
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    bool Load(const char*) override { return loads; }
    int32_t GetVersion() override { return version; }
    int32_t GetNumofLink() override { return int32_t(rows.size()); }
    int32_t GetNumofDWORD() override { return columns; }
    int32_t GetNumofString() override { return 0; }
    uint32_t GetDWORD(int32_t link, int32_t i) override {
        return link >= 0 && size_t(link) < rows.size() && i >= 0 && size_t(i) < rows[size_t(link)].size()
                   ? rows[size_t(link)][size_t(i)]
                   : 0;
    }
    const char* GetString(int32_t, int32_t) override { return nullptr; }
    uint32_t GetData(const char*) override { return 0; }
    int32_t Reserved(int32_t) override { return 0; }
};

TEST(WaiTable, WhichFilesAreTakenAndWhatRowsMean) {
    // The third value is the group and the fourth the volume. Negative numbers are stored as
    // unsigned and become negative again when Load casts them to int32_t.
    const std::vector<std::vector<uint32_t>> four = {{9, 9, 5, 50}, {9, 9, uint32_t(-1), 0}, {9, 9, 7, uint32_t(-3)}};
    struct {
        const char* name;
        bool loads;
        int32_t version, columns;
        bool taken;
    } files[] = {{"version 1, 4 columns", true, 1, 4, true},  {"version 0, 3 columns", true, 0, 3, true},
                 {"version 2 is ignored", true, 2, 4, false}, {"2 columns", true, 1, 2, false},
                 {"5 columns", true, 1, 5, false},            {"missing file", false, 1, 4, false}};
    for (auto& f : files) {
        FakeTable t;
        t.loads = f.loads;
        t.version = f.version;
        t.columns = f.columns;
        // The rows keep four values even where the loader reports three columns, so the reported
        // count alone decides whether the volume is read.
        t.rows = four;
        CPlaxSound side;
        EXPECT_EQ(side.Wai().Load(&t, "se.wai"), f.taken) << f.name;
        EXPECT_EQ(t.refs, 1) << f.name;  // the loader's reference is given back
        if (!f.taken) {
            EXPECT_EQ(side.Wai().Size(), 0u) << f.name;
            EXPECT_EQ(side.GroupOf(0), 2) << f.name;
            EXPECT_EQ(side.WaiVolumeOf(0), 100) << f.name;
            continue;
        }
        EXPECT_EQ(side.GroupOf(0), 5) << f.name;
        EXPECT_EQ(side.WaiVolumeOf(0), f.columns == 4 ? 50 : 100) << f.name;
        EXPECT_EQ(side.GroupOf(1), 2) << f.name;          // group -1
        EXPECT_EQ(side.WaiVolumeOf(1), 100) << f.name;    // volume 0
        EXPECT_EQ(side.GroupOf(2), 7) << f.name;
        EXPECT_EQ(side.WaiVolumeOf(2), 100) << f.name;    // a negative volume
        EXPECT_EQ(side.GroupOf(3), 2) << f.name;          // no row
        EXPECT_EQ(side.WaiVolumeOf(3), 100) << f.name;
        EXPECT_EQ(side.Wai().Find(0)->column0, 9) << f.name;
    }
}

}  // namespace
}  // namespace pelko
