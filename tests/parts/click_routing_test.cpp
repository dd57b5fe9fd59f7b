// Click mode over the real sprite engine, driven by a table of input steps:
// each step gives the elapsed time, the cursor, whether a cursor read
// succeeds, the left button and the message window, and expects the clicked
// number, the parts' input states, shown slots and alphas, and the sound
// calls the step made.
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "parts/sound_pool.h"
#include "tests/support/parts_rig_test_support.h"
#include "tests/support/shown_messages.h"

namespace {

using parts_testing::PartsRig;

// Logs every call the pool makes; a channel plays only while the test says so.
class RecordingSounds final : public fenna::IPartSoundOps {
public:
    // Calls are kept as exact text in the order they came, such as "prepare 1000 7" for channel
    // 1000 and sound 7, so a test can compare order and arguments in one go.
    std::vector<std::string> log;
    // prepared answers HasChannel and changes with the prepare and unprepare calls. playing is
    // left to the test: Play does not add to it, so IsPlaying stays false unless a test fills the
    // set itself.
    std::set<int> prepared, playing;
    bool running = true;
    bool Running() override { return running; }
    bool Prepare(int c, int n) override {
        log.push_back("prepare " + std::to_string(c) + " " + std::to_string(n));
        prepared.insert(c);
        return true;
    }
    // Logs the word data in place of a sound number, so a sound loaded from memory can be told
    // from a numbered one. The bytes and their size are ignored.
    bool PrepareFromMemory(int c, const uint8_t*, int32_t) override {
        log.push_back("prepare " + std::to_string(c) + " data");
        prepared.insert(c);
        return true;
    }
    bool Play(int c) override {
        log.push_back("play " + std::to_string(c));
        return true;
    }
    bool HasChannel(int c) override { return prepared.count(c) > 0; }
    bool IsPlaying(int c) override { return playing.count(c) > 0; }
    // Leaves prepared alone: a stopped channel still counts as loaded until Unprepare takes it
    // out.
    bool Stop(int c) override {
        log.push_back("stop " + std::to_string(c));
        return true;
    }
    bool Unprepare(int c) override {
        log.push_back("unprepare " + std::to_string(c));
        prepared.erase(c);
        return true;
    }
    // Hands over the log and leaves it empty, so the next call returns only what was logged since
    // this one.
    std::vector<std::string> Take() {
        std::vector<std::string> t;
        t.swap(log);
        return t;
    }
};

// Marks an expectation that is not checked. It has to lie outside the real values: -1 is a real
// pressed number (a press on empty space) and alphas run from 0 to 255.
constexpr int kSkip = INT_MIN;

// What one part must look like after a step. state is the part's own input state: 1 normal, 2
// under the cursor, 3 pressed. shownSlot is checked apart from it, because a missing picture or a
// parent can make the slot differ from the state.
struct PartExpect {
    int part;
    int state;
    int shownSlot;      // -1: no slot shown
    int alpha = kSkip;  // the shown (or slot 1) sprite's blend rate
};

// One frame of input and its expected outcome. The tests fill it by position, so a new field in
// the middle would shift the values in every table. clicked is the decided part, 0 for none.
// pressed is the part that took the press, 0 for none and -1 when the press landed on nothing.
struct Step {
    const char* note;
    int elapsed, x, y;
    bool cursorOk, leftDown, messageWindow;
    int clicked;
    int pressed;
    std::vector<PartExpect> parts;
    std::vector<std::string> sounds;
};

class ClickRouting : public PartsRig {
protected:
    // The recorder goes in after the rig is up and before a test can call BeginClick, so the log
    // holds the channel calls from the first one on.
    void SetUp() override {
        PartsRig::SetUp();
        fenna::SetPartSoundOps(&sounds);
    }
    void TearDown() override {
        fenna::DestroyComponent();  // gives the channels back while the recorder is in place
        // The recorder is a member of this fixture, so the pointer to it has to be dropped before
        // the fixture object is destroyed.
        fenna::SetPartSoundOps(nullptr);
        PartsRig::TearDown();
    }
    // A clickable 20 x 10 button at (x, y) with a picture in the given slots.
    fenna::CParts& Button(int n, int x, int y, std::vector<int> slots = {1, 2, 3}, bool clickable = true) {
        fenna::CParts& p = Part(n);
        p.x = x, p.y = y, p.clickable = clickable;
        // The slots get the same picture, so the tests tell them apart by slot number and not by
        // what is drawn. EXPECT is used because ASSERT cannot return from a function that has a
        // result.
        for (int s : slots) EXPECT_TRUE(List().GetCGSprite(n, s)->SetCG("pic", 0));
        return p;
    }
    // Returns the one visible slot of a part, or -1 when none is. Slots without a sprite record
    // are skipped. Two visible slots fail the test at once, and the higher number is then
    // returned.
    int ShownSlot(int part) {
        int shown = -1;
        for (int s = 0; s < 4; ++s)
            if (dravel::Sprite* r = Record(part, s); r && r->show) {
                if (shown != -1) ADD_FAILURE() << "part " << part << " shows two slots";
                shown = s;
            }
        return shown;
    }
    // Plays the steps in order on the state left by the earlier ones, so a step's expectations
    // depend on those before it, also across two Run calls in one test. The input is set before
    // Update, and the results are read after it.
    void Run(const std::vector<Step>& steps) {
        for (const Step& st : steps) {
            SCOPED_TRACE(st.note);
            main.cursorX = st.x, main.cursorY = st.y;
            main.cursorReadable = st.cursorOk;
            if (st.leftDown)
                main.keysDown.insert(1);
            else
                main.keysDown.erase(1);
            // Drops what was logged before this step, for instance by BeginClick, so the
            // comparison at the end sees this Update alone.
            sounds.Take();
            Parts().Update(st.elapsed, st.messageWindow);
            EXPECT_EQ(Parts().GetClickPartsNumber(), st.clicked);
            if (st.pressed != kSkip) {
                EXPECT_EQ(Parts().GetPressedPartsNumber(), st.pressed);
            }
            for (const PartExpect& e : st.parts) {
                SCOPED_TRACE("part " + std::to_string(e.part));
                EXPECT_EQ(Part(e.part).inputState, e.state);
                const int shown = ShownSlot(e.part);
                EXPECT_EQ(shown, e.shownSlot);
                if (e.alpha != kSkip) {
                    // With no slot shown, slot 1 is read instead, so the alpha of a sprite that
                    // has just been hidden can still be checked. The last step of the fade table,
                    // {20, 1, -1, 0}, needs this.
                    dravel::Sprite* r = Record(e.part, shown >= 0 ? shown : 1);
                    ASSERT_NE(r, nullptr);
                    EXPECT_EQ(r->blendRate, e.alpha);
                }
            }
            // Compared in full: an empty list in a step means the step must make no sound call at
            // all.
            EXPECT_EQ(sounds.Take(), st.sounds);
        }
    }
    RecordingSounds sounds;
};

// Parts 5 and 9 cover the same spot. Both get the on-cursor state, but only one can take the
// press, and the lower number wins. Once the click is decided, the clicked number stays 5 and
// later presses do nothing until the mode is ended, though the on-cursor states go on following
// the cursor.
TEST_F(ClickRouting, LowestNumberTakesThePressWhateverTheZ) {
    Button(5, 100, 100).clickSoundNumber = 7;
    Button(9, 100, 100).clickSoundNumber = 7;
    Part(9).z = 50;  // above part 5 on screen: z plays no part
    Parts().BeginClick();
    // Channels are handed out in part order from 1000 up: part 5 gets 1000 and part 9 gets 1001,
    // two channels even though both use sound 7.
    EXPECT_EQ(sounds.Take(), (std::vector<std::string>{"prepare 1000 7", "prepare 1001 7"}));
    Run({
        {"away", 16, 50, 50, true, false, false, 0, 0, {{5, 1, 1}, {9, 1, 1}}, {}},
        {"over both", 16, 105, 105, true, false, false, 0, 0, {{5, 2, 2}, {9, 2, 2}}, {}},
        {"press", 16, 105, 105, true, true, false, 0, 5, {{5, 3, 3}, {9, 2, 2}}, {}},
        {"release", 16, 105, 105, true, false, false, 5, 5, {{5, 2, 2}, {9, 2, 2}}, {"play 1000"}},
        {"no second press", 16, 105, 105, true, true, false, 5, 5, {{5, 2, 2}, {9, 2, 2}}, {}},
        {"nor a miss", 16, 300, 300, true, false, false, 5, 5, {{5, 1, 1}, {9, 1, 1}}, {}},
    });
    Parts().EndClick();
    EXPECT_EQ(Parts().GetClickPartsNumber(), 0);
    // Each channel is stopped before it is unprepared, and one channel is finished before the next
    // begins.
    EXPECT_EQ(sounds.Take(), (std::vector<std::string>{"stop 1000", "unprepare 1000", "stop 1001", "unprepare 1001"}));
    EXPECT_EQ(Part(5).inputState, 1);  // states survive the click mode
}

// A click needs press and release on the same part. A press begun on part 5 still belongs to it
// while held elsewhere and is dropped without a miss when released there. A press begun on nothing
// stays -1 even when moved onto part 5, and its release counts as a miss wherever the cursor is.
TEST_F(ClickRouting, PressMovedOffAndEmptySpaceClicks) {
    Button(5, 100, 100).clickSoundNumber = 7;
    Parts().SetClickMissSoundNumber(11);
    Parts().BeginClick();
    // The miss sound takes its channel after those of the parts, so it lands on 1001 here.
    EXPECT_EQ(sounds.Take(), (std::vector<std::string>{"prepare 1000 7", "prepare 1001 11"}));
    Run({
        {"press on 5", 16, 105, 105, true, true, false, 0, 5, {{5, 3, 3}}, {}},
        {"moved off, held", 16, 300, 300, true, true, false, 0, 5, {{5, 1, 1}}, {}},
        {"released off: no click, no miss", 16, 300, 300, true, false, false, 0, 0, {{5, 1, 1}}, {}},
        {"press on nothing", 16, 300, 300, true, true, false, 0, -1, {{5, 1, 1}}, {}},
        {"moved onto 5, held: not taken", 16, 105, 105, true, true, false, 0, -1, {{5, 2, 2}}, {}},
        {"released on 5: a miss", 16, 105, 105, true, false, false, 0, 0, {{5, 2, 2}}, {"play 1001"}},
        {"idle", 16, 105, 105, true, false, false, 0, 0, {{5, 2, 2}}, {}},
    });
    Parts().EndClick();
    // EndClick clears the miss sound number, so a caller has to set it again before each click
    // mode that should have one.
    EXPECT_EQ(Parts().GetClickMissSoundNumber(), 0);
    // The next click mode has no miss sound until it is set again.
    Parts().BeginClick();
    // Clears the calls of the EndClick and the BeginClick above, which this part of the test does
    // not look at.
    sounds.Take();
    Run({
        {"press on nothing", 16, 300, 300, true, true, false, 0, -1, {}, {}},
        {"release: silent", 16, 300, 300, true, false, false, 0, 0, {}, {}},
    });
}

// A button already down when the mode starts must not click what lies under the cursor, so it is
// ignored until it is let go. A frame with an unreadable cursor counts as button up: the next
// readable frame with the button down is a new press, although the key never left keysDown.
TEST_F(ClickRouting, PressHeldFromBeforeBeginClickIsIgnored) {
    Button(5, 100, 100, {1, 2});  // no pressed picture: state 3 shows slot 2
    main.keysDown.insert(1);
    main.cursorX = main.cursorY = 105;
    Parts().BeginClick();
    EXPECT_TRUE(Parts().IgnoresHeldPress());
    Run({
        {"held", 16, 105, 105, true, true, false, 0, 0, {{5, 2, 2}}, {}},
        {"released", 16, 105, 105, true, false, false, 0, 0, {{5, 2, 2}}, {}},
        {"unreadable cursor is no press", 16, -1, -1, false, true, false, 0, 0, {{5, 1, 1}}, {}},
        {"pressed again", 16, 105, 105, true, true, false, 0, 5, {{5, 3, 2}}, {}},
        {"clicked", 16, 105, 105, true, false, false, 5, 5, {{5, 2, 2}}, {}},
    });
}

// A missing picture is replaced by a lower slot, never a higher one. Part 5 shows slot 1 in all
// three states. Part 6 has slots 1 and 3, so state 2 shows slot 1 and state 3 shows slot 3.
TEST_F(ClickRouting, SlotFallbackThreeTwoOne) {
    Button(5, 100, 100, {1});     // only the normal picture
    Button(6, 200, 100, {1, 3});  // a pressed picture without the on-cursor one
    Parts().BeginClick();
    Run({
        {"over 5", 16, 105, 105, true, false, false, 0, 0, {{5, 2, 1}}, {}},
        {"press 5", 16, 105, 105, true, true, false, 0, 5, {{5, 3, 1}}, {}},
        {"click 5", 16, 105, 105, true, false, false, 5, 5, {{5, 2, 1}}, {}},
    });
    // The click on part 5 has decided this mode, and a decided mode takes no further press. Part 6
    // can be pressed only in a new one.
    Parts().EndClick();
    Parts().BeginClick();
    Run({
        {"over 6", 16, 205, 105, true, false, false, 0, 0, {{6, 2, 1}}, {}},
        {"press 6", 16, 205, 105, true, true, false, 0, 6, {{6, 3, 3}}, {}},
    });
}

// The counterpart of the held press test: with an unreadable cursor the button reads as up at
// BeginClick, so there is no held press to ignore.
TEST_F(ClickRouting, HeldButtonWithUnreadableCursorAtBeginClickIsNotHeld) {
    Button(5, 100, 100);
    main.keysDown.insert(1);
    main.cursorReadable = false;
    Parts().BeginClick();
    EXPECT_FALSE(Parts().IgnoresHeldPress());
}

// The two group flags act apart. Group 3 still reacts to the cursor but takes no press, so a press
// over part 5 counts as one on empty space: pressed is -1, the state stays 2 and the release plays
// the miss sound. Group 4 does not react to the cursor either, so part 6 stays in state 1.
TEST_F(ClickRouting, GroupWithClickingOff) {
    Button(5, 100, 100).groupNumber = 3;
    Button(6, 200, 100).groupNumber = 4;
    Parts().GetPartsGroupFlags(3).decideByClick = false;
    Parts().GetPartsGroupFlags(4).decideByClick = false;
    Parts().GetPartsGroupFlags(4).decideOnCursor = false;
    Parts().SetClickMissSoundNumber(11);
    Parts().BeginClick();
    EXPECT_EQ(sounds.Take(), (std::vector<std::string>{"prepare 1000 11"}));
    Run({
        {"hover", 16, 105, 105, true, false, false, 0, 0, {{5, 2, 2}, {6, 1, 1}}, {}},
        {"press", 16, 105, 105, true, true, false, 0, -1, {{5, 2, 2}}, {}},
        {"release: a miss", 16, 105, 105, true, false, false, 0, 0, {{5, 2, 2}}, {"play 1000"}},
        {"hover the group deciding nothing", 16, 205, 105, true, false, false, 0, 0, {{5, 1, 1}, {6, 1, 1}}, {}},
    });
    // Group 0 was made with both flags on the first time a part asked.
    EXPECT_TRUE(Parts().Fields().groupFlags.count(0) == 0);
    // The flag table has no entry for group 0 up to this call. Asking for it gives the default,
    // with clicking on.
    EXPECT_TRUE(Parts().GetPartsGroupFlags(0).decideByClick);
}

// The sound belongs to the change into state 2, not to the cursor's movement. It plays on entering
// from state 1 and also when a click takes the part from 3 back to 2, but not while the part stays
// in 2. The stop before each play restarts a sound that may still be running.
TEST_F(ClickRouting, OnCursorSoundReplaysOnEntering) {
    Button(5, 100, 100).onCursorSoundNumber = 3;
    Parts().BeginClick();
    EXPECT_EQ(sounds.Take(), (std::vector<std::string>{"prepare 1000 3"}));
    Part(5).onCursorSoundNumber = 4;  // read at BeginClick only
    Run({
        {"enter", 16, 105, 105, true, false, false, 0, 0, {{5, 2, 2}}, {"stop 1000", "play 1000"}},
        {"stay", 16, 106, 105, true, false, false, 0, 0, {{5, 2, 2}}, {}},
        {"press", 16, 106, 105, true, true, false, 0, 5, {{5, 3, 3}}, {}},
        {"release: back to 2 by a click", 16, 106, 105, true, false, false, 5, 5, {{5, 2, 2}},
         {"stop 1000", "play 1000"}},
        {"leave", 16, 300, 105, true, false, false, 5, 5, {{5, 1, 1}}, {}},
        {"enter again", 16, 105, 105, true, false, false, 5, 5, {{5, 2, 2}}, {"stop 1000", "play 1000"}},
    });
}

// Part 20 is shown while the cursor is over part 5. The alpha moves by 51 per 20 ms, a fifth of
// 255, so a full fade takes 100 ms. The step that starts a fade shows its starting alpha, and its
// own elapsed time does not count. On the way out 40 ms steps take off 102 each: 255, 153, 51,
// then 0 and hidden.
TEST_F(ClickRouting, LinkFadeEvery20Ms) {
    Button(5, 100, 100);
    // Not clickable, so the part's state stays 1 throughout and only the link decides whether it
    // is shown.
    fenna::CParts& shade = Button(20, 400, 400, {1}, false);
    shade.onCursorShowLinkPartsNumber = 5;
    Parts().BeginClick();
    Run({
        {"not hovered: hidden", 20, 50, 50, true, false, false, 0, 0, {{20, 1, -1}}, {}},
        {"hover: starts at 0", 20, 105, 105, true, false, false, 0, 0, {{20, 1, 1, 0}}, {}},
        {"", 20, 105, 105, true, false, false, 0, 0, {{20, 1, 1, 51}}, {}},
        {"", 20, 105, 105, true, false, false, 0, 0, {{20, 1, 1, 102}}, {}},
        {"", 20, 105, 105, true, false, false, 0, 0, {{20, 1, 1, 153}}, {}},
        {"", 20, 105, 105, true, false, false, 0, 0, {{20, 1, 1, 204}}, {}},
        {"", 20, 105, 105, true, false, false, 0, 0, {{20, 1, 1, 255}}, {}},
        {"stays", 20, 105, 105, true, false, false, 0, 0, {{20, 1, 1, 255}}, {}},
        {"leave: from 255", 20, 50, 50, true, false, false, 0, 0, {{20, 1, 1, 255}}, {}},
        {"", 20, 50, 50, true, false, false, 0, 0, {{20, 1, 1, 204}}, {}},
        {"", 20, 50, 50, true, false, false, 0, 0, {{20, 1, 1, 153}}, {}},
        {"back before the end: from the alpha reached", 20, 105, 105, true, false, false, 0, 0,
         {{20, 1, 1, 153}}, {}},
        {"", 20, 105, 105, true, false, false, 0, 0, {{20, 1, 1, 204}}, {}},
        {"", 20, 105, 105, true, false, false, 0, 0, {{20, 1, 1, 255}}, {}},
        {"leave", 20, 50, 50, true, false, false, 0, 0, {{20, 1, 1, 255}}, {}},
        {"", 40, 50, 50, true, false, false, 0, 0, {{20, 1, 1, 153}}, {}},
        {"", 40, 50, 50, true, false, false, 0, 0, {{20, 1, 1, 51}}, {}},
        {"out: hidden", 40, 50, 50, true, false, false, 0, 0, {{20, 1, -1, 0}}, {}},
    });
    EXPECT_EQ(shade.alpha, 0);
    EXPECT_FALSE(shade.IsLinkFading());
}

// The fade's time grows in each Update, but the step that turns it into an alpha and ends the fade
// belongs to click mode. Four updates of 3 hours add 43200000 ms, and INT_MAX more would overflow
// an int, so the sum has to stop at INT_MAX.
TEST_F(ClickRouting, LinkFadeLeftRunningForHoursEndsAtFullAlpha) {
    Button(5, 100, 100);
    fenna::CParts& shade = Button(20, 400, 400, {1}, false);
    shade.onCursorShowLinkPartsNumber = 5;
    Parts().BeginClick();
    Run({{"hover", 20, 105, 105, true, false, false, 0, 0, {{20, 1, 1, 0}}, {}}});
    Parts().EndClick();
    // Outside click mode the fade's time keeps growing and the link step does not run.
    for (int i = 0; i < 4; ++i) Parts().Update(3 * 3600 * 1000, false);
    EXPECT_TRUE(shade.IsLinkFading());
    Parts().Update(INT_MAX, false);
    EXPECT_EQ(shade.linkFadeElapsed, INT_MAX);
    Parts().BeginClick();
    Run({{"back in click mode", 0, 105, 105, true, false, false, 0, 0, {{20, 1, 1, 255}}, {}}});
    EXPECT_FALSE(shade.IsLinkFading());
}

// The fade's time stops at 0. After 40 ms the alpha is 102; then 40 - 1000 gives 0 and not -960,
// so the alpha is 0 and the next 20 ms already brings it to 51.
TEST_F(ClickRouting, NegativeElapsedTimeNeverMovesAFadeBack) {
    Button(5, 100, 100);
    fenna::CParts& shade = Button(20, 400, 400, {1}, false);
    shade.onCursorShowLinkPartsNumber = 5;
    Parts().BeginClick();
    Run({
        {"hover", 20, 105, 105, true, false, false, 0, 0, {{20, 1, 1, 0}}, {}},
        {"", 40, 105, 105, true, false, false, 0, 0, {{20, 1, 1, 102}}, {}},
        {"a clock that went back", -1000, 105, 105, true, false, false, 0, 0, {{20, 1, 1, 0}}, {}},
        {"", 20, 105, 105, true, false, false, 0, 0, {{20, 1, 1, 51}}, {}},
    });
}

// A part that is not clickable shows the slot of its root's state while its own state stays 1:
// over part 5, part 30 is in state 1 but shows slot 2. Part 31 is clickable, so it keeps to its
// own state even below a decoration.
TEST_F(ClickRouting, DecorationsFollowTheRootAndHiddenParentsHideAll) {
    Button(5, 100, 100);
    Button(30, 300, 300, {1, 2, 3}, false).parentPartsNumber = 5;   // a decoration
    Button(31, 300, 300, {1, 2, 3}, true).parentPartsNumber = 30;   // clickable under a decoration
    Parts().BeginClick();
    Run({
        {"away", 16, 50, 50, true, false, false, 0, 0, {{5, 1, 1}, {30, 1, 1}, {31, 1, 1}}, {}},
        {"over 5", 16, 105, 105, true, false, false, 0, 0, {{5, 2, 2}, {30, 1, 2}, {31, 1, 1}}, {}},
        {"press 5", 16, 105, 105, true, true, false, 0, 5, {{5, 3, 3}, {30, 1, 3}, {31, 1, 1}}, {}},
        {"release", 16, 105, 105, true, false, false, 5, 5, {{5, 2, 2}, {30, 1, 2}}, {}},
    });
    // Hiding the root removes the whole tree from the screen, yet its input state goes on: part 5
    // is still 2 under the cursor and 1 away from it.
    Part(5).show = false;
    Run({
        {"hidden parent", 16, 105, 105, true, false, false, 5, 5, {{5, 2, -1}, {30, 1, -1}, {31, 1, -1}}, {}},
        {"away", 16, 50, 50, true, false, false, 5, 5, {{5, 1, -1}, {30, 1, -1}, {31, 1, -1}}, {}},
    });
}

TEST_F(ClickRouting, NothingPlaysWithoutAPoolChannel) {
    Button(5, 100, 100).clickSoundNumber = 7;
    Button(6, 200, 100).clickSoundNumber = 8;
    // Every slot but one taken by others.
    std::vector<std::unique_ptr<fenna::SoundChannel>> taken;
    // Leaves one slot free, the last one, which is channel 1255. BeginClick gives it to part 5,
    // the first that asks, so part 6 and the miss sound go without.
    for (int i = 0; i < fenna::SoundChannelPool::kSlots - 1; ++i) taken.push_back(Parts().SoundPool().TakeChannel());
    // A channel for the last request shows that the pool was not used up before the loop ended.
    ASSERT_NE(taken.back(), nullptr);
    Parts().SetClickMissSoundNumber(11);
    Parts().BeginClick();
    EXPECT_EQ(sounds.Take(), (std::vector<std::string>{"prepare 1255 7"}));
    // A part that got no channel keeps a null pointer, so playing has to check for it. The click
    // itself must still be decided, as the steps below expect.
    EXPECT_EQ(Part(6).clickSoundChannel, nullptr);
    Run({
        {"press 6", 16, 205, 105, true, true, false, 0, 6, {}, {}},
        {"click 6: no channel, no sound", 16, 205, 105, true, false, false, 6, 6, {}, {}},
    });
    Parts().EndClick();
    sounds.Take();
    // Needed again because EndClick cleared the number. Without it the silent miss below would
    // prove nothing about the channel.
    Parts().SetClickMissSoundNumber(11);
    Parts().BeginClick();  // part 5 takes the one free slot again
    EXPECT_EQ(sounds.Take(), (std::vector<std::string>{"prepare 1255 7"}));
    Run({
        {"press nothing", 16, 500, 500, true, true, false, 0, -1, {}, {}},
        {"the miss had no channel either", 16, 500, 500, true, false, false, 0, 0, {}, {}},
    });
    Parts().EndClick();
    taken.clear();
}

}  // namespace
