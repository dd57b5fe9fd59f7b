// The display-mode choice of each method, as tables.
#include <gtest/gtest.h>

#include "shell/window/display_modes.h"

namespace {

using orvane::DisplayMode;

// Each row gives a mode list, a view size and a desktop depth. The modes in spec grow in size, and
// 800 x 600 appears at both depths, so in those rows the depth alone decides. At 32 the 16-bit
// entry is too shallow; at 16 it comes first, and the 32-bit twin is deeper, so it cannot replace
// it.
TEST(DisplayModes, ListedModeChoice) {
    const std::vector<DisplayMode> spec = {{640, 480, 32}, {800, 600, 16}, {800, 600, 32}, {1024, 768, 32}};
    struct Case {
        const char* what;
        std::vector<DisplayMode> modes;
        int w, h, depth;
        bool found;
        DisplayMode want;
    } cases[] = {
        {"the smallest that holds the view at the desktop's depth", spec, 800, 600, 32, true, {800, 600, 32}},
        {"a deeper mode than the desktop is fine", {{1024, 768, 32}, {800, 600, 32}}, 800, 600, 16, true, {800, 600, 32}},
        {"at 16 bits the 16-bit mode of that size", spec, 800, 600, 16, true, {800, 600, 16}},
        {"only 16-bit modes at a 32-bit desktop", {{800, 600, 16}, {1024, 768, 16}}, 800, 600, 32, false, {}},
        {"nothing large enough", spec, 1280, 1024, 32, false, {}},
        // Each of width, height and depth must be no larger than the best so far.
        {"a wider but lower mode does not replace a narrower one",
         {{1024, 600, 32}, {800, 768, 32}}, 800, 600, 32, true, {1024, 600, 32}},
        {"an odd view size", spec, 801, 601, 32, true, {1024, 768, 32}},
        {"an empty list", {}, 640, 480, 32, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayMode got;
        EXPECT_EQ(orvane::ChooseListedMode(c.modes, c.w, c.h, c.depth, &got), c.found);
        // The mode in got is compared only on success; what a failed choice leaves there is not
        // pinned down.
        if (c.found) {
            EXPECT_EQ(got, c.want);
        }
    }
}

// A mode needs both sides at the minimum: 640 x 400 fails on height and 600 x 800 on width. The
// second 640 x 480 x 32 is a twin, while the 16-bit one differs in depth and stays. Comparing
// vectors also checks that the input order survives.
TEST(DisplayModes, ListFilterDropsSmallModesAndTwins) {
    const std::vector<DisplayMode> in = {{320, 240, 32}, {640, 480, 32}, {800, 600, 32}, {640, 480, 32},
                                         {640, 400, 32}, {640, 480, 16}, {600, 800, 32}};
    EXPECT_EQ(orvane::FilterModeList(in),
              (std::vector<DisplayMode>{{640, 480, 32}, {800, 600, 32}, {640, 480, 16}}));
}

// No depth goes in and none comes out, so the two 1024 x 768 entries can only show that the size
// is right.
TEST(DisplayModes, DisplaySettingsChoice) {
    struct Case {
        const char* what;
        std::vector<DisplayMode> modes;
        int w, h;
        bool found;
        int ww, wh;
    } cases[] = {
        {"the smallest size that holds the view", {{1280, 1024, 32}, {800, 600, 32}, {1024, 768, 32}}, 800, 600, true,
         800, 600},
        // Both sides must be strictly smaller than the best so far.
        {"a narrower but taller mode does not win", {{1280, 720, 32}, {1024, 768, 32}}, 640, 480, true, 1280, 720},
        {"equal sizes keep the first", {{1024, 768, 16}, {1024, 768, 32}}, 800, 600, true, 1024, 768},
        {"nothing holds the view", {{640, 480, 32}}, 800, 600, false, 0, 0},
        {"sizes from 9999 up are never chosen", {{9999, 9999, 32}}, 800, 600, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A row that expects false checks the return value alone, so its 0, 0 is just filler.
        int w = 0, h = 0;
        EXPECT_EQ(orvane::ChooseDisplaySettingsMode(c.modes, c.w, c.h, &w, &h), c.found);
        if (c.found) {
            EXPECT_EQ(w, c.ww);
            EXPECT_EQ(h, c.wh);
        }
    }
}

}  // namespace
