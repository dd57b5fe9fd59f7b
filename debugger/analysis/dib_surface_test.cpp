/*
 * Checks the pitch rounding, the create-once rule and the font record on surfaces made without a
 * window; the font test skips itself where the face is not available.
 */
#include "debugger/analysis/dib_surface.h"

#include <gtest/gtest.h>

namespace dpanalysis {
namespace {

TEST(DIBSurface, PitchRoundsUpToSixteen) {
    struct Case {
        int width, pitch, headerWidth;
    };
    // Width 6 needs 18 bytes, rounded up to 32, and 32 / 3 gives a header width of 10. Width 16
    // needs 48, already a multiple of 16.
    for (const Case c : {Case{1, 16, 5}, Case{6, 32, 10}, Case{11, 48, 16}, Case{16, 48, 16}}) {
        CDIBSurface s;
        ASSERT_TRUE(s.Create(nullptr, c.width, 3));
        EXPECT_EQ(s.GetPitch(), c.pitch) << c.width;
        EXPECT_EQ(s.HeaderWidth(), c.headerWidth);
        EXPECT_EQ(s.GetBitsPerPixel(), 24);
        // Two pixels to the right add 6 bytes and one row down adds one pitch, so this also pins
        // the top-down row order.
        EXPECT_EQ(s.GetPixelAddress(2, 1) - s.GetPixelAddress(0, 0), 6 + c.pitch);
    }
}

TEST(DIBSurface, CreateKeepsTheFirstSizeUntilFreed) {
    CDIBSurface s;
    ASSERT_TRUE(s.Create(nullptr, 4, 4));
    EXPECT_TRUE(s.Create(nullptr, 40, 40));
    EXPECT_EQ(s.GetWidth(), 4);
    EXPECT_EQ(s.AddRef(), 1);
    EXPECT_EQ(s.Release(), 0);
    EXPECT_EQ(s.GetPixelAddress(0, 0), nullptr);
    EXPECT_EQ(s.GetBitsPerPixel(), 0);
    EXPECT_FALSE(s.HasPixel());
    EXPECT_FALSE(s.HasAMap());
    EXPECT_EQ(s.GetAMapAddress(0, 0), nullptr);
    ASSERT_TRUE(s.Create(nullptr, 40, 40));
    EXPECT_EQ(s.GetWidth(), 40);
    s.Free();
    EXPECT_FALSE(s.Create(nullptr, 0, 5));
    EXPECT_FALSE(s.Create(nullptr, CDIBSurface::kMaxSide + 1, 5));
}

TEST(FontHolder, MakesTheFontFromTheRecord) {
    FontHolder h;
    EXPECT_EQ(h.size, 16);
    EXPECT_EQ(h.weight, 400);
    EXPECT_EQ(h.faceName, "ＭＳ ゴシック");
    h.size = 20;
    h.underline = true;
    if (!h.Create()) GTEST_SKIP() << "no Gothic face on this machine";
    ASSERT_TRUE(h.font);
    EXPECT_EQ(h.font->size, 20);
    EXPECT_TRUE(h.font->underline);
    // Size 0 is refused after a font was made, which shows that a failure does not keep the old
    // one.
    h.size = 0;
    EXPECT_FALSE(h.Create());
    EXPECT_FALSE(h.font) << "the old font is dropped first";
}

}  // namespace
}  // namespace dpanalysis
