#pragma once
// The window kit of the developer tools: window classes, child windows,
// painting by invalid regions, window scroll bars, cursors and placement, on
// the same handles, messages, pump and timers as win.h. A kit window is made
// by CreateWindowEx from a registered class; a top-level one is a window of
// its own on the desktop (an SDL window, or a memory window headless), a child
// (WS_CHILD) lives inside its parent's client area, clipped to it, and draws
// into its top-level window's picture through the canvas (gdi.h).
//
// Input reaches the deepest visible, enabled child under the point (or the
// window holding the capture); keys go to the window with the focus. A
// window is painted when its invalid rectangle is non-empty: WM_ERASEBKGND
// (when asked with erase) and WM_PAINT come from BeginPaint and the pump, the
// parent before its children, and the top-level picture is shown once all is
// painted. Messages 0x0400 to 0x7FFF are never used by the kit itself on a
// window of the program's own class: they reach its procedure unchanged.
// Main thread only, as the rest of the layer.
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/window/win.h"

namespace platform::win {

// Window styles (Windows values).
enum : uint32_t {
    WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_MINIMIZE = 0x20000000,
    WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000, WS_CLIPSIBLINGS = 0x04000000,
    WS_CLIPCHILDREN = 0x02000000, WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_DLGFRAME = 0x00400000,
    WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000, WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000,
    WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000, WS_MINIMIZEBOX = 0x00020000, WS_MAXIMIZEBOX = 0x00010000,
    WS_OVERLAPPEDWINDOW = 0x00CF0000,
};
// WS_EX_TRANSPARENT: the mouse passes through the window (tool-tips).
enum : uint32_t { WS_EX_TOPMOST = 0x00000008, WS_EX_TRANSPARENT = 0x00000020, WS_EX_TOOLWINDOW = 0x00000080, WS_EX_CLIENTEDGE = 0x00000200 };
inline constexpr int CW_USEDEFAULT = INT_MIN;

// Messages the kit adds to win.h's (Windows values).
enum : uint32_t {
    WM_ENABLE = 0x000A, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_GETTEXTLENGTH = 0x000E,
    WM_SHOWWINDOW = 0x0018, WM_SETCURSOR = 0x0020, WM_SETFONT = 0x0030, WM_GETFONT = 0x0031,
    WM_NOTIFY = 0x004E, WM_CONTEXTMENU = 0x007B, WM_GETDLGCODE = 0x0087, WM_INITDIALOG = 0x0110,
    WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115, WM_LBUTTONDBLCLK = 0x0203, WM_CAPTURECHANGED = 0x0215,
    WM_MOUSELEAVE = 0x02A3, WM_APP = 0x8000,
};
// The private range a window class owns, and the one number above it the
// tools use for their own cross-window message.
inline constexpr uint32_t kFirstPrivateMessage = 0x0400, kLastPrivateMessage = 0x7FFE, kPrivateMessage7FFF = 0x7FFF;

// Scroll bar requests (low word of WM_HSCROLL / WM_VSCROLL) and bars.
enum : uint32_t {
    SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2, SB_PAGELEFT = 2,
    SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6,
    SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8,
};
enum : int { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3 };
enum : uint32_t { SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_DISABLENOSCROLL = 0x8, SIF_TRACKPOS = 0x10,
                  SIF_ALL = 0x17 };
struct ScrollInfo {
    uint32_t mask = SIF_ALL;
    int min = 0, max = 0;
    uint32_t page = 0;
    int pos = 0, trackPos = 0;
};
inline constexpr int kScrollBarSize = 16;  // width of a vertical bar, height of a horizontal one

// Hit-test answers (WM_NCHITTEST, WM_SETCURSOR's low word).
enum : int { HTNOWHERE = 0, HTCLIENT = 1, HTHSCROLL = 6, HTVSCROLL = 7, HTBORDER = 18 };

// Cursors (Windows' resource numbers).
enum : uint32_t { IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_SIZENWSE = 32642,
                  IDC_SIZEWE = 32644, IDC_SIZENS = 32645, IDC_HAND = 32649 };

// SetWindowPos flags and z-order places.
enum : uint32_t { SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOACTIVATE = 0x10,
                  SWP_SHOWWINDOW = 0x40, SWP_HIDEWINDOW = 0x80 };
inline const WindowHandle HWND_TOP = nullptr;
inline const WindowHandle HWND_BOTTOM = reinterpret_cast<WindowHandle>(1);

// GetWindow relations.
enum : int { GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4, GW_CHILD = 5 };

// --- classes ---
// The class's background: 0 none (WM_ERASEBKGND leaves the pixels), otherwise
// a system colour number + 1 (COLOR_WINDOW + 1, as Windows' classes write it)
// or kClassBackgroundRgb | a COLORREF (a stock brush's colour: LTGRAY_BRUSH
// is kClassBackgroundRgb | 0xC0C0C0).
inline constexpr uint32_t kClassBackgroundRgb = 0x80000000;
// Class styles. A resized window is repainted whole, so CS_HREDRAW and
// CS_VREDRAW are what every class gets.
enum : uint32_t { CS_VREDRAW = 0x1, CS_HREDRAW = 0x2, CS_DBLCLKS = 0x8 };
struct WindowClass {
    std::string name;  // matched ASCII-case-insensitively
    WndProc proc = nullptr;
    uint32_t cursor = IDC_ARROW;
    uint32_t background = 0;
    uint32_t style = 0;  // CS_ values: CS_DBLCLKS turns a quick second press into WM_LBUTTONDBLCLK
};
// False when the name is empty, the procedure missing or the class already there.
bool RegisterClass(const WindowClass& c);
bool UnregisterClass(std::string_view name);
bool GetClassInfo(std::string_view name, WindowClass* out);
std::string GetClassName(WindowHandle w);

// --- creation ---
// WM_NCCREATE (answering 0 refuses the window), WM_NCCALCSIZE is not sent,
// then WM_CREATE (-1 refuses); a child with WS_VISIBLE shows at once. lParam
// of both is a CreateStruct. Null for an unknown class, a child without a
// live parent, a size past kMaxClientSide or a refusal. Sizes are of the
// whole window (frame parts the kit draws included); CW_USEDEFAULT places
// top-level windows in the middle of the screen at 640 x 480.
WindowHandle CreateWindowEx(uint32_t exStyle, std::string_view className, std::string_view title, uint32_t style,
                            int x, int y, int width, int height, WindowHandle parent, uintptr_t id,
                            void* createParams);
bool IsKitWindow(WindowHandle w);

// --- tree and state ---
WindowHandle GetParent(WindowHandle w);
WindowHandle GetAncestorTop(WindowHandle w);  // the top-level window above w (w itself for one)
WindowHandle GetWindow(WindowHandle w, int relation);
WindowHandle GetDlgItem(WindowHandle parent, uintptr_t id);
uintptr_t GetDlgCtrlID(WindowHandle w);
bool IsChild(WindowHandle parent, WindowHandle w);
uint32_t GetWindowStyle(WindowHandle w);
void SetWindowStyle(WindowHandle w, uint32_t style);  // the frame parts follow; no message
bool EnableWindow(WindowHandle w, bool enable);  // answers whether it was disabled before
bool IsWindowEnabled(WindowHandle w);
// Visible on the screen: it and all its parents shown.
bool IsWindowVisible(WindowHandle w);
bool SetWindowText(WindowHandle w, std::string_view cp932);  // WM_SETTEXT to kit windows
std::string GetWindowText(WindowHandle w);
// Focus moves to w (a kit child or a top-level window): WM_KILLFOCUS to the
// old one, WM_SETFOCUS to the new; its top-level window becomes active.
// Answers the window that had it.
WindowHandle SetFocusWindow(WindowHandle w);
WindowHandle GetFocus();
WindowHandle GetCapture();
// A child window's place: in its parent's client pixels; a top-level one's: on the screen.
bool GetWindowRect(WindowHandle w, Rect& r);
bool GetClientRect(WindowHandle w, Rect& r);  // always at 0,0
bool MoveWindow(WindowHandle w, int x, int y, int width, int height, bool repaint);
bool SetWindowPos(WindowHandle w, WindowHandle after, int x, int y, int width, int height, uint32_t flags);
// Client point of `from` as a client point of `to` (either may be a child).
Point MapPoint(WindowHandle from, WindowHandle to, Point p);
// The deepest visible window under a client point of w (w itself when no child is there).
WindowHandle ChildWindowFromPoint(WindowHandle w, Point p);

// --- placement (top-level windows) ---
struct WindowPlacement {
    int showCmd = SW_SHOWNORMAL;
    Rect normal;  // the window's place on the screen when restored
};
bool GetWindowPlacement(WindowHandle w, WindowPlacement* out);
bool SetWindowPlacement(WindowHandle w, const WindowPlacement& p);

// --- painting ---
// Null rect: the whole client area. Children under the rectangle and windows
// above it become invalid too, so what is shown stays in order.
bool InvalidateRect(WindowHandle w, const Rect* r, bool erase);
bool ValidateRect(WindowHandle w, const Rect* r);
bool GetUpdateRect(WindowHandle w, Rect* r);  // false when nothing is invalid
// Paints w and its children now, before returning (no queue).
bool UpdateWindow(WindowHandle w);

// --- window scroll bars (WS_HSCROLL / WS_VSCROLL on child windows) ---
// A bar shows while its range is larger than its page (always with
// SIF_DISABLENOSCROLL); clicks on it reach the window as WM_VSCROLL / WM_HSCROLL.
// The position is kept in min..max - page + 1; answers the new position.
int SetScrollInfo(WindowHandle w, int bar, const ScrollInfo& si, bool redraw);
bool GetScrollInfo(WindowHandle w, int bar, ScrollInfo* si);
int SetScrollPos(WindowHandle w, int bar, int pos, bool redraw);
int GetScrollPos(WindowHandle w, int bar);
bool ShowScrollBar(WindowHandle w, int bar, bool show);
// Moves the client pixels by (dx, dy) and invalidates what is uncovered.
bool ScrollWindow(WindowHandle w, int dx, int dy);

// --- cursors ---
// The cursor shown while the mouse is over w's client area (its class's at first).
void SetWindowCursor(WindowHandle w, uint32_t idc);
// The cursor now (WM_SETCURSOR's handlers call it); answers the one before.
uint32_t SetCursor(uint32_t idc);
uint32_t GetCursorShape();

}  // namespace platform::win
