#pragma once
// A small window-and-message layer in the shape the shell's window code expects:
// windows with one handler callback, a posted-message queue, synchronous send,
// timers checked inside the pump, accelerators, key codes of the Windows kind and
// CP932 characters. Two back ends: SDL2 (a real window) and headless (virtual
// clock, scripted input, captured frames). Main thread only, except PostMessage.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::win {

// The largest client-area side, in pixels, that a window, its frame buffer and
// every size that reaches them from outside (settings files, INI values, resize
// events) may have (8K displays fit): 8192 x 8192 x 4 bytes is the largest frame buffer. Sizes
// beyond it are clamped by the window layer and refused by the readers.
constexpr int kMaxClientSide = 8192;
constexpr bool ClientSideFits(int64_t v) { return v > 0 && v <= kMaxClientSide; }

struct WindowRec;
using WindowHandle = WindowRec*;
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;
using WndProc = LResult (*)(WindowHandle, uint32_t, WParam, LParam);

// Message numbers keep their Windows values.
enum : uint32_t {
    WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003, WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008, WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010, WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014, WM_GETMINMAXINFO = 0x0024,
    WM_DISPLAYCHANGE = 0x007E, WM_NCCREATE = 0x0081, WM_NCDESTROY = 0x0082, WM_NCHITTEST = 0x0084,
    WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106, WM_IME_STARTCOMPOSITION = 0x010D,
    WM_IME_ENDCOMPOSITION = 0x010E, WM_IME_COMPOSITION = 0x010F, WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113, WM_INITMENU = 0x0116, WM_MENUSELECT = 0x011F,
    WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202, WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205, WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208, WM_MOUSEWHEEL = 0x020A,
    WM_SIZING = 0x0214, WM_MOVING = 0x0216, WM_IME_NOTIFY = 0x0282,
    MM_JOY1MOVE = 0x03A0, MM_JOY1BUTTONDOWN = 0x03B5, MM_JOY1BUTTONUP = 0x03B7,
    WM_USER = 0x0400,
};
enum : uint32_t {
    SC_SIZE = 0xF000, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030, SC_CLOSE = 0xF060,
    SC_RESTORE = 0xF120, SC_SCREENSAVE = 0xF140,
};
enum : uint32_t { WA_INACTIVE = 0, WA_ACTIVE = 1 };
enum : uint32_t { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
enum : uint32_t { MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10 };
// Edges of WM_SIZING.
enum : uint32_t {
    WMSZ_LEFT = 1, WMSZ_RIGHT = 2, WMSZ_TOP = 3, WMSZ_TOPLEFT = 4, WMSZ_TOPRIGHT = 5,
    WMSZ_BOTTOM = 6, WMSZ_BOTTOMLEFT = 7, WMSZ_BOTTOMRIGHT = 8,
};
// Virtual-key codes (Windows values).
enum : int {
    VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04, VK_BACK = 0x08, VK_TAB = 0x09,
    VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
    VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_LWIN = 0x5B, VK_RWIN = 0x5C,
    VK_APPS = 0x5D, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F10 = 0x79, VK_F24 = 0x87,
    VK_NUMLOCK = 0x90, VK_SCROLL = 0x91, VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2,
    VK_RCONTROL = 0xA3, VK_LMENU = 0xA4, VK_RMENU = 0xA5, VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF,
    VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE,
};
// Message box kinds and answers.
enum : uint32_t { MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNO = 0x4, MB_ICONQUESTION = 0x20, MB_ICONERROR = 0x10 };
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
// ShowWindow commands.
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOW = 5, SW_MINIMIZE = 6, SW_RESTORE = 9 };

inline constexpr uint32_t LoWord(uintptr_t v) { return static_cast<uint32_t>(v & 0xFFFF); }
inline constexpr uint32_t HiWord(uintptr_t v) { return static_cast<uint32_t>((v >> 16) & 0xFFFF); }
inline constexpr LParam MakeLParam(int lo, int hi) {
    return static_cast<LParam>(static_cast<uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
inline constexpr WParam MakeWParam(uint32_t lo, uint32_t hi) { return (lo & 0xFFFF) | ((hi & 0xFFFF) << 16); }
inline constexpr int SignedLo(uintptr_t v) { return static_cast<int16_t>(v & 0xFFFF); }
inline constexpr int SignedHi(uintptr_t v) { return static_cast<int16_t>((v >> 16) & 0xFFFF); }

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};
struct Point {
    int32_t x = 0, y = 0;
};

struct Msg {
    WindowHandle window = nullptr;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

// What WM_NCCREATE and WM_CREATE carry in lParam.
struct CreateStruct {
    void* createParams = nullptr;
    // Kit windows (CreateWindowEx) also see what they were made with.
    WindowHandle parent = nullptr;
    uintptr_t id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    uint32_t style = 0, exStyle = 0;
};

struct WindowDesc {
    std::string title;  // CP932
    int x = -1, y = -1;  // screen position of the client area; -1 centres
    int clientWidth = 640, clientHeight = 480;
    bool resizable = true;
    WindowHandle parent = nullptr;
};

// --- windows ---
WindowHandle CreateWindow(const WindowDesc& desc, WndProc proc, void* createParams);
bool DestroyWindow(WindowHandle w);
bool IsWindow(WindowHandle w);
void SetUserData(WindowHandle w, void* data);
void* GetUserData(WindowHandle w);
void SetWindowTitle(WindowHandle w, const std::string& cp932);
LResult DefWindowProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp);

// --- messages ---
LResult SendMessage(WindowHandle w, uint32_t msg, WParam wp, LParam lp);
bool PostMessage(WindowHandle w, uint32_t msg, WParam wp, LParam lp);
void PostQuitMessage(int code);
// SIGTERM and SIGHUP end the program in order without asking: the pump calls
// onTerminate (no function: a quit message). SIGINT reaches the first window
// as its close box does, so the program asks. The handlers only set flags.
void InstallEndSignals(std::function<void()> onTerminate);
// Never waits. Removal order: posted, input, quit, paint, timers.
bool PeekMessage(Msg& out);
// Waits until a message may be there, a timer falls due or timeoutMs passed
// (on the headless back end the virtual clock moves on instead).
void WaitMessage(uint32_t timeoutMs);
void TranslateMessage(const Msg& m);
LResult DispatchMessage(const Msg& m);

// --- accelerators ---
struct Accel {
    bool alt = false, control = false, shift = false;
    int vk = 0;
    uint32_t command = 0;
};
using AccelTable = std::vector<Accel>;
// Sends WM_COMMAND (high word 1) and answers true when the key message matches.
bool TranslateAccelerator(WindowHandle w, const AccelTable& table, const Msg& m);

// --- timers, checked inside PeekMessage ---
bool SetTimer(WindowHandle w, uintptr_t id, uint32_t ms);
bool KillTimer(WindowHandle w, uintptr_t id);

// --- painting ---
void InvalidateWindow(WindowHandle w);
void ValidateWindow(WindowHandle w);
// Copies a rectangle of 32-bit pixels (blue, green, red, alpha) into the client
// area at (dx, dy), clipped, and shows it.
bool BlitToWindow(WindowHandle w, const uint8_t* pixels, int pitch, int sx, int sy, int width, int height, int dx,
                  int dy);
void FillClientRect(WindowHandle w, const Rect& r, uint32_t bgra);
// Shows the client area as it now stands (after fills).
void ShowFrame(WindowHandle w);

// --- geometry and state ---
bool GetClientSize(WindowHandle w, int& width, int& height);
bool SetClientSize(WindowHandle w, int width, int height);
bool GetClientScreenRect(WindowHandle w, Rect& r);  // client area in screen pixels
bool SetWindowPosition(WindowHandle w, int x, int y);  // client origin on the screen
bool ShowWindow(WindowHandle w, int cmd);
bool IsIconic(WindowHandle w);
bool IsVisible(WindowHandle w);
bool SetFullScreen(WindowHandle w, bool on);
void SetMinimumClientSize(WindowHandle w, int width, int height);
// For a window whose owner reads the mouse buttons' state once a frame rather
// than their messages: a button pressed and released within one pass of the
// pump (a touchpad tap, a test tool's click) would never be seen down, so its
// release, and the window's button events after it, wait for the next pass
// (a pass ends with a PeekMessage that finds nothing).
void SetButtonsPolled(WindowHandle w, bool on);
WindowHandle GetForegroundWindow();
WindowHandle GetActiveWindow();
void SetFocus(WindowHandle w);
Point ClientToScreen(WindowHandle w, Point p);
Point ScreenToClient(WindowHandle w, Point p);
void GetScreenSize(int& width, int& height);
// Maximum window size and the virtual screen's origin (frames are drawn by the
// desktop, so frame, caption and menu measures are 0 here).
void GetMaxTrackSize(int& width, int& height);
void GetVirtualScreenOrigin(int& x, int& y);

// --- keyboard and mouse ---
short GetKeyState(int vk);  // negative while down
Point GetCursorScreenPos();
bool SetCursorScreenPos(Point p);
int ShowCursor(bool show);  // the display count; shown while >= 0
void SetCapture(WindowHandle w);
void ReleaseCapture();
void SetScreensaverAllowed(bool allowed);
void StartTextInput();
void StopTextInput();

// --- clock ---
uint64_t TickCount64();  // monotonic ms; virtual in headless mode
void Sleep(uint32_t ms);

// --- message boxes (text and caption CP932) ---
// OK and OK/Cancel boxes go through the shared message box (and the headless
// responder); Yes/No questions are answered with IDYES or IDNO.
int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption, uint32_t flags);
// The native window behind a handle (the SDL window), for owner-aware boxes.
void* NativeWindowOf(WindowHandle w);
// The top-level window behind a native one; null when none is ours.
WindowHandle WindowOfNative(void* native);

// --- key translation (public for tests) ---
int ScancodeToVK(int sdlScancode);

}  // namespace platform::win
