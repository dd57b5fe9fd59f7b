// The SDL2 back end: one SDL window per window record, its picture copied into
// the window's own surface. No renderer: presenting needs no OpenGL context,
// whose start-up time, threads and memory a 2D picture does not need.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/display/display.h"
#include "platform/menu/menu_internal.h"
#include "platform/dialogs/dialogs_kit.h"
#include "platform/sdl_video.h"
#include "platform/window/win_internal.h"

namespace platform::win {
namespace {

struct SdlWindow {
    SDL_Window* window = nullptr;
    std::vector<uint8_t> composed;  // the bar, the client area and open menus
    bool managerFrames = false;     // a window manager has been seen framing it
};

// The frame the window manager puts around the window, as SDL last heard of it.
bool HasFrame(SDL_Window* w) {
    int top = 0, left = 0, bottom = 0, right = 0;
    return SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) == 0 && (top | left | bottom | right) != 0;
}

// A window manager tells the frame it draws (or takes away) some time after
// the window asks for it; SDL places the window by the client area's corner
// from the frame it last heard of. Placing it before the news arrives puts it
// off by the frame (the frame's width and title bar), on the way into full
// screen and again on the way out. So the events are pumped (they stay queued
// for Poll) until SDL knows the frame it asked for, for at most half a second.
void AwaitFrame(SDL_Window* w, bool framed) {
    const Uint64 until = SDL_GetTicks64() + 500;
    while (HasFrame(w) != framed && SDL_GetTicks64() < until) {
        SDL_PumpEvents();
        if (HasFrame(w) == framed) break;
        SDL_Delay(5);
    }
}

// Puts the client area's corner at (x, y) and checks where the window manager
// put it (SDL waits a moment for the move); a place off by no more than a
// frame's width, what a frame SDL has not heard of yet makes, is asked once
// more, corrected. A manager that keeps windows where it wants is left alone.
void PlaceAt(SDL_Window* w, int x, int y) {
    SDL_SetWindowPosition(w, x, y);
    SDL_PumpEvents();
    int ax = 0, ay = 0;
    SDL_GetWindowPosition(w, &ax, &ay);
    constexpr int kFrameMost = 64;
    if ((ax != x || ay != y) && std::abs(x - ax) <= kFrameMost && std::abs(y - ay) <= kFrameMost)
        SDL_SetWindowPosition(w, x + (x - ax), y + (y - ay));
}

// The menu bar's rows above the client area in the native window.
int Bar(const WindowRec* w) { return w ? menu::internal::BarHeightOf(*w) : 0; }

SdlWindow* Native(WindowRec& w) { return static_cast<SdlWindow*>(w.native); }

WindowRec* RecordOf(uint32_t windowId) {
    SDL_Window* sw = SDL_GetWindowFromID(windowId);
    if (!sw) return nullptr;
    for (WindowRec* w : LiveWindows())
        if (w->native && Native(*w)->window == sw) return w;
    return nullptr;
}

class SdlBackend final : public Backend {
public:
    SdlBackend() {
        // The game decides about the screensaver, and a lost focus must not
        // minimise the window behind the game's back.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the native surface, never a GL texture
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        if (!platform::EnsureSdlVideo()) {
            std::fprintf(stderr, "moorvale: no display: %s\n", SDL_GetError());
        } else if (InvisibleDriver()) {
            // SDL falls back to drawing nowhere when no display answers; a
            // game nobody can see or close would run for ever.
            std::fprintf(stderr,
                         "moorvale: no display (DISPLAY and WAYLAND_DISPLAY name none that answers); "
                         "MOORVALE_PLATFORM=headless runs without one\n");
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        } else {
            videoUp_ = true;
        }
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        start_ = static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
    }
    ~SdlBackend() override {
        if (videoUp_) SDL_Quit();
    }

    void Poll(std::vector<InputEvent>& out) override {
        if (!videoUp_) return;
        // The machine pumps every few instructions while stepping: asking the
        // display server more than once a millisecond buys nothing.
        const uint64_t now = Now();
        if (polled_ && now == lastPoll_) return;
        polled_ = true;
        lastPoll_ = now;
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            InputEvent e;
            switch (ev.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                e.kind = ev.type == SDL_KEYDOWN ? InputEvent::KeyDown : InputEvent::KeyUp;
                e.window = RecordOf(ev.key.windowID);
                e.scancode = ev.key.keysym.scancode;
                e.repeat = ev.key.repeat != 0;
                e.alt = (ev.key.keysym.mod & KMOD_ALT) != 0 || (ev.type == SDL_KEYDOWN && IsAlt(e.scancode));
                if (ev.type == SDL_KEYUP && IsAlt(e.scancode)) e.alt = true;
                e.control = (ev.key.keysym.mod & KMOD_CTRL) != 0;
                e.shift = (ev.key.keysym.mod & KMOD_SHIFT) != 0;
                break;
            case SDL_TEXTEDITING:
                // A composition under way shows as editing text; it ends empty or with the text.
                e.window = RecordOf(ev.edit.windowID);
                if (ev.edit.text[0] && !composing_) {
                    composing_ = true;
                    e.kind = InputEvent::ImeStart;
                } else if (!ev.edit.text[0] && composing_) {
                    composing_ = false;
                    e.kind = InputEvent::ImeEnd;
                } else {
                    continue;
                }
                break;
            case SDL_TEXTINPUT:
                if (composing_) {
                    composing_ = false;
                    InputEvent end;
                    end.kind = InputEvent::ImeEnd;
                    end.window = RecordOf(ev.text.windowID);
                    out.push_back(end);
                }
                e.kind = InputEvent::Text;
                e.window = RecordOf(ev.text.windowID);
                e.text = ev.text.text;
                break;
            case SDL_MOUSEMOTION:
                e.kind = InputEvent::MouseMove;
                e.window = RecordOf(ev.motion.windowID);
                e.x = ev.motion.x;
                e.y = ev.motion.y - Bar(e.window);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::ButtonDown : InputEvent::ButtonUp;
                e.window = RecordOf(ev.button.windowID);
                e.button = ev.button.button;  // 1 left, 2 middle, 3 right
                e.x = ev.button.x;
                e.y = ev.button.y - Bar(e.window);
                break;
            case SDL_MOUSEWHEEL:
                e.kind = InputEvent::Wheel;
                e.window = RecordOf(ev.wheel.windowID);
                e.delta = ev.wheel.y * 120 * (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
                if (e.delta == 0) continue;
                break;
            case SDL_QUIT:
                e.kind = InputEvent::Close;  // a signal or the desktop asking us to end
                break;
            case SDL_WINDOWEVENT:
                e.window = RecordOf(ev.window.windowID);
                // Maximised means full screen here: the size and place the
                // window manager gave the maximised window are not the window's
                // own, which full screen returns to.
                if ((ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_MOVED) &&
                    Maximised(ev.window.windowID))
                    continue;
                switch (ev.window.event) {
                case SDL_WINDOWEVENT_CLOSE: e.kind = InputEvent::Close; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    e.kind = InputEvent::Resize;
                    e.x = ev.window.data1;
                    e.y = ev.window.data2 - Bar(e.window);
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    e.kind = InputEvent::Move;
                    e.x = ev.window.data1;
                    e.y = ev.window.data2 + Bar(e.window);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: e.kind = InputEvent::FocusGained; break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    e.kind = InputEvent::FocusLost;
                    // A box of ours opened meanwhile: the focus stays among the program's windows.
                    e.x = platform::OwnBoxesShown() != boxesSeen_ ? 1 : 0;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED: e.kind = InputEvent::Minimize; break;
                case SDL_WINDOWEVENT_MAXIMIZED: e.kind = InputEvent::Maximize; break;
                case SDL_WINDOWEVENT_RESTORED: e.kind = InputEvent::Restore; break;
                case SDL_WINDOWEVENT_EXPOSED: e.kind = InputEvent::Expose; break;
                default: continue;
                }
                break;
            default: continue;
            }
            out.push_back(e);
        }
        boxesSeen_ = platform::OwnBoxesShown();
    }

    uint64_t Now() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000 - start_;
    }
    void WaitInput(uint32_t ms) override {
        if (videoUp_) SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint32_t>(ms, 1u << 30)));
        else Sleep(ms);
    }
    void Sleep(uint32_t ms) override {
        timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
        while (nanosleep(&ts, &ts) != 0) {
        }
    }

    bool CreateNative(WindowRec& w) override {
        if (!videoUp_) return false;
        auto* n = new SdlWindow;
        const std::string title = Cp932ToUtf8(w.title);
        n->window = SDL_CreateWindow(title.c_str(), w.x, w.y, w.width, w.height,
                                     SDL_WINDOW_HIDDEN | (w.resizable ? SDL_WINDOW_RESIZABLE : 0));
        if (!n->window) {
            std::fprintf(stderr, "moorvale: cannot create a window: %s\n", SDL_GetError());
            delete n;
            return false;
        }
        w.native = n;
        return true;
    }
    void DestroyNative(WindowRec& w) override {
        SdlWindow* n = Native(w);
        if (!n) return;
        SDL_DestroyWindow(n->window);
        delete n;
        w.native = nullptr;
    }
    void ApplyTitle(WindowRec& w) override {
        if (SdlWindow* n = Native(w)) SDL_SetWindowTitle(n->window, Cp932ToUtf8(w.title).c_str());
    }
    void ApplyGeometry(WindowRec& w) override {
        SdlWindow* n = Native(w);
        if (!n || w.fullScreen) return;
        const int bar = Bar(&w);
        int cw = 0, ch = 0;
        SDL_GetWindowSize(n->window, &cw, &ch);
        if (cw != w.width || ch != w.height + bar) SDL_SetWindowSize(n->window, w.width, w.height + bar);
        int cx = 0, cy = 0;
        SDL_GetWindowPosition(n->window, &cx, &cy);
        if (cx != w.x || cy != w.y - bar) {
            if (HasFrame(n->window)) n->managerFrames = true;
            PlaceAt(n->window, w.x, w.y - bar);
        }
    }
    void ApplyVisibility(WindowRec& w) override {
        SdlWindow* n = Native(w);
        if (!n) return;
        if (!w.visible) {
            SDL_HideWindow(n->window);
        } else if (w.iconic) {
            SDL_MinimizeWindow(n->window);
        } else {
            SDL_ShowWindow(n->window);
            if (SDL_GetWindowFlags(n->window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(n->window);
        }
    }
    bool ApplyFullScreen(WindowRec& w) override {
        SdlWindow* n = Native(w);
        if (!n) return false;
        // A display mode in force shows as exclusive full screen at that mode.
        // Otherwise full screen is the window without its frame, on top, over
        // the whole display as it is: that needs no window manager's help.
        const bool exclusive = (SDL_GetWindowFlags(n->window) & SDL_WINDOW_FULLSCREEN) == SDL_WINDOW_FULLSCREEN;
        // A window the desktop maximised (its maximise button) is put back first.
        if (w.fullScreen && (SDL_GetWindowFlags(n->window) & SDL_WINDOW_MAXIMIZED)) SDL_RestoreWindow(n->window);
        display::Mode mode;
        if (w.fullScreen && display::ChangedMode(&mode)) {
            SDL_DisplayMode dm{};
            SDL_DisplayMode want{};
            want.w = mode.width;
            want.h = mode.height;
            if (!SDL_GetClosestDisplayMode(SDL_GetWindowDisplayIndex(n->window), &want, &dm) ||
                SDL_SetWindowDisplayMode(n->window, &dm) != 0 ||
                SDL_SetWindowFullscreen(n->window, SDL_WINDOW_FULLSCREEN) != 0) {
                std::fprintf(stderr, "moorvale: full screen at %dx%d failed: %s\n", mode.width, mode.height,
                             SDL_GetError());
                return false;
            }
        } else if (exclusive && SDL_SetWindowFullscreen(n->window, 0) != 0) {
            std::fprintf(stderr, "moorvale: leaving full screen failed: %s\n", SDL_GetError());
            return false;
        }
        if (w.fullScreen) {
            SDL_Rect r{};
            if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(n->window), &r) != 0) return false;
            if (!display::ChangedMode(nullptr)) {
                if (HasFrame(n->window)) n->managerFrames = true;
                SDL_SetWindowBordered(n->window, SDL_FALSE);
                SDL_SetWindowAlwaysOnTop(n->window, SDL_TRUE);
                if (n->managerFrames) AwaitFrame(n->window, false);
                SDL_SetWindowSize(n->window, r.w, r.h);
                PlaceAt(n->window, r.x, r.y);
            }
            w.x = r.x;
            w.y = r.y;
            w.width = r.w;
            w.height = r.h;
        } else {
            SDL_SetWindowAlwaysOnTop(n->window, SDL_FALSE);
            SDL_SetWindowBordered(n->window, SDL_TRUE);
            if (n->managerFrames) AwaitFrame(n->window, true);
            SDL_SetWindowSize(n->window, w.width, w.height + Bar(&w));
            PlaceAt(n->window, w.x, w.y - Bar(&w));
        }
        return true;
    }
    void ApplyMinimumSize(WindowRec& w) override {
        if (SdlWindow* n = Native(w)) SDL_SetWindowMinimumSize(n->window, w.minWidth, w.minHeight);
    }
    void Present(WindowRec& w) override {
        SdlWindow* n = Native(w);
        if (!n || w.width <= 0 || w.height <= 0) return;
        // The client pixels go below the bar as they are; only open menus need a composed copy.
        const uint8_t* pixels = w.frame.data();
        int ih = w.height, top = 0;
        if (menu::internal::DrawBarOnly(w, n->composed)) {
            top = Bar(&w);
        } else if (menu::internal::HasDecoration(w)) {
            int iw = 0;
            menu::internal::Compose(w, n->composed, iw, ih);
            pixels = n->composed.data();
        }
        // Asked again each time: a resize replaces the surface.
        SDL_Surface* s = SDL_GetWindowSurface(n->window);
        if (!s) return;
        const int width = std::min(w.width, s->w);
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
        // ARGB8888 is blue, green, red, alpha in memory on little-endian machines.
        auto* dst = static_cast<uint8_t*>(s->pixels);
        const int barRows = std::min(top, s->h);
        if (barRows > 0)
            SDL_ConvertPixels(width, barRows, SDL_PIXELFORMAT_ARGB8888, n->composed.data(), w.width * 4,
                              s->format->format, dst, s->pitch);
        const int height = std::min(ih, s->h - barRows);
        if (height > 0)
            SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, pixels, w.width * 4, s->format->format,
                              dst + static_cast<ptrdiff_t>(barRows) * s->pitch, s->pitch);
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        SDL_UpdateWindowSurface(n->window);
    }
    Point CursorPos() override {
        int x = 0, y = 0;
        // Over one of our windows, its own mouse state, which SDL keeps from the
        // window's motion events: the global state is refreshed only from raw
        // device events, which input injected by remote desktops and test tools
        // (XTEST) does not always give.
        if (SDL_Window* over = SDL_GetMouseFocus()) {
            int wx = 0, wy = 0;
            SDL_GetMouseState(&x, &y);
            SDL_GetWindowPosition(over, &wx, &wy);
            return {wx + x, wy + y};
        }
        SDL_GetGlobalMouseState(&x, &y);
        return {x, y};
    }
    bool SetCursorPos(Point p) override { return SDL_WarpMouseGlobal(p.x, p.y) == 0; }
    void SetCursorVisible(bool v) override { SDL_ShowCursor(v ? SDL_ENABLE : SDL_DISABLE); }
    void SetCapture(bool on) override { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }
    void SetScreensaver(bool allowed) override {
        if (allowed) SDL_EnableScreenSaver();
        else SDL_DisableScreenSaver();
    }
    void SetTextInput(bool on) override {
        if (on) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
    void ScreenSize(int& w, int& h) override {
        SDL_Rect r{0, 0, 1024, 768};
        if (videoUp_) SDL_GetDisplayBounds(0, &r);
        w = r.w;
        h = r.h;
    }
    int AskYesNo(WindowRec* owner, const std::string& text, const std::string& caption) override {
        // Drawn by the kit in our own process, so the pump goes on; SDL's box only where it cannot.
        const int kit = platform::ShowKitBox(owner && owner->native ? Native(*owner)->window : nullptr, caption, text,
                                             {{IDYES, "はい", true, false}, {IDNO, "いいえ", false, true}});
        if (kit != -2) return kit == IDYES ? IDYES : IDNO;
        // Labels are CP932 here like every literal of the program.
        const std::string yes = Cp932ToUtf8("はい"), no = Cp932ToUtf8("いいえ");
        const std::string t = Cp932ToUtf8(text), c = Cp932ToUtf8(caption);
        const SDL_MessageBoxButtonData buttons[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, yes.c_str()},
                                                    {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, no.c_str()}};
        SDL_MessageBoxData data{};
        data.flags = SDL_MESSAGEBOX_INFORMATION;
        data.window = owner && owner->native ? Native(*owner)->window : nullptr;
        data.title = c.c_str();
        data.message = t.c_str();
        data.numbuttons = 2;
        data.buttons = buttons;
        int hit = -1;
        if (!platform::EnsureSdlVideo() || platform::ShowSdlMessageBox(&data, &hit) != 0 || hit < 0) {
            std::fprintf(stderr, "[%s] %s\n", c.c_str(), t.c_str());
            return IDNO;
        }
        return hit;
    }
    void* NativeWindow(WindowRec& w) override { return w.native ? Native(w)->window : nullptr; }
    WindowRec* Focused() override {
        SDL_Window* f = SDL_GetKeyboardFocus();
        if (!f) return nullptr;
        for (WindowRec* w : LiveWindows())
            if (w->native && Native(*w)->window == f) return w;
        return nullptr;
    }
    void ApplyIcon(WindowRec& w) override {
        SdlWindow* n = Native(w);
        if (!n || w.icon.empty()) return;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(w.icon.data(), w.iconWidth, w.iconHeight, 32,
                                                            w.iconWidth * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return;
        SDL_SetWindowIcon(n->window, s);
        SDL_FreeSurface(s);
    }
    void SetCursorShape(uint32_t idc) override {
        if (!videoUp_) return;
        SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
        switch (idc) {
        case IDC_IBEAM: id = SDL_SYSTEM_CURSOR_IBEAM; break;
        case IDC_WAIT: id = SDL_SYSTEM_CURSOR_WAIT; break;
        case IDC_SIZENWSE: id = SDL_SYSTEM_CURSOR_SIZENWSE; break;
        case IDC_SIZEWE: id = SDL_SYSTEM_CURSOR_SIZEWE; break;
        case IDC_SIZENS: id = SDL_SYSTEM_CURSOR_SIZENS; break;
        case IDC_HAND: id = SDL_SYSTEM_CURSOR_HAND; break;
        default: break;
        }
        // Made once per shape and kept: SDL shows the one set last.
        SDL_Cursor*& c = cursors_[id];
        if (!c) c = SDL_CreateSystemCursor(id);
        if (c) SDL_SetCursor(c);
    }
    void ReadBack(WindowRec& w) override {
        SdlWindow* n = Native(w);
        if (!n || (SDL_GetWindowFlags(n->window) & SDL_WINDOW_MAXIMIZED)) return;
        SDL_GetWindowPosition(n->window, &w.x, &w.y);
        w.y += Bar(&w);
    }

private:
    // The off-screen and dummy drivers, unless asked for by name (tests do).
    static bool InvisibleDriver() {
        const char* d = SDL_GetCurrentVideoDriver();
        if (!d || (std::strcmp(d, "offscreen") != 0 && std::strcmp(d, "dummy") != 0)) return false;
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        return !asked || std::strstr(asked, d) == nullptr;
    }
    static bool Maximised(uint32_t windowId) {
        SDL_Window* sw = SDL_GetWindowFromID(windowId);
        return sw && (SDL_GetWindowFlags(sw) & SDL_WINDOW_MAXIMIZED);
    }
    static bool IsAlt(int sc) { return sc == SDL_SCANCODE_LALT || sc == SDL_SCANCODE_RALT; }
    bool videoUp_ = false;
    SDL_Cursor* cursors_[SDL_NUM_SYSTEM_CURSORS] = {};
    bool composing_ = false;
    unsigned long boxesSeen_ = 0;
    bool polled_ = false;
    uint64_t lastPoll_ = 0;
    uint64_t start_ = 0;
};

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace platform::win
