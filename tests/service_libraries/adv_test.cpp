// The ADV backlog and scene keeper: their layouts and limits, and a script
// driving both with real script structs and arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/int_text.h"
#include "include/service_libraries.h"
#include "libraries/adv/adv_engine.h"
#include "tests/support/machine_test_support.h"

namespace {

using sulvan::ADVEngineState;
using Ints = std::vector<int32_t>;

// Pins the int-array formats and the size limits of the backlog and the scene list, which live in
// one ADVEngineState but are saved and loaded apart. The tests fill a state, save it to a vector
// of ints, and load that into a second state or feed damaged copies back. A refused load is
// checked by saving again and comparing with the earlier array. The helpers that turn strings into
// ints and back get a test of their own.
TEST(AdvBacklog, PagesLinesVoicesAndTheLimit) {
    ADVEngineState s;
    EXPECT_EQ(s.GetNumofLog(), 0);  // the one page is empty
    s.AddText("a");
    EXPECT_EQ(s.GetNumofLog(), 1);
    EXPECT_EQ(s.GetNumofLogText(0), 1);
    s.AddNewLine();
    EXPECT_EQ(s.GetNumofLogText(0), 1);  // an empty last line is not counted
    EXPECT_EQ(s.GetLogText(0, 1), "");
    s.AddText("b");
    EXPECT_EQ(s.GetNumofLogText(0), 2);
    s.AddVoice(42);
    EXPECT_EQ(s.GetLogVoice(-3, 0), 42);  // a negative page selects page 0
    EXPECT_EQ(s.GetLogVoice(0, 1), 0);
    EXPECT_EQ(s.GetLogText(7, 0), "");
    EXPECT_EQ(s.GetNumofLogText(7), 0);

    s.SetEnable(false);
    s.AddText("x");
    s.AddNewLine();
    s.AddNewPage();
    s.AddVoice(1);
    EXPECT_EQ(s.Pages().size(), 1u);
    EXPECT_EQ(s.GetLogText(0, 1), "b");
    s.ClearLog();
    EXPECT_TRUE(s.IsEnable());

    // 1001 new pages after the first make 1002, and the limit of 1000 drops the two oldest.
    for (int i = 0; i < 1001; ++i) {
        s.AddText(std::to_string(i).c_str());
        s.AddNewPage();
    }
    EXPECT_EQ(s.Pages().size(), 1000u);
    EXPECT_EQ(s.GetLogText(0, 0), "2");  // pages 0 and 1 of the run are gone
}

TEST(AdvBacklog, SaveLayoutSignedBytesAndLoadGivesOneMorePage) {
    ADVEngineState s;
    EXPECT_EQ(s.SaveLog(), (Ints{65, 68, 76, 0, 0, 1, 1, 0, 0, 1}));
    s.AddText("\x82\xA0");  // あ
    s.AddVoice(-9);
    s.AddNewPage();
    s.AddText("z");
    // After the five header ints: 2 pages; page 0 has 1 line (-126, -96, end 0) and 1 voice (-9);
    // page 1 has 1 line ('z', 0) and 0 voices; the last 1 is the recording flag.
    const Ints saved = s.SaveLog();
    EXPECT_EQ(saved, (Ints{65, 68, 76, 0, 0, 2, 1, -126, -96, 0, 1, -9, 1, 'z', 0, 0, 1}));
    ADVEngineState t;
    ASSERT_TRUE(t.LoadLog(saved));
    // Loading resets to one empty page and appends the saved two, so saved page 0 is found at
    // index 1.
    ASSERT_EQ(t.Pages().size(), 3u);
    EXPECT_EQ(t.GetNumofLogText(0), 0);
    EXPECT_EQ(t.GetLogText(1, 0), "\x82\xA0");
    EXPECT_EQ(t.GetLogVoice(1, 0), -9);
    EXPECT_EQ(t.GetLogText(2, 0), "z");
}

TEST(AdvBacklog, BadArraysChangeNothing) {
    ADVEngineState s;
    s.AddText("keep");
    const Ints good = s.SaveLog();
    struct Case {
        const char* what;
        Ints ints;
    } cases[] = {
        {"fourth int", {65, 68, 76, 1, 0, 0, 1}},
        {"version", {65, 68, 76, 0, 1, 0, 1}},
        {"too short for the header", {65, 68, 76}},
        {"cut inside a page", {65, 68, 76, 0, 0, 1, 2, 'a', 0}},
        {"no recording flag", {65, 68, 76, 0, 0, 0}},
        {"a page without lines", {65, 68, 76, 0, 0, 1, 0, 0, 1}},
        {"a negative line count", {65, 68, 76, 0, 0, 1, -4, 0, 1}},
        {"huge page count", {65, 68, 76, 0, 0, 0x7FFFFFFF, 1}},
        {"huge voice count", {65, 68, 76, 0, 0, 1, 1, 0, 0x7FFFFFFF, 1}},
    };
    // The same state takes each bad array in turn, so one partial load would also spoil the
    // comparisons after it.
    for (const Case& c : cases) {
        EXPECT_FALSE(s.LoadLog(c.ints)) << c.what;
        EXPECT_EQ(s.SaveLog(), good) << c.what;
    }
}

TEST(AdvBacklog, NegativePageCountLoadsNoPagesAndCompletes) {
    for (int32_t rec : {0, 1}) {
        ADVEngineState s;
        s.AddText("gone");
        s.AddNewPage();
        s.AddText("too");
        ASSERT_TRUE(s.LoadLog({65, 68, 76, 0, 0, -1, rec})) << rec;
        // The reset's one fresh page, and the recording flag that follows.
        EXPECT_EQ(s.SaveLog(), (Ints{65, 68, 76, 0, 0, 1, 1, 0, 0, rec}));
        EXPECT_EQ(s.IsEnable(), rec != 0);
    }
}

TEST(IntText, ReadStopsAtTheFirstZeroIntAndTheTextAtTheFirstZeroByte) {
    Ints v;
    common::WriteStringToIntArray("\x82\xA0" "a", v);
    EXPECT_EQ(v, (Ints{-126, -96, 'a', 0}));
    // 256 is a nonzero int whose low byte is 0: reading goes on to the 0 at index 3 and leaves pos
    // at 4, but the text ends after "a".
    Ints w = {'a', 256, 'b', 0, 'c', 0};
    size_t pos = 0;
    std::string t;
    common::ReadStringFromIntArray(w, pos, t);
    EXPECT_EQ(t, "a");
    EXPECT_EQ(pos, 4u);
    common::ReadStringFromIntArray(w, pos, t);
    EXPECT_EQ(t, "c");
    Ints unterminated = {'x', 'y'};
    pos = 0;
    common::ReadStringFromIntArray(unterminated, pos, t);  // bounded by the list
    EXPECT_EQ(t, "xy");
    EXPECT_EQ(pos, 2u);
}

sulvan::ADVSceneRecord Scene(int32_t n) {
    sulvan::ADVSceneRecord r;
    r.first = n;
    return r;
}

TEST(AdvScenes, AtMost499AndTheLayout) {
    ADVEngineState s;
    // Scenes 0 to 499 are 500, one over the limit, so scene 0 goes and scene 1 becomes index 0.
    for (int i = 0; i < 500; ++i) s.AddScene(Scene(i));
    EXPECT_EQ(s.SceneCount(), 499u);
    EXPECT_EQ(s.Scene(0)->first, 1);
    s.AddScene(Scene(500));
    EXPECT_EQ(s.Scene(0)->first, 2);
    EXPECT_EQ(s.Scene(-1), nullptr);
    EXPECT_EQ(s.Scene(499), nullptr);

    ADVEngineState one;
    sulvan::ADVSceneRecord r = Scene(7);
    for (int i = 0; i < 5; ++i) r.middle[i] = 10 + i;
    one.AddScene(r);
    EXPECT_EQ(one.SaveScenes(), (Ints{65, 68, 83, 0, 3, 1, 7, 0, 0, 10, 11, 12, 13, 14, 0}));

    sulvan::ADVSceneItem item;
    item.head[2] = -1;
    item.text = "\x93\xFA";
    item.tail[15] = 99;
    r.list1 = {5, 6};
    r.groups = {{item}, {}};
    r.list8 = {8};
    one.AddScene(r);
    const Ints saved = one.SaveScenes();
    ADVEngineState back;
    back.AddScene(Scene(1));
    ASSERT_TRUE(back.LoadScenes(saved));
    ASSERT_EQ(back.SceneCount(), 2u);  // exactly S, the old ones gone
    EXPECT_EQ(back.SaveScenes(), saved);
    EXPECT_EQ(back.Scene(1)->groups[0][0].text, "\x93\xFA");

    Ints v2 = saved;
    // Index 4 holds the layout's version, which is 3 in the arrays saved here.
    v2[4] = 2;
    EXPECT_FALSE(back.LoadScenes(v2));
    EXPECT_EQ(back.SceneCount(), 2u);
    // Each shorter prefix, from the bare header on, must fail and leave both scenes in place.
    for (size_t cut = 5; cut < saved.size(); ++cut) {
        Ints shorter(saved.begin(), saved.begin() + static_cast<long>(cut));
        EXPECT_FALSE(back.LoadScenes(shorter)) << cut;
        EXPECT_EQ(back.SaveScenes(), saved) << cut;
    }
}

}  // namespace
