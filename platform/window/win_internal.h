#pragma once
// Shared between the message core and the two back ends.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/kit.h"
#include "platform/window/win.h"

namespace platform::win {

struct TimerRec {
    uintptr_t id = 0;
    uint32_t period = 0;
    uint64_t due = 0;
};

struct WindowRec {
    WndProc proc = nullptr;
    void* userData = nullptr;
    std::string title;  // CP932
    WindowHandle parent = nullptr;
    int x = 0, y = 0;  // client origin on the screen
    int width = 0, height = 0;
    int minWidth = 0, minHeight = 0;
    bool resizable = true;
    bool visible = false;
    bool iconic = false;
    bool fullScreen = false;
    bool paintPending = false;
    bool destroying = false;
    bool everShown = false;
    bool buttonsPolled = false;  // see SetButtonsPolled
    std::vector<uint8_t> frame;  // client-sized, blue green red alpha
    std::vector<TimerRec> timers;
    uint64_t presents = 0;
    void* native = nullptr;  // back-end data

    // Kit windows (CreateWindowEx): class, styles and the child tree.
    bool kit = false;
    bool child = false;  // WS_CHILD: no native window, drawn into the top-level picture
    std::string className;
    uint32_t classStyle = 0;  // CS_DBLCLKS: two quick presses make WM_LBUTTONDBLCLK
    uint32_t style = 0, exStyle = 0;
    uintptr_t id = 0;
    Rect rect;  // a child's window rectangle in its parent's client pixels
    std::vector<WindowRec*> children;  // bottom to top
    bool enabled = true;
    bool hasInvalid = false, erase = false;
    Rect invalid;  // client pixels
    bool dirty = false;  // a top-level picture drawn into since it was last shown
    uint32_t cursor = 0;
    uint32_t background = 0;
    ScrollInfo scroll[2];
    bool scrollShown[2] = {false, false};
    std::shared_ptr<void> control;  // a control class's own state
    std::vector<uint8_t> icon;  // blue, green, red, alpha; iconWidth x iconHeight
    int iconWidth = 0, iconHeight = 0;
};

// One input event of either back end, before it becomes window messages.
struct InputEvent {
    enum Kind {
        KeyDown, KeyUp, Text, MouseMove, ButtonDown, ButtonUp, Wheel, Close, Resize, Move,
        FocusGained, FocusLost, Minimize, Maximize, Restore, Expose, ImeStart, ImeEnd,
        Controller,  // headless only: x is the change, button the slot, y the axis or button, delta the value
        MenuCommand,  // headless only: choose menu command x (y 1: of the system menu)
        Named,  // headless only: an action on the window titled `text` (see the script's "window" lines)
    };
    Kind kind = KeyDown;
    WindowHandle window = nullptr;  // null: the foreground window
    int scancode = 0;
    bool repeat = false;
    bool alt = false, control = false, shift = false;
    int x = 0, y = 0;  // client pixels (mouse) or size or position
    int button = 0;    // 1 left, 2 middle, 3 right
    int delta = 0;     // wheel, in 1/120 notches
    std::string text;  // UTF-8
    // Named: the action ("click", "move", "key", "type", "menu", "close"), its word and the item path.
    std::string action, word;
    std::vector<uintptr_t> items;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual void Poll(std::vector<InputEvent>& out) = 0;
    virtual uint64_t Now() = 0;
    virtual void Sleep(uint32_t ms) = 0;
    // Waits up to ms for input; the headless back end moves its clock to its next event instead.
    virtual void WaitInput(uint32_t ms) = 0;
    virtual bool CreateNative(WindowRec& w) = 0;
    virtual void DestroyNative(WindowRec& w) = 0;
    virtual void ApplyTitle(WindowRec& w) = 0;
    virtual void ApplyGeometry(WindowRec& w) = 0;
    virtual void ApplyVisibility(WindowRec& w) = 0;
    // False when the window could not go full screen (or back); the record is then unchanged.
    virtual bool ApplyFullScreen(WindowRec& w) = 0;
    virtual void ApplyMinimumSize(WindowRec& w) = 0;
    virtual void Present(WindowRec& w) = 0;
    virtual Point CursorPos() = 0;
    virtual bool SetCursorPos(Point p) = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    virtual void SetCapture(bool on) = 0;
    virtual void SetScreensaver(bool allowed) = 0;
    virtual void SetTextInput(bool on) = 0;
    virtual void ScreenSize(int& w, int& h) = 0;
    // A Yes/No question (other boxes go through the shared message box); CP932 texts.
    virtual int AskYesNo(WindowRec* owner, const std::string& text, const std::string& caption) = 0;
    virtual void* NativeWindow(WindowRec&) { return nullptr; }
    // The window the system would let the player type into; null when none of ours.
    virtual WindowRec* Focused() = 0;
    // Folds the native window's real size and place into the record after a change.
    virtual void ReadBack(WindowRec&) {}
    // The mouse cursor's shape (IDC_ numbers).
    virtual void SetCursorShape(uint32_t) {}
    // A modal kit dialog opened (after WM_INITDIALOG) and closed: the headless
    // back end answers it through the responder or a test's hook and records it.
    // The window's icon changed (WindowRec::icon).
    virtual void ApplyIcon(WindowRec&) {}
    virtual void ModalStarted(WindowRec&, int /*tableId*/) {}
    virtual void ModalEnded(WindowRec&, int /*tableId*/, intptr_t /*result*/) {}
    // The modal loop found nothing to do (the headless back end gives up on a
    // dialog that nothing will work any more).
    virtual void ModalIdle(WindowRec&) {}
};

Backend& CurrentBackendObject();
std::unique_ptr<Backend> MakeSdlBackend();
std::unique_ptr<Backend> MakeHeadlessBackend();

// The core's view of live windows (used by the back ends to map native windows).
const std::vector<WindowRec*>& LiveWindows();
// Called by the headless back end when a presented frame should be written out.
void OnFramePresented(WindowRec& w);

// The kit's part of the pump (win_kit.cpp).
// Input taken from the queue for a kit top-level window goes to the child
// under the point, the capture or the focus; false: nobody gets it.
bool KitRoute(Msg& m);
// The next WM_PAINT of a kit window, showing finished pictures on the way.
bool KitNextPaint(Msg& out);
bool KitPaintWaiting();
// A record leaves the core's list: the kit forgets focus, capture and tracking.
void KitForget(WindowRec* w);
// The core's live list and its capture, for the kit.
void AddLiveWindow(WindowRec* w);
void RemoveLiveWindow(WindowRec* w);
WindowRec* CaptureWindow();
void SetCaptureWindow(WindowRec* w);

// Sizes the picture of a top-level window to its client size (clamped), opaque black.
void ResizeFrame(WindowRec& w);
bool KitShowChild(WindowRec* w, int cmd);
// The kit's share of DefWindowProc; true when it answered the message.
bool KitDefault(WindowRec* w, uint32_t msg, WParam wp, LParam lp, LResult* out);
// Makes a shown top-level window the active one (WM_ACTIVATE both ways).
void ActivateTopLevel(WindowRec* w);

// Empties the queues, the quit flag and the key table (headless tests).
void ResetQueues();

// CP932 <-> UTF-8 at the OS edge: shown text keeps a mark for what does not
// convert; typed characters that CP932 lacks are dropped.
std::string Cp932ToUtf8(const std::string& s);
std::string Utf8ToCp932(const std::string& s);

}  // namespace platform::win
