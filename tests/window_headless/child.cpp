// A stand-in for a script: presents a frame, pumps, sleeps 16 ms, until the
// pump answers false; then pumps on as the clean-up does. Prints what it saw.
#include <cstdio>
#include <cstdlib>

#include "shell/window/main_window.h"

int main(int argc, char** argv) {
    setenv("MOORVALE_PLATFORM", "headless", 1);
    orvane::CMainWindow win;
    orvane::MainWindowParams p;
    p.gameName = "headless";
    if (argc > 1) p.settingsFolder = std::string(argv[1]) + "/";
    if (!win.CreateMainWindow(p) || !win.CreateBackBuffer(800, 600)) return 3;
    auto& s = win.Surface();
    int frames = 0;
    bool sawKey = false;
    for (;;) {
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                uint8_t* px = s.GetPixelAddress(x, y);
                px[0] = static_cast<uint8_t>(frames);
                px[1] = static_cast<uint8_t>(y);
                px[2] = static_cast<uint8_t>(x);
                px[3] = 255;
            }
        s.UpdateRect(0, 0, 800, 600);
        ++frames;
        if (!win.Pump().Peek()) break;
        sawKey = sawKey || win.InputDevice().IsKeyDown('A');
        platform::win::Sleep(16);
    }
    while (win.PumpMessages()) {
    }
    std::printf("frames %d keys %d wheel %d\n", frames, sawKey ? 1 : 0,
                win.MouseWheel().GetForward());
    return 0;
}
