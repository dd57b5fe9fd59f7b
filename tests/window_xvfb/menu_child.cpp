// Runs inside Xvfb: opens the main window on the SDL back end with its menu
// bar, presents a frame whose every pixel is distinct and types at the window
// as X key events.
//   menu_child menu SHOT: F10 and Down open the first menu; SHOT is a
//     screenshot of the X screen with the menu open.
//   menu_child fullscreen SHOT: Alt+Enter goes to full screen (SHOT is taken
//     there) and Alt+Enter comes back; the framed window must be where it was.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/menu/menu.h"
#include "shell/window/main_window.h"
#include "tests/support/x11_windows_test_support.h"

extern char** environ;

namespace {

orvane::CMainWindow* g_win = nullptr;

void Present() {
    auto& s = g_win->Surface();
    s.UpdateRect(0, 0, s.GetWidth(), s.GetHeight());
}

void Pump(int rounds) {
    for (int i = 0; i < rounds; ++i) {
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
    const bool fullScreen = std::strcmp(argv[1], "fullscreen") == 0;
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
    AltEnter(d, target);
    Pump(30);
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
    return after == before ? 0 : 11;
}
