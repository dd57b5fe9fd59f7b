// moorvale_x_driver TITLE PROGRAM ARGS...: starts the program on the X
// display, waits for its window named TITLE (UTF-8), closes it through the
// window manager protocol, presses Return on the question that follows, and
// exits with the program's exit code (3 when it had to be killed).
// MOORVALE_X_DRIVER_EARLY=1 also presses Return on every other window before
// the close (boxes the program shows at start); MOORVALE_X_DRIVER_SHOT=FILE
// saves a screenshot of the screen (ImageMagick import) just before the close.
// MOORVALE_X_DRIVER_KILL_SCRIPT=FILE kills the program with SIGKILL while its
// question is open instead of answering it, waits up to 5 s for every window
// of that name to go, then starts the program again headless with FILE as its
// input script and exits with that run's exit code (6 when a window stayed).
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
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/x11_windows_test_support.h"

extern char** environ;

namespace {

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
    const char* early = std::getenv("MOORVALE_X_DRIVER_EARLY");
    const char* shot = std::getenv("MOORVALE_X_DRIVER_SHOT");
    const char* killScript = std::getenv("MOORVALE_X_DRIVER_KILL_SCRIPT");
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
            x11test::Windows(d, DefaultRootWindow(d), title, &found);
            std::vector<Window> boxes;
            if (!main && !found.empty() && early && *early) {
                // Boxes carry the game's name too: the main window is the largest of that name.
                Window biggest = 0;
                long best = -1;
                for (Window w : found) {
                    XWindowAttributes a{};
                    if (XGetWindowAttributes(d, w, &a) && long(a.width) * a.height > best) {
                        best = long(a.width) * a.height;
                        biggest = w;
                    }
                }
                for (Window w : found)
                    if (w != biggest) boxes.push_back(w);
                if (turn % 4 == 0)
                    for (Window w : boxes) SendReturn(d, w);
                found.assign(1, biggest);
            }
            if (!main && !found.empty() && turn >= 10 && boxes.empty()) {
                main = found.front();
                if (shot && *shot) {
                    std::string cmd = std::string("import -window root '") + shot + "' 2>/dev/null";
                    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "screenshot failed\n");
                }
                SendClose(d, main);
                closed = true;
            } else if (closed && killScript && *killScript) {
                if (found.size() < 2) {
                    Nap(50);
                    continue;
                }
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                bool gone = false;
                for (int wait = 0; wait < 100 && !gone; ++wait) {
                    Nap(50);
                    std::vector<Window> left;
                    x11test::Windows(d, DefaultRootWindow(d), title, &left);
                    gone = left.empty();
                }
                XCloseDisplay(d);
                if (!gone) {
                    std::fprintf(stderr, "a window of the killed program stayed\n");
                    return 6;
                }
                setenv("MOORVALE_PLATFORM", "headless", 1);
                setenv("MOORVALE_HEADLESS_SCRIPT", killScript, 1);
                if (posix_spawn(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) return 2;
                int st = 0;
                waitpid(pid, &st, 0);
                return WIFEXITED(st) ? WEXITSTATUS(st) : 5;
            } else if (closed && turn % 4 == 0) {
                // The question box: whatever window is there besides the main one.
                std::vector<Window> all;
                x11test::Windows(d, DefaultRootWindow(d), "", &all);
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
