// The debugger window kit in its three copies, on the headless back end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "debugger/kit/flavours.h"
#include "platform/settingsstore.h"
#include "platform/window/gdi.h"
#include "platform/window/headless.h"
#include "tests/support/temp_game.h"

namespace pw = platform::win;
namespace hl = platform::win::headless;

namespace {

// Delivers what is queued, at most 10000 messages, so a window that keeps producing them cannot
// hang the test. WM_QUIT is dropped, so a test that wants to see it must read the queue itself.
void Drain() {
    pw::Msg m;
    for (int i = 0; i < 10000 && pw::PeekMessage(m); ++i) {
        if (m.message == pw::WM_QUIT) continue;
        pw::DispatchMessage(m);
    }
}

// A top-level window of a copy, recording which handlers ran.
template <class Base>
struct Probe : Base {
    // Handlers in the order they ran; CheckDispatch compares the whole list, so an extra call
    // fails as well as a missing one.
    std::vector<std::string> heard;
    using LR = dbgkit::LResult;
    LR OnSetFocus(dbgkit::HWND, dbgkit::WParam, dbgkit::LParam) override { return heard.push_back("setfocus"), 0; }
    // The answers 7, 8 and 9 differ, so the result of SendMessage alone tells which handler took a
    // message.
    LR OnUserMessage(dbgkit::HWND, uint32_t m, dbgkit::WParam, dbgkit::LParam) override {
        return heard.push_back("user " + std::to_string(m)), 7;
    }
    LR OnPrivateMessage(dbgkit::HWND, dbgkit::WParam, dbgkit::LParam) override { return heard.push_back("7fff"), 8; }
    LR OnMouseWheel(dbgkit::HWND, dbgkit::WParam, dbgkit::LParam) override { return heard.push_back("wheel"), 9; }
    // Replaces the default that posts WM_QUIT, so destroying a probe leaves no quit message
    // behind.
    LR OnDestroy(dbgkit::HWND, dbgkit::WParam, dbgkit::LParam) override { return heard.push_back("destroy"), 0; }
    bool Make(const char* cls) {
        this->className = cls;
        this->title = cls;
        this->width = 200;
        this->height = 150;
        return this->Create(nullptr);
    }
};

class KitTest : public ::testing::Test {
protected:
    // Reset on both sides, so that a test neither inherits headless state nor leaves it to the
    // next.
    void SetUp() override { hl::Reset(); }
    void TearDown() override { hl::Reset(); }
};

// Which handlers fall to DefWindowProc by default, copy by copy, as each
// tool's base lists them.
TEST_F(KitTest, DefaultsOfTheThreeCopies) {
    using namespace dbgkit;
    // The slots are spelled out again rather than taken from the flavour constants, so a change to
    // a mask shows up here.
    const std::vector<Slot> analysisDef = {kOnInitMenu, kOnActivate, kOnNcHitTest, kOnGetMinMaxInfo, kOnSysCommand,
                                           kOnKeyDown, kOnKeyUp, kOnLButtonDown, kOnLButtonUp, kOnRButtonDown,
                                           kOnRButtonUp, kOnMove, kOnVScroll, kOnHScroll, kOnLButtonDblClk, kOnNotify,
                                           kOnSetFocus, kOnKillFocus, kOnDrawItem};
    const std::vector<Slot> answerZeroEverywhereElse = {kOnMouseMove, kOnNcMouseMove, kOnMouseWheel, kOnSize,
                                                        kOnCommand, kOnDisplayChange, kOnTimer, kOnPrivateMessage,
                                                        kOnDropFiles, kOnContextMenu};
    for (Slot s : analysisDef) {
        EXPECT_TRUE(kAnalysisWindow.defWindowProcSlots & SlotBit(s)) << s;
        EXPECT_TRUE(kVariableWindow.defWindowProcSlots & SlotBit(s)) << s;
        // The log viewer's mask is the source debugger's with the focus bit taken out, so that
        // slot alone is expected to be clear.
        EXPECT_EQ(bool(kLogViewerWindow.defWindowProcSlots & SlotBit(s)), s != kOnSetFocus) << s;
    }
    for (Slot s : answerZeroEverywhereElse) {
        EXPECT_FALSE(kAnalysisWindow.defWindowProcSlots & SlotBit(s)) << s;
        EXPECT_TRUE(kVariableWindow.defWindowProcSlots & SlotBit(s)) << s;  // the variable watch passes them on
        EXPECT_FALSE(kLogViewerWindow.defWindowProcSlots & SlotBit(s)) << s;
    }
    // These four are in no mask because their defaults do work of their own: for instance, close
    // destroys the window, paint validates it and destroy posts WM_QUIT.
    for (Slot s : {kOnCreate, kOnPaint, kOnClose, kOnDestroy})
        for (const WindowFlavour* f : {&kAnalysisWindow, &kVariableWindow, &kLogViewerWindow})
            EXPECT_FALSE(f->defWindowProcSlots & SlotBit(s)) << s;
    EXPECT_TRUE(kAnalysisWindow.dispatchSetFocus);
    EXPECT_FALSE(kVariableWindow.dispatchSetFocus);
    EXPECT_FALSE(kLogViewerWindow.dispatchSetFocus);
    EXPECT_FALSE(kAnalysisWindow.hasRect);
    EXPECT_TRUE(kVariableWindow.hasRect && kLogViewerWindow.hasRect);
}

template <class Base>
void CheckDispatch(bool setFocusDispatched, bool hasRect) {
    // Must outlive its window, which calls back into it until it is destroyed.
    Probe<Base> p;
    ASSERT_TRUE(p.Make("KitProbe"));
    pw::WindowHandle w = p.Handle();
    // 0x0400 and 0x7FFE are the two ends of the user range; 0x7FFF has a handler of its own and
    // 0x8000 lies past both, so it gets 0.
    EXPECT_EQ(pw::SendMessage(w, 0x0400, 0, 0), 7);
    EXPECT_EQ(pw::SendMessage(w, 0x7FFE, 0, 0), 7);
    EXPECT_EQ(pw::SendMessage(w, 0x7FFF, 0, 0), 8);
    EXPECT_EQ(pw::SendMessage(w, 0x8000, 0, 0), 0);
    EXPECT_EQ(pw::SendMessage(w, 0xC123, 0, 0), 0);  // no wheel message set
    // The wheel message is a value held by the object, not a constant, and the same number reaches
    // OnMouseWheel once it is set.
    p.wheelMessage = 0xC123;
    EXPECT_EQ(pw::SendMessage(w, 0xC123, 0, 0), 9);
    // Sent to every copy; whether it was heard shows only in the list compared below.
    pw::SendMessage(w, pw::WM_SETFOCUS, 0, 0);
    EXPECT_EQ(p.GetRect() != nullptr, hasRect);
    EXPECT_EQ(p.GetHandle(), static_cast<void*>(w));
    // No override of close: the window is destroyed.
    pw::SendMessage(w, pw::WM_CLOSE, 0, 0);
    EXPECT_FALSE(pw::IsWindow(w));
    // The numbers are decimal: 1024 is 0x0400 and 32766 is 0x7FFE. The two messages answered with
    // 0 above leave no entry.
    std::vector<std::string> want = {"user 1024", "user 32766", "7fff", "wheel"};
    if (setFocusDispatched) want.push_back("setfocus");
    want.push_back("destroy");
    EXPECT_EQ(p.heard, want);
    // A second Create unregisters the first registration and registers again.
    ASSERT_TRUE(p.Make("KitProbe"));
    EXPECT_TRUE(p.classRegistered);
    pw::DestroyWindow(p.Handle());
    pw::UnregisterClass("KitProbe");
}

TEST_F(KitTest, DispatchOfEachCopy) {
    // The arguments repeat the flavour's dispatchSetFocus and hasRect, this time checked through
    // real windows.
    CheckDispatch<dpanalysis::CWindow>(true, false);
    CheckDispatch<dpvariable::CWindow>(false, true);
    CheckDispatch<dplogviewer::CWindow>(false, true);
}

TEST_F(KitTest, DefaultDestroyPostsQuitAndPaintValidates) {
    // A plain window rather than a Probe, as it is the base's own OnDestroy that is tested.
    dplogviewer::CWindow wnd;
    wnd.className = "KitPlain";
    wnd.width = 100;
    wnd.height = 100;
    ASSERT_TRUE(wnd.Create(nullptr));
    pw::ShowWindow(wnd.Handle(), pw::SW_SHOW);
    // Lets the pending paint run, so that the update region can be checked afterwards.
    Drain();
    pw::Rect r;
    EXPECT_FALSE(pw::GetUpdateRect(wnd.Handle(), &r));  // the default paint validated it
    pw::DestroyWindow(wnd.Handle());
    // The queue is read by hand here, since Drain would throw away the very message looked for.
    bool quit = false;
    pw::Msg m;
    while (pw::PeekMessage(m)) quit |= m.message == pw::WM_QUIT;
    EXPECT_TRUE(quit);
    pw::UnregisterClass("KitPlain");
}

// A pane of N numbered lines, "int" a keyword, text after "//" a comment.
template <class Base>
struct Lines : Base {
    std::vector<std::string> lines;
    int GetLineCount() override { return int(lines.size()); }
    int DrawLine(pw::Dc dc, int line, int x, int y) override {
        this->DrawTokenLine(dc, x, y, lines[size_t(line)].c_str());
        // The width in columns, in which a tab or a two-byte character counts for more than one.
        return dbgkit::CountColumns(lines[size_t(line)].c_str());
    }
    // Compares a whole token; the drawing code splits "int3" into "int" and "3", so the first part
    // still matches.
    bool IsKeyword(const std::string& t) override { return t == "int"; }
    // Finds the line by address, so the pointer must lie inside one of the strings held here. That
    // works because DrawLine passes the string's own characters and not a copy. In "int3 x; // c"
    // the mark is at index 8, so everything from there on is comment.
    bool IsInComment(const char* c) override {
        for (const std::string& l : lines)
            if (c >= l.data() && c < l.data() + l.size()) {
                const size_t at = l.find("//");
                return at != std::string::npos && size_t(c - l.data()) >= at;
            }
        return false;
    }
};

// A host window that does not post WM_QUIT when destroyed, so a test can drop it, or a page made
// from it, and go on pumping messages.
struct Top : dplogviewer::CWindow {
    dbgkit::LResult OnDestroy(dbgkit::HWND, dbgkit::WParam, dbgkit::LParam) override { return 0; }
};

template <class Pane>
struct PaneFixture {
    Top top;
    Pane pane;
    // Builds a visible host with one pane filling it and delivers the first messages, so tests
    // start from a sized and painted pane.
    PaneFixture(int lines, int w, int h) {
        top.className = "KitTop";
        top.width = w;
        top.height = h;
        top.style = pw::WS_POPUP | pw::WS_VISIBLE;
        EXPECT_TRUE(top.Create(nullptr));
        // Filled before the pane exists, so its line count is right when the scroll range is set.
        for (int i = 0; i < lines; ++i) pane.lines.push_back("line " + std::to_string(i));
        EXPECT_TRUE(pane.Create(top.Handle(), nullptr));
        pw::MoveWindow(pane.Handle(), 0, 0, w, h, true);
        Drain();
    }
    // Destroying the host takes the pane's window with it, while both objects are still alive to
    // receive their last messages.
    ~PaneFixture() {
        pw::DestroyWindow(top.Handle());
        pw::UnregisterClass("KitTop");
    }
    int Pos() { return pw::GetScrollPos(pane.Handle(), pw::SB_VERT); }
};

TEST_F(KitTest, TextPaneScrollsAndDrawsTokens) {
    // The source debugger's pane has cells 16 high and a gap of 1, so a line takes 17 pixels.
    PaneFixture<Lines<dpanalysis::CTextChildWnd>> f(40, 300, 170);
    auto& p = f.pane;
    pw::ScrollInfo si;
    ASSERT_TRUE(pw::GetScrollInfo(p.Handle(), pw::SB_VERT, &si));
    // The range counts from 0, so 40 lines end at 39.
    EXPECT_EQ(si.max, 39);
    // Taken from the client height, which the pane's border and thick frame make smaller than the
    // 170 asked for.
    EXPECT_EQ(si.page, uint32_t(p.ClientHeight() / 17));
    // One wheel notch away from the user: three lines.
    pw::SendMessage(p.Handle(), pw::WM_MOUSEWHEEL, pw::MakeWParam(0, uint32_t(-120)), 0);
    EXPECT_EQ(f.Pos(), 3);
    pw::SendMessage(p.Handle(), pw::WM_MOUSEWHEEL, pw::MakeWParam(0, 120), 0);
    EXPECT_EQ(f.Pos(), 0);
    // SB_THUMBPOSITION changes nothing; paging past the end stops at the last page.
    pw::SendMessage(p.Handle(), pw::WM_VSCROLL, pw::SB_THUMBPOSITION, 0);
    EXPECT_EQ(f.Pos(), 0);
    for (int i = 0; i < 10; ++i) pw::SendMessage(p.Handle(), pw::WM_VSCROLL, pw::SB_PAGEDOWN, 0);
    // The last page still shows a full page: with 9 lines to a page the position ends at 31.
    EXPECT_EQ(f.Pos(), 40 - int(si.page));
    // Keywords are blue and comments green, in the back buffer.
    p.lines = {"int3 x; // c"};
    pw::SendMessage(p.Handle(), pw::WM_VSCROLL, pw::SB_TOP, 0);
    // With a single line left, drawing from any other position would show nothing of it.
    pw::SetScrollPos(p.Handle(), pw::SB_VERT, 0, true);
    // Draws straight into the back buffer, so the pixels can be read without waiting for a paint.
    p.DrawVisibleLines();
    // One matching pixel in the first row of text is enough, as a glyph covers only part of its
    // cell. The colour is passed as blue, green, red, the order of the bytes in the surface.
    auto hasColour = [&](int x0, int x1, uint8_t b, uint8_t g, uint8_t r) {
        for (int y = 0; y < 16; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* px = p.Surface().GetPixelAddress(x, y);
                if (px[0] == b && px[1] == g && px[2] == r) return true;
            }
        return false;
    };
    // Text starts at x 4 and a column is 8 wide: "int" covers 4 to 27, "3" covers 28 to 35, and
    // "//" at column 8 starts at 68.
    EXPECT_TRUE(hasColour(4, 4 + 24, 255, 0, 0));          // "int" before the digit, blue
    EXPECT_FALSE(hasColour(4 + 24, 4 + 32, 255, 0, 0));    // "3" not
    EXPECT_TRUE(hasColour(4 + 64, 4 + 96, 0, 128, 0));     // "// c" green
    // The rows below the last line are white.
    const uint8_t* below = p.Surface().GetPixelAddress(50, 60);
    EXPECT_EQ(below[0] + below[1] + below[2], 3 * 255);
}

TEST_F(KitTest, LogViewerPaneDrawsOnRedrawAndCopiesAtPaint) {
    PaneFixture<Lines<dplogviewer::CTextChildWnd>> f(5, 200, 100);
    auto& p = f.pane;
    EXPECT_EQ(p.cellHeight, 14);
    // Cell height 14 plus a gap of 2.
    EXPECT_EQ(p.LineHeight(), 16);
    EXPECT_EQ(p.Surface().GetBitsPerPixel(), 32);
    pw::ScrollInfo si;
    ASSERT_TRUE(pw::GetScrollInfo(p.Handle(), pw::SB_HORZ, &si));
    EXPECT_EQ(si.max, 81);  // GetMaxColumns + 1
    // Only the start of the class name is compared, since the pane may add to it.
    EXPECT_EQ(pw::GetClassName(p.Handle()).rfind("DPLogViewer_TextChildWnd", 0), 0u);
    // The same size again keeps the surface; a new one makes a new surface.
    const uint8_t* before = p.Surface().GetPixelAddress(0, 0);
    pw::SendMessage(p.Handle(), pw::WM_SIZE, 0, pw::MakeLParam(p.ClientWidth(), p.ClientHeight()));
    // The same pixel address means that the surface was not made again.
    EXPECT_EQ(p.Surface().GetPixelAddress(0, 0), before);
    // Sent by hand without moving the window: the pane takes its client size from the message, not
    // from the window.
    pw::SendMessage(p.Handle(), pw::WM_SIZE, 0, pw::MakeLParam(150, 80));
    EXPECT_EQ(p.ClientWidth(), 150);
}

TEST(KitColumns, CountColumnsAndBuildLines) {
    EXPECT_EQ(dbgkit::CountColumns("abcd\tx"), 9);   // the tab at column 4 goes to 8
    EXPECT_EQ(dbgkit::CountColumns("abcde\tx"), 9);  // at 5, to 8
    // The two-byte character takes two columns and x the third.
    EXPECT_EQ(dbgkit::CountColumns("\x82\xa0x"), 3);
    EXPECT_EQ(dbgkit::CountColumns("a\x82"), 2);  // a final lead byte stops at the terminator
    dbgkit::CTextMemory t;
    const char text[] = "a\r\nb\n";
    // The size includes the terminating zero, which the splitter needs to find the end.
    ASSERT_TRUE(t.Alloc(sizeof text));
    std::memcpy(t.GetBuffer(), text, sizeof text);
    ASSERT_TRUE(t.BuildLines());
    // The final LF starts one more line, which is empty.
    ASSERT_EQ(t.Lines().size(), 3u);
    EXPECT_STREQ(t.Lines()[0], "a");
    EXPECT_STREQ(t.Lines()[1], "b");
    EXPECT_STREQ(t.Lines()[2], "");
    // Splitting leaves the untouched text in Original, line ends included.
    EXPECT_EQ(std::memcmp(t.Original().GetBuffer(), text, sizeof text), 0);
    dbgkit::CTextMemory cut;  // a lone CR hides the rest of its line; a lead byte before the end
    const char text2[] = "ab\rhidden\nc\x82";
    ASSERT_TRUE(cut.Alloc(sizeof text2));
    std::memcpy(cut.GetBuffer(), text2, sizeof text2);
    ASSERT_TRUE(cut.BuildLines());
    ASSERT_EQ(cut.Lines().size(), 2u);
    EXPECT_STREQ(cut.Lines()[0], "ab");
    // The lead byte is the last before the terminator and must not take the zero as its second
    // half, or the line would run past the end.
    EXPECT_STREQ(cut.Lines()[1], "c\x82");
}

TEST(KitMemory, BlocksAndWriteFile) {
    dbgkit::CMemory m;
    // A size of 0 is refused and leaves no block.
    EXPECT_FALSE(m.Alloc(0));
    EXPECT_EQ(m.GetBuffer(), nullptr);
    ASSERT_TRUE(m.Alloc(4));
    std::memcpy(m.GetBuffer(), "abcd", 4);
    ASSERT_TRUE(m.Resize(6));
    EXPECT_EQ(std::memcmp(m.GetBuffer(), "abcd", 4), 0);
    EXPECT_EQ(m.Release(), 0);
    EXPECT_EQ(m.GetSize(), 6);  // never freed through Release
    dbgkit::CWriteFile w;
    ASSERT_TRUE(w.AppendString("0123456789"));
    // The buffer grows to what is needed plus 65536, here 10 + 65536. GetSize is therefore the
    // capacity, and Position tells how much has been written.
    EXPECT_EQ(w.GetSize(), 65546);
    EXPECT_EQ(w.Position(), 10);
    EXPECT_FALSE(w.AppendString(nullptr));
    w.Free();
    EXPECT_EQ(w.Position(), 0);
    TempGameFolder dir;
    // A missing file and an empty one both answer false, so a caller cannot tell them apart from
    // the result.
    EXPECT_FALSE(dbgkit::LoadWholeFile("missing.txt", m));
    dir.Put("empty.txt", "");
    EXPECT_FALSE(dbgkit::LoadWholeFile("empty.txt", m));
    dir.Put("some.txt", "xyz");
    ASSERT_TRUE(dbgkit::LoadWholeFile("some.txt", m));
    EXPECT_EQ(m.GetSize(), 3);
    ASSERT_TRUE(dbgkit::WriteWholeFile("copy.txt", m));
    EXPECT_EQ(dir.Get("copy.txt"), "xyz");
}

TEST_F(KitTest, TabWindowsOfTheCopies) {
    TempGameFolder dir;  // the settings store goes there
    dbgkit::CRegistryKey key;
    ASSERT_TRUE(key.Open("Software\\Velqsoft\\OrvaneIDE\\DPAnalysis"));
    // Stored before the tab window is made, because the width is read at creation.
    ASSERT_TRUE(key.WriteDword("TabWndWidth", 222));
    Top top;
    top.className = "KitTabTop";
    top.width = 640;
    top.height = 400;
    top.style = pw::WS_POPUP | pw::WS_VISIBLE;
    ASSERT_TRUE(top.Create(nullptr));
    dpanalysis::CTabWindow a;
    ASSERT_TRUE(a.Create(top.Handle(), nullptr));
    pw::Rect r;
    pw::GetWindowRect(a.Handle(), r);
    EXPECT_EQ(r.Width(), 222);  // "TabWndWidth" over the default 160
    dpvariable::CTabWindow v;
    ASSERT_TRUE(v.Create(top.Handle(), nullptr));
    pw::GetWindowRect(v.Handle(), r);
    // This copy has its own settings key, so the 222 stored for the source debugger does not reach
    // it.
    EXPECT_EQ(r.Width(), 600);
    EXPECT_EQ(v.rect.width, 600);
    dplogviewer::CTabWindow l;
    ASSERT_TRUE(l.Create(top.Handle(), nullptr));
    // Fixes the size so that the page area below can be computed.
    pw::MoveWindow(l.Handle(), 0, 0, 400, 300, true);
    Top p1, p2;
    for (Top* p : {&p1, &p2}) {
        p->className = "KitTabPage";
        p->style = pw::WS_CHILD | pw::WS_VISIBLE;
        p->parent = l.Handle();
        ASSERT_TRUE(p->Create(nullptr));
    }
    l.AddTab(p1.Handle(), "one");
    // The first tab is selected as soon as it is added; the second one does not take over.
    EXPECT_EQ(l.Selected(), 0);
    EXPECT_EQ(pw::GetFocus(), p1.Handle());  // the log viewer's copy focuses the page
    l.AddTab(p2.Handle(), "second");
    // A tab is its caption plus 4 pixels wide.
    const int w0 = l.Tabs()[0].captionWidth + 4;
    // Pressed on one tab and released on the other: the other is selected.
    EXPECT_EQ(l.HitTestTab(2 + w0 + 1, 5), 1);
    EXPECT_EQ(l.HitTestTab(2 + w0 + 1, 23), -1);
    // Only the release is sent: it alone selects, wherever the press was.
    pw::SendMessage(l.Handle(), pw::WM_LBUTTONUP, 0, pw::MakeLParam(2 + w0 + 1, 5));
    EXPECT_EQ(l.Selected(), 1);
    EXPECT_FALSE(pw::IsWindowVisible(p1.Handle()));
    pw::GetWindowRect(p2.Handle(), r);
    EXPECT_EQ(r.top, 23);
    // The page gets the client area under the strip, 277 of the 300 pixels.
    EXPECT_EQ(r.Height(), 300 - 23);
    // Takes the tab windows with it, and their width is saved as they go, so the value must be
    // read after this.
    pw::DestroyWindow(top.Handle());
    uint32_t width = 0;
    ASSERT_TRUE(key.ReadDword("TabWndWidth", &width));
    EXPECT_EQ(width, 222u);  // written back at destruction
    // Window classes outlive their windows, so they are removed by name.
    for (const char* c : {"KitTabTop", "KitTabPage", "DPAnalysis_TabWindow", "DPVariable_TabWindow",
                          "DPLogViewerTabWindow"})
        pw::UnregisterClass(c);
}

TEST_F(KitTest, SplitterClampsTheBar) {
    Top top;
    top.className = "KitSplitTop";
    top.width = 300;
    top.height = 100;
    top.style = pw::WS_POPUP | pw::WS_VISIBLE;
    ASSERT_TRUE(top.Create(nullptr));
    dpanalysis::CSplitWndLR s;
    s.width = 300;
    s.height = 100;
    ASSERT_TRUE(s.Create(top.Handle(), nullptr));
    EXPECT_EQ(pw::GetClassName(s.Handle()).rfind("DPAnalysis_SplitWndLRClass", 0), 0u);
    Top l, rr;
    for (Top* p : {&l, &rr}) {
        p->className = "KitSplitPane";
        p->style = pw::WS_CHILD | pw::WS_VISIBLE;
        p->parent = s.Handle();
        p->width = 50;
        p->height = 100;
        ASSERT_TRUE(p->Create(nullptr));
    }
    // Set only now, because the panes need the splitter's handle as their parent before they can
    // be created.
    s.left = l.Handle();
    s.right = rr.Handle();
    // Both calls ask for a position outside the bar's range; each time the squeezed pane keeps 4
    // pixels.
    s.MoveSplit(0);
    pw::Rect r;
    pw::GetWindowRect(l.Handle(), r);
    EXPECT_EQ(r.Width(), 4);
    s.MoveSplit(1000);
    pw::GetWindowRect(rr.Handle(), r);
    EXPECT_EQ(r.Width(), 4);
    pw::DestroyWindow(top.Handle());
    for (const char* c : {"KitSplitTop", "KitSplitPane"}) pw::UnregisterClass(c);
}

}  // namespace

namespace {

// The variable watch's pane: double clicks in its class, a client edge, no
// line gap, the range one past the widest line; its window fits the client
// size it asks for.
TEST_F(KitTest, VariableWatchPaneAndFittedFrame) {
    PaneFixture<Lines<dpvariable::CTextChildWnd>> f(3, 200, 100);
    auto& p = f.pane;
    pw::WindowClass c;
    ASSERT_TRUE(pw::GetClassInfo(pw::GetClassName(p.Handle()), &c));
    // Without this style Windows sends no double-click messages to the pane.
    EXPECT_TRUE(c.style & dbgkit::CS_DBLCLKS);
    EXPECT_EQ(pw::GetClassName(p.Handle()).rfind("DPVariable_TextChildWnd", 0), 0u);
    // Cells of 16 with no gap between lines.
    EXPECT_EQ(p.LineHeight(), 16);
    pw::ScrollInfo si;
    ASSERT_TRUE(pw::GetScrollInfo(p.Handle(), pw::SB_HORZ, &si));
    EXPECT_EQ(si.max, 81);
    dpvariable::CWindow frame;
    frame.className = "KitFitted";
    frame.style = pw::WS_OVERLAPPEDWINDOW;
    frame.width = 300;
    frame.height = 200;
    // A menu bar takes height from the client area, so a fit that counted only the frame would
    // come out too short.
    frame.menu = platform::menu::CreateMenu();
    platform::menu::AppendMenu(frame.menu, platform::menu::MF_STRING, 1, "item");
    ASSERT_TRUE(frame.Create(nullptr));
    // The rectangle holds the client size wanted; the 300 by 200 above is the outer size and must
    // give way to it.
    frame.rect.width = 256;
    frame.rect.height = 128;
    frame.FitClientSize();
    pw::Rect cr;
    ASSERT_TRUE(pw::GetClientRect(frame.Handle(), cr));
    EXPECT_EQ(cr.Width(), 256);
    EXPECT_EQ(cr.Height(), 128);
    platform::menu::MenuHandle m = frame.menu;
    pw::DestroyWindow(frame.Handle());
    platform::menu::DestroyMenu(m);
    pw::UnregisterClass("KitFitted");
}

}  // namespace

namespace {

TEST(KitHolders, RegistryKeyReadsFourBytesOfAnyType) {
    TempGameFolder dir;
    namespace ps = platform::settings;
    const char key[] = "Software\\Velqsoft\\OrvaneIDE\\KitTest";
    ps::Value text;
    text.type = ps::Value::Type::Text;
    // Two characters fill the low bytes, A (0x41) first, and the rest reads as zero, which gives
    // 0x4241.
    text.bytes = "AB";
    ASSERT_TRUE(ps::Write(key, "Text", text));
    ps::Value bin;
    bin.type = ps::Value::Type::Binary;
    // The length is given explicitly. Only the first four of the five bytes are read, lowest
    // first, so 0x05 plays no part.
    bin.bytes = std::string("\x01\x02\x03\x04\x05", 5);
    ASSERT_TRUE(ps::Write(key, "Bin", bin));
    dbgkit::CRegistryKey k;
    // A value no stored entry yields, so an output that was not written can be told apart.
    uint32_t v = 77;
    EXPECT_FALSE(k.ReadDword("Text", &v));  // no key held
    ASSERT_TRUE(k.Open(key));
    ASSERT_TRUE(k.ReadDword("Text", &v));
    EXPECT_EQ(v, 0x4241u);
    ASSERT_TRUE(k.ReadDword("Bin", &v));
    EXPECT_EQ(v, 0x04030201u);
    v = 77;
    EXPECT_FALSE(k.ReadDword("Missing", &v));
    EXPECT_EQ(v, 77u);  // a missing value keeps the default
    ASSERT_TRUE(k.WriteDword("Num", 0xFFFFFFFFu));
    int n = 0;
    ASSERT_TRUE(k.ReadInt("Num", &n));
    // The same four bytes read as signed: all bits set is -1.
    EXPECT_EQ(n, -1);
}

TEST_F(KitTest, IconListFromTheToolsPictures) {
    dbgkit::CIconList icons;
    // The middle id has no picture, to show that a failure does not end the build.
    icons.ids = {114, 999, 102};
    ASSERT_TRUE(icons.Build([](int id, std::vector<uint8_t>* bgra) {
        if (id == 999) return false;  // a picture the tool lacks stays blank
        // One 16 by 16 picture at four bytes a pixel.
        bgra->assign(16 * 16 * 4, uint8_t(id));
        return true;
    }));
    // The blank picture keeps its place, so a position in ids is still the index of its image.
    EXPECT_EQ(pw::ImageListCount(icons.List()), 3);
    icons.Destroy();
    EXPECT_EQ(icons.List(), nullptr);
    // Destroy empties the ids as well, so they must be filled again before another Build.
    EXPECT_TRUE(icons.ids.empty());
}

}  // namespace
