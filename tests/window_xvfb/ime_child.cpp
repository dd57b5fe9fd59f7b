// Runs inside Xvfb: opens the main window on the SDL back end, starts the
// text entry, types Japanese text at the window as X key events of Unicode
// key symbols (the way a keyboard of that layout would deliver them) and
// checks what the text entry collected. Prints the collected bytes in hex.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/window/main_window.h"
#include "tests/support/x11_windows_test_support.h"

namespace {

// The first window of that name below w.
bool FindByName(Display* d, Window w, const char* name, Window* out) {
    std::vector<Window> found;
    x11test::Windows(d, w, name, &found);
    if (found.empty()) return false;
    *out = found.front();
    return true;
}

// Types one key symbol on a spare key code remapped to it.
void TypeSym(Display* d, Window w, KeySym sym) {
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(d, &minCode, &maxCode);
    const KeyCode spare = static_cast<KeyCode>(maxCode - 1);
    KeySym syms[2] = {sym, sym};
    XChangeKeyboardMapping(d, spare, 2, syms, 1);
    XSync(d, False);
    usleep(20000);
    for (int type : {KeyPress, KeyRelease}) {
        XEvent e{};
        e.xkey.type = type;
        e.xkey.display = d;
        e.xkey.window = w;
        e.xkey.root = DefaultRootWindow(d);
        e.xkey.keycode = sym == XK_BackSpace ? XKeysymToKeycode(d, XK_BackSpace) : spare;
        e.xkey.same_screen = True;
        e.xkey.time = CurrentTime;
        XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
    XFlush(d);
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "C.UTF-8");
    setenv("MOORVALE_PLATFORM", "sdl", 1);
    orvane::CMainWindow win;
    orvane::MainWindowParams p;
    p.gameName = "ime";
    if (!win.CreateMainWindow(p) || !win.CreateBackBuffer(320, 240)) {
        std::fprintf(stderr, "ime_child: no window\n");
        return 3;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 4;
    Window target = 0;
    for (int i = 0; i < 80 && !target; ++i) {
        win.PumpMessages();
        win.Surface().UpdateRect(0, 0, 320, 240);
        FindByName(d, DefaultRootWindow(d), "ime", &target);
        usleep(25000);
    }
    if (!target) return 5;
    for (int i = 0; i < 20; ++i) {
        win.PumpMessages();
        usleep(10000);
    }
    IInputString& in = win.InputString();
    in.Begin();
    // 日 本 語, then a, then a backspace that must not be collected.
    const KeySym text[] = {0x10065E5, 0x100672C, 0x1008A9E, XK_a, XK_BackSpace};
    for (KeySym s : text) {
        TypeSym(d, target, s);
        for (int i = 0; i < 5; ++i) {
            win.PumpMessages();
            usleep(10000);
        }
    }
    const std::string want = "日本語a";  // CP932 bytes
    std::string got;
    for (int i = 0; i < 100; ++i) {
        win.PumpMessages();
        got = in.GetResultString();
        if (got.size() >= want.size()) break;
        usleep(20000);
    }
    for (unsigned char c : got) std::printf("%02X ", c);
    std::printf("\n");
    XCloseDisplay(d);
    return got == want ? 0 : 6;
}
