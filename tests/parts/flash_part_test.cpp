// Flash movies in a part's state slot, over the real sprite engine (rendered
// main surface) and the real sound engine (stepped null sink): movies made by
// the SWF builder, read loose in debug mode or from the movie archive.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "include/graph.h"
#include "include/sound_engine.h"
#include "include/surface.h"
#include "parts/flash_sprite.h"
#include "parts/sound_pool.h"
#include "tests/fixtures/archive_writers.h"
#include "tests/fixtures/swf_writer.h"
#include "tests/support/parts_rig_test_support.h"
#include "tests/support/parts_sound_test_support.h"
#include "tests/support/sound_engine_test_support.h"

namespace {

using fixtures::Bytes;

// The bitmap: 8 x 6, each 4 x 3 quarter one colour (opaque).
constexpr int kBitmapW = 8, kBitmapH = 6;
struct Rgb {
    int r, g, b;
};
Rgb Quarter(int i, int j) {
    const int q = (i >= kBitmapW / 2 ? 1 : 0) + (j >= kBitmapH / 2 ? 2 : 0);
    static const Rgb colours[4] = {{200, 40, 0}, {0, 180, 60}, {30, 60, 240}, {250, 250, 250}};
    return colours[q];
}
Bytes BitmapARGB() {
    Bytes argb;
    for (int j = 0; j < kBitmapH; ++j)
        for (int i = 0; i < kBitmapW; ++i) {
            const Rgb c = Quarter(i, j);
            argb.insert(argb.end(), {255, uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
        }
    return argb;
}

fixtures::SwfFill BitmapFill() {
    fixtures::SwfFill f;
    f.type = 0x41;
    f.bitmapId = 1;
    return f;
}

// What each frame of the movie places at depth 1, in pixels: the translation,
// the scale and the red multiply.
struct FrameModel {
    int tx, ty;
    int scale;   // 1 or 2
    double mulR;  // 1 or 0.5
};
const FrameModel kFrames[4] = {{100, 50, 1, 1.0}, {140, 60, 1, 0.5}, {200, 100, 2, 0.5}, {300, 40, 1, 0.5}};

fixtures::SwfPlace Place(const FrameModel& f, bool first) {
    fixtures::SwfPlace p;
    p.depth = 1;
    p.hasCharacter = first;
    p.characterId = 2;
    p.move = !first;
    p.hasMatrix = true;
    p.matrix.translateX = f.tx * 20;
    p.matrix.translateY = f.ty * 20;
    if (f.scale != 1) {
        p.matrix.hasScale = true;
        p.matrix.scaleX = p.matrix.scaleY = f.scale * 0x10000;
    }
    p.hasCxform = true;
    p.cxform.hasMultiply = true;
    p.cxform.mulR = int32_t(f.mulR * 256);
    return p;
}

// Four frames at 30 fps (the header's default); the fourth jumps back with gotoAndPlay(1).
Bytes LoopingMovie(char signature = 'F') {
    fixtures::SwfTags t;
    t.DefineBitsLossless(36, 1, 5, kBitmapW, kBitmapH, BitmapARGB());
    t.DefineShape(2, {0, kBitmapW * 20, 0, kBitmapH * 20}, {BitmapFill()});
    for (int k = 0; k < 4; ++k) {
        t.PlaceObject2(Place(kFrames[k], k == 0));
        if (k == 3) t.DoAction(fixtures::SwfActions().GotoAndPlay(1).End());
        t.ShowFrame();
    }
    t.End();
    fixtures::SwfHeader h;
    h.signature = signature;
    h.frameCount = 4;
    return fixtures::WriteSWF(t, h);
}

class FlashPart : public parts_testing::PartsRig, public ::testing::WithParamInterface<bool> {
protected:
    // The movie as a loose file in debug mode, or in the movie archive ("codeZFF.zfa").
    void PutMovie(const std::string& name, const Bytes& movie) {
        if (GetParam()) {
            main.debugMode = true;
            game_.Put(name, std::string(movie.begin(), movie.end()));
        } else {
            archive_.push_back({name, int32_t(archive_.size() + 1), fixtures::WriteZFF(movie)});
            const Bytes zfa = fixtures::WriteZFA(archive_);
            game_.Put("codeZFF.zfa", std::string(zfa.begin(), zfa.end()));
            // Outside debug mode a loose file of the name is never read.
            game_.Put(name, "not a movie");
            ASSERT_TRUE(Parts().Init());  // the archive is opened at start-up
            Part(1).x = partX, Part(1).y = partY;
        }
    }
    void SetUp() override {
        PartsRig::SetUp();
        Part(1).x = partX, Part(1).y = partY;
    }
    fenna::CFlashSprite* Flash() { return List().GetFlashSprite(1, 1); }
    std::vector<int> Numbers() {
        std::vector<int> n;
        Parts().CollectPartsStateSpriteNumbers(1, 1, n);
        return n;
    }

    // The rendered main surface shows frame k (0-based) of the movie and
    // nothing around it. Colours allow for the renderer's own 8-bit rounding
    // of the multiply; the values pushed are checked exactly on the record.
    void ExpectFrameShown(int k) {
        SCOPED_TRACE("frame " + std::to_string(k + 1));
        Render();
        const FrameModel& f = kFrames[k];
        const int x0 = partX + f.tx, y0 = partY + f.ty;
        const int w = kBitmapW * f.scale, h = kBitmapH * f.scale;
        const dravel::Sprite* rec = Manager().Current().Find(8000);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->multiply.r, f.mulR == 1.0 ? 255 : 127);
        EXPECT_EQ(rec->multiply.g, 255);
        for (int j = 0; j < kBitmapH; ++j)
            for (int i = 0; i < kBitmapW; ++i) {
                // A scaled quad is filtered: only texels inside one quarter keep its colour.
                if (f.scale != 1 && (i % 4 == 0 || i % 4 == 3 || j % 3 != 1)) continue;
                // The centre of the texel's cell on screen.
                const int sx = x0 + i * f.scale + f.scale / 2, sy = y0 + j * f.scale + f.scale / 2;
                const Rgb c = Quarter(i, j);
                const std::vector<int> got = Pixel(sx, sy);
                EXPECT_NEAR(got[2], c.r * f.mulR, 3.0) << sx << "," << sy;
                EXPECT_NEAR(got[1], c.g, 3.0) << sx << "," << sy;
                EXPECT_NEAR(got[0], c.b, 3.0) << sx << "," << sy;
            }
        // A plain sprite covers w x h pixels; a quad's fill also takes its
        // closing edge (the sprite engine's rule for every transformed sprite).
        const int edge = f.scale == 1 ? 0 : 1;
        for (auto [sx, sy] : {std::pair{x0 - 1, y0}, {x0 + w + edge, y0}, {x0, y0 - 1}, {x0, y0 + h + edge},
                              {x0 + w + edge, y0 + h + edge}})
            EXPECT_EQ(Pixel(sx, sy), (std::vector<int>{0, 0, 0})) << "outside at " << sx << "," << sy;
    }

    static constexpr int partX = 10, partY = 20;
    std::vector<fixtures::ZfaRecord> archive_;
};

TEST_P(FlashPart, FramesSteppedAtThirtyFpsReachTheScreenAndGotoAndPlayLoops) {
    PutMovie("loop.swf", LoopingMovie('C'));
    ASSERT_TRUE(Parts().SetPartsFlash(1, 1, "loop.swf"));
    EXPECT_EQ(Part(1).GetStateSpriteType(1), fenna::kKindFlash);
    EXPECT_TRUE(Numbers().empty()) << "nothing is shown before the first step";
    EXPECT_EQ(Parts().GetPartsFlashEndFrame(1, 1), 4);

    Parts().Update(33, false);  // the first step shows frame 1 whatever the time
    EXPECT_EQ(Parts().GetPartsFlashCurrentFrameNumber(1, 1), 2);
    EXPECT_EQ(Numbers(), (std::vector<int>{8000}));
    ExpectFrameShown(0);
    Parts().Update(33, false);  // 33 x 7680 is short of one frame
    EXPECT_EQ(Parts().GetPartsFlashCurrentFrameNumber(1, 1), 2);
    ExpectFrameShown(0);
    Parts().Update(33, false);
    EXPECT_EQ(Parts().GetPartsFlashCurrentFrameNumber(1, 1), 3);
    ExpectFrameShown(1);
    Parts().Update(33, false);
    ExpectFrameShown(2);
    // Frame 4 jumps to frame 1, and the run goes on to frame 2 at once.
    Parts().Update(33, false);
    EXPECT_EQ(Parts().GetPartsFlashCurrentFrameNumber(1, 1), 3);
    ExpectFrameShown(1);
    Parts().Update(33, false);
    ExpectFrameShown(2);
    EXPECT_FALSE(Parts().IsPartsFlashEnd(1, 1));
    EXPECT_EQ(Numbers(), (std::vector<int>{8000}));

    // The part's own values reach the movie's sprites at the refresh.
    Part(1).x = partX + 5;
    Part(1).multiplyColor[1] = 0;
    Part(1).z = 7;
    Part(1).alpha = 128;
    Parts().Update(0, false);
    const dravel::Sprite* rec = Manager().Current().Find(8000);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->z, 7);
    EXPECT_EQ(rec->blendRate, 128);
    Part(1).alpha = 255;
    Parts().Update(0, false);
    Render();
    const int sx = partX + 5 + kFrames[2].tx + 1, sy = partY + kFrames[2].ty + 1;
    EXPECT_NEAR(Pixel(sx, sy)[2], 100, 3.0);
    EXPECT_EQ(Pixel(sx, sy)[1], 0);
    // Over its own opaque pixel a movie still takes no cursor.
    EXPECT_FALSE(Flash()->IsPtIn(sx, sy, true));
    EXPECT_EQ(Flash()->GetSpriteNumber(), -1);
    Part(1).show = false;
    Parts().Update(0, false);
    EXPECT_FALSE(rec->show);
    // A restarted engine releases the movie with its part.
    ASSERT_TRUE(Parts().Init());
    EXPECT_EQ(Manager().Current().Find(8000), nullptr);
}

TEST_P(FlashPart, TheScriptsFlashOperationsThroughTheEngine) {
    PutMovie("loop.swf", LoopingMovie());
    ASSERT_TRUE(Parts().SetPartsFlashAndStop(1, 1, "loop.swf"));
    Parts().Update(1000, false);
    EXPECT_TRUE(Numbers().empty()) << "held: nothing until it is started or sent to a frame";
    EXPECT_TRUE(Parts().GoFramePartsFlash(1, 1, 3));
    Parts().Update(0, false);  // reached while paused
    EXPECT_EQ(Parts().GetPartsFlashCurrentFrameNumber(1, 1), 4);
    ExpectFrameShown(2);
    for (int bad : {0, -1, 5}) EXPECT_FALSE(Parts().GoFramePartsFlash(1, 1, bad)) << bad;

    EXPECT_TRUE(Parts().StartPartsFlash(1, 1));
    EXPECT_TRUE(Parts().BackPartsFlashBeginFrame(1, 1));
    EXPECT_TRUE(Numbers().empty());
    Parts().Update(0, false);
    ExpectFrameShown(0);
    // Run to the end stops after the jump back instead of looping.
    // (frame 4's jump runs frame 1 and goes on into frame 2)
    EXPECT_TRUE(Parts().StepPartsFlashFinalFrame(1, 1));
    EXPECT_EQ(Parts().GetPartsFlashCurrentFrameNumber(1, 1), 3);
    Parts().Update(0, false);
    ExpectFrameShown(1);
    EXPECT_TRUE(Parts().StopPartsFlash(1, 1));
    EXPECT_TRUE(Parts().SetPartsFlash(1, 1, "loop.swf")) << "the loaded name again changes nothing";
    EXPECT_EQ(Parts().GetPartsFlashCurrentFrameNumber(1, 1), 3);

    // A frame request for a part that had none makes its slot a Flash sprite with nothing loaded.
    EXPECT_FALSE(Parts().GoFramePartsFlash(2, 0, 1));
    EXPECT_EQ(Part(2).GetStateSpriteType(0), fenna::kKindFlash);
    EXPECT_TRUE(Parts().IsPartsFlashEnd(2, 0));
    EXPECT_EQ(Parts().GetPartsFlashEndFrame(2, 0), -1);
    for (int slot : {-1, 4}) {
        EXPECT_FALSE(Parts().SetPartsFlash(1, slot, "loop.swf"));
        EXPECT_EQ(Parts().GetPartsFlashEndFrame(1, slot), 0);
    }
    EXPECT_FALSE(Parts().SetPartsFlash(0, 1, "loop.swf"));
    EXPECT_EQ(Parts().GetPartsFlashCurrentFrameNumber(0, 1), 0);
    EXPECT_FALSE(Parts().IsPartsFlashEnd(-3, 1));

    // Another kind in the slot takes the movie's engine sprites with it.
    ASSERT_NE(Manager().Current().Find(8000), nullptr);
    List().GetCGSprite(1, 1);
    EXPECT_EQ(Manager().Current().Find(8000), nullptr);
}

TEST_P(FlashPart, MalformedMoviesFailCleanlyAndTheSlotStaysUsable) {
    fixtures::SwfHeader shortC;
    shortC.signature = 'C';
    shortC.fileLength = 1 << 30;  // far beyond what the body inflates to
    fixtures::SwfTags hugeBitmap;
    hugeBitmap.DefineBitsLosslessStream(36, 1, 5, 65535, 65535, fixtures::Deflate(Bytes(64, 0)));
    fixtures::SwfTags pastEnd;
    pastEnd.Raw(12, Bytes(4, 0), true, 100000);
    fixtures::SwfTags twice;
    twice.DefineShape(2, {0, 20, 0, 20}, {BitmapFill()}).DefineShape(2, {0, 20, 0, 20}, {BitmapFill()});
    const std::vector<std::pair<std::string, Bytes>> bad = {
        {"empty", {}},
        {"three bytes", {'F', 'W', 'S'}},
        {"compressed length", fixtures::WriteSWF(fixtures::SwfTags().ShowFrame().End(), shortC)},
        {"huge bitmap", fixtures::WriteSWF(hugeBitmap)},
        {"tag past the end", fixtures::WriteSWF(pastEnd)},
        {"duplicate shape", fixtures::WriteSWF(twice)},
    };
    int n = 0;
    for (const auto& [what, bytes] : bad) {
        SCOPED_TRACE(what);
        const std::string name = "bad" + std::to_string(n++) + ".swf";
        PutMovie(name, bytes);
        EXPECT_FALSE(Parts().SetPartsFlash(1, 1, name));
        EXPECT_TRUE(Parts().IsPartsFlashEnd(1, 1));
        EXPECT_EQ(Parts().GetPartsFlashEndFrame(1, 1), -1);
        Parts().Update(33, false);
        EXPECT_TRUE(Numbers().empty());
    }
    EXPECT_FALSE(Parts().SetPartsFlash(1, 1, "missing.swf"));

    // A movie that jumps into itself for ever fails its action list once, and stops.
    fixtures::SwfTags self;
    self.DoAction(fixtures::SwfActions().GotoAndPlay(1).End()).ShowFrame().ShowFrame().End();
    PutMovie("self.swf", fixtures::WriteSWF(self));
    ASSERT_TRUE(Parts().SetPartsFlash(1, 1, "self.swf"));
    const size_t boxes = responder_.BoxTexts().size();
    Parts().Update(33, false);
    ASSERT_EQ(responder_.BoxTexts().size(), boxes + 1);
    EXPECT_EQ(responder_.BoxTexts().back(), "DoActionの実行に失敗しました");

    // The slot still plays a good movie afterwards.
    PutMovie("loop.swf", LoopingMovie());
    ASSERT_TRUE(Parts().SetPartsFlash(1, 1, "loop.swf"));
    Parts().Update(0, false);
    ExpectFrameShown(0);
}

INSTANTIATE_TEST_SUITE_P(LooseAndArchived, FlashPart, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Loose" : "Archived"; });

TEST(FlashPartBeforeInit, OperationsDoNothing) {
    fenna::CreateComponent();
    fenna::CFennaGUIEngine& e = *fenna::Engine();
    EXPECT_FALSE(e.SetPartsFlash(1, 1, "loop.swf"));
    EXPECT_FALSE(e.GoFramePartsFlash(1, 1, 1));
    EXPECT_FALSE(e.StopPartsFlash(1, 1));
    EXPECT_EQ(e.GetPartsFlashEndFrame(1, 1), 0);
    EXPECT_EQ(e.PartsList(), nullptr);
    fenna::DestroyComponent();
}

// ---- sounds: the parts engine over the real sound engine, no sprite engine needed

size_t FirstNonZero(const std::vector<int16_t>& s) {
    return size_t(std::find_if(s.begin(), s.end(), [](int16_t v) { return v != 0; }) - s.begin());
}

TEST(FlashPartSound, AMoviesSoundReachesTheSinkThroughThePool) {
    sound_engine_test::Rig rig;
    rig.Start();
    PartsSoundMainSystem services(rig);
    constexpr size_t kFrames = 4410;  // 0.1 s of 16-bit stereo at 44,100 Hz
    fixtures::SwfTags t;
    t.DefineSound(7, 3, 3, true, true, kFrames, sound_engine_test::TrackPcm(kFrames))
        .StartSound(7)
        .ShowFrame()
        .ShowFrame()
        .End();
    fixtures::SwfTags quiet;
    quiet.ShowFrame().End();
    const Bytes zfa = fixtures::WriteZFA({{"s.swf", 1, fixtures::WriteZFF(fixtures::WriteSWF(t))},
                                         {"quiet.swf", 2, fixtures::WriteZFF(fixtures::WriteSWF(quiet))}});
    rig.game.Put("codeZFF.zfa", std::string(zfa.begin(), zfa.end()));
    surfacefactory::CreateComponent();
    graph::CreateComponent();
    fenna::CreateComponent();
    {
        fenna::CFennaGUIEngine& engine = *fenna::Engine();
        ASSERT_TRUE(engine.Init());
        ASSERT_TRUE(engine.SetPartsFlash(1, 1, "s.swf"));
        EXPECT_EQ(engine.SoundPool().SlotState(0), fenna::SoundChannelPool::kTaken);
        EXPECT_EQ(engine.PartsList()->GetFlashSprite(1, 1)->SoundHandles().Held(), 1u);
        engine.Update(0, false);  // frame 1 starts the sound on the pool's first channel
        ASSERT_NE(pelko::SoundChannel(1000), nullptr);
        EXPECT_TRUE(pelko::SoundChannel(1000)->IsPlaying());
        rig.Run(kFrames * 2, nullptr);
        const std::vector<int16_t> got = rig.Take();
        std::vector<int16_t> want;
        for (size_t i = 0; i < kFrames; ++i) {
            want.push_back(sound_engine_test::TrackSample(i));
            want.push_back(int16_t(-sound_engine_test::TrackSample(i)));
        }
        ASSERT_EQ(FirstNonZero(got), 0u) << "the sound starts with the first mixed frame";
        ASSERT_GE(got.size(), want.size());
        EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
        EXPECT_EQ(FirstNonZero(std::vector<int16_t>(got.begin() + long(want.size()), got.end())),
                  got.size() - want.size())
            << "silence after its end";
        // Another movie gives the channel back.
        ASSERT_TRUE(engine.SetPartsFlash(1, 1, "quiet.swf"));
        EXPECT_EQ(engine.PartsList()->GetFlashSprite(1, 1)->SoundHandles().Held(), 0u);
        EXPECT_EQ(engine.SoundPool().SlotState(0), fenna::SoundChannelPool::kFree);
        EXPECT_EQ(pelko::SoundChannel(1000), nullptr);
        // The engine goes with a movie holding a channel and its sound playing.
        ASSERT_TRUE(engine.SetPartsFlash(2, 0, "s.swf"));
        engine.Update(0, false);
        EXPECT_TRUE(pelko::SoundChannel(1000)->IsPlaying());
    }
    fenna::DestroyComponent();
    graph::DestroyComponent();
    surfacefactory::DestroyComponent();
}

}  // namespace
