// The window kit's demo as a program. Without arguments it runs until its
// main window closes. "--shots DIR" pumps for a while, then writes each
// window's picture (DIR/main.png, DIR/second.png) and its client area's place
// on the screen (DIR/places.txt), and with "--screen" also a screenshot of
// the whole X screen (DIR/screen.png, by ImageMagick's import). "--report
// FILE" writes what the player chose (name, wrap, size) when the demo ends,
// for runs driven by a headless script. "--xclick FILE" clicks the toolbar's
// watch button and the text pane's third line with xdotool (a real X server's
// input) and writes what the demo saw to FILE.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/window/headless.h"
#include "tests/window_kit/demo.h"

extern char** environ;

namespace pw = platform::win;

namespace {

bool Pump(uint64_t untilMs) {
    const uint64_t end = pw::TickCount64() + untilMs;
    while (pw::TickCount64() < end) {
        pw::Msg m;
        while (pw::PeekMessage(m)) {
            if (m.message == pw::WM_QUIT) return false;
            pw::TranslateMessage(m);
            pw::DispatchMessage(m);
        }
        pw::WaitMessage(10);
    }
    return true;
}

bool Write(pw::WindowHandle w, const std::string& path, std::ofstream& places, const char* name) {
    const auto f = pw::headless::LastFrame(w);
    pw::Rect r;
    pw::GetClientScreenRect(w, r);
    places << name << ' ' << r.left << ' ' << r.top << ' ' << f.width << ' ' << f.height << '\n';
    return pw::headless::WritePng(path, f.width, f.height, f.pixels.data(), f.width * 4);
}

}  // namespace

int main(int argc, char** argv) {
    std::string shots, report, xclick;
    bool screen = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--shots") && i + 1 < argc) shots = argv[++i];
        else if (!std::strcmp(argv[i], "--screen")) screen = true;
        else if (!std::strcmp(argv[i], "--report") && i + 1 < argc) report = argv[++i];
        else if (!std::strcmp(argv[i], "--xclick") && i + 1 < argc) xclick = argv[++i];
    }
    if (!kitdemo::OpenDemo()) {
        std::fprintf(stderr, "window_kit_demo: cannot open the windows\n");
        return 2;
    }
    if (!xclick.empty()) {
        if (!Pump(800)) return 3;
        kitdemo::Demo& d = kitdemo::TheDemo();
        for (pw::Point p : {pw::ClientToScreen(d.toolbar, {56 + 11, 12}), pw::ClientToScreen(d.text, {40, 2 * 14 + 5})}) {
            std::string x = std::to_string(p.x), y = std::to_string(p.y);
            char a0[] = "xdotool", a1[] = "mousemove", a4[] = "click", a5[] = "1";
            char* args[] = {a0, a1, x.data(), y.data(), a4, a5, nullptr};
            pid_t pid = 0;
            if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, args, environ) != 0) return 5;
            int st = 0;
            waitpid(pid, &st, 0);
            if (!Pump(400)) return 3;
        }
        std::string line;
        pw::SendMessage(d.status, pw::SB_GETTEXTA, 0, reinterpret_cast<pw::LParam>(&line));
        std::ofstream(xclick) << "watch " << pw::SendMessage(d.toolbar, pw::TB_ISBUTTONCHECKED, kitdemo::kCmdWatch, 0)
                              << "\nline " << line << "\n";
        kitdemo::CloseDemo();
        return 0;
    }
    if (shots.empty()) {
        while (Pump(1000)) {
        }
        if (!report.empty()) {
            const kitdemo::Demo& d = kitdemo::TheDemo();
            std::ofstream(report) << "name " << d.name << "\nwrap " << d.wrap << "\nsize " << d.fontSize << "\n";
        }
        return 0;
    }
    if (!Pump(600)) return 3;
    kitdemo::Demo& d = kitdemo::TheDemo();
    std::ofstream places(shots + "/places.txt");
    if (!Write(d.main, shots + "/main.png", places, "main") || !Write(d.second, shots + "/second.png", places, "second"))
        return 4;
    places.close();
    if (screen) {
        std::string out = shots + "/screen.png";
        char a0[] = "import", a1[] = "-window", a2[] = "root";
        char* args[] = {a0, a1, a2, out.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "import", nullptr, nullptr, args, environ) != 0) return 5;
        int st = 0;
        waitpid(pid, &st, 0);
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) return 6;
    }
    kitdemo::CloseDemo();
    return 0;
}
