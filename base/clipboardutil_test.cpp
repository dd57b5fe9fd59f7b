/*
 * Runs the one-call copy, then the single steps, reading the text back after each and checking
 * that a step is refused while the one before it has not run.
 */
#include "base/clipboardutil.h"

#include <gtest/gtest.h>

namespace base {

namespace {

TEST(Clipboard, TextRoundTripHeadless) {
    ASSERT_TRUE(CClipboard::CopyText("表ソ\n%s 100%"));
    std::string t;
    ASSERT_TRUE(CClipboard::GetText(&t));
    EXPECT_EQ(t, "表ソ\n%s 100%");

    CClipboard c;
    EXPECT_FALSE(c.SetText("x"));  // not opened
    EXPECT_FALSE(c.Open());        // no owner yet
    ASSERT_TRUE(c.CreateOwnerWindow(nullptr));
    ASSERT_TRUE(c.Open());
    EXPECT_TRUE(c.SetText("second"));
    c.Close();
    EXPECT_FALSE(c.IsOpen());
    ASSERT_TRUE(CClipboard::GetText(&t));
    EXPECT_EQ(t, "second");
}

}  // namespace

}  // namespace base
