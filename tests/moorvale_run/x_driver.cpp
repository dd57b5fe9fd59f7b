// moorvale_x_driver TITLE PROGRAM ARGS...: starts the program on the X
// display, waits for its window named TITLE, closes it through the window
// manager protocol, presses Return on the question that follows, and exits
// with the program's exit code (3 when it had to be killed).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Windows below w; with a title only those of that name (WM_NAME as any text type).
void Windows(Display* d, Window w, const std::string& title, std::vector<Window>* out) {
    XTextProperty prop{};
    if (title.empty()) {
        out->push_back(w);
    } else if (XGetWMName(d, w, &prop) && prop.value) {
        if (std::string(reinterpret_cast<char*>(prop.value), prop.nitems) == title) out->push_back(w);
        XFree(prop.value);
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return;
    for (unsigned k = 0; k < n; ++k) Windows(d, children[k], title, out);
    if (children) XFree(children);
}

void SendClose(Display* d, Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
}

void SendReturn(Display* d, Window w) {
    for (int type : {KeyPress, KeyRelease}) {
        XEvent e{};
        e.xkey.type = type;
        e.xkey.display = d;
        e.xkey.window = w;
        e.xkey.root = DefaultRootWindow(d);
        e.xkey.keycode = XKeysymToKeycode(d, XK_Return);
        e.xkey.same_screen = True;
        XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
    XFlush(d);
}

void Nap(int ms) {
    timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: moorvale_x_driver TITLE PROGRAM ARGS...\n");
        return 2;
    }
    const std::string title = argv[1];
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) return 2;
    Display* d = nullptr;
    Window main = 0;
    bool closed = false;
    for (int turn = 0; turn < 600; ++turn) {  // 30 s
        int st = 0;
        if (waitpid(pid, &st, WNOHANG) == pid) {
            if (d) XCloseDisplay(d);
            if (!closed) std::fprintf(stderr, "the program ended before its window was closed\n");
            return WIFEXITED(st) ? (closed ? WEXITSTATUS(st) : 4) : 5;
        }
        if (!d) d = XOpenDisplay(nullptr);
        if (d) {
            std::vector<Window> found;
            Windows(d, DefaultRootWindow(d), title, &found);
            if (!main && !found.empty() && turn >= 10) {
                main = found.front();
                SendClose(d, main);
                closed = true;
            } else if (closed && turn % 4 == 0) {
                // The question box: whatever window is there besides the main one.
                std::vector<Window> all;
                Windows(d, DefaultRootWindow(d), "", &all);
                for (Window w : all)
                    if (w != main && w != DefaultRootWindow(d)) SendReturn(d, w);
            }
        }
        Nap(50);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::fprintf(stderr, "the program did not end\n");
    return 3;
}
