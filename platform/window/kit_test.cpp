// The window kit on the headless back end: classes, creation, the child tree,
// routing of input, painting and scroll bars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/gdi.h"
#include "platform/window/headless.h"
#include "platform/window/kit.h"
#include "platform/menu/menu.h"

namespace pw = platform::win;
namespace hl = platform::win::headless;

namespace {

// One message as a window procedure received it. The tests compare the order of these entries, so
// procedures append them on arrival, before acting on the message.
struct Logged {
    pw::WindowHandle w;
    uint32_t msg;
    pw::WParam wp;
    pw::LParam lp;
};
// Shared by the window procedures here and not emptied by them. A test clears it right before the
// step it examines, or messages from creation and showing would mix with the ones it expects.
std::vector<Logged> g_log;
// Read when a window paints, not when it is created, so all windows painted in one pump run get
// the colour set last.
pw::ColorRef g_paint = pw::Rgb(255, 0, 0);

// Drops messages that come along with mouse movement, activation and showing, so that exact
// comparisons such as "button down, button up" hold.
bool Interesting(uint32_t m) {
    return m != pw::WM_SETCURSOR && m != pw::WM_MOUSEMOVE && m != pw::WM_MOUSELEAVE && m != pw::WM_ACTIVATE && m != pw::WM_SHOWWINDOW;
}

// Logs, then paints the whole client area in g_paint or falls back to the default handling.
// Because the entry is written first, WM_PAINT stands before the WM_ERASEBKGND that BeginPaint
// sends from inside it.
pw::LResult LogProc(pw::WindowHandle w, uint32_t msg, pw::WParam wp, pw::LParam lp) {
    if (Interesting(msg)) g_log.push_back({w, msg, wp, lp});
    if (msg == pw::WM_PAINT) {
        pw::PaintStruct ps;
        // BeginPaint takes the invalid rectangle and narrows the DC to it, so the full-size fill
        // below changes only the invalid pixels. Without this call the window would stay invalid
        // and be asked to paint again.
        pw::Dc dc = pw::BeginPaint(w, &ps);
        pw::GdiObject b = pw::CreateSolidBrush(g_paint);
        pw::Rect r;
        pw::GetClientRect(w, r);
        pw::FillRect(dc, r, b);
        pw::DeleteObject(b);
        pw::EndPaint(w, &ps);
        return 0;
    }
    return pw::DefWindowProc(w, msg, wp, lp);
}

// Gives each test a fresh top-level window of a logging class on a reset virtual desktop. Tests
// queue input or change windows, call Drain to let the pump deliver, then read g_log or pixels.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        hl::Reset();
        g_log.clear();
        // Clears a registration left over from before; a second registration under the same name
        // is refused and would fail the setup.
        pw::UnregisterClass("KitTestLog");
        pw::WindowClass c;
        c.name = "KitTestLog";
        c.proc = &LogProc;
        // Deliberately not the default arrow, so that a cursor test can tell the class's shape
        // from an untouched one.
        c.cursor = pw::IDC_SIZEWE;
        c.background = pw::COLOR_WINDOW + 1;
        ASSERT_TRUE(pw::RegisterClass(c));
        top = pw::CreateWindowEx(0, "KitTestLog", "top", pw::WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, 0,
                                 nullptr);
        ASSERT_NE(top, nullptr);
        pw::ShowWindow(top, pw::SW_SHOW);
        // Lets the first show and paint run their course, so that tests start with a valid window
        // and an empty log.
        Drain();
        g_log.clear();
    }
    void TearDown() override {
        // The window goes first, because a class still in use cannot be unregistered. The check
        // covers a test that has already destroyed it.
        if (pw::IsWindow(top)) pw::DestroyWindow(top);
        pw::UnregisterClass("KitTestLog");
        hl::Reset();
    }
    void Drain() {
        pw::Msg m;
        // Stops when the queue is empty. The limit keeps a window that is invalidated again by its
        // own painting from hanging the test.
        for (int i = 0; i < 10000 && pw::PeekMessage(m); ++i) pw::DispatchMessage(m);
    }
    // A null parent means the fixture's top window, so these children are never parentless. They
    // are created visible and therefore start out waiting for a paint.
    pw::WindowHandle Child(int x, int y, int w, int h, uint32_t style = 0, pw::WindowHandle parent = nullptr,
                           uintptr_t id = 0) {
        return pw::CreateWindowEx(0, "KitTestLog", "", pw::WS_CHILD | pw::WS_VISIBLE | style, x, y, w, h,
                                  parent ? parent : top, id, nullptr);
    }
    // Messages w heard, painting left out unless asked.
    std::vector<uint32_t> MessagesOf(pw::WindowHandle w, bool painting = false) {
        std::vector<uint32_t> out;
        // Keeps the order of arrival. Painting is left out by default because moving, hiding or
        // showing a window can trigger it at any point of the sequence.
        for (const Logged& l : g_log)
            if (l.w == w && (painting || (l.msg != pw::WM_PAINT && l.msg != pw::WM_ERASEBKGND))) out.push_back(l.msg);
        return out;
    }
    uint32_t Pixel(pw::WindowHandle w, int x, int y) {
        // The start value has bits above 0xRRGGBB, so a failed read cannot pass for a real colour.
        uint32_t v = 0xDEADBEEF;
        EXPECT_TRUE(hl::ReadPixel(w, {x, y}, &v));
        return v;
    }
    pw::WindowHandle top = nullptr;
};

TEST_F(KitTest, ClassesRegisterOnceAndUnknownOnesMakeNoWindow) {
    pw::WindowClass c;
    c.name = "kittestlog";  // the same class in other letters
    c.proc = &LogProc;
    EXPECT_FALSE(pw::RegisterClass(c));
    c.name = "";
    EXPECT_FALSE(pw::RegisterClass(c));
    EXPECT_EQ(pw::CreateWindowEx(0, "NoSuchClass", "", pw::WS_CHILD, 0, 0, 10, 10, top, 0, nullptr), nullptr);
    // The fixture's window still uses the class. Removing it now would leave that window without a
    // valid class.
    EXPECT_FALSE(pw::UnregisterClass("KitTestLog"));  // in use
    EXPECT_EQ(pw::GetClassName(top), "KitTestLog");
}

TEST_F(KitTest, BadHandlesAndSizesFailCleanly) {
    auto* bogus = reinterpret_cast<pw::WindowHandle>(0x1234);
    // A child needs a live parent: first a dead handle, then none at all. The next two calls have
    // good parents or need none and fail on size alone, 1,048,576 pixels wide and -5 high.
    EXPECT_EQ(pw::CreateWindowEx(0, "KitTestLog", "", pw::WS_CHILD, 0, 0, 10, 10, bogus, 0, nullptr), nullptr);
    EXPECT_EQ(pw::CreateWindowEx(0, "KitTestLog", "", pw::WS_CHILD, 0, 0, 10, 10, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(pw::CreateWindowEx(0, "KitTestLog", "", pw::WS_CHILD, 0, 0, 1 << 20, 10, top, 0, nullptr), nullptr);
    EXPECT_EQ(pw::CreateWindowEx(0, "KitTestLog", "", 0, 0, 0, 10, -5, nullptr, 0, nullptr), nullptr);
    EXPECT_FALSE(pw::MoveWindow(bogus, 0, 0, 1, 1, true));
    EXPECT_FALSE(pw::InvalidateRect(bogus, nullptr, true));
    EXPECT_EQ(pw::GetDC(bogus), nullptr);
    EXPECT_FALSE(pw::EnableWindow(bogus, false));
    EXPECT_EQ(pw::SendMessage(bogus, pw::WM_USER, 0, 0), 0);
    EXPECT_FALSE(pw::PostMessage(bogus, pw::WM_USER, 0, 0));
    pw::WindowPlacement p;
    // Only the width is out of range; the show command keeps its valid default, so the refusal is
    // about the rectangle.
    p.normal = {0, 0, 100000, 10};
    EXPECT_FALSE(pw::SetWindowPlacement(top, p));
    EXPECT_EQ(pw::GetWindowText(bogus), "");
}

// Accepts or refuses its window by the creation parameter: a null one makes WM_NCCREATE answer 0.
// Unlike LogProc it records each message unfiltered, so that the very first ones can be checked.
pw::LResult RefuseProc(pw::WindowHandle w, uint32_t msg, pw::WParam wp, pw::LParam lp) {
    g_log.push_back({w, msg, wp, lp});
    if (msg == pw::WM_NCCREATE) {
        // The pointer-sized user data is there from the first message on.
        auto* cs = reinterpret_cast<pw::CreateStruct*>(lp);
        // Stored during the first message, so the handle must already be known to the kit before
        // creation has succeeded.
        pw::SetUserData(w, cs->createParams);
        return cs->createParams == nullptr ? 0 : 1;
    }
    return pw::DefWindowProc(w, msg, wp, lp);
}

TEST_F(KitTest, CreationStartsWithNcCreateAndARefusalMakesNoWindow) {
    pw::WindowClass c;
    c.name = "KitTestRefuse";
    c.proc = &RefuseProc;
    pw::UnregisterClass(c.name);
    ASSERT_TRUE(pw::RegisterClass(c));
    int token = 0;
    g_log.clear();
    // The address of token serves as a recognisable non-null parameter: it lets creation go on and
    // must come back from GetUserData.
    pw::WindowHandle w = pw::CreateWindowEx(0, "KitTestRefuse", "t", pw::WS_CHILD, 0, 0, 20, 20, top, 7, &token);
    ASSERT_NE(w, nullptr);
    // Must stop the test if it fails, since the next lines index three entries.
    ASSERT_GE(g_log.size(), 3u);
    EXPECT_EQ(g_log[0].msg, pw::WM_NCCREATE);
    EXPECT_EQ(g_log[1].msg, pw::WM_CREATE);
    EXPECT_EQ(g_log[2].msg, pw::WM_SIZE);
    EXPECT_EQ(pw::GetUserData(w), &token);
    EXPECT_EQ(pw::GetDlgCtrlID(w), 7u);
    EXPECT_EQ(pw::GetDlgItem(top, 7), w);
    g_log.clear();
    // The null parameter brings the refusal. The window heard WM_NCCREATE, yet its id must not be
    // found under the parent afterwards.
    EXPECT_EQ(pw::CreateWindowEx(0, "KitTestRefuse", "t", pw::WS_CHILD, 0, 0, 20, 20, top, 8, nullptr), nullptr);
    EXPECT_EQ(g_log.front().msg, pw::WM_NCCREATE);
    EXPECT_EQ(pw::GetDlgItem(top, 8), nullptr);
    // Without this the class would still be in use and the unregistration below would be refused.
    pw::DestroyWindow(w);
    EXPECT_TRUE(pw::UnregisterClass("KitTestRefuse"));
}

int g_destroyCalls = 0;
// Asks for its own destruction again while it is being destroyed. Only WM_NCDESTROY is logged, so
// the log shows the order in which windows finally go.
pw::LResult DestroyAgainProc(pw::WindowHandle w, uint32_t msg, pw::WParam wp, pw::LParam lp) {
    if (msg == pw::WM_DESTROY) {
        ++g_destroyCalls;
        EXPECT_FALSE(pw::DestroyWindow(w));  // being destroyed already: refused, no second round
    }
    if (msg == pw::WM_NCDESTROY) g_log.push_back({w, msg, wp, lp});
    return pw::DefWindowProc(w, msg, wp, lp);
}

TEST_F(KitTest, DestroyToleratesReentryAndTakesTheChildrenAlong) {
    pw::WindowClass c;
    c.name = "KitTestDestroy";
    c.proc = &DestroyAgainProc;
    pw::UnregisterClass(c.name);
    ASSERT_TRUE(pw::RegisterClass(c));
    pw::WindowHandle parent = pw::CreateWindowEx(0, "KitTestDestroy", "", pw::WS_CHILD | pw::WS_VISIBLE, 0, 0, 100,
                                                 100, top, 1, nullptr);
    pw::WindowHandle kid = pw::CreateWindowEx(0, "KitTestDestroy", "", pw::WS_CHILD | pw::WS_VISIBLE, 0, 0, 10, 10,
                                              parent, 2, nullptr);
    // Puts the focus on the window that will vanish along with its parent, to see that no stale
    // handle is kept as the focus.
    pw::SetFocusWindow(kid);
    g_destroyCalls = 0;
    g_log.clear();
    EXPECT_TRUE(pw::DestroyWindow(parent));
    // One WM_DESTROY for the parent and one for the child; the nested calls must not add more.
    EXPECT_EQ(g_destroyCalls, 2);
    EXPECT_FALSE(pw::IsWindow(parent));
    EXPECT_FALSE(pw::IsWindow(kid));
    ASSERT_EQ(g_log.size(), 2u);
    EXPECT_EQ(g_log[0].w, kid);  // the child's WM_NCDESTROY before its parent's
    EXPECT_EQ(pw::GetFocus(), nullptr);
    EXPECT_FALSE(pw::DestroyWindow(parent));
    EXPECT_EQ(pw::GetDlgItem(top, 1), nullptr);
    // Succeeds only if no window of the class is left, which also confirms that the child was
    // removed from the kit's own records.
    EXPECT_TRUE(pw::UnregisterClass("KitTestDestroy"));
}

TEST_F(KitTest, PrivateMessagesReachTheProcedureUnchanged) {
    pw::WindowHandle c = Child(0, 0, 10, 10);
    g_log.clear();
    // Both ends of the private range, a value between them, and the single number above it.
    for (uint32_t m : {0x0400u, 0x5000u, 0x7FFEu, 0x7FFFu}) {
        // A sent message runs the procedure before returning, while a posted one waits for Drain.
        // So the log holds all four sent numbers first, then the four posted ones.
        pw::SendMessage(c, m, 11, 22);
        EXPECT_TRUE(pw::PostMessage(c, m, 33, 44));
    }
    Drain();
    std::vector<uint32_t> got;
    for (const Logged& l : g_log)
        if (l.w == c && l.msg >= 0x400) got.push_back(l.msg);
    EXPECT_EQ(got, (std::vector<uint32_t>{0x400, 0x5000, 0x7FFE, 0x7FFF, 0x400, 0x5000, 0x7FFE, 0x7FFF}));
}

TEST_F(KitTest, ClicksReachTheTopmostEnabledVisibleChildInItsOwnPixels) {
    pw::WindowHandle a = Child(20, 30, 100, 50);
    // b's origin in the top window is (20 + 40, 30 + 40) = (60, 70), so a click at (65, 75) there
    // is b's own (5, 5).
    pw::WindowHandle b = Child(40, 40, 30, 30, 0, a);  // inside a
    g_log.clear();
    hl::Click(top, {45 + 20, 45 + 30});  // b's point (5, 5)
    Drain();
    ASSERT_EQ(MessagesOf(b), (std::vector<uint32_t>{pw::WM_LBUTTONDOWN, pw::WM_LBUTTONUP}));
    for (const Logged& l : g_log)
        if (l.w == b && l.msg == pw::WM_LBUTTONDOWN) {
            EXPECT_EQ(pw::SignedLo(l.lp), 5);
            EXPECT_EQ(pw::SignedHi(l.lp), 5);
        }
    // Disabled: nobody hears it. Hidden: the window below does.
    g_log.clear();
    pw::EnableWindow(b, false);
    // Emptied again after the switch, so that a message caused by disabling is not taken for the
    // click.
    g_log.clear();
    // The disabled child swallows the click: it does not fall through to its parent a.
    hl::Click(b, {5, 5});
    Drain();
    EXPECT_TRUE(MessagesOf(b).empty());
    EXPECT_TRUE(MessagesOf(a).empty());
    // Enabled again first, so that hiding is the only reason b is passed over in the next click.
    pw::EnableWindow(b, true);
    pw::ShowWindow(b, pw::SW_HIDE);
    g_log.clear();
    hl::Click(top, {65, 75});
    Drain();
    EXPECT_TRUE(MessagesOf(b).empty());
    EXPECT_EQ(MessagesOf(a), (std::vector<uint32_t>{pw::WM_LBUTTONDOWN, pw::WM_LBUTTONUP}));
    // Capture takes the mouse wherever it is.
    g_log.clear();
    pw::SetCapture(a);
    // The point lies left of and above a, which starts at (20, 30); only the capture can bring the
    // click there.
    hl::Click(top, {5, 5});
    Drain();
    EXPECT_EQ(MessagesOf(a), (std::vector<uint32_t>{pw::WM_LBUTTONDOWN, pw::WM_LBUTTONUP}));
    pw::ReleaseCapture();
}

TEST_F(KitTest, ZOrderDecidesWhoIsHitAndPaintedLast) {
    // The two squares span 10 to 60 and 30 to 80, so (40, 40) lies in both and the z-order has to
    // decide.
    pw::WindowHandle first = Child(10, 10, 50, 50);
    pw::WindowHandle second = Child(30, 30, 50, 50);
    // Creation order is tab order: the first child is on top.
    EXPECT_EQ(pw::GetWindow(top, pw::GW_CHILD), first);
    EXPECT_EQ(pw::GetWindow(first, pw::GW_HWNDNEXT), second);
    EXPECT_EQ(pw::ChildWindowFromPoint(top, {40, 40}), first);
    // Place and size are ignored because of the flags, so the zeros do no harm and only the order
    // changes.
    pw::SetWindowPos(second, pw::HWND_TOP, 0, 0, 0, 0, pw::SWP_NOMOVE | pw::SWP_NOSIZE);
    EXPECT_EQ(pw::ChildWindowFromPoint(top, {40, 40}), second);
    EXPECT_EQ(pw::ChildWindowFromPoint(top, {200, 150}), top);
}

TEST_F(KitTest, ChildrenPaintClippedToTheirParentAfterIt) {
    g_paint = pw::Rgb(0, 0, 255);
    pw::WindowHandle a = Child(20, 20, 60, 60);
    g_paint = pw::Rgb(255, 0, 0);
    // a ends at 60 in its own pixels and b would reach 90, so only 10 of b's 40 pixels show each
    // way: 70 to 80 in the top window.
    pw::WindowHandle b = Child(50, 50, 40, 40, 0, a);  // reaches past a's right and bottom edges
    g_log.clear();
    // One call is enough for three windows, since children under an invalid rectangle become
    // invalid too.
    pw::InvalidateRect(top, nullptr, true);
    Drain();
    // Erase comes from inside BeginPaint, parents paint before children.
    std::vector<std::pair<pw::WindowHandle, uint32_t>> order;
    // Mixes all windows in one list on purpose: the order between them is what is tested, which a
    // list per window could not show.
    for (const Logged& l : g_log)
        if (l.msg == pw::WM_PAINT || l.msg == pw::WM_ERASEBKGND) order.push_back({l.w, l.msg});
    ASSERT_EQ(order.size(), 6u);
    const std::pair<pw::WindowHandle, uint32_t> want[] = {{top, pw::WM_PAINT}, {top, pw::WM_ERASEBKGND},
                                                          {a, pw::WM_PAINT},   {a, pw::WM_ERASEBKGND},
                                                          {b, pw::WM_PAINT},   {b, pw::WM_ERASEBKGND}};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(order[i], want[i]) << i;
    EXPECT_EQ(Pixel(top, 25, 25), 0xFF0000u);  // every window here paints in the colour of its last paint
    EXPECT_EQ(Pixel(a, 55, 55), 0xFF0000u);    // b
    EXPECT_EQ(Pixel(top, 85, 85), 0xFF0000u);  // top itself (b does not reach past a)
    hl::Frame f = hl::LastFrame(top);
    EXPECT_GT(f.presents, 0u);
}

TEST_F(KitTest, InvalidRegionsCollectAndUpdateWindowPaintsAtOnce) {
    pw::WindowHandle a = Child(0, 0, 100, 100);
    // Uses up the paint the new child still waits for; its full-size rectangle would otherwise
    // swallow the two small ones.
    Drain();
    pw::Rect r1{0, 0, 10, 10}, r2{50, 50, 60, 70};
    pw::InvalidateRect(a, &r1, false);
    pw::InvalidateRect(a, &r2, false);
    pw::Rect u;
    ASSERT_TRUE(pw::GetUpdateRect(a, &u));
    // Two rectangles are kept as the single box around both: right is max(10, 60) and bottom
    // max(10, 70).
    EXPECT_EQ(u, (pw::Rect{0, 0, 60, 70}));
    g_log.clear();
    g_paint = pw::Rgb(0, 255, 0);
    // Paints before returning, so the checks follow without Drain. Neither rectangle asked for
    // erasing, hence no WM_ERASEBKGND.
    pw::UpdateWindow(a);
    EXPECT_EQ(MessagesOf(a, true), (std::vector<uint32_t>{pw::WM_PAINT}));  // no erase asked
    EXPECT_FALSE(pw::GetUpdateRect(a, &u));
    EXPECT_EQ(Pixel(a, 5, 5), 0x00FF00u);
    // LogProc fills the whole client area, so this pixel keeps its colour only because the paint
    // DC is clipped.
    EXPECT_NE(Pixel(a, 80, 80), 0x00FF00u);  // outside the invalid rectangle
    // g_paint outlives the test, so the usual red is put back for the ones after it.
    g_paint = pw::Rgb(255, 0, 0);
}

TEST_F(KitTest, FocusMovesWithMessagesAndKeysFollowIt) {
    pw::WindowHandle a = Child(0, 0, 10, 10);
    pw::WindowHandle b = Child(20, 0, 10, 10);
    g_log.clear();
    pw::SetFocusWindow(a);
    // The answer is the previous holder, which is also the window that hears WM_KILLFOCUS.
    EXPECT_EQ(pw::SetFocusWindow(b), a);
    EXPECT_EQ(pw::GetFocus(), b);
    EXPECT_EQ(MessagesOf(a), (std::vector<uint32_t>{pw::WM_SETFOCUS, pw::WM_KILLFOCUS}));
    g_log.clear();
    // Both inputs are addressed to the top window but must arrive at b, which has the focus. Text
    // comes as WM_CHAR alone, a key as a down and up pair.
    hl::TypeText(top, "x");
    hl::PressKey(top, "Down");
    Drain();
    EXPECT_EQ(MessagesOf(b), (std::vector<uint32_t>{pw::WM_CHAR, pw::WM_KEYDOWN, pw::WM_KEYUP}));
    // A hidden window may not keep the focus, and it is not handed on to the sibling or the
    // parent.
    pw::ShowWindow(b, pw::SW_HIDE);
    EXPECT_EQ(pw::GetFocus(), nullptr);
}

TEST_F(KitTest, TimersOfChildrenFireInThePump) {
    pw::WindowHandle a = Child(0, 0, 10, 10);
    ASSERT_TRUE(pw::SetTimer(a, 5, 100));
    g_log.clear();
    // Two whole periods of 100 pass before the pump runs, yet a single WM_TIMER comes: missed
    // ticks are merged and not caught up one by one.
    hl::Advance(250);
    Drain();
    EXPECT_EQ(MessagesOf(a), (std::vector<uint32_t>{pw::WM_TIMER}));
}

TEST_F(KitTest, TheClassCursorShowsOverTheWindow) {
    // Starts from another shape, so that the result can only come from the mouse move that
    // follows.
    pw::SetCursor(pw::IDC_ARROW);
    hl::MouseMoveTo(top, {150, 150});
    Drain();
    EXPECT_EQ(hl::CursorShape(), pw::IDC_SIZEWE);
    pw::WindowHandle a = Child(0, 0, 50, 50);
    // A window's own cursor overrides that of its class, for this window only.
    pw::SetWindowCursor(a, pw::IDC_SIZENS);
    hl::MouseMoveTo(a, {10, 10});
    Drain();
    EXPECT_EQ(hl::CursorShape(), pw::IDC_SIZENS);
}

TEST_F(KitTest, PlacementGoesAndComesBack) {
    pw::WindowPlacement p;
    ASSERT_TRUE(pw::GetWindowPlacement(top, &p));
    EXPECT_EQ(p.showCmd, pw::SW_SHOWNORMAL);
    // The rectangle gives 400 x 250, and the checks below expect just that from the client area,
    // with no frame taken off.
    p.normal = {100, 120, 100 + 400, 120 + 250};
    ASSERT_TRUE(pw::SetWindowPlacement(top, p));
    pw::WindowPlacement q;
    pw::GetWindowPlacement(top, &q);
    EXPECT_EQ(q.normal, p.normal);
    int w = 0, h = 0;
    pw::GetClientSize(top, w, h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 250);
}

TEST_F(KitTest, TextOfWindowsIsCopiedWithinItsBounds) {
    pw::WindowHandle a = Child(0, 0, 10, 10);
    // The explicit length of 7 keeps the zero byte in the middle; a text taken as a C string would
    // end after "abc".
    EXPECT_TRUE(pw::SetWindowText(a, std::string_view("abc\0def", 7)));
    EXPECT_EQ(pw::GetWindowText(a), std::string("abc\0def", 7));
    // Filled with x so that a missing terminator would show. The size passed counts the
    // terminator, so four bytes hold three characters, and the answer is 3.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(pw::SendMessage(a, pw::WM_GETTEXT, sizeof small, reinterpret_cast<pw::LParam>(small)), 3);
    EXPECT_EQ(std::string(small), "abc");
    // A zero LParam is a null text pointer and must be turned down without being read.
    EXPECT_EQ(pw::SendMessage(a, pw::WM_SETTEXT, 0, 0), 0);  // no text at all
}

// Acts as a scrolling window would: it turns each request into a new position and hands it back to
// the bar. It does no range check because SetScrollPos clamps, so a line up at 0 stays at 0.
pw::LResult ScrollProc(pw::WindowHandle w, uint32_t msg, pw::WParam wp, pw::LParam lp) {
    if (msg == pw::WM_VSCROLL) {
        g_log.push_back({w, msg, wp, lp});
        pw::ScrollInfo si;
        pw::GetScrollInfo(w, pw::SB_VERT, &si);
        int pos = si.pos;
        switch (pw::LoWord(wp)) {
        case pw::SB_LINEDOWN: ++pos; break;
        case pw::SB_LINEUP: --pos; break;
        case pw::SB_PAGEDOWN: pos += static_cast<int>(si.page); break;
        // While dragging, the wanted position is in trackPos; pos still holds the one set last.
        // SB_THUMBPOSITION is only logged, so the final position comes from the last track
        // request.
        case pw::SB_THUMBTRACK: pos = si.trackPos; break;
        default: break;
        }
        pw::SetScrollPos(w, pw::SB_VERT, pos, true);
        return 0;
    }
    return pw::DefWindowProc(w, msg, wp, lp);
}

TEST_F(KitTest, WindowScrollBarsScrollByClicksAndDrags) {
    pw::WindowClass c;
    c.name = "KitTestScroll";
    c.proc = &ScrollProc;
    pw::UnregisterClass(c.name);
    ASSERT_TRUE(pw::RegisterClass(c));
    // 116 is 100 pixels of content plus the bar's 16, so the client width shows at once whether
    // the bar is there.
    pw::WindowHandle s = pw::CreateWindowEx(0, "KitTestScroll", "", pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_VSCROLL,
                                            0, 0, 116, 100, top, 0, nullptr);
    pw::Rect cr;
    pw::GetClientRect(s, cr);
    EXPECT_EQ(cr.Width(), 116);  // no bar until there is something to scroll
    pw::ScrollInfo si;
    si.mask = pw::SIF_RANGE | pw::SIF_PAGE | pw::SIF_POS;
    si.min = 0;
    si.max = 99;
    si.page = 10;
    si.pos = 500;
    // The last position shows the final page: 99 - 10 + 1 = 90, so 500 is pulled back to that.
    EXPECT_EQ(pw::SetScrollInfo(s, pw::SB_VERT, si, true), 90);  // clamped to max - page + 1
    pw::GetClientRect(s, cr);
    EXPECT_EQ(cr.Width(), 100);
    pw::SetScrollPos(s, pw::SB_VERT, 0, true);
    Drain();
    g_log.clear();
    // x = 108 lies in the bar's columns, 100 to 115, and y = 95 is near its lower end.
    hl::Click(top, {108, 95});  // the down arrow
    Drain();
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(pw::LoWord(g_log[0].wp), static_cast<uint32_t>(pw::SB_LINEDOWN));
    EXPECT_EQ(pw::GetScrollPos(s, pw::SB_VERT), 1);
    // Drag the thumb to the bottom: tracking, then the final position.
    g_log.clear();
    // With position 1 of 90 the thumb sits near the top, just under the up arrow, so this press
    // takes hold of it.
    hl::MouseButton(top, {108, 20}, 1, true);
    // Below the window's 100 rows: the drag must go on outside the bar and stop at its end.
    hl::MouseMoveTo(top, {108, 200});
    hl::MouseButton(top, {108, 200}, 1, false);
    Drain();
    EXPECT_EQ(pw::GetScrollPos(s, pw::SB_VERT), 90);
    // At least one track request, the final position and the end of scrolling; the lookups by
    // position from the end rely on it.
    ASSERT_GE(g_log.size(), 3u);
    EXPECT_EQ(pw::LoWord(g_log[g_log.size() - 2].wp), static_cast<uint32_t>(pw::SB_THUMBPOSITION));
    EXPECT_EQ(pw::LoWord(g_log.back().wp), static_cast<uint32_t>(pw::SB_ENDSCROLL));
    pw::DestroyWindow(s);
    EXPECT_TRUE(pw::UnregisterClass("KitTestScroll"));
}

TEST_F(KitTest, SeveralTopLevelWindowsShareThePump) {
    pw::WindowHandle second =
        pw::CreateWindowEx(0, "KitTestLog", "second", pw::WS_OVERLAPPEDWINDOW | pw::WS_VISIBLE, 400, 10, 200, 100,
                           nullptr, 0, nullptr);
    ASSERT_NE(second, nullptr);
    // Both timers have id 1 and must stay apart, since an id belongs to its window. An advance of
    // 60 passes the period of 50 once.
    pw::SetTimer(second, 1, 50);
    pw::SetTimer(top, 1, 50);
    g_log.clear();
    hl::Advance(60);
    Drain();
    EXPECT_EQ(MessagesOf(second), (std::vector<uint32_t>{pw::WM_TIMER}));
    EXPECT_EQ(MessagesOf(top), (std::vector<uint32_t>{pw::WM_TIMER}));
    EXPECT_GT(hl::LastFrame(second).presents, 0u);
    // TearDown destroys only top, and the class could not be unregistered while this window lives.
    pw::DestroyWindow(second);
}

TEST_F(KitTest, ScriptLinesDriveANamedWindowAndItsControls) {
    // The ids form the path 31/32 used by the script: b is looked up inside a, not directly under
    // the top window.
    pw::WindowHandle a = Child(20, 20, 50, 50, 0, nullptr, 31);
    pw::WindowHandle b = Child(5, 5, 20, 20, 0, a, 32);
    // Window texts are CP932 while scripts are UTF-8, so the titles match only if one is
    // converted. The script line for "nobody" is accepted and simply finds no window when its time
    // comes.
    pw::SetWindowText(top, "デバッガ 1");
    std::string err;
    // The title is UTF-8 in the script, as the file is.
    ASSERT_TRUE(hl::AddScript("at 0 window \"\xE3\x83\x87\xE3\x83\x90\xE3\x83\x83\xE3\x82\xAC 1\" item 31/32 click 3 4\n"
                              "at 0 window \"\xE3\x83\x87\xE3\x83\x90\xE3\x83\x83\xE3\x82\xAC 1\" item 31 key Down\n"
                              "at 0 window nobody click 1 1\n",
                              &err))
        << err;
    pw::SetFocusWindow(a);
    g_log.clear();
    Drain();
    EXPECT_EQ(MessagesOf(b), (std::vector<uint32_t>{pw::WM_LBUTTONDOWN, pw::WM_LBUTTONUP}));
    EXPECT_EQ(MessagesOf(a), (std::vector<uint32_t>{pw::WM_KEYDOWN, pw::WM_KEYUP}));
    // Refused when the script is added, before any input is queued: no action given, a zero id, an
    // unknown action and an unknown key name.
    for (const char* bad : {"at 0 window", "at 0 window x item 0 click 1 1", "at 0 window x jump", "at 0 window x key Nokey"})
        EXPECT_FALSE(hl::AddScript(bad, &err)) << bad;
}

TEST_F(KitTest, RightClickAsksTheParentForAContextMenuAndAPopUpChooses) {
    pw::WindowHandle a = Child(20, 20, 50, 50);
    g_log.clear();
    // Button 3 is the right one. The child leaves WM_CONTEXTMENU to the default handling, which
    // passes it on to the parent.
    hl::Click(a, {5, 6}, 3);
    Drain();
    std::vector<Logged> asks;
    for (const Logged& l : g_log)
        if (l.msg == pw::WM_CONTEXTMENU) asks.push_back(l);
    ASSERT_EQ(asks.size(), 2u);  // the child, then its parent
    EXPECT_EQ(asks[1].w, top);
    // The parent learns from WParam which child was clicked, while LParam carries the point in
    // screen pixels, whichever window hears it.
    EXPECT_EQ(reinterpret_cast<pw::WindowHandle>(asks[1].wp), a);
    const pw::Point s = pw::ClientToScreen(a, {5, 6});
    EXPECT_EQ(pw::SignedLo(static_cast<uintptr_t>(asks[1].lp)), s.x);
    EXPECT_EQ(pw::SignedHi(static_cast<uintptr_t>(asks[1].lp)), s.y);
    namespace pm = platform::menu;
    pm::MenuHandle m = pm::CreatePopupMenu();
    pm::AppendMenu(m, pm::MF_STRING, 501, "copy");
    pm::AppendMenu(m, pm::MF_STRING, 502, "watch");
    // Returns while the menu is still open, so the keys can be queued afterwards and the pump
    // works the menu.
    ASSERT_TRUE(pm::TrackPopupMenu(m, top, 25, 26));
    g_log.clear();
    // Nothing is highlighted at first: one Down goes to 501 and the second to 502, which Return
    // then chooses. The arrow keys must not produce commands themselves.
    hl::PressKey(top, "Down");
    hl::PressKey(top, "Down");
    hl::PressKey(top, "Return");
    Drain();
    std::vector<uint32_t> commands;
    for (const Logged& l : g_log)
        if (l.msg == pw::WM_COMMAND) commands.push_back(pw::LoWord(l.wp));
    EXPECT_EQ(commands, (std::vector<uint32_t>{502}));
    pm::DestroyMenu(m);
}

TEST_F(KitTest, ChildPlacesMapToTheScreenAndBack) {
    // The border takes one pixel from each side, so the client area is 48 x 48 and starts at (21,
    // 31) in the parent.
    pw::WindowHandle a = Child(20, 30, 50, 50, pw::WS_BORDER);
    pw::Rect top_r, r;
    pw::GetClientScreenRect(top, top_r);
    ASSERT_TRUE(pw::GetClientScreenRect(a, r));
    EXPECT_EQ(r.left, top_r.left + 21);  // the one-pixel border
    EXPECT_EQ(r.Width(), 48);
    EXPECT_EQ(pw::ScreenToClient(a, {r.left + 3, r.top + 4}).x, 3);
    EXPECT_EQ(pw::MapPoint(a, top, {0, 0}).y, 31);
    // Asks for a client size, so the border is added outside: 60 + 2 = 62, which puts the right
    // edge at 82 and the bottom at 92.
    ASSERT_TRUE(pw::SetClientSize(a, 60, 60));
    pw::GetWindowRect(a, r);
    EXPECT_EQ(r, (pw::Rect{20, 30, 82, 92}));
}

TEST_F(KitTest, BlitsGoBetweenMemoryCanvasesAndWindowsClippedToTheChild) {
    pw::WindowHandle a = Child(10, 10, 40, 30);
    // Paints the new child first; a paint still waiting would later cover the blitted pixels with
    // red.
    Drain();
    // A 60 x 60 memory picture, blue, blitted over the whole child: only the child's 40 x 30 change.
    pw::Dc mem = pw::CreateCompatibleDC(nullptr);
    pw::GdiObject bmp = pw::CreateDIBSection(60, -60, 24, nullptr);
    pw::GdiObject old = pw::SelectObject(mem, bmp);
    pw::GdiObject blue = pw::CreateSolidBrush(pw::Rgb(0, 0, 255));
    pw::FillRect(mem, {0, 0, 60, 60}, blue);
    pw::Dc dc = pw::GetDC(a);
    // Would cover -5 to 54 each way in the child's pixels, past all four of its edges. Unclipped,
    // it would colour the parent too, including the pixel at x = 51 checked below.
    ASSERT_TRUE(pw::BitBlt(dc, -5, -5, 60, 60, mem, 0, 0, pw::SRCCOPY));
    pw::ReleaseDC(a, dc);
    Drain();
    EXPECT_EQ(Pixel(a, 0, 0), 0x0000FFu);
    EXPECT_EQ(Pixel(a, 39, 29), 0x0000FFu);
    EXPECT_NE(Pixel(top, 10 + 41, 10 + 5), 0x0000FFu);  // the parent beside the child
    // And back: the window's pixels read into memory, stretched.
    pw::GdiObject red = pw::CreateSolidBrush(pw::Rgb(255, 0, 0));
    // Turns the memory picture red first, so that blue found in it afterwards must have come from
    // the window.
    pw::FillRect(mem, {0, 0, 60, 60}, red);
    dc = pw::GetDC(a);
    ASSERT_TRUE(pw::StretchBlt(mem, 0, 0, 20, 20, dc, 0, 0, 10, 10, pw::SRCCOPY));
    pw::ReleaseDC(a, dc);
    // The last pixel of the 20 x 20 target and the first one beyond it: 10 source pixels are
    // doubled and nothing further is touched.
    EXPECT_EQ(pw::GetPixel(mem, 19, 19), pw::Rgb(0, 0, 255));
    EXPECT_EQ(pw::GetPixel(mem, 20, 20), pw::Rgb(255, 0, 0));
    // The bitmap has to leave the DC before it can be deleted, and the DC goes last.
    pw::SelectObject(mem, old);
    pw::DeleteObject(bmp);
    pw::DeleteObject(blue);
    pw::DeleteObject(red);
    pw::DeleteDC(mem);
    // Counts window DCs as well as memory ones, so a GetDC without its ReleaseDC, or a paint not
    // ended, would show here.
    EXPECT_EQ(pw::LiveDcs(), 0u);
}

}  // namespace
