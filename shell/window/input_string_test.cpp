// IME text input on the headless back end.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ime/ime.h"
#include "platform/window/headless.h"
#include "shell/window/main_window.h"

namespace hl = platform::win::headless;
namespace ih = platform::ime::headless;

namespace {

// Gives each test a fresh main window on the headless window and input method back ends, with the
// service reached through the window as a client would.
class InputStringTest : public ::testing::Test {
protected:
    void SetUp() override {
        hl::Reset();
        ih::Reset();
        win = std::make_unique<orvane::CMainWindow>();
        ASSERT_TRUE(win->CreateMainWindow(orvane::MainWindowParams{}));
        win->PumpMessages();
        in = static_cast<IInputString*>(win->GetService(IID_InputString));
        ASSERT_TRUE(in);
    }
    void TearDown() override {
        // The window goes first, while the back ends it uses still have their state.
        win.reset();
        hl::Reset();
        ih::Reset();
    }
    // A fatal failure here leaves only this helper; the test body goes on.
    void Script(const std::string& s) {
        std::string err;
        ASSERT_TRUE(hl::AddScript(s, &err)) << err;
    }
    // Pumps once per millisecond of the headless clock and relies on Sleep to move it. The pass
    // after the loop handles events due exactly at t.
    void RunUntil(uint64_t t) {
        while (hl::Now() < t) {
            win->PumpMessages();
            platform::win::Sleep(1);
        }
        win->PumpMessages();
    }
    std::unique_ptr<orvane::CMainWindow> win;
    IInputString* in = nullptr;
};

TEST_F(InputStringTest, CollectsCp932WhileOnAndNeverTheBackspace) {
    in->Begin();
    // Script text is UTF-8 (the literals of this file are CP932): にほ, にほん, 日本, ｱ.
    Script("at 1 text abc\nat 2 key down Backspace\n"
           "at 3 ime compose \xE3\x81\xAB\xE3\x81\xBB\nat 4 ime compose \xE3\x81\xAB\xE3\x81\xBB\xE3\x82\x93\n"
           "at 5 ime commit \xE6\x97\xA5\xE6\x9C\xAC\nat 6 text \xEF\xBD\xB1\n");
    RunUntil(3);
    EXPECT_STREQ(in->GetResultString(), "abc");
    // The composition is still open at 3, so its text is not in the result yet.
    EXPECT_TRUE(in->IsComposing());
    RunUntil(6);
    EXPECT_FALSE(in->IsComposing());
    // The committed text and the half-width letter follow abc in order, and nothing of the two
    // compositions remains.
    EXPECT_STREQ(in->GetResultString(), "abc日本ｱ");  // literals are CP932 bytes
    in->End();
    // Arrives after End, so it must not be added, while the result collected before stays
    // readable.
    Script("at 7 text zz");
    RunUntil(7);
    EXPECT_STREQ(in->GetResultString(), "abc日本ｱ");
    // Begin again: what was collected is gone.
    in->Begin();
    EXPECT_STREQ(in->GetResultString(), "");
}

// Uses the default scale of 1 first, where picture and client coordinates are equal, then changes
// the scale twice.
TEST_F(InputStringTest, PositionAndFontFollowThePictureScale) {
    in->SetPos(100, 50);
    EXPECT_EQ(ih::Last().x, 100);
    EXPECT_EQ(ih::Last().y, 50);
    in->SetFont(24, "ＭＳ ゴシック", 400);
    EXPECT_EQ(ih::Last().font.height, -24);
    EXPECT_EQ(ih::Last().font.charset, 128);
    EXPECT_EQ(ih::Last().font.weight, 400);

    auto& s = win->InputString();
    s.UpdateScale(0, 0, 1.28f, 1.28f);  // re-applies both
    EXPECT_EQ(ih::Last().x, 128);
    EXPECT_EQ(ih::Last().y, 64);
    EXPECT_EQ(ih::Last().font.height, -30);  // -24 x 1.28 = -30.72, truncated
    // Starts from the original values, not the scaled ones: -24 * 1.5 = -36, 100 * 1.5 + 10 = 160
    // and 50 * 1.5 + 20 = 95.
    s.UpdateScale(10, 20, 1.5f, 1.5f);
    EXPECT_EQ(ih::Last().font.height, -36);
    EXPECT_EQ(ih::Last().x, 160);
    EXPECT_EQ(ih::Last().y, 95);
    // A face longer than the platform's 32-byte field is cut.
    in->SetFont(12, std::string(40, 'f').c_str(), 700);
    EXPECT_EQ(ih::Last().font.face.size(), 31u);
}

TEST_F(InputStringTest, OpenCloseAndCandidates) {
    in->OpenIME();
    EXPECT_TRUE(ih::Last().open);
    in->CloseIME();
    EXPECT_FALSE(ih::Last().open);
    // An empty list counts as failure, and even index 0 is then out of range.
    EXPECT_FALSE(in->ReadCandidateList());
    EXPECT_EQ(in->GetCandidateCount(), 0);
    EXPECT_EQ(in->GetCandidate(0), nullptr);
    ih::SetCandidates({"日本", "二本"});
    EXPECT_TRUE(in->ReadCandidateList());
    EXPECT_EQ(in->GetCandidateCount(), 2);
    EXPECT_STREQ(in->GetCandidate(1), "二本");
    // The index equal to the count is the first invalid one and gives null.
    EXPECT_EQ(in->GetCandidate(2), nullptr);
}

}  // namespace
