// The message core: window records, queues, timers and the translation of input
// events into window messages. Back-end independent.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <deque>
#include <iterator>
#include <mutex>

#include "platform/audio/mixer.h"
#include "platform/dialogs/dialogs.h"
#include "platform/menu/menu_internal.h"
#include "platform/services.h"
#include "platform/window/kit_internal.h"
#include "platform/window/win_internal.h"

namespace platform::win {
namespace {

// One object, reached through C(), holds the state of the whole window layer. Input moves from
// events (raw, from the back end) through Translate into input (window messages), and PeekMessage
// hands those out after the posted ones. postedLock covers the posted queue; events and input are
// used without it and so belong to the main thread.
struct Core {
    // Declared before the back end, which still reads the list while it goes.
    std::vector<WindowRec*> windows;
    std::unique_ptr<Backend> backend;
    std::mutex postedLock;  // PostMessage may come from another thread
    std::deque<Msg> posted;
    std::deque<Msg> input;
    bool quitPending = false;
    int quitCode = 0;
    // Indexed by virtual-key code. Bit 15 is set while the key is down, which makes the short
    // negative, and bit 0 flips with each fresh press.
    short keys[256] = {};
    WindowHandle capture = nullptr;
    WindowHandle active = nullptr;
    int cursorCount = 0;
    std::vector<InputEvent> events;
    std::function<void()> onTerminate;

    // At exit with windows still open: the back end takes its leave of each
    // (the headless one keeps its last frame), the records go, then the back
    // end. No message is sent: the handlers' objects may be gone already.
    ~Core() {
        for (WindowRec* w : windows) {
            if (backend) backend->DestroyNative(*w);
            delete w;
        }
        windows.clear();
        backend.reset();
    }
    // Pump passes, each ended by a PeekMessage that finds nothing, and the
    // button events of windows whose buttons are polled held for the next one.
    uint64_t pass = 0;
    // Set when PeekMessage finds nothing. The next call raises pass and lets the held events go,
    // so the owner gets a turn to read the button as down in between.
    bool passEnded = false;
    // The pass in which each button last went down, indexed by button number 1 to 3. All ones
    // means never: pass starts at 0, so a zero here would make a release in the first pass look
    // like the end of a press from that same pass.
    uint64_t pressPass[4] = {~uint64_t(0), ~uint64_t(0), ~uint64_t(0), ~uint64_t(0)};
    std::vector<InputEvent> held;
};

// Set by the signal handlers, acted on by the pump on the main thread.
volatile sig_atomic_t g_interruptSignal = 0;
volatile sig_atomic_t g_terminateSignal = 0;

// A signal can land in the middle of an allocation or with a lock held, so nothing but a flag is
// touched here. SIGTERM and SIGHUP share one flag, and several signals before the next pump pass
// count as one.
extern "C" void OnEndSignal(int sig) {
    if (sig == SIGINT) g_interruptSignal = 1;
    else g_terminateSignal = 1;
}

// Built at first use and destroyed at exit, when the destructor above closes what is still open.
Core& C() {
    static Core core;
    return core;
}

// Compares the handle with the live records and never dereferences it, so null or the handle of a
// destroyed window gives null. Call it again after sending a message, since the handler may have
// destroyed the window.
WindowRec* Find(WindowHandle w) {
    auto& ws = C().windows;
    return std::find(ws.begin(), ws.end(), w) != ws.end() ? w : nullptr;
}

// Zero and negative sizes become 1, so a frame is never empty; 10000 becomes 8192.
int ClampSide(int v) { return std::clamp(v, 1, kMaxClientSide); }

// MOORVALE_REPORT_FIRST_FRAME=1 (for the start-up benchmark): the first
// presentation of a picture that is not one flat colour is told on stderr.
void ReportFirstPicture(const WindowRec& w) {
    static const bool wanted = [] {
        const char* v = std::getenv("MOORVALE_REPORT_FIRST_FRAME");
        return v && *v && *v != '0';
    }();
    static bool told = false;
    // Once told is set, or when the variable is not wanted, each later presentation costs only
    // this test. Until then every presented frame is scanned.
    if (!wanted || told || w.frame.size() < 4) return;
    uint32_t first;
    std::memcpy(&first, w.frame.data(), 4);
    for (size_t i = 4; i + 4 <= w.frame.size(); i += 4) {
        uint32_t v;
        std::memcpy(&v, w.frame.data() + i, 4);
        // The mask leaves out the fourth byte, alpha, so pixels that differ only there still count
        // as one flat colour.
        if ((v ^ first) & 0x00FFFFFFu) {
            told = true;
            std::fprintf(stderr, "moorvale: first picture presented (presentation %llu)\n",
                         static_cast<unsigned long long>(w.presents));
            std::fflush(stderr);
            return;
        }
    }
}

}  // namespace

void ResizeFrame(WindowRec& w) {
    // Whatever asked for the size, the frame never exceeds the documented limit.
    w.width = ClampSide(w.width);
    w.height = ClampSide(w.height);
    // The old picture is dropped, not scaled, and the new one starts black. A 640 x 480 client
    // area takes 640 * 480 * 4 = 1228800 bytes; every fourth byte, alpha, is then set to 255 so
    // that the black is opaque.
    w.frame.assign(static_cast<size_t>(w.width) * static_cast<size_t>(w.height) * 4, 0);
    for (size_t i = 3; i < w.frame.size(); i += 4) w.frame[i] = 255;
}

namespace {

void SetKey(int vk, bool down, bool repeat) {
    if (vk < 0 || vk > 255) return;
    short& k = C().keys[vk];
    if (down) {
        // Only a fresh press flips the toggle; auto-repeat must not, or holding caps lock would
        // make it flicker. From 0 a press gives 0x8001 and its release 1; the next press gives
        // 0x8000 and its release 0.
        if (!repeat && !(k & static_cast<short>(0x8000))) k ^= 1;  // toggle state, as for caps lock
        k = static_cast<short>(k | 0x8000);
    } else {
        k = static_cast<short>(k & 1);
    }
}

// The side-specific code behind a generic modifier, for the live key table.
int SideKey(int sc, int vk) {
    // SDL scancodes: LCTRL 224, LSHIFT 225, LALT 226, RCTRL 228, RSHIFT 229, RALT 230.
    switch (sc) {
    case 224: return VK_LCONTROL;
    case 225: return VK_LSHIFT;
    case 226: return VK_LMENU;
    case 228: return VK_RCONTROL;
    case 229: return VK_RSHIFT;
    case 230: return VK_RMENU;
    default: return vk;
    }
}

// Built from the live key table. A button event updates the table before it asks for these flags,
// so a button-down message contains its own button's bit and a button-up message does not.
WParam MouseFlags() {
    const short* k = C().keys;
    WParam f = 0;
    if (k[VK_LBUTTON] < 0) f |= MK_LBUTTON;
    if (k[VK_RBUTTON] < 0) f |= MK_RBUTTON;
    if (k[VK_MBUTTON] < 0) f |= MK_MBUTTON;
    if (k[VK_SHIFT] < 0) f |= MK_SHIFT;
    if (k[VK_CONTROL] < 0) f |= MK_CONTROL;
    return f;
}

// A framed window larger than the screen shows only in part; nothing else
// would tell the player why (the view size comes from the game's INI file).
void WarnIfLargerThanScreen(const WindowRec& w) {
    static bool told = false;
    if (told || w.fullScreen) return;
    int sw = 0, sh = 0;
    C().backend->ScreenSize(sw, sh);
    const int bar = menu::internal::BarHeightOf(w);
    // An unknown screen size gives no warning. The menu bar counts towards the height: a 1920 x
    // 1080 window with a bar of 20 needs 1100 lines and is reported on a 1920 x 1080 screen.
    if (sw <= 0 || sh <= 0 || (w.width <= sw && w.height + bar <= sh)) return;
    told = true;
    std::fprintf(stderr,
                 "moorvale: the window (%d x %d, %d x %d with its menu bar) is larger than the screen (%d x %d) "
                 "and shows only in part; full screen (Alt+Enter) shows all of the picture\n",
                 w.width, w.height, w.width, w.height + bar, sw, sh);
}

void Queue(WindowHandle w, uint32_t msg, WParam wp, LParam lp) { C().input.push_back({w, msg, wp, lp}); }

// The new active window is recorded before either message goes out, so a handler that asks
// GetActiveWindow gets the new answer, and a nested call for the same window returns at once. The
// old window hears first. Each message names the other window in lParam, and the high word tells
// the old one whether it is minimized.
void ActivateWindow(WindowRec* w) {
    Core& c = C();
    if (c.active == w) return;
    WindowRec* old = c.active;
    c.active = w;
    if (old && Find(old)) SendMessage(old, WM_ACTIVATE, WA_INACTIVE | ((old->iconic ? 1u : 0u) << 16), reinterpret_cast<LParam>(w));
    if (w) SendMessage(w, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LParam>(old));
}

void Translate(const InputEvent& e) {
    Core& c = C();
    WindowRec* w = e.window ? Find(e.window) : nullptr;
    // An event without a live window of its own goes to the capturing window, else to the active
    // one. Mouse and window events may fall back further to the first window; keys and text may
    // not, so typing while no window is active reaches none.
    if (!w) w = c.capture && Find(c.capture) ? c.capture : c.active;
    if (!w && !c.windows.empty() && e.kind != InputEvent::KeyDown && e.kind != InputEvent::KeyUp &&
        e.kind != InputEvent::Text)
        w = c.windows.front();
    // Input arrives at top-level windows; the kit routes it to children as it is read.
    while (w && w->child && w->parent) w = w->parent;
    switch (e.kind) {
    case InputEvent::KeyDown:
    case InputEvent::KeyUp: {
        const int vk = ScancodeToVK(e.scancode);
        if (vk == 0) return;
        const bool down = e.kind == InputEvent::KeyDown;
        // Repeat is worked out from the table, so it has to be read before SetKey marks the key as
        // down.
        const bool repeat = down && c.keys[vk] < 0;
        SetKey(vk, down, repeat);
        const int side = SideKey(e.scancode, vk);
        // The generic code and the side's own code are both kept: left Shift sets VK_SHIFT and
        // VK_LSHIFT. The message below carries only the generic one.
        if (side != vk) SetKey(side, down, repeat);
        // The table has been updated by now, so GetKeyState stays right even when no window takes
        // the key.
        if (!w) return;
        // Keys held with Alt, Alt itself and F10 are system keys.
        const bool sys = e.alt || vk == VK_MENU || vk == VK_F10;
        // The Windows layout of key data: repeat count 1, scancode in bits 16 to 23, Alt in bit
        // 29, was-down in bit 30, release in bit 31. For scancode 4 a first press gives
        // 0x00040001, a repeat 0x40040001 and a release 0xC0040001.
        LParam lp = 1 | ((e.scancode & 0xFF) << 16);
        if (e.alt) lp |= 1 << 29;
        if (repeat || !down) lp |= 1 << 30;
        if (!down) lp |= static_cast<LParam>(1u << 31);
        Queue(w, down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP), static_cast<WParam>(vk),
              lp);
        // These four keys get their WM_CHAR here, straight behind the key message; other
        // characters come as Text events. With Control or a system key no character is made.
        if (down && !sys && !e.control) {
            int ch = 0;
            if (vk == VK_RETURN) ch = 13;
            else if (vk == VK_BACK) ch = 8;
            else if (vk == VK_TAB) ch = 9;
            else if (vk == VK_ESCAPE) ch = 27;
            if (ch) Queue(w, WM_CHAR, static_cast<WParam>(ch), lp);
        }
        return;
    }
    case InputEvent::Text: {
        if (!w) return;
        // One message per CP932 byte, so a double-byte character takes two: the hiragana a arrives
        // as 0x82 and then 0xA0. The receiver has to join lead and trail bytes.
        for (unsigned char b : Utf8ToCp932(e.text)) Queue(w, WM_CHAR, b, 1);
        return;
    }
    case InputEvent::MouseMove:
        if (w) Queue(w, WM_MOUSEMOVE, MouseFlags(), MakeLParam(e.x, e.y));
        return;
    case InputEvent::ButtonDown:
    case InputEvent::ButtonUp: {
        const bool down = e.kind == InputEvent::ButtonDown;
        if (w && w->buttonsPolled && e.button >= 1 && e.button <= 3) {
            const bool behind =
                std::any_of(c.held.begin(), c.held.end(), [&](const InputEvent& h) { return h.window == w; });
            // A release waits if its press came in this same pass, and once one event of the
            // window waits, its later button events queue behind it to keep their order. For
            // press, release, press in pass 7, the press goes through and the other two wait. In
            // pass 8 both go through, and a release of that second press in pass 8 waits for pass
            // 9.
            if (behind || (!down && c.pressPass[e.button] == c.pass)) {
                InputEvent later = e;
                // The window is settled now, so that a change of capture or active window before
                // the next pass does not send the event elsewhere.
                later.window = w;
                c.held.push_back(later);
                return;
            }
            if (down) c.pressPass[e.button] = c.pass;
        }
        int vk = 0;
        uint32_t msg = 0;
        switch (e.button) {
        case 1: vk = VK_LBUTTON; msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case 2: vk = VK_MBUTTON; msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        case 3: vk = VK_RBUTTON; msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        default: return;
        }
        SetKey(vk, down, false);
        if (w) Queue(w, msg, MouseFlags(), MakeLParam(e.x, e.y));
        return;
    }
    case InputEvent::Wheel: {
        if (!w) return;
        const Point s = c.backend->CursorPos();
        // Unlike the other mouse messages, the wheel carries screen coordinates. The delta is
        // signed and sits in the high word: -120 is stored as 0xFF88, which SignedHi turns back
        // into -120.
        Queue(w, WM_MOUSEWHEEL, MakeWParam(static_cast<uint32_t>(MouseFlags()), static_cast<uint32_t>(e.delta & 0xFFFF)),
              MakeLParam(s.x, s.y));
        return;
    }
    case InputEvent::Close:
        if (w) menu::internal::Cancel(*w);
        // Nothing closes here. The message takes the same road as a system menu choice: by default
        // SC_CLOSE becomes WM_CLOSE, and the window's handler can ask or refuse at either step.
        if (w) Queue(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    case InputEvent::MenuCommand:
        if (w && !menu::internal::ChooseScripted(*w, static_cast<uint32_t>(e.x), e.y != 0))
            std::fprintf(stderr, "moorvale: no menu item %d to choose (missing or grey)\n", e.x);
        return;
    case InputEvent::Resize: {
        if (!w || w->iconic || w->fullScreen || e.x <= 0 || e.y <= 0) return;
        const int ex = ClampSide(e.x), ey = ClampSide(e.y);
        // An event that repeats the known size ends here, so no second WM_SIZE goes out for it.
        if (ex == w->width && ey == w->height) return;
        // The drag is over when we hear of it: run the sizing rule on the result,
        // then fix the window to what the rule answers.
        uint32_t edge = WMSZ_BOTTOMRIGHT;
        if (ex != w->width && ey == w->height) edge = WMSZ_RIGHT;
        else if (ex == w->width && ey != w->height) edge = WMSZ_BOTTOM;
        // The handler may edit this rectangle in place. A 640 x 480 window at (100, 50) dragged to
        // 800 x 480 sends WMSZ_RIGHT with 100, 50, 900, 530; if the handler sets the bottom to
        // 650, the window becomes 800 x 600.
        Rect r{w->x, w->y, w->x + ex, w->y + ey};
        SendMessage(w, WM_SIZING, edge, reinterpret_cast<LParam>(&r));
        if (!Find(w)) return;
        w->width = ClampSide(r.Width());
        w->height = ClampSide(r.Height());
        if (r.left != w->x || r.top != w->y) {
            w->x = r.left;
            w->y = r.top;
        }
        ResizeFrame(*w);
        c.backend->ApplyGeometry(*w);
        SendMessage(w, WM_SIZE, SIZE_RESTORED, MakeLParam(w->width, w->height));
        w->paintPending = true;
        return;
    }
    case InputEvent::Move:
        if (!w) return;
        w->x = e.x;
        w->y = e.y;
        SendMessage(w, WM_MOVE, 0, MakeLParam(e.x, e.y));
        return;
    case InputEvent::FocusGained:
        platform::audio::SetProgramFocus(true);
        if (w) ActivateWindow(w);
        return;
    case InputEvent::FocusLost:
        if (w) menu::internal::Cancel(*w);
        // One of the program's own boxes keeps the program's focus.
        if (e.x != 1) platform::audio::SetProgramFocus(false);
        // Only the active window is told, so a focus loss reported after ActivateWindow has moved
        // on sends no second WA_INACTIVE.
        if (w && c.active == w) {
            // Focus went outside the program (the window gaining it is none of
            // ours), or to one of its own boxes (x 1), which stands in as the window.
            c.active = nullptr;
            SendMessage(w, WM_ACTIVATE, WA_INACTIVE | ((w->iconic ? 1u : 0u) << 16),
                        e.x == 1 ? reinterpret_cast<LParam>(w) : 0);
        }
        return;
    case InputEvent::Minimize:
        if (w) menu::internal::Cancel(*w);
        // Minimizing, maximizing and restoring are queued as system commands and not applied here,
        // so the window's own handler sees them first and can replace the default.
        if (w && !w->iconic) Queue(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return;
    case InputEvent::Maximize:
        if (w) Queue(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        return;
    case InputEvent::Restore:
        if (w && w->iconic) Queue(w, WM_SYSCOMMAND, SC_RESTORE, 0);
        return;
    case InputEvent::Expose:
        if (w) w->paintPending = true;
        return;
    case InputEvent::ImeStart:
        if (w) Queue(w, WM_IME_STARTCOMPOSITION, 0, 0);
        return;
    case InputEvent::ImeEnd:
        if (w) Queue(w, WM_IME_ENDCOMPOSITION, 0, 0);
        return;
    case InputEvent::Controller:
    case InputEvent::Named: return;  // the headless back end applies these itself
    }
}

}  // namespace

// The back end is chosen and made at first need and then kept until exit. CreateWindow and
// PeekMessage both come through here before they do anything with it.
Backend& CurrentBackendObject() {
    Core& c = C();
    if (!c.backend) c.backend = MakeChosenBackend();
    return *c.backend;
}

// This is the live list itself. Creating or destroying a window changes it, so do not keep an
// iterator across a call that sends messages.
const std::vector<WindowRec*>& LiveWindows() { return C().windows; }
void AddLiveWindow(WindowRec* w) { C().windows.push_back(w); }
void RemoveLiveWindow(WindowRec* w) {
    auto& ws = C().windows;
    ws.erase(std::remove(ws.begin(), ws.end(), w), ws.end());
}
WindowRec* CaptureWindow() { return C().capture && Find(C().capture) ? C().capture : nullptr; }
void SetCaptureWindow(WindowRec* w) { C().capture = w; }

// Forgets pending messages, a pending quit, key states, capture, the cursor count and held button
// events. The windows, their timers and the active window stay as they are.
void ResetQueues() {
    Core& c = C();
    {
        std::lock_guard<std::mutex> g(c.postedLock);
        c.posted.clear();
    }
    c.input.clear();
    c.quitPending = false;
    std::fill(std::begin(c.keys), std::end(c.keys), short{0});
    c.capture = nullptr;
    c.cursorCount = 0;
    c.held.clear();
    std::fill(std::begin(c.pressPass), std::end(c.pressPass), ~uint64_t(0));
}

WindowHandle CreateWindow(const WindowDesc& desc, WndProc proc, void* createParams) {
    Backend& b = CurrentBackendObject();
    auto* w = new WindowRec;
    w->proc = proc;
    w->title = desc.title;
    w->parent = desc.parent;
    w->resizable = desc.resizable;
    w->width = ClampSide(desc.clientWidth);
    w->height = ClampSide(desc.clientHeight);
    int sw = 0, sh = 0;
    b.ScreenSize(sw, sh);
    w->x = desc.x >= 0 ? desc.x : std::max(0, (sw - w->width) / 2);
    w->y = desc.y >= 0 ? desc.y : std::max(0, (sh - w->height) / 2);
    ResizeFrame(*w);
    // The back end receives a record with its final size, position and frame. On failure the
    // record is simply deleted: it is not listed yet and no handler has heard of it.
    if (!b.CreateNative(*w)) {
        delete w;
        return nullptr;
    }
    // It must be listed before the first message, because SendMessage delivers to listed windows
    // only; WM_NCCREATE would otherwise return 0 and be taken for a refusal.
    C().windows.push_back(w);
    CreateStruct cs{createParams};
    // The handler can refuse by answering 0 to WM_NCCREATE or -1 to WM_CREATE. The half-made
    // window then goes through DestroyWindow, so it still hears WM_DESTROY and WM_NCDESTROY and
    // can release what it had set up.
    if (SendMessage(w, WM_NCCREATE, 0, reinterpret_cast<LParam>(&cs)) == 0 ||
        SendMessage(w, WM_CREATE, 0, reinterpret_cast<LParam>(&cs)) == -1) {
        DestroyWindow(w);
        return nullptr;
    }
    return w;
}

bool DestroyWindow(WindowHandle h) {
    Core& c = C();
    WindowRec* w = Find(h);
    if (!w || w->destroying) return false;
    // The handlers called below may ask to destroy this window again; the flag makes such a call
    // return false, so the record is deleted once. The window stays listed until after
    // WM_NCDESTROY, so messages still reach it.
    w->destroying = true;
    if (w->visible) ShowWindow(w, SW_HIDE);
    SendMessage(w, WM_DESTROY, 0, 0);
    // Children go after their parent heard WM_DESTROY and before its WM_NCDESTROY,
    // top of the z order first; each may already be gone by then.
    while (!w->children.empty()) {
        WindowRec* ch = w->children.back();
        // A destroyed child takes itself out of this list. If the call is refused, because the
        // child is already gone or on its way out, the entry is dropped here, so the loop shortens
        // the list either way and ends.
        if (!DestroyWindow(ch)) w->children.pop_back();
    }
    SendMessage(w, WM_NCDESTROY, 0, 0);
    if (c.capture == w) ReleaseCapture();
    if (c.active == w) c.active = nullptr;
    KitForget(w);
    if (WindowRec* p = w->child ? Find(w->parent) : nullptr) std::erase(p->children, w);
    menu::internal::WindowDestroyed(*w);
    if (!w->child) c.backend->DestroyNative(*w);
    c.windows.erase(std::remove(c.windows.begin(), c.windows.end(), w), c.windows.end());
    {
        std::lock_guard<std::mutex> g(c.postedLock);
        // Messages still waiting for the window are removed from both queues before the record is
        // freed, so PeekMessage does not hand out its dead handle.
        std::erase_if(c.posted, [w](const Msg& m) { return m.window == w; });
    }
    std::erase_if(c.input, [w](const Msg& m) { return m.window == w; });
    delete w;
    return true;
}

bool IsWindow(WindowHandle w) { return Find(w) != nullptr; }

void SetUserData(WindowHandle w, void* data) {
    if (Find(w)) w->userData = data;
}
void* GetUserData(WindowHandle w) { return Find(w) ? w->userData : nullptr; }

void SetWindowTitle(WindowHandle w, const std::string& cp932) {
    if (!Find(w)) return;
    w->title = cp932;
    C().backend->ApplyTitle(*w);
}

LResult DefWindowProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp) {
    // Kit windows get their own default first; the general cases below run for them only when
    // KitDefault leaves the message alone.
    if (WindowRec* r = Find(w); r && r->kit) {
        LResult out = 0;
        if (KitDefault(r, msg, wp, lp, &out)) return out;
    }
    switch (msg) {
    case WM_NCCREATE: return 1;
    case WM_CLOSE: DestroyWindow(w); return 0;
    case WM_PAINT: ValidateWindow(w); return 0;
    case WM_SYSCOMMAND:
        // On Windows the low four bits of a system command are reserved, so they are masked off
        // before the comparison: 0xF061 still counts as SC_CLOSE.
        switch (wp & 0xFFF0) {
        case SC_CLOSE: SendMessage(w, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(w, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(w, SW_RESTORE); break;
        default: break;
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Alt counts if it was down when the key was pressed or is down now. The close is posted
        // and not sent, so it runs from the pump after this key's handler has returned.
        if (wp == 0x73 /* F4 */ && ((lp & (LParam{1} << 29)) || GetKeyState(VK_MENU) < 0)) {
            PostMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        }
        if (WindowRec* r = Find(w)) menu::internal::OnSystemKey(*r, msg, static_cast<int>(wp & 0xFF), lp);
        return 0;
    default: return 0;
    }
}

// Calls the handler directly, ahead of anything queued, and returns its answer. A dead handle or a
// window without a handler answers 0, which a caller cannot tell from a real 0.
LResult SendMessage(WindowHandle w, uint32_t msg, WParam wp, LParam lp) {
    WindowRec* r = Find(w);
    if (!r || !r->proc) return 0;
    return r->proc(r, msg, wp, lp);
}

// A null window is accepted: PeekMessage returns such a message and DispatchMessage ignores it, so
// only the program's own loop can act on it. A handle that is not listed is refused.
bool PostMessage(WindowHandle w, uint32_t msg, WParam wp, LParam lp) {
    Core& c = C();
    std::lock_guard<std::mutex> g(c.postedLock);
    if (w && std::find(c.windows.begin(), c.windows.end(), w) == c.windows.end()) return false;
    c.posted.push_back({w, msg, wp, lp});
    return true;
}

// Only a flag and the code are stored. PeekMessage makes WM_QUIT from them once the posted and
// input queues are empty, so messages already waiting are still handled; a second call before that
// just replaces the code.
void PostQuitMessage(int code) {
    C().quitPending = true;
    C().quitCode = code;
}

void InstallEndSignals(std::function<void()> onTerminate) {
    // Each call replaces the function, while the signal handlers are installed only the first
    // time.
    C().onTerminate = std::move(onTerminate);
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa{};
        sa.sa_handler = OnEndSignal;
        sigemptyset(&sa.sa_mask);
        // With SA_RESTART many interrupted system calls carry on instead of failing with EINTR, so
        // file access elsewhere is not cut short by a signal.
        sa.sa_flags = SA_RESTART;
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
    });
}

namespace {

// Each flag is cleared before it is acted on, so a signal that arrives during the action is kept
// for the next pass. With no window left there is nobody to ask, and SIGINT ends the program
// directly.
void TakeEndSignals(Core& c) {
    if (g_terminateSignal) {
        g_terminateSignal = 0;
        if (c.onTerminate) c.onTerminate();
        else PostQuitMessage(0);
    }
    if (g_interruptSignal) {
        g_interruptSignal = 0;
        if (c.windows.empty()) {
            PostQuitMessage(0);
        } else {
            InputEvent e;
            e.kind = InputEvent::Close;  // as the close box: the program asks
            e.window = c.windows.front();
            Translate(e);
        }
    }
}

}  // namespace

bool PeekMessage(Msg& out) {
    Core& c = C();
    Backend& b = CurrentBackendObject();
    if (c.passEnded) {
        c.passEnded = false;
        ++c.pass;
        std::vector<InputEvent> held;
        // The held events are moved to a local list first, because Translate may put some of them
        // back into c.held for the following pass.
        held.swap(c.held);
        for (const InputEvent& e : held) Translate(e);
    }
    c.events.clear();
    b.Poll(c.events);
    TakeEndSignals(c);
    // By index, because a handler called from Translate may run PeekMessage itself, which clears
    // and refills this list and would invalidate the iterators of a range loop.
    for (size_t i = 0; i < c.events.size(); ++i) Translate(c.events[i]);
    {
        std::lock_guard<std::mutex> g(c.postedLock);
        if (!c.posted.empty()) {
            out = c.posted.front();
            c.posted.pop_front();
            return true;
        }
    }
    while (!c.input.empty()) {
        out = c.input.front();
        c.input.pop_front();
        // An open menu takes the input as it comes to be read, as the modal
        // menu loop would, so keys typed ahead reach it in their order.
        WindowRec* w = Find(out.window);
        // A message taken by an open menu, or one KitRoute does not pass on, is used up here and
        // the next is tried, so the caller never sees it. Messages whose window is null or gone
        // skip both steps.
        if (w && menu::internal::OfferMessage(*w, out)) continue;
        if (w && w->kit && !KitRoute(out)) continue;
        return true;
    }
    if (c.quitPending) {
        // Cleared as it is handed out, so one PostQuitMessage gives one WM_QUIT.
        c.quitPending = false;
        out = {nullptr, WM_QUIT, static_cast<WParam>(c.quitCode), 0};
        return true;
    }
    if (KitNextPaint(out)) return true;
    for (WindowRec* w : c.windows) {
        // Paints come after all queued input, so several changes between two paints cost one
        // WM_PAINT. A hidden or minimized window keeps its flag and is painted once it shows
        // again.
        if (!w->kit && w->paintPending && w->visible && !w->iconic) {
            w->paintPending = false;
            out = {w, WM_PAINT, 0, 0};
            return true;
        }
    }
    const uint64_t now = b.Now();
    for (WindowRec* w : c.windows) {
        for (TimerRec& t : w->timers) {
            if (now >= t.due) {
                // The next due time counts from now, not from the missed one, so a late pump does
                // not get a burst. A 16 ms timer due at 1000 but read at 1050 fires once and is
                // next due at 1066. Period 0 counts as 1, or the timer would be due forever and
                // the pass would never end.
                t.due = now + std::max<uint32_t>(t.period, 1);
                out = {w, WM_TIMER, t.id, 0};
                return true;
            }
        }
    }
    c.passEnded = true;
    return false;
}

void WaitMessage(uint32_t timeoutMs) {
    Core& c = C();
    Backend& b = CurrentBackendObject();
    {
        std::lock_guard<std::mutex> g(c.postedLock);
        if (!c.posted.empty()) return;
    }
    // Held button events count as waiting work: the next PeekMessage releases them, so sleeping
    // here would keep a finished click stuck until other input came.
    if (!c.input.empty() || !c.held.empty() || c.quitPending) return;
    for (WindowRec* w : c.windows)
        if (w->paintPending && w->visible && !w->iconic) return;
    if (KitPaintWaiting()) return;
    const uint64_t now = b.Now();
    uint64_t limit = now + timeoutMs;
    for (WindowRec* w : c.windows)
        for (const TimerRec& t : w->timers) limit = std::min(limit, std::max(t.due, now));
    if (limit > now) b.WaitInput(static_cast<uint32_t>(limit - now));
}

void TranslateMessage(const Msg&) {
    // Characters arrive from the text-input events already; nothing to derive here.
}

LResult DispatchMessage(const Msg& m) {
    if (!m.window) return 0;
    return SendMessage(m.window, m.message, m.wParam, m.lParam);
}

bool TranslateAccelerator(WindowHandle w, const AccelTable& table, const Msg& m) {
    if (!Find(w) || (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN)) return false;
    // Alt as it was when the key went down (the message's bit 29): a program
    // that pumps seldom may find Alt released by the time it reads the key.
    const bool alt = (m.lParam & (LParam{1} << 29)) != 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    for (const Accel& a : table) {
        // The modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
        // Control and Shift are read from the live table, unlike Alt, and the first matching entry
        // wins.
        if (a.vk == static_cast<int>(m.wParam & 0xFF) && a.alt == alt && a.control == ctrl && a.shift == shift) {
            SendMessage(w, WM_COMMAND, MakeWParam(a.command, 1), 0);
            return true;
        }
    }
    return false;
}

bool SetTimer(WindowHandle w, uintptr_t id, uint32_t ms) {
    if (!Find(w)) return false;
    const uint64_t due = CurrentBackendObject().Now() + std::max<uint32_t>(ms, 1);
    // Setting an id that already runs restarts it with the new period, so a window has at most one
    // timer per id.
    for (TimerRec& t : w->timers) {
        if (t.id == id) {
            t.period = ms;
            t.due = due;
            return true;
        }
    }
    w->timers.push_back({id, ms, due});
    return true;
}

bool KillTimer(WindowHandle w, uintptr_t id) {
    if (!Find(w)) return false;
    const size_t n = std::erase_if(w->timers, [id](const TimerRec& t) { return t.id == id; });
    return n > 0;
}

void InvalidateWindow(WindowHandle w) {
    if (!Find(w)) return;
    if (w->kit) InvalidateRect(w, nullptr, true);
    else w->paintPending = true;
}
void ValidateWindow(WindowHandle w) {
    if (!Find(w)) return;
    if (w->kit) ValidateRect(w, nullptr);
    w->paintPending = false;
}

bool BlitToWindow(WindowHandle h, const uint8_t* pixels, int pitch, int sx, int sy, int width, int height, int dx,
                  int dy) {
    WindowRec* w = Find(h);
    if (!w || !pixels) return false;
    // The row arithmetic below relies on the frame being exactly width * height * 4 bytes, so a
    // frame out of step with the window is rebuilt, as black, first.
    if (w->frame.size() != static_cast<size_t>(w->width) * w->height * 4) ResizeFrame(*w);
    // Clip against the client area.
    if (dx < 0) { sx -= dx; width += dx; dx = 0; }
    if (dy < 0) { sy -= dy; height += dy; dy = 0; }
    width = std::min(width, w->width - dx);
    height = std::min(height, w->height - dy);
    if (width > 0 && height > 0) {
        for (int row = 0; row < height; ++row) {
            const uint8_t* src = pixels + static_cast<ptrdiff_t>(sy + row) * pitch + static_cast<ptrdiff_t>(sx) * 4;
            uint8_t* dst = w->frame.data() + (static_cast<size_t>(dy + row) * w->width + dx) * 4;
            std::memcpy(dst, src, static_cast<size_t>(width) * 4);
        }
    }
    // Counted and presented even when clipping left nothing to copy.
    ++w->presents;
    C().backend->Present(*w);
    ReportFirstPicture(*w);
    return true;
}

void FillClientRect(WindowHandle h, const Rect& r, uint32_t bgra) {
    WindowRec* w = Find(h);
    if (!w) return;
    if (w->frame.size() != static_cast<size_t>(w->width) * w->height * 4) ResizeFrame(*w);
    // The rectangle is cut to the client area, and one that is empty or wholly outside fills
    // nothing. The picture changes only in the frame; ShowFrame brings it to the screen, so many
    // fills can share one presentation.
    const int l = std::max(r.left, 0), t = std::max(r.top, 0);
    const int rr = std::min(r.right, w->width), bb = std::min(r.bottom, w->height);
    for (int y = t; y < bb; ++y)
        for (int x = l; x < rr; ++x) std::memcpy(w->frame.data() + (static_cast<size_t>(y) * w->width + x) * 4, &bgra, 4);
}

void ShowFrame(WindowHandle h) {
    WindowRec* w = Find(h);
    if (!w) return;
    ++w->presents;
    C().backend->Present(*w);
}

bool GetClientSize(WindowHandle h, int& width, int& height) {
    WindowRec* w = Find(h);
    if (!w) return false;
    CurrentBackendObject().ReadBack(*w);
    // A minimized window reports 0 x 0, as on Windows, while the record keeps the real size for
    // the restore. Callers that divide by the size must expect this.
    width = w->iconic ? 0 : w->width;
    height = w->iconic ? 0 : w->height;
    return true;
}

bool SetClientSize(WindowHandle h, int width, int height) {
    WindowRec* w = Find(h);
    if (!w || width <= 0 || height <= 0) return false;
    if (w->child) {
        // The caller gives a client size but MoveWindow takes the outer one, so the insets are
        // added: 200 wide with insets of 2 on both sides asks for 204.
        const Rect in = Insets(w);
        return MoveWindow(w, w->rect.left, w->rect.top, std::min(width, kMaxClientSide) + in.left + in.right,
                          std::min(height, kMaxClientSide) + in.top + in.bottom, true);
    }
    width = ClampSide(width);
    height = ClampSide(height);
    const bool changed = width != w->width || height != w->height;
    w->width = width;
    w->height = height;
    ResizeFrame(*w);
    C().backend->ApplyGeometry(*w);
    C().backend->ReadBack(*w);
    if (changed) {
        SendMessage(w, WM_SIZE, SIZE_RESTORED, MakeLParam(w->width, w->height));
        w->paintPending = true;
    }
    return true;
}

bool GetClientScreenRect(WindowHandle h, Rect& r) {
    WindowRec* w = Find(h);
    if (!w) return false;
    if (w->child) {
        const Point o = ClientToScreen(w, {0, 0});
        r = {o.x, o.y, o.x + w->width, o.y + w->height};
        return true;
    }
    CurrentBackendObject().ReadBack(*w);
    r = {w->x, w->y, w->x + w->width, w->y + w->height};
    return true;
}

bool SetWindowPosition(WindowHandle h, int x, int y) {
    WindowRec* w = Find(h);
    if (!w) return false;
    // For a child, x and y are handed to MoveWindow like the corner of its rect; for a top-level
    // window they are screen coordinates.
    if (w->child) return MoveWindow(w, x, y, w->rect.Width(), w->rect.Height(), true);
    const bool moved = x != w->x || y != w->y;
    w->x = x;
    w->y = y;
    C().backend->ApplyGeometry(*w);
    if (moved) SendMessage(w, WM_MOVE, 0, MakeLParam(x, y));
    return true;
}

bool ShowWindow(WindowHandle h, int cmd) {
    Core& c = C();
    WindowRec* w = Find(h);
    if (!w) return false;
    if (w->child) return KitShowChild(w, cmd);
    const bool wasVisible = w->visible;
    switch (cmd) {
    case SW_HIDE:
        w->visible = false;
        c.backend->ApplyVisibility(*w);
        if (c.active == w) {
            // Cleared before the message goes out, so the handler already finds no active window.
            c.active = nullptr;
            SendMessage(w, WM_ACTIVATE, WA_INACTIVE, 0);
        }
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        // A second minimize does nothing, so WM_SIZE and WM_ACTIVATE are not repeated. A minimized
        // window still counts as visible; code that draws has to test iconic as well.
        if (!w->iconic) {
            w->iconic = true;
            w->visible = true;
            c.backend->ApplyVisibility(*w);
            SendMessage(w, WM_SIZE, SIZE_MINIMIZED, 0);
            if (c.active == w) {
                c.active = nullptr;
                SendMessage(w, WM_ACTIVATE, WA_INACTIVE | (1u << 16), 0);
            }
        }
        break;
    case SW_RESTORE:
    case SW_SHOW:
    case SW_SHOWNORMAL:
        // Both a restore and a show of a minimized window come here. Size message, repaint and
        // activation follow only if it really was minimized; SW_RESTORE on a normal window just
        // makes it visible.
        if (cmd == SW_RESTORE || w->iconic) {
            const bool was = w->iconic;
            w->iconic = false;
            w->visible = true;
            c.backend->ApplyVisibility(*w);
            if (was) {
                SendMessage(w, WM_SIZE, SIZE_RESTORED, MakeLParam(w->width, w->height));
                w->paintPending = true;
                ActivateWindow(w);
            }
        } else {
            w->visible = true;
            c.backend->ApplyVisibility(*w);
            WarnIfLargerThanScreen(*w);
            // What changed in a kit window while it was hidden shows now.
            if (w->kit && !wasVisible) w->paintPending = true;
            // The first show also paints and activates the window. Showing it again after a hide
            // does not activate it; that takes SetFocus or a focus event.
            if (!w->everShown) {
                w->everShown = true;
                w->paintPending = true;
                ActivateWindow(w);
            }
        }
        break;
    default: return false;
    }
    // As on Windows, the result tells whether the window was visible before, not whether the
    // command worked.
    return wasVisible;
}

bool IsIconic(WindowHandle w) { return Find(w) && w->iconic; }
bool IsVisible(WindowHandle w) { return Find(w) && w->visible; }

bool SetFullScreen(WindowHandle h, bool on) {
    WindowRec* w = Find(h);
    if (!w) return false;
    const bool was = w->fullScreen;
    w->fullScreen = on;
    if (!C().backend->ApplyFullScreen(*w)) {
        // The back end was handed a record that already had the new flag, so a refusal must put
        // the old one back, or Resize events would be ignored or obeyed wrongly.
        w->fullScreen = was;
        return false;
    }
    C().backend->ReadBack(*w);
    // The size read back may differ from the old one, and then the frame is rebuilt to fit. This
    // function sends no WM_SIZE of its own.
    if (static_cast<size_t>(w->width) * w->height * 4 != w->frame.size()) ResizeFrame(*w);
    w->paintPending = true;
    return true;
}

void SetButtonsPolled(WindowHandle h, bool on) {
    if (WindowRec* w = Find(h)) w->buttonsPolled = on;
}

void SetMinimumClientSize(WindowHandle h, int width, int height) {
    WindowRec* w = Find(h);
    if (!w) return;
    w->minWidth = width;
    w->minHeight = height;
    C().backend->ApplyMinimumSize(*w);
}

WindowHandle GetForegroundWindow() {
    // Asks the back end who has the focus, whereas GetActiveWindow gives the window this layer
    // last activated. The two can differ until the focus event has been pumped.
    WindowRec* f = CurrentBackendObject().Focused();
    return f && Find(f) ? f : nullptr;
}
WindowHandle GetActiveWindow() { return C().active; }

void SetFocus(WindowHandle h) {
    WindowRec* w = Find(h);
    if (w && w->kit) {
        SetFocusWindow(w);
        return;
    }
    if (w && w->visible && !w->iconic) ActivateWindow(w);
}

void ActivateTopLevel(WindowRec* w) {
    if (Find(w) && !w->child && w->visible && !w->iconic) ActivateWindow(w);
}

Point ClientToScreen(WindowHandle h, Point p) {
    if (WindowRec* w = Find(h); w && w->child) {
        const Point o = ClientOriginInTop(w);
        // The top-level window is not a child, so this recursion ends after one step. A child
        // whose client area starts at (10, 20) in a window at (100, 50) maps (5, 5) to (115, 75);
        // ScreenToClient undoes it in the reverse order. A dead handle returns the point
        // unchanged.
        return ClientToScreen(TopOf(w), {p.x + o.x, p.y + o.y});
    }
    if (WindowRec* w = Find(h)) {
        CurrentBackendObject().ReadBack(*w);
        return {p.x + w->x, p.y + w->y};
    }
    return p;
}
Point ScreenToClient(WindowHandle h, Point p) {
    if (WindowRec* w = Find(h); w && w->child) {
        const Point o = ClientOriginInTop(w);
        const Point t = ScreenToClient(TopOf(w), p);
        return {t.x - o.x, t.y - o.y};
    }
    if (WindowRec* w = Find(h)) {
        CurrentBackendObject().ReadBack(*w);
        return {p.x - w->x, p.y - w->y};
    }
    return p;
}

void GetScreenSize(int& width, int& height) { CurrentBackendObject().ScreenSize(width, height); }

void GetMaxTrackSize(int& width, int& height) {
    // The desktop lets a window grow a little past the screen, as Windows does.
    int sw = 0, sh = 0;
    GetScreenSize(sw, sh);
    width = sw + 12;
    height = sh + 12;
}

void GetVirtualScreenOrigin(int& x, int& y) {
    x = 0;
    y = 0;
}

short GetKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    // The state as of the last translated event, which may be ahead of the message being handled.
    return C().keys[vk];
}

Point GetCursorScreenPos() { return CurrentBackendObject().CursorPos(); }
bool SetCursorScreenPos(Point p) { return CurrentBackendObject().SetCursorPos(p); }

int ShowCursor(bool show) {
    Core& c = C();
    // Calls must balance: after two hides the count is -2, and it takes two shows to reach 0 and
    // bring the cursor back.
    c.cursorCount += show ? 1 : -1;
    CurrentBackendObject().SetCursorVisible(c.cursorCount >= 0);
    return c.cursorCount;
}

void SetCapture(WindowHandle w) {
    if (!Find(w)) return;
    C().capture = w;
    CurrentBackendObject().SetCapture(true);
}
void ReleaseCapture() {
    if (!C().capture) return;
    C().capture = nullptr;
    CurrentBackendObject().SetCapture(false);
}

void SetScreensaverAllowed(bool allowed) { CurrentBackendObject().SetScreensaver(allowed); }
void StartTextInput() { CurrentBackendObject().SetTextInput(true); }
void StopTextInput() { CurrentBackendObject().SetTextInput(false); }

uint64_t TickCount64() { return CurrentBackendObject().Now(); }
void Sleep(uint32_t ms) { CurrentBackendObject().Sleep(ms); }

void* NativeWindowOf(WindowHandle w) {
    // Children have no native window of their own, so the handle is first taken up to its
    // top-level window.
    WindowRec* r = TopOf(Find(w));
    return r ? CurrentBackendObject().NativeWindow(*r) : nullptr;
}

WindowHandle WindowOfNative(void* native) {
    if (!native) return nullptr;
    for (WindowRec* r : C().windows)
        if (r && CurrentBackendObject().NativeWindow(*r) == native) return r;
    return nullptr;
}

int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption, uint32_t flags) {
    // The low four bits choose the set of buttons; the icon bits above them are not passed on.
    if ((flags & 0xF) == MB_YESNO) return CurrentBackendObject().AskYesNo(Find(owner), text, caption);
    const bool okCancel = (flags & 0xF) == MB_OKCANCEL;
    const int r = platform::ShowMessageBox(NativeWindowOf(owner), text, caption,
                                           okCancel ? platform::BoxButtons::OkCancel : platform::BoxButtons::Ok);
    // A box with only OK also counts a result of 0 as OK, while in an OK/Cancel box 0 means
    // Cancel.
    return r == platform::kBoxOk || (!okCancel && r == 0) ? IDOK : IDCANCEL;
}

}  // namespace platform::win
