// Runs inside Xvfb: opens the main window on the SDL back end, presents a
// smooth picture and writes it as the screenshot command does, as a BMP and
// as a JPEG, into the folder given (checked by shot_check.py with Pillow).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/window/main_window.h"
#include "shell/window/screenshot.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    setenv("MOORVALE_PLATFORM", "sdl", 1);
    orvane::CMainWindow win;
    orvane::MainWindowParams p;
    p.gameName = "shot";
    p.viewWidth = 320;
    p.viewHeight = 240;
    if (!win.CreateMainWindow(p) || !win.CreateBackBuffer(320, 240)) {
        std::fprintf(stderr, "shot_child: no window\n");
        return 3;
    }
    auto& s = win.Surface();
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            uint8_t* px = s.GetPixelAddress(x, y);
            px[0] = 128;                         // blue
            px[1] = static_cast<uint8_t>(y * 255 / 239);  // green
            px[2] = static_cast<uint8_t>(x * 255 / 319);  // red
            px[3] = 255;
        }
    for (int i = 0; i < 20; ++i) {
        if (!win.PumpMessages()) return 4;
        s.UpdateRect(0, 0, 320, 240);
        usleep(10000);
    }
    const std::string dir = argv[1];
    if (!orvane::SaveMainSurface(win.Presenter(), s, dir + "/shot.bmp", 1)) return 5;
    if (!orvane::SaveMainSurface(win.Presenter(), s, dir + "/shot.jpg", 2)) return 6;
    return 0;
}
