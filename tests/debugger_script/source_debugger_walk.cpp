// The source debugger's walk as a program, for the run on a real X server:
// an assembled script in debug mode, the debugger opened from the plug-ins
// menu, a breakpoint set by clicking its line (xdotool on X, the headless
// input otherwise), run to it. Paused there it writes the frame's picture
// (DIR/frame.png), the frame client area's place on the screen
// (DIR/places.txt), what the frame shows (DIR/report.txt) and, with
// "--screen", a screenshot of the whole screen (DIR/screen.png).
// Usage: source_debugger_walk DIR [--screen]
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "base/interface_map.h"
#include "debugger/analysis/source_debugger.h"
#include "include/dp_analysis.h"
#include "include/ivm.h"
#include "platform/controls/controls.h"
#include "platform/window/headless.h"
#include "shell/startup/debug_host.h"
#include "tests/support/machine_test_support.h"

// Runs a small assembled script under the source debugger and records what the frame looks like
// once it stops at a breakpoint. main builds the machine, attaches the plug-in through the shell's
// debug host and asks for a pause, then hands control to vm.Run. From there the work happens in
// Pump::Peek, which dispatches window messages and calls the onPeek lambda; its stage counter goes
// from 0 (set the breakpoint, resume) to 1 (record, resume) to 2. System and Host hand out the
// interfaces, and the exit code tells which step failed.
extern char** environ;

namespace {

namespace pw = platform::win;

const char* const kScript = R"(KEYC 0x58
GLOB { int g  string name }
FUNC {
  main
  f ret=int { int a }
}
MAIN main
CODE {
main:
  PUSH 1  POP
  CALLFUNC f  POP
  PUSH 0  CALLSYS 0
f:
  PUSH 7  POP
  PUSH 1  RETURN
}
)";
// Counted with the KEYC line as 0, so it shifts when a line is added above the call. The frame
// shows the same line as 11.
constexpr int kBreakLine = 10;  // "CALLFUNC f  POP", 0-based

bool Headless() {
    const char* p = std::getenv("MOORVALE_PLATFORM");
    return p && std::strcmp(p, "headless") == 0;
}

// Handles at most 1000 messages a call, so a window that keeps posting cannot hold the caller
// here. WM_QUIT is dropped and does not end the loop.
void Dispatch() {
    pw::Msg m;
    for (int i = 0; i < 1000 && pw::PeekMessage(m); ++i) {
        if (m.message == pw::WM_QUIT) continue;
        pw::TranslateMessage(m);
        pw::DispatchMessage(m);
    }
}

// Pumps for a while of the platform's clock (virtual when headless).
void PumpFor(uint64_t ms) {
    const uint64_t end = pw::TickCount64() + ms;
    while (pw::TickCount64() < end) {
        Dispatch();
        // Headless, each round moves the virtual clock by 10 ms, so 400 ms take at most 40 rounds;
        // on X the wait lets real time pass without spinning.
        if (Headless()) pw::headless::Advance(10);
        else pw::WaitMessage(10);
    }
}

// Runs a program found on PATH and blocks until it ends; no messages are dispatched meanwhile.
// Gives its exit code, or -1 when the start fails or a signal ended it. args must hold at least
// the program's name.
int Spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// p is in client coordinates, while xdotool needs screen ones. On X, true says just that xdotool
// succeeded; the caller must still pump before the click is handled.
bool ClickAt(pw::WindowHandle w, pw::Point p) {
    if (Headless()) return pw::headless::Click(w, p);
    const pw::Point s = pw::ClientToScreen(w, p);
    return Spawn({"xdotool", "mousemove", std::to_string(s.x), std::to_string(s.y), "click", "1"}) == 0;
}

class Pump : public IWinMsg2 {
public:
    // onPeek runs before done is tested, so a callback that sets done ends the peeking in the same
    // call. The 100000th peek gives false too, which bounds a run that misses its breakpoint.
    bool Peek() override {
        Dispatch();
        if (onPeek) onPeek();
        return !done && ++peeks < 100000;
    }
    bool IsAlive() override { return true; }
    std::function<void()> onPeek;
    int peeks = 0;
    bool done = false;
};

class System : public orvanevm::testing::FakeMainSystem {
public:
    void* GetInterface(const InterfaceID& id) override {
        if (IsEqualInterfaceID(id, IID_WinMsg2)) return static_cast<IWinMsg2*>(&pump);
        if (IsEqualInterfaceID(id, IID_VM)) return vm;
        return FakeMainSystem::GetInterface(id);
    }
    Pump pump;
    IVM* vm = nullptr;
};

class Host : public IPellamDebug {
public:
    explicit Host(IMainSystem* s) : system(s) {}
    void* GetMainWindow() override { return nullptr; }
    void* GetInterface(const InterfaceID& id) override { return IsEqualInterfaceID(id, IID_MainSystem) ? system : nullptr; }
    IMainSystem* system;
};

struct Menu : startup::DebugMenuTarget {
    void* CreatePopup() override { return this; }
    // Keeps the command of the last item inserted; main subtracts kCommandBase from it to get the
    // plug-in's index.
    bool InsertItem(void*, int, const char*, int c) override { return command = c, true; }
    bool HasSubmenuAt(int) override { return false; }
    bool InsertSubMenu(int, const char*, void*) override { return true; }
    int command = -1;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: source_debugger_walk DIR [--screen]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const bool screen = argc > 2 && std::strcmp(argv[2], "--screen") == 0;
    if (Headless()) pw::headless::SetIdleAdvance(1);
    TempGameFolder folder;
    std::vector<uint8_t> image;
    VdbDebugInfo debug;
    std::string error;
    if (!AssembleVdbWithDebugInfo(kScript, "script.vdbs", &image, &debug, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 3;
    }
    folder.Put("code.vdb", std::string(image.begin(), image.end()));
    folder.Put("code.DebugA", std::string(debug.debugA.begin(), debug.debugA.end()));
    base::CreateInterfaceMap();
    orvanevm::CPellamVM vm;
    System system;
    system.vm = &vm;
    *base::RegisterGlobalInterface(IID_MainSystem) = static_cast<IMainSystem*>(&system);
    if (!vm.Init(&system) || !vm.IsDebugMode()) return 4;

    const ComponentDescriptor* components[] = {&kDPAnalysisComponent};
    startup::ComponentDebugPlugins source(components, 1);
    startup::DebugPluginHost host(&source);
    Host access(&system);
    Menu menu;
    if (!kDPAnalysisComponent.create(nullptr) || !host.AttachDebugPlugins(&access) || !host.BuildDebugPluginMenu(&menu))
        return 5;
    host.OpenDebugPlugin(menu.command - startup::DebugPluginHost::kCommandBase);
    dpanalysis::CApp* app = dpanalysis::CurrentApp();
    if (!app || !pw::IsWindow(app->Handle())) return 6;
    pw::MoveWindow(app->Handle(), 20, 20, 800, 600, true);
    // Sent before vm.Run, so that stage 0 finds the plug-in paused and can set the breakpoint
    // before the script has passed its line.
    pw::SendMessage(app->Handle(), pw::WM_COMMAND, dpanalysis::kCmdPause, 0);
    PumpFor(600);

    int stage = 0;
    int rc = 0;
    system.pump.onPeek = [&] {
        if (vm.RunFlag() || !app->IsPaused()) return;
        if (stage == 0) {
            // Raised before anything is pumped, so the step cannot be entered twice.
            ++stage;
            const int lh = app->source.LineHeight();
            // Three pixels into the row: with a line height of 16 this is y = 163. It holds while
            // the source is scrolled to its top.
            if (!ClickAt(app->source.Handle(), {60, lh * kBreakLine + 3})) rc = 7;
            // The click has to be dispatched first, since the toggle command works on the clicked
            // line.
            PumpFor(400);
            pw::SendMessage(app->Handle(), pw::WM_COMMAND, dpanalysis::kCmdToggleBreakpoint, 0);
            pw::SendMessage(app->Handle(), pw::WM_COMMAND, dpanalysis::kCmdResume, 0);
        } else if (stage == 1) {
            ++stage;
            // Paused on the breakpoint: let the frame settle, then record it.
            PumpFor(800);
            std::string status;
            pw::SendMessage(app->statusBar, pw::SB_GETTEXTA, 1, reinterpret_cast<pw::LParam>(&status));
            std::ofstream report(dir + "/report.txt");
            report << "title " << pw::GetWindowText(app->Handle()) << "\n";
            report << "status " << status << "\n";
            report << "breakpoints " << app->model.breakpoints.Count() << "\n";
            report << "pause " << pw::SendMessage(app->toolbar, pw::TB_ISBUTTONENABLED, dpanalysis::kCmdPause, 0)
                   << " resume " << pw::SendMessage(app->toolbar, pw::TB_ISBUTTONENABLED, dpanalysis::kCmdResume, 0)
                   << "\n";
            const auto f = pw::headless::LastFrame(app->Handle());
            pw::Rect r;
            pw::GetClientScreenRect(app->Handle(), r);
            std::ofstream(dir + "/places.txt") << "frame " << r.left << ' ' << r.top << ' ' << f.width << ' ' << f.height
                                               << '\n';
            // Four bytes a pixel and no padding between rows, hence the stride.
            if (!pw::headless::WritePng(dir + "/frame.png", f.width, f.height, f.pixels.data(), f.width * 4)) rc = 8;
            if (screen && Spawn({"import", "-window", "root", dir + "/screen.png"}) != 0) rc = 9;
            pw::SendMessage(app->Handle(), pw::WM_COMMAND, dpanalysis::kCmdResume, 0);
            system.pump.done = true;
        }
    };
    vm.Run();
    // Stage 2 needs a second pause, the one at the breakpoint. An error code set earlier is kept.
    if (stage != 2 && rc == 0) rc = 10;
    host.DetachDebugPlugins();
    dpanalysis::DestroyPlugin();
    base::DestroyInterfaceMap();
    return rc;
}
