/*
 * Builds small Flash movies in memory, plays them through FlashMovie and checks what comes out at
 * the recording sprites, the recording sounds and the message boxes. A test makes a Rig, writes
 * tags into a movie, loads it and then steps or runs frames; loading alone already makes the
 * definitions, while placements and actions wait for a frame run. Expected pixels, quads and
 * colours come from plain formulas written out here, so that they don't lean on the player's own
 * arithmetic. The wide row conversion is the exception: it is held against the narrow one, which
 * is itself checked against the formula. Wave images are also read back by Python where one is
 * found.
 */
#include "parts/flash/flash_movie.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "common/cpu.h"
#include "include/compress.h"
#include "parts/flash/flash_movie_test_support.h"
#include "tests/fixtures/swf_writer.h"
#include "tests/support/responder_access.h"
#include "tests/support/spawn.h"

namespace fenna {
namespace {

using fixtures::Bytes;
using fixtures::SwfActions;
using fixtures::SwfFill;
using fixtures::SwfHeader;
using fixtures::SwfPlace;
using fixtures::SwfPushValue;
using fixtures::SwfTags;
using fixtures::WriteSWF;
using testing::MemoryMovies;
using testing::RecordingSounds;
using testing::RecordingSprites;

// One player with its recording surroundings. The movie gets the addresses of first, sprites,
// sounds and movies, so these must stay in place and outlive it. First is 8000, which is why the
// sprites that the tests look up are numbered from 8000.
struct Rig {
    int first = 8000;
    Ref<IDecompressor> z =
        Ref<IDecompressor>::Adopt(static_cast<IDecompressor*>(lomba::CreateInterface(IID_Decompressor)));
    RecordingSprites sprites;
    RecordingSounds sounds;
    MemoryMovies movies;
    ResponderScope boxes;
    ISurfaceFactory* factory = nullptr;
    std::unique_ptr<FlashMovie> movie;
    bool withFactory;

    // Without a surface factory: what fails before any bitmap is made.
    explicit Rig(bool withFactory = true) : withFactory(withFactory) {
        // The shared surface factory is a component that has to exist before its interface can be
        // fetched. Without it the factory pointer stays null and the movie gets that null.
        if (withFactory) {
            surfacefactory::CreateComponent();
            factory = surfacefactory::GetInterface(IID_SurfaceFactoryShared);
        }
        movie = std::make_unique<FlashMovie>(&first, factory, z.Get(), &sprites, &sounds, &movies);
    }
    ~Rig() {
        // The movie has to go first: its bitmaps are surfaces made by the factory that the next
        // line takes down.
        movie.reset();
        if (withFactory) surfacefactory::DestroyComponent();
    }
    // LoadMovie does nothing when the name is the one already loaded, so a test that loads a
    // second movie into the same rig must pass another name.
    bool Load(const Bytes& swf, const std::string& name = "movie.swf") {
        movies.files[name] = swf;
        return movie->LoadMovie(name);
    }
    FlashMovie* operator->() { return movie.get(); }
    std::vector<std::string> Boxes() const { return boxes.BoxTexts(); }
};

// Bitmap 1 (w x h, opaque), shape 2 over it with the given bounds in pixels.
SwfTags& Definitions(SwfTags& t, int w = 4, int h = 2, fixtures::SwfRect bounds = {0, 0, 0, 0}) {
    // Tag code 36 keeps the alpha of its pixels and code 20 makes them opaque. Bounds of four
    // zeros make a placed shape take the size of its bitmap, which is why most tests leave them
    // out.
    t.DefineBitsLossless(36, 1, 5, uint16_t(w), uint16_t(h), fixtures::SolidARGB(w, h, 255, 10, 20, 30));
    SwfFill fill;
    fill.bitmapId = 1;
    t.DefineShape(2, bounds, {fill});
    return t;
}

// The default character is the shape from Definitions. Character 0 leaves hasCharacter clear,
// which makes a placement that names a depth and nothing to put there.
SwfPlace Place(uint16_t depth, uint16_t character = 2) {
    SwfPlace p;
    p.depth = depth;
    p.hasCharacter = character != 0;
    p.characterId = character;
    return p;
}

// n frames; frame k (from 1) gets what `extra` adds before its ShowFrame.
Bytes Frames(int n, const std::function<void(int, SwfTags&)>& extra = {}, bool end = true) {
    // The definitions are tags 0 and 1 and belong to frame 1. With n = 3 and no extras the
    // ShowFrames are tags 2, 3 and 4 and End is tag 5; whatever extra adds moves the later tags
    // up.
    SwfTags t;
    Definitions(t);
    for (int k = 1; k <= n; ++k) {
        if (extra) extra(k, t);
        t.ShowFrame();
    }
    if (end) t.End();
    return WriteSWF(t);
}

// Time is counted in 1/256000 of a frame: a millisecond adds 30 x 256 = 7680 and a frame costs
// 1000 x 256 = 256000. CurrentFrame is the frame that runs next, so it reads 2 once frame 1 is on
// show.
TEST(FlashMovie, ThirtyFramesASecondSteppedEvery33Milliseconds) {
    Rig rig;
    ASSERT_TRUE(rig.Load(Frames(5)));
    EXPECT_EQ(rig->CurrentFrame(), 1);
    rig->Step(5000);  // the first step shows frame 1 whatever its time
    EXPECT_EQ(rig->CurrentFrame(), 2);
    rig->Step(33);  // 33 x 7680 = 253440 < 256000
    EXPECT_EQ(rig->CurrentFrame(), 2);
    rig->Step(33);  // 506880: one frame, 250880 kept
    EXPECT_EQ(rig->CurrentFrame(), 3);
    rig->Step(1);  // 250880 + 7680 passes again
    EXPECT_EQ(rig->CurrentFrame(), 4);
    rig->Step(-1000);  // a negative time adds nothing
    EXPECT_EQ(rig->CurrentFrame(), 4);
    // 100 seconds are worth 3000 frames, but just frames 4 and 5 are left; the run stops at the
    // end of the movie and does not start over.
    rig->Step(100000);
    EXPECT_TRUE(rig->IsEnd());
    EXPECT_EQ(rig->CurrentFrame(), 6);  // the last frame number + 1
}

// Entry k of the table is the tag at which frame k starts. Entries 0 and 1 are both tag 0, and
// each ShowFrame adds the tag after it, so three frames give five entries, the last one pointing
// at End.
TEST(FlashMovie, FrameTableAndLastFrameNumberAreBuiltForEveryMovie) {
    Rig rig;
    ASSERT_TRUE(rig.Load(Frames(3), "a"));
    EXPECT_EQ(rig->LastFrame(), 3);
    EXPECT_EQ(rig->EndFrame(), 3);
    // Definitions (2 tags), then ShowFrame at 2, 3, 4 and End at 5.
    EXPECT_EQ(rig->FrameTable(), (std::vector<int>{0, 0, 3, 4, 5}));
    // A movie without a ShowFrame on the same player: no stale end frame.
    SwfTags none;
    Definitions(none).End();
    ASSERT_TRUE(rig.Load(WriteSWF(none), "b"));
    EXPECT_EQ(rig->LastFrame(), -1);
    EXPECT_FALSE(rig->RequestFrame(2));
    rig->Reset();
    EXPECT_EQ(rig->EndFrame(), -1);
}

// The load counter tells a skipped load from a repeated one: the source is not asked again and the
// ended state stays, so loading the same name is no way to restart a movie.
TEST(FlashMovie, LoadingTheSameNameChangesNothing) {
    Rig rig;
    ASSERT_TRUE(rig.Load(Frames(2)));
    rig->RunToEnd();
    ASSERT_TRUE(rig->IsEnd());
    const int loads = rig.movies.loads;
    EXPECT_TRUE(rig->LoadMovie("movie.swf"));
    EXPECT_EQ(rig.movies.loads, loads);
    EXPECT_TRUE(rig->IsEnd());
    // A failed load leaves the player empty.
    EXPECT_FALSE(rig->LoadMovie("missing.swf"));
    EXPECT_EQ(rig->MovieName(), "");
    EXPECT_TRUE(rig->Ended());
}

TEST(FlashMovie, FrameRequestsRewindAndRunAtTheNextStep) {
    Rig rig;
    ASSERT_TRUE(rig.Load(Frames(6)));
    rig->Step(0);
    // Step showed frame 1 and these four runs show frames 2 to 5, so frame 6 is next.
    rig->RunFrames(4);
    ASSERT_EQ(rig->CurrentFrame(), 6);  // frame 5 shown
    // Valid requests are 1 to the last frame number, here 6; 7 is already one too many. A refused
    // request must leave the position alone, which the next check shows.
    for (int bad : {0, -1, 7, INT32_MIN}) EXPECT_FALSE(rig->RequestFrame(bad)) << bad;
    EXPECT_EQ(rig->CurrentFrame(), 6);
    // The request itself just rewinds and notes the target. The frames up to it run at the next
    // Step, even if that Step brings no time.
    EXPECT_TRUE(rig->RequestFrame(3));
    EXPECT_EQ(rig->CurrentFrame(), 1);  // rewound
    rig->Step(0);
    // Frames 1 to 3 at once, then the pending first frame's turn runs frame 4.
    EXPECT_EQ(rig->CurrentFrame(), 5);

    // Paused, a request is still reached.
    rig->Pause();
    // While paused the run goes as far as the target, frame 6, and the time of a later Step counts
    // for nothing.
    EXPECT_TRUE(rig->RequestFrame(6));
    rig->Step(0);
    EXPECT_EQ(rig->CurrentFrame(), 7);
    rig->Step(10000);
    EXPECT_EQ(rig->CurrentFrame(), 7);
}

// The first frame after a load is shown by the first Step that finds the movie unpaused. A pause
// before it holds the frame back however much time passes, and after Resume a Step of 0 is enough.
TEST(FlashMovie, NothingIsShownWhilePausedAfterLoading) {
    Rig rig;
    ASSERT_TRUE(rig.Load(Frames(2, [](int k, SwfTags& t) {
        if (k == 1) t.PlaceObject2(Place(1));
    })));
    rig->Pause();
    rig->Step(1000);
    EXPECT_TRUE(rig.sprites.sprites.empty());
    rig->Resume();
    rig->Step(0);
    EXPECT_EQ(rig.sprites.sprites.size(), 1u);
}

TEST(FlashMovie, RunToEndStopsAfterAJumpBack) {
    Rig rig;
    ASSERT_TRUE(rig.Load(Frames(3, [](int k, SwfTags& t) {
        // The action stands before the ShowFrame of frame 3. It jumps while that frame run is
        // still under way, so after the jump has run frame 1 the run carries on from there and
        // ends at the ShowFrame of frame 2.
        if (k == 3) t.DoAction(SwfActions().GotoAndPlay(1).End());
    })));
    // RunToEnd reports success although the movie has not ended. It has to give up after a jump
    // back, since this movie would reach the same jump again on each pass.
    EXPECT_TRUE(rig->RunToEnd());
    // The jump ran frame 1 and, as the frame run went on, frame 2.
    EXPECT_EQ(rig->CurrentFrame(), 3);
    EXPECT_FALSE(rig->Ended());
    EXPECT_TRUE(rig->Actions().stack.empty());
}

// Both movies read as ended, but for different reasons. The stop action leaves the display list
// and its sprite standing, while reaching the End tag clears them.
TEST(FlashMovie, StopKeepsTheLastFrameEndClearsIt) {
    auto movie = [](bool stop) {
        return Frames(2, [stop](int k, SwfTags& t) {
            if (k == 1) t.PlaceObject2(Place(1));
            if (k == 2 && stop) t.DoAction(SwfActions().Stop().End());
        });
    };
    Rig stopped;
    ASSERT_TRUE(stopped.Load(movie(true)));
    stopped->RunToEnd();
    EXPECT_TRUE(stopped->IsEnd());
    EXPECT_EQ(stopped.sprites.sprites.size(), 1u);
    EXPECT_EQ(stopped->DisplayList().size(), 1u);
    Rig ended;
    ASSERT_TRUE(ended.Load(movie(false)));
    ended->RunToEnd();
    EXPECT_TRUE(ended->IsEnd());
    EXPECT_TRUE(ended.sprites.sprites.empty());
    EXPECT_TRUE(ended->DisplayList().empty());
    // Rewind brings it back.
    EXPECT_TRUE(ended->Rewind());
    ended->Step(0);
    EXPECT_EQ(ended.sprites.sprites.size(), 1u);
}

// CallFunction takes the function name from the top of the stack, then the argument count, then
// the arguments. The tests therefore push in the opposite order: arguments, count, name. The name
// has to be an index into the constant pool and the count an integer; a plain string "stop" fails
// even though the same name from the pool works.
TEST(FlashMovie, CallFunctionForms) {
    struct Case {
        const char* what;
        SwfActions actions;
        bool ok;
        std::vector<int32_t> stack;  // integers left, bottom first
    };
    const std::vector<Case> cases = {
        {"other name", SwfActions().ConstantPool({"gotoAndPlay", "stop"}).Push({SwfPushValue::Int(0),
                                     SwfPushValue::Constant(1)}).CallFunction().End(), true, {0}},
        {"name as a string", SwfActions().Push({SwfPushValue::Int(0), SwfPushValue::String("stop")}).CallFunction().End(),
         false, {0}},
        {"index past the pool", SwfActions().ConstantPool({"gotoAndPlay"}).Push({SwfPushValue::Int(0),
                                              SwfPushValue::Constant(1)}).CallFunction().End(), false, {0}},
        {"count not an integer", SwfActions().ConstantPool({"f"}).Push({SwfPushValue::String("x"),
                                               SwfPushValue::Constant(0)}).CallFunction().End(), false, {}},
        {"too few arguments", SwfActions().ConstantPool({"f"}).Push({SwfPushValue::Int(2),
                                            SwfPushValue::Constant(0)}).CallFunction().End(), false, {}},
        {"gotoAndPlay with two", SwfActions().ConstantPool({"gotoAndPlay"}).Push({SwfPushValue::Int(1),
                                               SwfPushValue::Int(1), SwfPushValue::Int(2),
                                               SwfPushValue::Constant(0)}).CallFunction().End(), false, {}},
        {"gotoAndPlay of a string", SwfActions().ConstantPool({"gotoAndPlay"}).Push({SwfPushValue::String("1"),
                                                  SwfPushValue::Int(1), SwfPushValue::Constant(0)}).CallFunction().End(),
         false, {}},
        {"gotoAndPlay(-1)", SwfActions().GotoAndPlay(-1).End(), false, {}},
        {"gotoAndPlay past the table", SwfActions().GotoAndPlay(9).End(), false, {}},
        {"pop of nothing", SwfActions().Pop().End(), false, {}},
        {"GotoFrame past the table", SwfActions().GotoFrame(9).End(), false, {}},
    };
    for (const auto& c : cases) {
        Rig rig;
        const auto actions = c.actions;
        // The actions sit in the last of three frames. The first two runs get past the harmless
        // frames, so the result of the third run is that of the action list alone.
        ASSERT_TRUE(rig.Load(Frames(3, [&](int k, SwfTags& t) {
            if (k == 3) t.DoAction(actions);
        }))) << c.what;
        rig->RunFrames(2);
        EXPECT_EQ(rig->RunFrame(), c.ok) << c.what;
        std::vector<int32_t> left;
        for (const auto& v : rig->Actions().stack)
            if (v.type == kSWFInteger) left.push_back(v.integer);
        // The stack is compared for lists that succeed. What a failing list leaves on it is not
        // fixed by this test.
        if (c.ok) {
            EXPECT_EQ(left, c.stack) << c.what;
        }
        EXPECT_EQ(rig.Boxes(), c.ok ? std::vector<std::string>{}
                                    : std::vector<std::string>{"DoActionの実行に失敗しました"})
            << c.what;
    }
}

// Entries 0 and 1 of the frame table both point at tag 0, so both operands land on the same tag.
// The replay passes the definition tags there once more, and that must not fail as a duplicate id.
TEST(FlashMovie, GotoFrameZeroAndOneBothReachTheFirstFrame) {
    for (uint16_t target : {0, 1}) {
        Rig rig;
        ASSERT_TRUE(rig.Load(Frames(3, [&](int k, SwfTags& t) {
            if (k == 1) t.PlaceObject2(Place(1));
            // Taking the object off depth 1 before the jump makes the later count of one object
            // proof that frame 1 really ran again.
            if (k == 3) t.RemoveObject2(1).DoAction(SwfActions().GotoFrame(target).End());
        })));
        rig->RunFrames(2);
        ASSERT_TRUE(rig->RunFrame());
        // Frame 1 ran again (its placement is back), then frame 2 as the run went on;
        // the frame number starts again from the operand.
        EXPECT_EQ(rig->DisplayList().size(), 1u) << target;
        EXPECT_EQ(rig->CurrentFrame(), target + 2) << target;
    }
}

// A jump runs its target frame from inside the action. In frame 1 the target holds the same jump,
// so each one nests in the last; in frame 2 the jump returns and the continuing run meets the
// action again. One counter has to cover both shapes, and the nested failures must add up to a
// single message.
TEST(FlashMovie, SelfReenteringJumpsStopAtTheLimitWithOneMessage) {
    // gotoAndPlay(1) in frame 1 recurses; in frame 2 of two frames it loops at one depth.
    for (int frame : {1, 2}) {
        Rig rig;
        ASSERT_TRUE(rig.Load(Frames(2, [&](int k, SwfTags& t) {
            if (k == frame) t.DoAction(SwfActions().GotoAndPlay(1).End());
        })));
        rig->Step(0);
        // Frame 2 needs a second step with enough time: 34 x 7680 = 261120, just over the 256000
        // of one frame.
        if (frame == 2) rig->Step(34);
        EXPECT_EQ(rig.Boxes(), std::vector<std::string>{"DoActionの実行に失敗しました"}) << frame;
        // Jumps cut short may leave values behind, but no more than 66 in all.
        EXPECT_LE(rig->Actions().stack.size(), size_t(kMaxFrameJumps) + 2);
    }
}

// Each pass over frame 2 pushes 100 values and jumps back to its start. After 40 passes the stack
// holds 4000, and the 41st would bring it to 4100, over the 4096 allowed. That comes well before
// the 64 jumps are used up, so it is the stack limit that ends this movie.
TEST(FlashMovie, TheActionStackIsCapped) {
    Rig rig;
    ASSERT_TRUE(rig.Load(Frames(2, [](int k, SwfTags& t) {
        if (k == 2) t.DoAction(SwfActions().Push(std::vector<SwfPushValue>(100, SwfPushValue::Int(1))).End());
        if (k == 2) t.DoAction(SwfActions().GotoFrame(2).End());  // back to this frame's start
    })));
    rig->Step(0);
    rig->Step(34);
    EXPECT_LE(rig->Actions().stack.size(), kMaxActionStack);
    EXPECT_EQ(rig.Boxes(), std::vector<std::string>{"DoActionの実行に失敗しました"});
}

// Placing a sprite character places its contents, so a sprite that contains itself would go on for
// ever. The movies cover a sprite in itself, two sprites in each other, and one holding eight
// copies of itself. Copies multiply by level, 8, 64, 512, 4096, which is why the placements are
// limited in total as well as in nesting.
TEST(FlashMovie, SpritesThatPlaceThemselvesStopAtTheGuard) {
    auto self = [](uint16_t a, uint16_t b, int copies) {
        SwfTags t;
        Definitions(t);
        SwfTags inner;
        for (int i = 0; i < copies; ++i) inner.PlaceObject2(Place(1, b));
        inner.ShowFrame();
        t.DefineSprite(a, 1, inner);
        // Sprite a was defined with a placement of b before b exists. That is no error, because
        // characters are looked up when a placement is made, after the definitions have been gone
        // through.
        if (a != b) t.DefineSprite(b, 1, SwfTags().PlaceObject2(Place(1, a)).ShowFrame());
        t.PlaceObject2(Place(1, a)).ShowFrame().End();
        return WriteSWF(t);
    };
    for (const auto& m : {self(5, 5, 1), self(5, 6, 1), self(5, 5, 8)}) {
        Rig rig;
        ASSERT_TRUE(rig.Load(m));
        rig->Step(0);
        EXPECT_EQ(rig->CurrentFrame(), 1);  // the placement failed and stopped the frame
        EXPECT_TRUE(rig.Boxes().empty());  // without a word
    }
}

// Shapes and sprites share one set of ids, so a sprite with the id of shape 2 is refused just like
// a second shape. Bitmaps clash with each other whichever tag code they use. The refusal fails the
// whole load, and bitmap 1, made before it, must be gone afterwards.
TEST(FlashMovie, DefinitionsRefuseDuplicateIds) {
    struct Case {
        std::function<void(SwfTags&)> add;
        std::string box;
    };
    SwfFill fill;
    fill.bitmapId = 1;
    const std::vector<Case> cases = {
        {[&](SwfTags& t) { t.DefineShape(2, {}, {fill}); }, "シェイプID = 2 は既に登録されています"},
        {[&](SwfTags& t) { t.DefineSprite(2, 0, SwfTags()); }, "キャラクタID = 2 は既に登録されています"},
        {[&](SwfTags& t) { t.DefineBitsLossless(20, 1, 5, 1, 1, {0, 0, 0, 0}); },
         "DoDefineBitsLossless2において、重複するCharacterIdが出現しました"},
    };
    for (const auto& c : cases) {
        Rig rig;
        SwfTags t;
        Definitions(t);
        c.add(t);
        EXPECT_FALSE(rig.Load(WriteSWF(t.ShowFrame())));
        EXPECT_EQ(rig.Boxes(), std::vector<std::string>{c.box});
        EXPECT_TRUE(rig->Bitmaps().empty());
        EXPECT_EQ(rig->MovieName(), "");
    }
}

// An unknown tag and a sound in an unsupported format are both warnings. They are gathered into
// one box, a line each, and the load still succeeds.
TEST(FlashMovie, ReaderWarningsAreShownOnceAndTheMovieLoads) {
    Rig rig;
    SwfTags t;
    Definitions(t).Raw(99, {}).DefineSound(3, 2, 1, false, false, 0, {1}).ShowFrame();
    EXPECT_TRUE(rig.Load(WriteSWF(t)));
    EXPECT_EQ(rig.Boxes(), std::vector<std::string>{
                               "未対応タグ【 Tag(99) 】\nDefineSoundタグ：未対応のフォーマット【 2 】です"});
}

// ---- bitmaps: the surface bytes against the formula written out per pixel

TEST(FlashMovie, BitmapsAreUnpremultipliedIntoBlueGreenRedAlpha) {
    const Bytes argb = {
        255, 10, 20, 30,   0, 40, 50, 60,    128, 64, 32, 0,   // opaque, clear, half
        1, 1, 0, 1,        200, 255, 100, 0, 100, 150, 200, 250,  // colour above alpha clamps
    };
    // The source runs A, R, G, B and the result B, G, R, A, so colour c comes from source byte 3 -
    // c. The division drops the remainder: 64 at alpha 128 gives 16320 / 128 = 127. Where the
    // colour is above its alpha the result is clamped: 255 at alpha 200 gives 325 and becomes 255.
    auto expected = [&](bool alpha, int i) {
        const int a = argb[size_t(i) * 4];
        std::array<int, 4> bgra{};
        for (int c = 0; c < 3; ++c) {
            const int v = argb[size_t(i) * 4 + 3 - size_t(c)];
            bgra[size_t(c)] = !alpha || a == 0 || a == 255 ? v : std::min(255, v * 255 / a);
        }
        bgra[3] = alpha ? a : 255;
        return bgra;
    };
    for (int code : {36, 20}) {
        Rig rig;
        SwfTags t;
        t.DefineBitsLossless(code, 7, 5, 3, 2, argb).ShowFrame();
        ASSERT_TRUE(rig.Load(WriteSWF(t)));
        ISurface* s = rig->Bitmaps().at(7);
        ASSERT_EQ(s->GetWidth(), 3);
        ASSERT_EQ(s->GetHeight(), 2);
        for (int i = 0; i < 6; ++i) {
            // Rows are found through the pitch, since a surface row may be longer than its three
            // pixels.
            const uint8_t* p = s->GetPixelAddress(0, 0) + (i / 3) * s->GetPitch() + (i % 3) * 4;
            const auto e = expected(code == 36, i);
            EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), e) << "code " << code << " pixel " << i;
        }
    }
    // A check on the model itself: at alpha 1 a colour of 1 becomes 1 x 255 / 1 = 255, while a
    // colour of 0 stays 0.
    EXPECT_EQ(expected(true, 3), (std::array<int, 4>{255, 0, 255, 1}));
}

TEST(FlashMovie, RowConversionMatchesTheIntegerFormulaForEveryAlphaAndColour) {
    // Every (alpha, colour) pair in every channel position, rows of odd length
    // so both the four-pixel and the single-pixel steps run.
    std::vector<uint8_t> in, out;
    // For one alpha, c, 255 - c and c ^ 0x5A each take all 256 values as c runs, so each of the
    // three colour positions meets each pair. That makes 65536 pixels.
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) in.insert(in.end(), {uint8_t(a), uint8_t(c), uint8_t(255 - c), uint8_t(c ^ 0x5A)});
    const int n = int(in.size() / 4);
    out.assign(in.size(), 0);
    for (bool alpha : {true, false}) {
        // 4093 is 4 x 1023 + 1, so each full row ends in one pixel that the four-pixel step can't
        // take. Sixteen such rows leave a last one of 48 pixels.
        for (int start = 0; start < n; start += 4093)
            ConvertBitmapRow(in.data() + size_t(start) * 4, out.data() + size_t(start) * 4, std::min(4093, n - start),
                             alpha);
        // Stops after a handful of mismatches, as a broken formula would otherwise report many
        // thousands.
        int wrong = 0;
        for (int i = 0; i < n && wrong < 5; ++i) {
            const uint8_t* s = &in[size_t(i) * 4];
            const int a = s[0];
            for (int ch = 0; ch < 3; ++ch) {
                const int v = s[3 - ch];
                const int want = !alpha || a == 0 || a == 255 ? v : std::min(255, v * 255 / a);
                if (out[size_t(i) * 4 + size_t(ch)] != want) {
                    ADD_FAILURE() << "alpha " << alpha << " a " << a << " v " << v << " got "
                                  << int(out[size_t(i) * 4 + size_t(ch)]) << " want " << want;
                    ++wrong;
                }
            }
            EXPECT_EQ(out[size_t(i) * 4 + 3], alpha ? a : 255);
        }
    }
}

// The AVX2 form against the SSE2 form (checked above against the formula):
// every (alpha, colour) pair, runs of clear and of opaque pixels, rows of
// every length up to 40 at every start, in place and into another row.
TEST(FlashMovie, WideRowConversionGivesTheSameBytes) {
    // Calling the AVX2 form on a processor without those instructions would kill the test process,
    // so the test is skipped there.
    if (!cpu::IsAVX2Supported()) GTEST_SKIP() << "no AVX2 here";
    std::vector<uint8_t> in;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) in.insert(in.end(), {uint8_t(a), uint8_t(c), uint8_t(255 - c), uint8_t(c * 3)});
    // Nine opaque pixels and then eight clear ones, over and over. The pattern repeats after 17
    // pixels, one more than two steps of eight, so the changes fall at a different place in the
    // step each time.
    for (int i = 0; i < 64; ++i) in.insert(in.end(), {uint8_t(i % 17 < 9 ? 255 : 0), uint8_t(i), 7, uint8_t(200 - i)});
    const int n = int(in.size() / 4);
    for (bool alpha : {true, false}) {
        std::vector<uint8_t> narrow(in.size()), wide(in.size());
        ConvertBitmapRow(in.data(), narrow.data(), n, alpha);
        ConvertBitmapRowAVX2(in.data(), wide.data(), n, alpha);
        EXPECT_EQ(wide, narrow) << "alpha " << alpha;
        // Source and destination are the same here, so a step that read pixels after writing over
        // them would show up as a difference.
        std::vector<uint8_t> inPlace = in;
        ConvertBitmapRowAVX2(inPlace.data(), inPlace.data(), n, alpha);
        EXPECT_EQ(inPlace, narrow) << "alpha " << alpha << " in place";
        for (int start = 0; start < 64; start += 5)
            for (int count = 0; count <= 40; ++count) {
                // With 65600 pixels the windows start at pixel 65236 and reach up to 65335. They
                // cross pixel 65280, where alpha goes from 254, which needs the division, to 255,
                // which is copied. Counts below eight leave no full wide step at all, and the
                // buffers are exactly as long as the row.
                const size_t at = size_t(n - 64 - 300 + start) * 4;
                std::vector<uint8_t> a(size_t(count) * 4), b(size_t(count) * 4);
                ConvertBitmapRow(in.data() + at, a.data(), count, alpha);
                ConvertBitmapRowAVX2(in.data() + at, b.data(), count, alpha);
                ASSERT_EQ(b, a) << "alpha " << alpha << " start " << start << " count " << count;
            }
    }
}

// 1031 pixels are 257 steps of four and three left over, so the in-place check covers both kinds
// of step. Alpha and colours vary independently, so many colours lie above their alpha and are
// clamped.
TEST(FlashMovie, RowConversionInPlaceMatchesTheCopy) {
    std::vector<uint8_t> in;
    for (int i = 0; i < 1031; ++i)
        in.insert(in.end(), {uint8_t(i * 7), uint8_t(i * 13), uint8_t(i * 29), uint8_t(255 - i)});
    for (bool alpha : {true, false}) {
        std::vector<uint8_t> copy(in.size()), inPlace = in;
        ConvertBitmapRow(in.data(), copy.data(), int(in.size() / 4), alpha);
        ConvertBitmapRow(inPlace.data(), inPlace.data(), int(in.size() / 4), alpha);
        EXPECT_EQ(inPlace, copy) << "alpha " << alpha;
    }
}

// Widths whose rows fill the pitch and widths whose rows leave padding: each
// row is the row conversion of its source row and the padding stays zero; a
// stream that stops early leaves the rest as converted zeros.
TEST(FlashMovie, BitmapRowsLandAtThePitchWithZeroPadding) {
    struct Case {
        int code;
        uint16_t width, height;
        size_t keep;  // source bytes the stream holds
    };
    // The last number is width x height x 4 where the stream is complete. The 6 x 5 bitmaps need
    // 120 bytes and get 52, two rows of 24 and one pixel of the third; the last case gets none of
    // its 112.
    const std::vector<Case> cases = {
        {36, 4, 3, 48}, {36, 5, 7, 140}, {20, 5, 7, 140}, {36, 3, 9, 108}, {36, 513, 3, 6156},
        {36, 1, 6, 24}, {36, 6, 5, 52},  {20, 6, 5, 52},  {36, 7, 4, 0},
    };
    for (const auto& c : cases) {
        Bytes argb(size_t(c.width) * c.height * 4);
        for (size_t i = 0; i < argb.size(); ++i) argb[i] = uint8_t(i * 37 + i / 4 * 11 + 1);
        // The stream is well formed and merely holds fewer bytes than the bitmap needs, which is
        // accepted, unlike a stream with a wrong checksum.
        const Bytes stream = fixtures::Deflate(Bytes(argb.begin(), argb.begin() + long(c.keep)), 6);
        // The expected image goes through the same conversion after the missing bytes are set to
        // zero. A missing pixel is thus 0, 0, 0, 0 for code 36, but 0, 0, 0, 255 for code 20,
        // which makes alpha opaque.
        std::fill(argb.begin() + long(c.keep), argb.end(), 0);
        Rig rig;
        SwfTags t;
        t.DefineBitsLosslessStream(c.code, 4, 5, c.width, c.height, stream).ShowFrame();
        ASSERT_TRUE(rig.Load(WriteSWF(t))) << c.width << "x" << c.height;
        ISurface* s = rig->Bitmaps().at(4);
        ASSERT_EQ(s->GetWidth(), c.width);
        ASSERT_EQ(s->GetHeight(), c.height);
        const size_t row = size_t(c.width) * 4;
        std::vector<uint8_t> want(row);
        for (int y = 0; y < c.height; ++y) {
            ConvertBitmapRow(argb.data() + size_t(y) * row, want.data(), c.width, c.code == 36);
            const uint8_t* got = s->GetPixelAddress(0, y);
            EXPECT_EQ(std::vector<uint8_t>(got, got + row), want) << c.width << "x" << c.height << " row " << y;
            EXPECT_EQ(std::vector<uint8_t>(got + row, got + s->GetPitch()), std::vector<uint8_t>(s->GetPitch() - row))
                << c.width << "x" << c.height << " padding of row " << y;
        }
    }
}

// A bitmap whose stream is bad fails the parse, before any definition is
// looked at; one without a surface fails the definition pass, after the
// reader's warnings.
TEST(FlashMovie, BitmapFailuresComeAtParseOrAtDefinition) {
    SwfFill fill;
    fill.bitmapId = 1;
    Bytes bad = fixtures::Deflate(Bytes(64, 9), 6);
    bad[bad.size() - 1] ^= 0xFF;  // the checksum
    {
        Rig rig;
        SwfTags t;
        // The doubled shape id would raise a message box in the definition pass. That no box
        // appears shows that the bad bitmap ended the load before that pass began.
        t.DefineShape(2, {}, {fill}).DefineShape(2, {}, {fill});
        t.DefineBitsLosslessStream(36, 1, 5, 4, 4, bad).ShowFrame();
        EXPECT_FALSE(rig.Load(WriteSWF(t)));
        EXPECT_TRUE(rig.Boxes().empty());
        EXPECT_TRUE(rig->Bitmaps().empty());
    }
    for (bool alpha : {true, false}) {
        // With no surface factory the bitmap can't be made. The failure has no message of its own,
        // so the one box holds the warning about tag 99, shown before the definitions were tried.
        Rig rig(false);
        SwfTags t;
        t.Raw(99, {}).DefineBitsLossless(alpha ? 36 : 20, 1, 5, 2, 2, Bytes(16, 200)).ShowFrame();
        EXPECT_FALSE(rig.Load(WriteSWF(t), "m"));
        EXPECT_EQ(rig.Boxes(), std::vector<std::string>{"未対応タグ【 Tag(99) 】\n"});
        EXPECT_TRUE(rig->Bitmaps().empty());
        EXPECT_EQ(rig->MovieName(), "");
    }
}

// ---- geometry and colours against an independent affine model

struct Affine {
    double a, b, c, d, tx, ty;  // x' = a x + c y + tx, y' = b x + d y + ty
    std::array<double, 2> Apply(double x, double y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
};

TEST(FlashMovie, MatricesBecomeQuadsOverTheShapeOrTheBitmap) {
    struct Case {
        fixtures::SwfRect boundsTwips;
        fixtures::SwfMatrix m;
    };
    fixtures::SwfMatrix scaled;
    scaled.hasScale = true;
    scaled.scaleX = 0x20000;
    scaled.scaleY = 0x8000;
    scaled.translateX = 210;
    scaled.translateY = -45;
    fixtures::SwfMatrix skewed;
    skewed.hasRotate = true;
    skewed.skew0 = 0x4000;
    skewed.skew1 = -0x10000;
    skewed.translateX = 7;
    fixtures::SwfMatrix both = scaled;
    both.hasRotate = true;
    both.skew0 = -0x3000;
    both.skew1 = 0x1800;
    const std::vector<Case> cases = {
        {{0, 0, 0, 0}, scaled}, {{200, 600, -100, 300}, scaled}, {{0, 0, 0, 0}, skewed},
        {{-40, 40, -20, 20}, both},
    };
    // A matrix with scale or rotation makes a sprite in mode 1, drawn from four corners of six
    // floats each: x, y, two constants, then the position in the bitmap. The corners run left top,
    // right top, left bottom, right bottom.
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        Rig rig;
        SwfTags t;
        Definitions(t, 6, 3, c.boundsTwips);
        SwfPlace p = Place(1);
        p.hasMatrix = true;
        p.matrix = c.m;
        t.PlaceObject2(p).ShowFrame();
        ASSERT_TRUE(rig.Load(WriteSWF(t)));
        rig->Step(0);
        ASSERT_EQ(rig.sprites.sprites.size(), 1u);
        const auto& s = rig.sprites.sprites.begin()->second;
        EXPECT_EQ(s.mode, 1);
        // Scale and skew are 16.16 fixed point, so 65536 is 1.0, and translation is in twips, 20
        // to a pixel. A part that the matrix doesn't have counts as 1 for scale and 0 for skew.
        // Skew0 carries x into y and skew1 carries y into x.
        const Affine f{c.m.hasScale ? c.m.scaleX / 65536.0 : 1, c.m.hasRotate ? c.m.skew0 / 65536.0 : 0,
                       c.m.hasRotate ? c.m.skew1 / 65536.0 : 0, c.m.hasScale ? c.m.scaleY / 65536.0 : 1,
                       c.m.translateX / 20.0, c.m.translateY / 20.0};
        const auto& b = c.boundsTwips;
        const bool noBounds = b.left == 0 && b.right == 0 && b.top == 0 && b.bottom == 0;
        // Bounds are cut to whole pixels by integer division before the matrix applies. In the
        // second case they become 10 to 30 and -5 to 15, and the right bottom corner lands at 2 x
        // 30 + 10.5 = 70.5 and 0.5 x 15 - 2.25 = 5.25.
        const double l = noBounds ? 0 : b.left / 20, r = noBounds ? 6 : b.right / 20;
        const double top = noBounds ? 0 : b.top / 20, bot = noBounds ? 3 : b.bottom / 20;
        const double corners[4][2] = {{l, top}, {r, top}, {l, bot}, {r, bot}};
        // The corners take the whole 6 x 3 bitmap whatever the bounds are, so a shape larger than
        // its bitmap stretches it.
        const double uv[4][2] = {{0, 0}, {6, 0}, {0, 3}, {6, 3}};
        for (int v = 0; v < 4; ++v) {
            const auto xy = f.Apply(corners[v][0], corners[v][1]);
            EXPECT_NEAR(s.quad[v * 6 + 0], xy[0], 1e-4) << i << " corner " << v;
            EXPECT_NEAR(s.quad[v * 6 + 1], xy[1], 1e-4) << i << " corner " << v;
            EXPECT_EQ(s.quad[v * 6 + 2], 0.5f);
            EXPECT_EQ(s.quad[v * 6 + 3], 1.0f);
            EXPECT_EQ(s.quad[v * 6 + 4], uv[v][0]);
            EXPECT_EQ(s.quad[v * 6 + 5], uv[v][1]);
        }
        // The part's position moves every vertex.
        rig->SetTransform(100, 50, 1);
        const auto xy = f.Apply(corners[3][0], corners[3][1]);
        EXPECT_NEAR(s.quad[18], xy[0] + 100, 1e-4);
        EXPECT_NEAR(s.quad[19], xy[1] + 50, 1e-4);
    }
}

// Without scale or rotation the sprite stays in mode 0 and is placed by whole numbers. Bounds and
// translation are cut towards zero separately: x is 200 / 20 + (-30 / 20) = 10 - 1 = 9, where
// cutting the sum of 170 would give 8. y is 5 + 2 = 7.
TEST(FlashMovie, TranslationOnlyPlacesByTheBoundsAndTruncates) {
    Rig rig;
    SwfTags t;
    Definitions(t, 4, 2, {200, 400, 100, 200});
    SwfPlace p = Place(1);
    p.hasMatrix = true;
    p.matrix.translateX = -30;  // -1.5 px: one pixel left
    p.matrix.translateY = 59;
    t.PlaceObject2(p).ShowFrame();
    ASSERT_TRUE(rig.Load(WriteSWF(t)));
    rig->Step(0);
    const auto& s = rig.sprites.sprites.at(8000);
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(s.x, 9);
    EXPECT_EQ(s.y, 7);
    rig->SetTransform(-5, 1000, 1);
    EXPECT_EQ(s.x, 4);
    EXPECT_EQ(s.y, 1007);
    EXPECT_EQ(rig.sprites.strays, 0);
}

TEST(FlashMovie, OriginsOffsetByTheFrameRectangle) {
    Rig rig;
    SwfTags t;
    Definitions(t);
    SwfPlace p = Place(1);
    p.hasMatrix = true;
    t.PlaceObject2(p).ShowFrame();
    SwfHeader h;
    h.frame = {0, 401 * 20, 0, 300 * 20};
    ASSERT_TRUE(rig.Load(WriteSWF(t, h)));
    rig->Step(0);
    const auto& s = rig.sprites.sprites.at(8000);
    // The index is the origin number, 1 to 9, so row 0 is just a filler. Origins go left, middle,
    // right within a row and top, middle, bottom by rows. Half of the odd width 401 is cut to 200.
    const int want[10][2] = {{0, 0}, {0, 0}, {-200, 0}, {-401, 0}, {0, -150}, {-200, -150},
                             {-401, -150}, {0, -300}, {-200, -300}, {-401, -300}};
    for (int origin = 1; origin <= 9; ++origin) {
        // The same sprite is moved nine times with no reset between, so each call must replace the
        // last position and origin instead of adding to them.
        rig->SetTransform(1000, 2000, origin);
        EXPECT_EQ(s.x, 1000 + want[origin][0]) << origin;
        EXPECT_EQ(s.y, 2000 + want[origin][1]) << origin;
    }
}

TEST(FlashMovie, OneSpritePerDepthStackedFromThePartsZ) {
    Rig rig;
    SwfTags t;
    Definitions(t);
    t.DefineBitsLossless(36, 3, 5, 9, 9, fixtures::SolidARGB(9, 9, 255, 1, 1, 1));
    SwfFill second;
    second.bitmapId = 3;
    t.DefineShape(4, {}, {second});
    t.PlaceObject2(Place(5)).PlaceObject2(Place(8)).ShowFrame();
    // Depth 5 is still in use here. A placement with another character must reuse the sprite on
    // that depth instead of taking a new number.
    t.PlaceObject2(Place(5, 4)).ShowFrame();
    // Nothing was placed on depth 30; removing it deletes no sprite, so 8001 is the single number
    // in the deleted list.
    t.RemoveObject2(8).RemoveObject2(30).ShowFrame();
    ASSERT_TRUE(rig.Load(WriteSWF(t)));
    rig->Step(0);
    ASSERT_EQ(rig.sprites.sprites.size(), 2u);
    // The lowest object gets the part's z and the others keep their distance in depth: depth 8
    // lies 3 above depth 5, so it gets 10 + 3 = 13. A z below 1 is raised to 1, as the next call
    // shows.
    rig->SetZ(10);
    EXPECT_EQ(rig.sprites.sprites.at(8000).z, 10);
    EXPECT_EQ(rig.sprites.sprites.at(8001).z, 13);
    rig->SetZ(-100);
    EXPECT_EQ(rig.sprites.sprites.at(8000).z, 1);
    rig->SetShow(true);
    EXPECT_TRUE(rig.sprites.sprites.at(8001).show);
    std::vector<int> numbers;
    rig->GetSpriteNumbers(&numbers);
    EXPECT_EQ(numbers, (std::vector<int>{8000, 8001}));
    rig->RunFrame();
    // The second character on depth 5 keeps its sprite and gives it the second bitmap.
    ASSERT_EQ(rig.sprites.sprites.size(), 2u);
    EXPECT_EQ(rig.sprites.sprites.at(8000).surface.Get(), rig->Bitmaps().at(3));
    rig->RunFrame();
    EXPECT_EQ(rig.sprites.sprites.size(), 1u);
    EXPECT_EQ(rig.sprites.deleted, (std::vector<int>{8001}));
}

TEST(FlashMovie, ColourTransformsScaleThePartsColours) {
    Rig rig;
    SwfTags t;
    Definitions(t);
    SwfPlace p = Place(1);
    p.hasCxform = true;
    p.cxform.hasMultiply = true;
    // Multiply terms are 8.8 fixed point and are stored as 0 to 255: 256 gives 255, and 128 gives
    // 128 x 255 / 256 = 127 with the fraction dropped.
    p.cxform.mulR = 256;  // 1.0 becomes 255
    p.cxform.mulG = 128;
    p.cxform.mulB = 0;
    p.cxform.mulA = 256;
    SwfPlace q = Place(2);
    q.hasCxform = true;
    q.cxform.hasAdd = true;
    q.cxform.addR = -20;
    q.cxform.addG = 5;
    q.cxform.addB = 300;
    q.cxform.addA = 40;
    SwfPlace plain = Place(3);
    t.PlaceObject2(p).PlaceObject2(q).PlaceObject2(plain).ShowFrame();
    ASSERT_TRUE(rig.Load(WriteSWF(t)));
    rig->Step(0);
    auto& s = rig.sprites.sprites;
    // Entries are keyed by the address of the display object, so an entry must go when its object
    // does; a later object could be given the same address. The plain placement on depth 3 has no
    // entry.
    const auto& e = rig->ColourEntries().at(rig->DisplayList().at(1).get());
    EXPECT_EQ((std::vector<int>{e.mulR, e.mulG, e.mulB, e.mulA}), (std::vector<int>{255, 127, 0, 255}));
    rig->SetBlendRate(255);
    EXPECT_EQ(s.at(8000).rate, 255);
    rig->SetBlendRate(100);
    EXPECT_EQ(s.at(8000).rate, 100);
    EXPECT_EQ(s.at(8001).rate, 100);  // no multiply terms: 255
    // The part's colour is scaled by the stored terms: 200 x 127 / 255 = 99 for green. An object
    // without terms takes the colour as it is.
    rig->SetMultiplyColor(200, 200, 200);
    EXPECT_EQ((std::vector<int>(s.at(8000).mul, s.at(8000).mul + 3)), (std::vector<int>{200, 99, 0}));
    EXPECT_EQ((std::vector<int>(s.at(8002).mul, s.at(8002).mul + 3)), (std::vector<int>{200, 200, 200}));
    // Add terms are summed without clamping, so red becomes 10 - 20 = -10 and blue 30 + 300 = 330.
    // The part gives no alpha to add, so that comes from the object's own term, or is 0.
    rig->SetAddColor(10, 20, 30);
    EXPECT_EQ((std::vector<int>(s.at(8001).add, s.at(8001).add + 4)), (std::vector<int>{-10, 25, 330, 40}));
    EXPECT_EQ((std::vector<int>(s.at(8000).add, s.at(8000).add + 4)), (std::vector<int>{10, 20, 30, 0}));
    EXPECT_EQ((std::vector<int>(s.at(8002).add, s.at(8002).add + 4)), (std::vector<int>{10, 20, 30, 0}));
    // Removed with its object, all at once by a rewind.
    EXPECT_EQ(rig->ColourEntries().size(), 2u);
    rig->Rewind();
    EXPECT_TRUE(rig->ColourEntries().empty());
}

TEST(FlashMovie, BlendModesChooseDrawMethods) {
    Rig rig;
    SwfTags t;
    Definitions(t);
    // Modes 3, 4 and 8 choose draw methods 2, 3 and 1; the other modes in this list fall back to
    // 0. The expected list has eight entries, so the placement on the empty depth 40 must add no
    // ninth.
    const int modes[] = {0, 1, 2, 3, 4, 5, 8, 14};
    for (int i = 0; i < 8; ++i) {
        SwfPlace p = Place(uint16_t(i + 1));
        p.hasBlendMode = true;
        p.blendMode = uint8_t(modes[i]);
        t.PlaceObject3(p);
    }
    SwfPlace empty;  // a blend mode on an empty depth reaches no sprite
    empty.depth = 40;
    empty.hasBlendMode = true;
    empty.blendMode = 3;
    t.PlaceObject3(empty).ShowFrame();
    ASSERT_TRUE(rig.Load(WriteSWF(t)));
    rig->Step(0);
    EXPECT_EQ(rig.sprites.drawMethods, (std::vector<int>{0, 0, 0, 2, 3, 0, 1, 0}));
}

TEST(FlashMovie, PlacementsThatCannotBeMadeStopTheFrame) {
    auto movie = [](uint16_t character) {
        SwfTags t;
        Definitions(t);
        SwfFill fill;
        // Bitmap 77 is never defined. The load still accepts shape 3, because the missing bitmap
        // is noticed when the shape is placed; character 99 doesn't exist at all and fails at the
        // same point.
        fill.bitmapId = 77;
        t.DefineShape(3, {}, {fill});
        t.PlaceObject2(Place(1, character)).ShowFrame().ShowFrame();
        return WriteSWF(t);
    };
    for (uint16_t character : {3, 99}) {
        Rig rig;
        ASSERT_TRUE(rig.Load(movie(character)));
        EXPECT_FALSE(rig->RunFrame());
        EXPECT_TRUE(rig.Boxes().empty());
        EXPECT_EQ(rig->CurrentFrame(), 1);
        // The next run starts at the following tag.
        EXPECT_TRUE(rig->RunFrame());
        EXPECT_EQ(rig->CurrentFrame(), 2);
    }
}

// The contents of a sprite character go onto the depth where the sprite is placed, so the list
// holds depth 3 and the inner depth 9 is dropped. The inner matrix alone would give 10 pixels and
// the outer one 20; the result is 20 and not 30, as the translations are not added.
TEST(FlashMovie, SpriteCharactersFlattenIntoTheOuterDepth) {
    Rig rig;
    SwfTags t;
    Definitions(t);
    SwfPlace inner = Place(9);
    inner.hasMatrix = true;
    inner.matrix.translateX = 200;
    t.DefineSprite(20, 1, SwfTags().PlaceObject2(inner).ShowFrame());
    SwfPlace outer = Place(3, 20);
    outer.hasMatrix = true;
    outer.matrix.translateX = 400;
    t.PlaceObject2(outer).ShowFrame();
    ASSERT_TRUE(rig.Load(WriteSWF(t)));
    rig->Step(0);
    ASSERT_EQ(rig->DisplayList().size(), 1u);
    EXPECT_EQ(rig->DisplayList().begin()->first, 3);
    EXPECT_EQ(rig.sprites.sprites.at(8000).x, 20);  // the outer matrix applies last
}

// ---- sounds

TEST(FlashMovie, SoundsBecomeWaveImagesOnPoolChannels) {
    Rig rig;
    SwfTags t;
    Definitions(t);
    t.DefineSound(1, 3, 1, false, false, 3, {0x80, 0x90, 0x70});
    t.DefineSound(2, 3, 3, true, true, 1, {1, 2, 3, 4});
    // Sounds differ from bitmaps and shapes here: a repeated id is taken, and the pool handle of
    // the earlier sound, 0, is given back. The image size of 46, 44 header bytes and 2 of samples,
    // shows that the later definition is the one kept.
    t.DefineSound(1, 3, 2, true, false, 1, {5, 6});  // replaces the first without a word
    t.StartSound(2).ShowFrame().StartSound(1).ShowFrame();
    ASSERT_TRUE(rig.Load(WriteSWF(t)));
    EXPECT_TRUE(rig.Boxes().empty());
    EXPECT_EQ(rig.sounds.givenBack, std::vector<int>{0});
    ASSERT_EQ(rig->Sounds().size(), 2u);
    const auto& img = rig.sounds.prepared.at(rig->Sounds().at(1));
    EXPECT_EQ(img.size(), 46u);
    rig->Step(0);
    rig->Step(34);
    EXPECT_EQ(rig.sounds.played, (std::vector<int>{rig->Sounds().at(2), rig->Sounds().at(1)}));
    rig->Pause();
    EXPECT_EQ(rig.sounds.stopped.size(), 2u);
    // Reset must return both channels to the pool, which then has all its 256 handles free again.
    rig->Reset();
    EXPECT_EQ(rig.sounds.freeHandles, 256);
}

TEST(FlashMovie, SoundFailures) {
    struct Case {
        int rate;
        bool engine, prepare;
        int handles;
        bool box;
    };
    // Rate code 0 yields an empty wave image and fails the load silently. A stopped engine, a
    // failed preparation and an empty pool each show the sound message.
    for (const Case& c : std::vector<Case>{{0, true, true, 256, false},
                                           {1, false, true, 256, true},
                                           {1, true, false, 256, true},
                                           {1, true, true, 0, true}}) {
        Rig rig;
        rig.sounds.engineRuns = c.engine;
        rig.sounds.prepareWorks = c.prepare;
        rig.sounds.freeHandles = c.handles;
        SwfTags t;
        t.DefineSound(1, 3, c.rate, false, false, 1, {1}).ShowFrame();
        EXPECT_FALSE(rig.Load(WriteSWF(t)));
        EXPECT_EQ(rig.Boxes(), c.box ? std::vector<std::string>{"Flash内のサウンドデータの読み込みに失敗しました"}
                                     : std::vector<std::string>{});
        // A handle taken before the failure must have been given back, so the pool is as full as
        // it was at the start.
        EXPECT_EQ(rig.sounds.freeHandles, c.handles);
    }
    // A StartSound of an unknown id stops the frame without a word.
    Rig rig;
    ASSERT_TRUE(rig.Load(WriteSWF(SwfTags().StartSound(4).ShowFrame())));
    EXPECT_FALSE(rig->RunFrame());
    EXPECT_TRUE(rig.Boxes().empty());
}

std::string Python() {
    // An interpreter named by the environment comes first, and an empty variable counts as unset.
    // The empty result at the end makes the caller skip its test.
    if (const char* p = std::getenv("MOORVALE_PYTHON"); p && *p) return p;
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "";
}

TEST(FlashMovie, WaveImagesReadBackThroughPythonsWaveModule) {
    const std::string py = Python();
    if (py.empty()) GTEST_SKIP() << "no Python";
    struct Case {
        int rate, size, type;
        int channels, width, hz, blockAlign, byteRate;
    };
    // Rate codes 1, 2 and 3 stand for 11025, 22050 and 44100 Hz; the size flag chooses one or two
    // bytes a sample and the type flag one or two channels. Block alignment is channels x width,
    // and the byte rate is that times the rate: 2 x 2 x 44100 = 176400.
    const std::vector<Case> cases = {{1, 0, 0, 1, 1, 11025, 1, 11025},
                                     {3, 1, 1, 2, 2, 44100, 4, 176400},
                                     {2, 1, 0, 1, 2, 22050, 2, 44100},
                                     {2, 0, 1, 2, 1, 22050, 2, 44100}};
    // A writable array and not a pointer to a literal, because mkdtemp puts the real name over the
    // X characters.
    char dir[] = "/tmp/moorvale-wave-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    for (const auto& c : cases) {
        CSWFTagDefineSound tag;
        tag.rateCode = c.rate;
        tag.sizeFlag = c.size;
        tag.typeFlag = c.type;
        // Eight bytes are a whole number of sample frames for block sizes 1, 2 and 4, so Python
        // reads back all of them. The largest value, 7 x 31 = 217, fits in a byte, which lets the
        // script compare without wrapping.
        for (int i = 0; i < 8; ++i) tag.samples.push_back(uint8_t(i * 31));
        const auto img = BuildWaveImage(tag);
        ASSERT_EQ(img.size(), 52u);
        // Header numbers are little-endian: block alignment sits at bytes 32 and 33 and the byte
        // rate from byte 28. Three bytes of the rate are enough, as 176400 is far below 2 to the
        // 24th.
        EXPECT_EQ(img[32] | img[33] << 8, c.blockAlign);
        EXPECT_EQ(int(img[28] | img[29] << 8 | img[30] << 16), c.byteRate);
        const std::string path = std::string(dir) + "/s.wav";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(img.data(), 1, img.size(), f);
        std::fclose(f);
        const std::string script =
            "import sys, wave\n"
            "w = wave.open(sys.argv[1])\n"
            "got = (w.getnchannels(), w.getsampwidth(), w.getframerate(), list(w.readframes(1 << 20)))\n"
            "want = (int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), [i * 31 for i in range(8)])\n"
            "sys.exit(0 if got == want else 1)\n";
        EXPECT_EQ(testspawn::Run({py, "-c", script, path, std::to_string(c.channels), std::to_string(c.width),
                                  std::to_string(c.hz)},
                                 {}),
                  0)
            << c.rate << " " << c.size << " " << c.type;
        // The file has to go before rmdir, which removes empty directories only.
        std::remove(path.c_str());
    }
    rmdir(dir);
    CSWFTagDefineSound none;
    none.rateCode = 0;
    EXPECT_TRUE(BuildWaveImage(none).empty());
}

}  // namespace
}  // namespace fenna
