// Runs inside Xvfb: opens the main window on the SDL back end with its menu
// bar, presents a frame whose every pixel is distinct and types at the window
// as X key events.
//   menu_child menu SHOT: F10 and Down open the first menu; SHOT is a
//     screenshot of the X screen with the menu open.
//   menu_child fullscreen SHOT: Alt+Enter goes to full screen (SHOT is taken
//     there) and Alt+Enter comes back; the framed window must be where it was.
//   menu_child maximised SHOT: the child plays the window manager and
//     maximises the window (its maximise button); the window must ask to be
//     restored as it goes to full screen (SHOT), and Alt+Enter brings it
//     back, unmaximised, where it was before.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/menu/menu.h"
#include "shell/window/main_window.h"
#include "tests/support/x11_windows_test_support.h"

extern char** environ;

namespace {

orvane::CMainWindow* g_win = nullptr;

// The window manager's part of the window state (_NET_WM_STATE), kept by the
// child where no window manager runs: the requests SDL sends to the root
// window are applied to the property, as a window manager would.
struct WmState {
    Display* d = nullptr;
    Window window = 0;
    Atom state = 0, vert = 0, horz = 0;
    std::vector<Atom> atoms;
    int restoreRequests = 0;

    void Start(Display* display, Window w) {
        d = display;
        window = w;
        state = XInternAtom(d, "_NET_WM_STATE", False);
        vert = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
        horz = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
        XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    }
    void Write() {
        XChangeProperty(d, window, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
        XFlush(d);
    }
    // The maximise button: the manager sets the state and the program hears of it.
    void Maximise() {
        for (Atom a : {vert, horz})
            if (std::find(atoms.begin(), atoms.end(), a) == atoms.end()) atoms.push_back(a);
        Write();
    }
    bool Maximised() const {
        return std::find(atoms.begin(), atoms.end(), vert) != atoms.end() ||
               std::find(atoms.begin(), atoms.end(), horz) != atoms.end();
    }
    void Serve() {
        if (!d) return;
        bool changed = false;
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != ClientMessage || e.xclient.message_type != state || e.xclient.window != window) continue;
            const long action = e.xclient.data.l[0];  // 0 remove, 1 add, 2 toggle
            for (int k = 1; k <= 2; ++k) {
                const Atom a = Atom(e.xclient.data.l[k]);
                if (!a) continue;
                auto at = std::find(atoms.begin(), atoms.end(), a);
                const bool has = at != atoms.end();
                if (action == 0 && (a == vert || a == horz)) ++restoreRequests;
                if ((action == 0 || action == 2) && has) atoms.erase(at);
                else if ((action == 1 || action == 2) && !has) atoms.push_back(a);
            }
            changed = true;
        }
        if (changed) Write();
    }
} g_wm;

void Present() {
    auto& s = g_win->Surface();
    s.UpdateRect(0, 0, s.GetWidth(), s.GetHeight());
}

void Pump(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        g_wm.Serve();
        g_win->PumpMessages();
        Present();
        usleep(10000);
    }
}

void Key(Display* d, Window w, KeySym sym, bool press, unsigned state) {
    XEvent e{};
    e.xkey.type = press ? KeyPress : KeyRelease;
    e.xkey.display = d;
    e.xkey.window = w;
    e.xkey.root = DefaultRootWindow(d);
    e.xkey.keycode = XKeysymToKeycode(d, sym);
    e.xkey.state = state;
    e.xkey.same_screen = True;
    e.xkey.time = CurrentTime;
    XSendEvent(d, w, True, press ? KeyPressMask : KeyReleaseMask, &e);
    XFlush(d);
    Pump(3);
}

void Tap(Display* d, Window w, KeySym sym) {
    Key(d, w, sym, true, 0);
    Key(d, w, sym, false, 0);
}

void AltEnter(Display* d, Window w) {
    Key(d, w, XK_Alt_L, true, 0);
    Key(d, w, XK_Return, true, Mod1Mask);
    Key(d, w, XK_Return, false, Mod1Mask);
    Key(d, w, XK_Alt_L, false, Mod1Mask);
}

bool Screenshot(const char* path) {
    char importName[] = "import", w1[] = "-window", w2[] = "root";
    std::string p = path;
    char* args[] = {importName, w1, w2, p.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "import", nullptr, nullptr, args, environ) != 0) return false;
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// The X window of the main window: the one of that name that holds the SDL window.
Window FindWindow(Display* d, const char* title) {
    for (int i = 0; i < 100; ++i) {
        std::vector<Window> found;
        x11test::Windows(d, DefaultRootWindow(d), title, &found);
        if (!found.empty()) return found.back();
        Pump(2);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const bool maximised = std::strcmp(argv[1], "maximised") == 0;
    const bool fullScreen = maximised || std::strcmp(argv[1], "fullscreen") == 0;
    setenv("MOORVALE_PLATFORM", "sdl", 1);
    orvane::CMainWindow win;
    g_win = &win;
    orvane::MainWindowParams p;
    p.gameName = "xvfbmenu";
    if (!win.CreateMainWindow(p) || !win.CreateBackBuffer(800, 600)) {
        std::fprintf(stderr, "menu_child: no window\n");
        return 3;
    }
    auto& s = win.Surface();
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            uint8_t* px = s.GetPixelAddress(x, y);
            px[0] = static_cast<uint8_t>(16 + ((x >> 8) + 4 * (y >> 8)) * 20);  // blue
            px[1] = static_cast<uint8_t>(y & 255);                              // green
            px[2] = static_cast<uint8_t>(x & 255);                              // red
            px[3] = 255;
        }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 4;
    Window target = FindWindow(d, "xvfbmenu");
    if (!target) return 5;
    Pump(20);
    if (!fullScreen) {
        Tap(d, target, XK_F10);
        Tap(d, target, XK_Down);
        Pump(10);
        if (!platform::menu::IsMenuOpen(win.GetHandle())) {
            std::fprintf(stderr, "menu_child: the menu did not open\n");
            return 6;
        }
        return Screenshot(argv[2]) ? 0 : 7;
    }
    platform::win::Rect before;
    platform::win::GetClientScreenRect(win.GetHandle(), before);
    if (maximised) {
        // A second display connection plays the manager, so its events stay apart from SDL's.
        Display* wm = XOpenDisplay(nullptr);
        if (!wm) return 4;
        g_wm.Start(wm, target);
        g_wm.Maximise();
        Pump(30);
        if (!win.IsFullScreen()) {
            std::fprintf(stderr, "menu_child: maximising did not go to full screen\n");
            return 8;
        }
        std::printf("restore requests %d, maximised %d\n", g_wm.restoreRequests, int(g_wm.Maximised()));
        if (g_wm.restoreRequests == 0 || g_wm.Maximised()) {
            std::fprintf(stderr, "menu_child: the maximised window was not restored before full screen\n");
            return 12;
        }
    } else {
        AltEnter(d, target);
        Pump(30);
    }
    if (!win.IsFullScreen()) {
        std::fprintf(stderr, "menu_child: Alt+Enter did not go to full screen\n");
        return 8;
    }
    platform::win::Rect full;
    platform::win::GetClientScreenRect(win.GetHandle(), full);
    std::printf("framed %d %d %d %d full %d %d %d %d\n", before.left, before.top, before.right, before.bottom,
                full.left, full.top, full.right, full.bottom);
    if (!Screenshot(argv[2])) return 7;
    AltEnter(d, target);
    Pump(30);
    platform::win::Rect after;
    platform::win::GetClientScreenRect(win.GetHandle(), after);
    std::printf("back %d %d %d %d\n", after.left, after.top, after.right, after.bottom);
    if (win.IsFullScreen()) return 9;
    if (full.Width() != 1280 || full.Height() != 1024) return 10;
    if (maximised && g_wm.Maximised()) return 13;
    return after == before ? 0 : 11;
}
