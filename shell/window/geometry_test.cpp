// The sizing rule and the display size, against hand arithmetic.
#include <gtest/gtest.h>

#include "shell/window/geometry.h"
#include "shell/window/settings_record.h"
#include "shell/window/window_settings.h"
#include "shell/window/input.h"

namespace pw = platform::win;
using orvane::FrameMetrics;

namespace {

// Rectangles are given as left, top, right, bottom of the outer window, before and after the rule.
struct SizingCase {
    const char* name;
    uint32_t edge;
    pw::Rect in, out;
};

// Runs each kind of edge through the rule with a view of 800 x 600, including the minimum size,
// the virtual screen's origin and both track limits.
TEST(SizingRule, Table) {
    // Frame 4 a side, menu 20, caption 23: the client is 8 narrower and 51 lower than the outer rectangle.
    FrameMetrics m;
    m.cxFrame = 4;
    m.cyFrame = 4;
    m.cyMenu = 20;
    m.cyCaption = 23;
    m.cxMaxTrack = 1500;
    m.cyMaxTrack = 1092;
    // In the bottom-left row the client is 900 x 900; the width grows to 1200, so left goes from
    // 500 to 200. In the last row height 1200 asks for width 1600, the outer width is capped at
    // 1500, and the height becomes 600 * 1492 / 800 = 1119, plus 51 is 1170.
    const SizingCase cases[] = {
        {"right edge to client width 1000 gives height 750", pw::WMSZ_RIGHT, {0, 0, 1008, 651}, {0, 0, 1008, 801}},
        {"left edge moves the bottom", pw::WMSZ_LEFT, {100, 100, 1108, 751}, {100, 100, 1108, 901}},
        {"top edge: width follows height", pw::WMSZ_TOP, {100, 100, 908, 1001}, {100, 100, 1241, 1001}},
        {"corner inwards never below the view", pw::WMSZ_BOTTOMRIGHT, {0, 0, 708, 551}, {0, 0, 808, 651}},
        {"corner inwards from the top-left", pw::WMSZ_TOPLEFT, {100, 100, 808, 651}, {0, 0, 808, 651}},
        {"bottom-left corner: width follows height", pw::WMSZ_BOTTOMLEFT, {500, 0, 1408, 951}, {200, 0, 1408, 951}},
        {"top-left above the virtual screen comes down", pw::WMSZ_TOPLEFT, {-200, -10, 808, 651}, {0, 0, 1008, 801}},
        {"height capped at the maximum track size", pw::WMSZ_RIGHT, {0, 0, 2008, 651}, {0, 0, 1396, 1092}},
        {"width capped at the maximum track size", pw::WMSZ_BOTTOM, {0, 0, 808, 1251}, {0, 0, 1500, 1170}},
    };
    for (const SizingCase& c : cases) {
        const pw::Rect got = orvane::ApplySizingRule(c.edge, c.in, 800, 600, m);
        EXPECT_EQ(got, c.out) << c.name << ": got " << got.left << "," << got.top << "," << got.right << ","
                              << got.bottom;
    }
}

// With all frame sizes zero the outer rectangle is the client, so the bare ratio shows. The steps
// of 37 make the division inexact: 837 * 600 / 800 is 627, truncated.
TEST(SizingRule, WithoutFramesTheClientKeepsTheRatio) {
    const FrameMetrics m{0, 0, 0, 0, 0, 0, 4000, 4000};
    for (int w = 800; w < 2000; w += 37) {
        const pw::Rect r = orvane::ApplySizingRule(pw::WMSZ_RIGHT, {10, 10, 10 + w, 610}, 800, 600, m);
        EXPECT_EQ(r.Width(), w);
        EXPECT_EQ(r.Height(), w * 600 / 800);
    }
}

// A source a x b in a client c x e is expected to be shown at w x h.
struct DisplayCase {
    int a, b, c, e, w, h;
};

TEST(DisplaySize, Table) {
    // The rows cover a client limited by width, one limited by height, one smaller than the
    // source, and an odd source where 601 * 1602 / 801 gives exactly 1202.
    const DisplayCase cases[] = {
        {800, 600, 1024, 768, 1024, 768}, {800, 600, 1280, 800, 1066, 800}, {800, 600, 640, 480, 800, 600},
        {800, 600, 1920, 1080, 1440, 1080}, {800, 600, 800, 600, 800, 600}, {800, 600, 2000, 600, 800, 600},
        {801, 601, 1602, 2000, 1602, 1202},
    };
    for (const DisplayCase& c : cases) {
        const auto d = orvane::ComputeDisplaySize(c.a, c.b, c.c, c.e);
        EXPECT_EQ(d.width, c.w) << c.c << "x" << c.e;
        EXPECT_EQ(d.height, c.h) << c.c << "x" << c.e;
    }
}

// Builds a settings record: the tag with its terminating zero, then four bytes for each integer,
// lowest byte first.
std::vector<uint8_t> Ints(const char* tag, std::initializer_list<int32_t> v) {
    orvane::RecordWriter w;
    w.WriteString(tag);
    for (int32_t i : v) w.WriteInt(i);
    return w.Bytes();
}

// Four bytes of tag and eleven integers make 48. The x of -5 is FB FF FF FF, the untouched y after
// it is -1, and the width 1024 is 00 04 00 00.
TEST(WindowSettingsFile, WrittenAsFortyEightBytesOfVersionThree) {
    orvane::WindowSettings s;
    s.presentationMode = 1;
    s.x = -5;
    s.clientWidth = 1024;
    const std::vector<uint8_t> expect = {
        'Z', 'W', 'S', 0, 3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
        0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 4, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(s.Encode(), expect);
}

TEST(WindowSettingsFile, VersionTwoReadsPlacementFromOffsetTwentyFour) {
    orvane::WindowSettings s;
    // Set against the default, so the true expected below can only come from Decode.
    s.minimiseOnFocusLoss = false;
    const auto bytes = Ints("ZWS", {2, 0, 1, 1, 1, /*item 5*/ 1, 11, 22, 900, 700});
    // Four bytes of tag and ten integers, one integer fewer than version 3 has.
    ASSERT_EQ(bytes.size(), 44u);
    ASSERT_TRUE(s.Decode(bytes));
    EXPECT_FALSE(s.keepDesktopMode);
    EXPECT_TRUE(s.direct3DOption1);
    EXPECT_TRUE(s.useSavedPlacement);
    EXPECT_TRUE(s.minimiseOnFocusLoss);  // not in a version 2 file
    EXPECT_TRUE(s.lastRunFullScreen);
    EXPECT_EQ(s.x, 11);
    EXPECT_EQ(s.clientHeight, 700);
}

TEST(WindowSettingsFile, RejectsForeignAndNewerFiles) {
    const orvane::WindowSettings defaults;
    struct Bad {
        const char* name;
        std::vector<uint8_t> bytes;
    } bad[] = {
        {"version 4", Ints("ZWS", {4, 0, 1, 1, 1, 1, 1, 2, 3, 4, 5})},
        {"version -1", Ints("ZWS", {-1, 0, 1, 1, 1, 1, 1, 2, 3, 4, 5})},
        {"tag ZWT", Ints("ZWT", {3, 0, 1, 1, 1, 1, 1, 2, 3, 4, 5})},
        {"tag zws", Ints("zws", {3, 0, 1, 1, 1, 1, 1, 2, 3, 4, 5})},
        {"no terminator", {'Z', 'W', 'S'}},
    };
    for (auto& b : bad) {
        orvane::WindowSettings s;
        EXPECT_FALSE(s.Decode(b.bytes)) << b.name;
        // Comparing the encoded bytes checks all the stored fields at once: a refused header must
        // leave the defaults alone.
        EXPECT_EQ(s.Encode(), defaults.Encode()) << b.name;
    }
    // A short file keeps what was read before the end.
    orvane::WindowSettings s;
    // Decode fails here with two fields already changed, so false does not mean the object is
    // untouched.
    EXPECT_FALSE(s.Decode(Ints("ZWS", {3, 0, 7})));
    EXPECT_FALSE(s.keepDesktopMode);
    EXPECT_EQ(s.presentationMode, 7);
}

// A wrong version and a missing value both fail; 0x101 turns hiding on through its low byte 01.
TEST(CursorSettingsFile, OnlyVersionZeroCounts) {
    orvane::CursorState c;
    EXPECT_FALSE(c.Decode(Ints("ZMC", {1, 1})));
    EXPECT_FALSE(c.autoHide);
    EXPECT_FALSE(c.Decode(Ints("ZMC", {0})));
    EXPECT_TRUE(c.Decode(Ints("ZMC", {0, 0x101})));
    EXPECT_TRUE(c.autoHide);
    EXPECT_TRUE(c.Decode(Ints("ZMC", {0, 0x100})));  // only the low byte counts
    EXPECT_FALSE(c.autoHide);
    c.autoHide = true;
    EXPECT_EQ(c.Encode(), (std::vector<uint8_t>{'Z', 'M', 'C', 0, 0, 0, 0, 0, 1, 0, 0, 0}));
}

// The sign picks the counter: 360 then -100 is three notches forward with -100 left over, and -60,
// -60, -61 is one back with -61 left.
TEST(MouseWheel, WholeNotchesOfOneHundredTwenty) {
    struct Case {
        std::vector<int> deltas;
        int forward, back, remainder;
    } cases[] = {
        {{60, 60}, 1, 0, 0}, {{-240}, 0, 2, 0}, {{119}, 0, 0, 119}, {{360, -100}, 3, 0, -100}, {{-60, -60, -61}, 0, 1, -61},
    };
    for (auto& c : cases) {
        orvane::CMouseWheel w;
        // The remainder belongs to the caller and runs across the Add calls; Reset clears only the
        // two counters.
        int rem = 0;
        for (int d : c.deltas) w.Add(d, rem);
        EXPECT_EQ(w.GetForward(), c.forward);
        EXPECT_EQ(w.GetBack(), c.back);
        EXPECT_EQ(rem, c.remainder);
        EXPECT_EQ(w.Reset(), 0);
        EXPECT_EQ(w.GetForward() + w.GetBack(), 0);
    }
}

}  // namespace
