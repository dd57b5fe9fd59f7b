// The log viewer's window on the headless back end: the frame with a tab per
// page, pages drawn from glyph masks, the drag selection and its copy, the
// popup's commands, and closing and opening again.
#include <gtest/gtest.h>

#include <string>

#include "debugger/logviewer/output_log.h"
#include "platform/clipboard/clipboard.h"
#include "platform/dialogs/dialogs.h"
#include "platform/folders.h"
#include "platform/settingsstore.h"
#include "platform/window/headless.h"
#include "tests/support/responder_access.h"
#include "tests/support/temp_game.h"

namespace pw = platform::win;
namespace hl = platform::win::headless;

namespace {

void Pump() {
    for (int round = 0; round < 3; ++round) {
        pw::Msg m;
        for (int i = 0; i < 10000 && pw::PeekMessage(m); ++i) {
            if (m.message == pw::WM_QUIT) continue;
            pw::TranslateMessage(m);
            pw::DispatchMessage(m);
        }
        hl::Advance(20);
    }
}

uint32_t PixelAt(dplogviewer::CLogWnd& page, int x, int y) {
    const uint8_t* p = page.Surface().GetPixelAddress(x, y);
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

bool CellHasInk(dplogviewer::CLogWnd& page, int x0, int y0, int w) {
    for (int y = y0; y < y0 + 14; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (PixelAt(page, x, y) == 0) return true;
    return false;
}

class LogWindow : public ::testing::Test {
protected:
    void SetUp() override { hl::Reset(); }
    void TearDown() override { hl::Reset(); }
    TempGameFolder game;
};

TEST_F(LogWindow, FrameTabsDrawingSelectionAndCopy) {
    dplogviewer::COutputLog log(nullptr);
    log.OutputDefault("line one\nline two\nthird line");
    ASSERT_EQ(log.CreatePage("mine"), 1);
    log.Output(1, "other page");
    ASSERT_TRUE(log.Open());
    ASSERT_TRUE(pw::IsWindow(log.Handle()));
    EXPECT_EQ(pw::GetWindowText(log.Handle()), "DPLogViewer - VelqRun");
    ASSERT_EQ(log.Tabs().Tabs().size(), 2u);
    EXPECT_EQ(log.Tabs().Selected(), 0);
    dplogviewer::CLogWnd& page = *log.Page(0);
    ASSERT_NE(page.Handle(), nullptr);
    EXPECT_EQ(pw::GetClassName(page.Handle()).rfind("DPLogViewer_TextChildWnd", 0), 0u);
    Pump();
    EXPECT_FALSE(page.DrawPending());
    // "l" at the margin is inked, the blank after "line" is not; the line gap is white.
    EXPECT_TRUE(CellHasInk(page, 4, 0, 7));
    EXPECT_FALSE(CellHasInk(page, 4 + 4 * 7, 0, 7));
    EXPECT_EQ(PixelAt(page, 10, 14), 0xFFFFFFu);
    // What the screen shows is the page's surface.
    uint32_t rgb = 1;
    ASSERT_TRUE(hl::ReadPixel(page.Handle(), {200, 100}, &rgb));
    EXPECT_EQ(rgb, 0xFFFFFFu);

    // Appends while the window is open wait for the pump's timer; many of them, one drawing.
    log.OutputDefault("\nfourth");
    for (int i = 0; i < 100; ++i) log.OutputDefault("");
    EXPECT_TRUE(page.LayoutPending());
    EXPECT_FALSE(CellHasInk(page, 4, 48, 7));
    Pump();
    EXPECT_FALSE(page.LayoutPending());
    EXPECT_FALSE(page.DrawPending());
    EXPECT_TRUE(CellHasInk(page, 4, 48, 7));

    // A drag from the middle of the first line down into the third.
    ASSERT_TRUE(hl::MouseButton(page.Handle(), {4 + 7 * 5 + 2, 5}, 1, true));
    ASSERT_TRUE(hl::MouseMoveTo(page.Handle(), {20, 37}));
    ASSERT_TRUE(hl::MouseButton(page.Handle(), {20, 37}, 1, false));
    Pump();
    EXPECT_EQ(page.SelectedText(), "one\r\nline two\r\nth");
    EXPECT_EQ(PixelAt(page, 4, 16 + 13), 0xFFC8C8u);  // a selected cell's background
    const uint64_t t = hl::Now();
    std::string err;
    ASSERT_TRUE(hl::AddScript("at " + std::to_string(t) + " key down ctrl\nat " + std::to_string(t) +
                                  " key down c\nat " + std::to_string(t + 1) + " key up c\nat " +
                                  std::to_string(t + 1) + " key up ctrl\n",
                              &err))
        << err;
    Pump();
    std::string clip;
    ASSERT_TRUE(platform::GetClipboardText(&clip));
    EXPECT_EQ(clip, "one\r\nline two\r\nth");

    // A click alone selects nothing: the popup's copy then takes every line.
    ASSERT_TRUE(hl::Click(page.Handle(), {30, 5}));
    Pump();
    EXPECT_EQ(page.SelectedText(), "");
    pw::SendMessage(page.Handle(), pw::WM_COMMAND, dplogviewer::CLogWnd::kCommandCopy, 0);
    ASSERT_TRUE(platform::GetClipboardText(&clip));
    EXPECT_EQ(clip, "line one\r\nline two\r\nthird line\r\nfourth\r\n");
    // The right button opens the popup; its first item, clicked, copies.
    platform::SetClipboardText("before");
    ASSERT_TRUE(hl::Click(page.Handle(), {30, 5}, 3));
    Pump();
    EXPECT_TRUE(platform::menu::IsMenuOpen(log.Handle()) || platform::menu::IsMenuOpen(page.Handle()));
    ASSERT_TRUE(hl::Click(page.Handle(), {45, 14}));  // on the first item, just below the cursor
    Pump();
    ASSERT_TRUE(platform::GetClipboardText(&clip));
    EXPECT_EQ(clip, "line one\r\nline two\r\nthird line\r\nfourth\r\n");
    platform::menu::CloseMenus(log.Handle());

    // Another tab shows its own page.
    const int w0 = log.Tabs().Tabs()[0].captionWidth + 4;
    ASSERT_TRUE(hl::Click(log.Tabs().Handle(), {2 + w0 + 3, 8}));
    Pump();
    EXPECT_EQ(log.Tabs().Selected(), 1);
    EXPECT_TRUE(pw::IsWindowVisible(log.Page(1)->Handle()));
    EXPECT_FALSE(pw::IsWindowVisible(page.Handle()));

    // Save as: the dialog offers no name, so a bare "save" leaves it open and
    // it closes unanswered; nothing is written and the current folder stays.
    {
        ResponderScope responder;
        responder.Answer(platform::kSaveFileSave);
        const std::string cwd = platform::CurrentFolder();
        pw::SendMessage(log.Handle(), pw::WM_COMMAND, dplogviewer::kCommandSaveAs, 0);
        EXPECT_EQ(platform::CurrentFolder(), cwd);
        bool shown = false;
        for (const auto& r : responder.Records()) shown |= r.dialogId == platform::kSaveFileDialogId;
        EXPECT_TRUE(shown);
        EXPECT_TRUE(responder.BoxTexts().empty());
    }

    // Closing keeps the texts; opening again makes the windows anew, first tab selected.
    pw::SendMessage(log.Handle(), pw::WM_COMMAND, dplogviewer::kCommandClose, 0);
    EXPECT_FALSE(pw::IsWindow(log.Handle()));
    EXPECT_EQ(page.Handle(), nullptr);
    log.Output(0, "\nwhile closed");
    const int late = log.CreatePage("late");
    EXPECT_EQ(late, 2);
    platform::settings::Value v;
    ASSERT_TRUE(platform::settings::Read(platform::settings::Scope::User, dplogviewer::kSettingsKey, "WindowWidth", &v));
    ASSERT_TRUE(log.Open());
    EXPECT_EQ(log.Tabs().Tabs().size(), 3u);
    EXPECT_EQ(log.Tabs().Selected(), 0);
    Pump();
    EXPECT_EQ(page.Line(page.LineCount() - 1), "while closed");
    EXPECT_TRUE(CellHasInk(page, 4, 0, 7));
    // The popup's clear empties the lines and blanks the page.
    pw::SendMessage(page.Handle(), pw::WM_COMMAND, dplogviewer::CLogWnd::kCommandClear, 0);
    Pump();
    EXPECT_EQ(page.LineCount(), 0u);
    EXPECT_FALSE(CellHasInk(page, 4, 0, 7));
    log.Close();
}

TEST(LogSelection, TheSevenRules) {
    using S = dplogviewer::CLogWnd::Selection;
    // A cell at (x 20, y 16) of 7 x 14: right 27, bottom 30, p 25.
    struct Case {
        const char* what;
        S s;
        bool selected;
    } cases[] = {
        {"rows strictly between, downwards", {0, 5, 0, 40}, true},
        {"rows strictly between, upwards", {0, 40, 0, 5}, true},
        {"dragged rightwards over the cell", {25, 20, 27, 20}, true},
        {"rightwards, starting past 0.8 of it", {26, 20, 40, 20}, false},
        {"dragged leftwards over the cell", {27, 20, 25, 20}, true},
        {"anchor on the row, dragging down", {25, 20, 0, 40}, true},
        {"anchor past 0.8, dragging down", {26, 20, 0, 40}, false},
        {"anchor on the row, dragging up", {27, 20, 0, 5}, true},
        {"end on the row, from above", {0, 5, 27, 20}, true},
        {"end on the row, from above, short", {0, 5, 26, 20}, false},
        {"end on the row, from below", {0, 40, 25, 20}, true},
        {"a click alone", {22, 20, 22, 20}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(dplogviewer::CLogWnd::CellSelected(c.s, 20, 16, 7, 14), c.selected) << c.what;
}

TEST_F(LogWindow, GlyphsAreMadeOncePerCharacter) {
    dplogviewer::CLogWnd page("");
    auto& cache = page.Glyphs();
    dplogviewer::CSurface* a = cache.GetGlyph("a", 14);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache.GetGlyph("a", 14), a);
    ASSERT_NE(cache.GetGlyph("日", 14), nullptr);
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_EQ(a->GetAMapPitch(), 16);  // 14 rounded up to 8
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a->GetAMapAddress(0, 0)) % 8, 0u);
    bool ink = false;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 7; ++x) ink |= *a->GetAMapAddress(x, y) != 0;
    EXPECT_TRUE(ink);
}

}  // namespace
