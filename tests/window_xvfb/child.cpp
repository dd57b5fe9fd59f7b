// Runs inside Xvfb: opens the main window on the SDL back end, presents a frame
// whose every pixel is distinct, and screenshots the X screen.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "shell/window/main_window.h"

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    setenv("MOORVALE_PLATFORM", "sdl", 1);
    orvane::CMainWindow win;
    orvane::MainWindowParams p;
    p.gameName = "xvfb";
    if (!win.CreateMainWindow(p) || !win.CreateBackBuffer(800, 600)) {
        std::fprintf(stderr, "window_xvfb_child: no window\n");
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
    // Let the X server map the window, presenting as a game would.
    for (int i = 0; i < 40; ++i) {
        if (!win.PumpMessages()) return 4;
        s.UpdateRect(0, 0, 800, 600);
        usleep(25000);
    }
    char importName[] = "import";
    char w1[] = "-window";
    char w2[] = "root";
    char* args[] = {importName, w1, w2, argv[1], nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "import", nullptr, nullptr, args, environ) != 0) return 5;
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) && WEXITSTATUS(st) == 0 ? 0 : 6;
}
