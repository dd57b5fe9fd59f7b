// The whole program in debug mode on a script that writes a log page and
// opens the log window: the viewer is opened from the debug plug-ins menu,
// its page tab chosen, text selected by mouse and copied, pixels checked, a
// picture taken, and the page saved by the script. Headless (argv[1] =
// "headless") the input goes through the back end's hit testing; on X the
// messages go to the windows and ImageMagick's import takes the screenshot.
// Exits 0 when every check held.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/program.h"
#include "debugger/logviewer/output_log.h"
#include "debugger/logwindow/log_viewer.h"
#include "include/component.h"
#include "include/interface_map.h"
#include "include/main_window_services.h"
#include "platform/clipboard/clipboard.h"
#include "platform/menu/menu.h"
#include "platform/window/gdi.h"
#include "platform/window/headless.h"
#include "shell/startup/main_system.h"
#include "tests/support/spawn.h"
#include "tests/support/temp_game.h"
#include "tools/vdbasm/vdbasm.h"
#include "vm/machine/pellam_vm.h"
#include "vm/syscalls/system_calls.h"

namespace pw = platform::win;
namespace hl = platform::win::headless;

namespace {

bool g_headless = true;
std::string g_shot;
int g_stage = 0;
int g_wait = 0;
int g_failures = 0;
std::string g_clip;

void Fail(const std::string& what) {
    std::fprintf(stderr, "log viewer run: %s\n", what.c_str());
    ++g_failures;
}

pw::WindowHandle MainWindow() {
    auto* sys = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
    auto* win = sys ? static_cast<IWindow*>(sys->GetInterface(IID_Window)) : nullptr;
    return win ? static_cast<pw::WindowHandle>(win->GetHandle()) : nullptr;
}

void Mouse(pw::WindowHandle w, pw::Point p, uint32_t msg, pw::WParam keys) {
    if (g_headless) {
        if (msg == pw::WM_MOUSEMOVE)
            hl::MouseMoveTo(w, p);
        else
            hl::MouseButton(w, p, 1, msg == pw::WM_LBUTTONDOWN);
    } else {
        pw::SendMessage(w, msg, keys, pw::MakeLParam(p.x, p.y));
    }
}

const char kExpectedClip[] = "line\r\nbeta line\r\nga";

// The log viewer's item of the debug plug-ins menu: 40010 + its place among
// the plug-ins built so far (those not built yet are passed over).
int LogViewerCommand() {
    int index = 0;
    for (const ComponentDescriptor* c : app::Components()) {
        if (std::string(c->name) == "DPLogViewer") break;
        if (c->debugPlugin && (std::string(c->name) == "DPAnalysis" || std::string(c->name) == "DPVariable")) ++index;
    }
    return 40010 + index;
}

// One step per pump of the script; answers 1 when done.
int Probe() {
    dplogviewer::COutputLog* log = dplogviewer::Current();
    if (!log) return Fail("no log viewer"), 1;
    if (++g_wait > 4000) return Fail("stage " + std::to_string(g_stage) + " never finished"), 1;
    switch (g_stage) {
    case 0:  // the viewer opens from the menu (headless: the script picks it)
        if (g_wait == 5) {
            if (g_headless) {
                // The player goes back to the main window (the log window opened over it) and picks the item.
                pw::SetFocusWindow(MainWindow());
                std::string err;
                if (!hl::AddScript("at " + std::to_string(hl::Now() + 1) + " menu " + std::to_string(LogViewerCommand()) + "\n", &err)) Fail(err);
            } else {
                pw::PostMessage(MainWindow(), pw::WM_COMMAND, pw::WParam(LogViewerCommand()), 0);
            }
        }
        if (pw::IsWindow(log->Handle()) && log->Tabs().Tabs().size() == 2) g_stage = 1, g_wait = 0;
        return 0;
    case 1: {  // the page's tab
        if (g_wait < 5) return 0;
        const int w0 = log->Tabs().Tabs()[0].captionWidth + 4;
        const pw::Point at{2 + w0 + 4, 8};
        Mouse(log->Tabs().Handle(), at, pw::WM_LBUTTONDOWN, pw::MK_LBUTTON);
        Mouse(log->Tabs().Handle(), at, pw::WM_LBUTTONUP, 0);
        g_stage = 2, g_wait = 0;
        return 0;
    }
    case 2: {  // drag from the middle of the first line into the third, then copy
        if (g_wait < 10) return 0;
        if (log->Tabs().Selected() != 1) return Fail("the page's tab was not selected"), 1;
        pw::WindowHandle page = log->Page(1)->Handle();
        Mouse(page, {4 + 7 * 6 + 2, 5}, pw::WM_LBUTTONDOWN, pw::MK_LBUTTON);
        Mouse(page, {20, 37}, pw::WM_MOUSEMOVE, pw::MK_LBUTTON);
        Mouse(page, {20, 37}, pw::WM_LBUTTONUP, 0);
        g_stage = 3, g_wait = 0;
        return 0;
    }
    case 3:
        if (g_wait < 10) return 0;
        if (g_headless) {
            const std::string t = std::to_string(hl::Now() + 1), u = std::to_string(hl::Now() + 40);
            std::string err;
            if (!hl::AddScript("at " + t + " key down ctrl\nat " + t + " key down c\nat " + u + " key up c\nat " + u +
                                   " key up ctrl\n",
                               &err))
                Fail(err);
        } else {
            // The popup's copy: the selection, as Ctrl+C gives it.
            pw::SendMessage(log->Page(1)->Handle(), pw::WM_COMMAND, dplogviewer::CLogWnd::kCommandCopy, 0);
        }
        g_stage = 4, g_wait = 0;
        return 0;
    case 4: {
        if (g_wait < 30) return 0;
        dplogviewer::CLogWnd& page = *log->Page(1);
        if (page.SelectedText() != kExpectedClip) Fail("selected \"" + page.SelectedText() + "\"");
        if (!platform::GetClipboardText(&g_clip) || g_clip != kExpectedClip) Fail("clipboard \"" + g_clip + "\"");
        // A selected cell of the second line, on the surface and on the screen.
        const uint8_t* px = page.Surface().GetPixelAddress(4, 16 + 13);
        if (!px || (uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0]) != 0xFFC8C8) Fail("no selection colour");
        if (g_headless) {
            uint32_t rgb = 0;
            if (!hl::ReadPixel(page.Handle(), {4, 16 + 13}, &rgb) || rgb != 0xFFC8C8) Fail("screen lacks the selection");
        }
        brisel::CBriselLogViewer* b = brisel::Current();
        if (!b || b->IsOpenedViewer() != 1) Fail("the log window is not open");
        if (b && b->Lines().lines != std::vector<std::string>{"brisel says hi", "second"}) Fail("log window lines");
        if (!g_shot.empty()) {
            if (g_headless) {
                int w = 0, h = 0;
                std::vector<uint8_t> pixels;
                if (!platform::menu::ComposeWindowImage(log->Handle(), &w, &h, &pixels) ||
                    !hl::WritePng(g_shot, w, h, pixels.data(), w * 4))
                    Fail("no picture of the frame");
            } else if (testspawn::Run({"import", "-window", "root", g_shot}, {}) != 0) {
                Fail("import failed");
            }
        }
        return 1;
    }
    default: return 1;
    }
}

const char kScript[] = R"(KEYC 0x58
FUNC { main }
MAIN main
STR0 { "e2e" "alpha line\nbeta line\ngamma line\n<color=ff0000>delta <file \"a.vdbs\" 3>link</file>" "brisel says hi\nsecond" "e2e.txt" "atexit.txt" }
HLL0 {
  OutputLog { Create ret=int { string name }  Output { int page  string text }  Save ret=bool { int page  string name }
              EnableAutoSave ret=bool { int page  string name } }
  BriselLogViewer { OpenViewer ret=bool  AddText ret=bool { string text } }
}
CODE {
main:
  S_PUSH "e2e"
  CALLHLL OutputLog Create
  POP
  PUSH 1
  S_PUSH "alpha line\nbeta line\ngamma line\n<color=ff0000>delta <file \"a.vdbs\" 3>link</file>"
  CALLHLL OutputLog Output
  PUSH 1
  S_PUSH "atexit.txt"
  CALLHLL OutputLog EnableAutoSave
  POP
  CALLHLL BriselLogViewer OpenViewer
  POP
  S_PUSH "brisel says hi\nsecond"
  CALLHLL BriselLogViewer AddText
  POP
loop:
  CALLSYS 13
  JUMP_IF_ZERO wait
  PUSH 1
  S_PUSH "e2e.txt"
  CALLHLL OutputLog Save
  POP
  PUSH 0
  CALLSYS 0
wait:
  CALLSYS 20
  PUSH 5
  CALLSYS 21
  JUMP loop
}
)";

}  // namespace

int main(int argc, char** argv) {
    g_headless = argc > 1 && std::string(argv[1]) == "headless";
    g_shot = argc > 2 ? argv[2] : "";
    TempGameFolder game;
    game.Put("VelqStart.ini", "GameName = \"LogViewerRun\"\nBootName = \"moorvale-logviewer-run\"\nCodeName = \"code.vdb\"\n"
                              "ViewWidth = 320\nViewHeight = 240\n");
    if (g_headless) {
        game.Put("input.txt", "at 60000 close\nanswer yes\n");
        setenv("MOORVALE_HEADLESS_SCRIPT", game.Native("input.txt").c_str(), 1);
    }
    std::vector<uint8_t> image;
    VdbDebugInfo debug;
    std::string error;
    if (!AssembleVdbWithDebugInfo(kScript, "e2e.vdbs", &image, &debug, &error)) {
        std::fprintf(stderr, "assembly: %s\n", error.c_str());
        return 2;
    }
    game.Put("code.vdb", std::string(image.begin(), image.end()));
    game.Put("code.DebugA", std::string(debug.debugA.begin(), debug.debugA.end()));
    orvanevm::SetSystemCall(13, [](orvanevm::CPellamVM& vm) { vm.PushValue(Probe()); });
    app::UseProgramLibraryRegistry();
    const std::string dir = game.GameDir();
    const char* args[] = {"moorvale", dir.c_str()};
    const int rc = startup::ProgramMain(2, args, app::ProgramParts());
    orvanevm::SetSystemCall(13, nullptr);
    if (rc != 0) Fail("the program answered " + std::to_string(rc));
    if (g_stage != 4) Fail("stopped at stage " + std::to_string(g_stage));
    const std::string saved = game.Get("..\\documents\\VelqSoft\\LogViewerRun\\LOG\\e2e.txt");
    if (saved != "alpha line\r\nbeta line\r\ngamma line\r\ndelta link\r\n") Fail("saved page \"" + saved + "\"");
    // The page's auto-save ran when the program ended.
    if (game.Get("..\\documents\\VelqSoft\\LogViewerRun\\LOG\\atexit.txt") != saved) Fail("no auto-save at the exit");
    return g_failures == 0 ? 0 : 1;
}
