// The sample game in debug mode, as a developer works it: the whole program
// in this process on a copy of build/samples/game-debug. From the debug
// plug-ins menu it opens the source debugger, sets a breakpoint on the line of
// the sample's debug section that takes a changed "debugStars", opens the
// variable watch and sets debugStars to 7 there; the game stops at the
// breakpoint, one line step assigns it, the watch reads debugShown = 7, and
// after the resume the game goes from its title to its menu, whose "ログ"
// button opens the script's log window, which shows "debugStars = 7". Then the log viewer, the sprite viewer and, once it is
// built, the parts debugger open; every window is checked through the kit's
// state queries, and a picture of the game beside every tool window is
// written to OUT/tools.png (headless: composed from the windows' pictures;
// on X: ImageMagick's screenshot of the screen, the windows tiled on it).
// A probe on a timer of a hidden child of the game window drives it all, so
// it also runs while the script is held at the breakpoint. Headless the
// input goes through headless script lines and the back end's hit testing
// (the log window's button clicked with the mouse); on X the messages go to
// the windows and xdotool presses the keys (Enter, then Up and Enter onto the
// menu's fourth item).
// Usage: sample_debug_run headless|x GAME_DIR SOURCE OUT_DIR; exits 0 when
// every check held.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/program.h"
#include "debugger/analysis/source_debugger.h"
#include "debugger/logviewer/output_log.h"
#include "debugger/logwindow/log_viewer.h"
#include "debugger/sprite/dpsprite.h"
#include "debugger/varwatch/var_app.h"
#include "debugger/varwatch/var_model.h"
#include "debugger/varwatch/var_wnd.h"
#include "include/component.h"
#include "include/interface_map.h"
#include "include/main_window_services.h"
#include "platform/controls/controls.h"
#include "platform/controls/dialog.h"
#include "platform/menu/menu.h"
#include "platform/textcodec.h"
#include "platform/window/gdi.h"
#include "platform/window/headless.h"
#include "platform/window/kit.h"
#include "platform/window/win_internal.h"
#include "shell/startup/main_system.h"
#include "tests/support/plugin_menu_test_support.h"
#include "tests/support/spawn.h"
#include "tests/support/temp_game.h"
#include "vm/machine/pellam_vm.h"
#include "vm/syscalls/system_calls.h"

namespace pw = platform::win;
namespace pm = platform::menu;
namespace hl = platform::win::headless;

namespace {

bool g_headless = true;
std::string g_out;
int g_stage = 0;
int g_wait = 0;
int g_failures = 0;
int g_breakLine = -1;  // 0-based line of main.vdbs the breakpoint goes on
pw::WindowHandle g_probe = nullptr;
bool g_partsBuilt = false;
bool g_done = false;
std::set<pw::WindowHandle> g_before;  // top-level windows before the parts debugger
pw::WindowHandle g_parts = nullptr;
constexpr uintptr_t kProbeTimer = 0x5344;
int kStars = -1, kShown = -1;  // the debug section's globals, found by name in the watch
int kCounter = -1;             // the script's counter: 21 once the blind to the menu is over

void Fail(const std::string& what) {
    std::fprintf(stderr, "sample debug run: stage %d: %s\n", g_stage, what.c_str());
    ++g_failures;
}

void Check(bool ok, const std::string& what) {
    if (!ok) Fail(what);
}

pw::WindowHandle MainWindow() {
    auto* sys = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
    auto* win = sys ? static_cast<IWindow*>(sys->GetInterface(IID_Window)) : nullptr;
    return win ? static_cast<pw::WindowHandle>(win->GetHandle()) : nullptr;
}

std::string At(uint64_t later) { return "at " + std::to_string(hl::Now() + later) + " "; }

void Script(const std::string& lines) {
    std::string err;
    if (!hl::AddScript(lines, &err)) Fail("headless script: " + err + " in: " + lines);
}

std::vector<std::pair<std::string, uint32_t>> PluginItems() { return toolrun::PluginItems(MainWindow()); }

const char* const kKnownTools[] = {"ﾃﾞﾊﾞｯｶﾞ(&D)", "変数(&V)", "ﾛｸﾞﾋﾞｭｰﾜ(&L)", "ｽﾌﾟﾗｲﾄｴﾝｼﾞﾝ(&S)"};

uint32_t PluginCommand(const std::string& text) { return toolrun::PluginCommand(MainWindow(), text); }

// The parts debugger's item: the one the four other tools do not name.
uint32_t PartsCommand() {
    for (const auto& [t, c] : PluginItems()) {
        bool known = false;
        for (const char* k : kKnownTools) known = known || t == k;
        if (!known) return c;
    }
    return 0;
}

// The developer picks a tool from the game window's menu.
void PickTool(uint32_t command) {
    if (command == 0) return Fail("no such item in the debug plug-ins menu");
    if (g_headless) {
        // By the game window's title: a tool window just opened may hold the focus.
        Script(At(1) + "window \"" + platform::Cp932ToUtf8(pw::GetWindowText(MainWindow())) + "\" menu " +
               std::to_string(command) + "\n");
    } else {
        pw::PostMessage(MainWindow(), pw::WM_COMMAND, pw::WParam(command), 0);
    }
}

// A menu command of a tool's frame: headless through its title, as a script
// line, while the title can be written in one (the paused debugger's names
// its file in double quotes); otherwise as the menu sends it.
void FrameCommand(pw::WindowHandle frame, uint32_t command) {
    if (g_headless && pw::GetWindowText(frame).find('"') == std::string::npos)
        Script(At(1) + "window \"" + platform::Cp932ToUtf8(pw::GetWindowText(frame)) + "\" menu " +
               std::to_string(command) + "\n");
    else
        pw::PostMessage(frame, pw::WM_COMMAND, pw::WParam(command), 0);
}

void Click(pw::WindowHandle w, pw::Point p) {
    if (g_headless) {
        hl::MouseMoveTo(w, p);
        hl::Click(w, p);
    } else {
        pw::SendMessage(w, pw::WM_LBUTTONDOWN, pw::MK_LBUTTON, pw::MakeLParam(p.x, p.y));
        pw::SendMessage(w, pw::WM_LBUTTONUP, 0, pw::MakeLParam(p.x, p.y));
    }
}

std::string StatusPart(pw::WindowHandle bar, int part) {
    std::string s;
    pw::SendMessage(bar, pw::SB_GETTEXTA, uintptr_t(part), reinterpret_cast<pw::LParam>(&s));
    return s;
}

bool Enabled(pw::WindowHandle toolbar, uint32_t id) { return pw::SendMessage(toolbar, pw::TB_ISBUTTONENABLED, id, 0) != 0; }

// A top-level tool window as the kit reports it: alive, shown, titled.
void CheckWindow(pw::WindowHandle w, const std::string& title, const std::string& what) {
    if (!w || !pw::IsWindow(w)) return Fail(what + ": no window");
    Check(pw::IsWindowVisible(w), what + ": not shown");
    if (!title.empty()) Check(pw::GetWindowText(w) == title, what + ": titled \"" + pw::GetWindowText(w) + "\"");
    pw::Rect r;
    Check(pw::GetWindowRect(w, r) && r.Width() > 0 && r.Height() > 0, what + ": no size");
}

std::vector<pw::WindowHandle> TopLevelWindows() {
    std::vector<pw::WindowHandle> out;
    for (pw::WindowRec* r : pw::LiveWindows())
        if (!r->parent && !r->child && !r->destroying) out.push_back(static_cast<pw::WindowHandle>(r));
    return out;
}

dpanalysis::CApp* Debugger() { return dpanalysis::CurrentApp(); }

// A key of the game's, down or up ("down"/"up", an X key name): headless a
// script line to the focused game window, on X xdotool's to the game window
// found by its whole name (xdotool's own name match is a pattern, which
// Japanese text does not pass through in every locale), focused first.
void GameKey(const std::string& how, const std::string& key) {
    if (g_headless) {
        pw::SetFocusWindow(MainWindow());
        Script(At(1) + "key " + how + " " + key + "\n" + (how == "down" ? At(80) + "key up " + key + "\n" : ""));
        return;
    }
    const std::string title = platform::Cp932ToUtf8(pw::GetWindowText(MainWindow()));
    if (testspawn::Run({"sh", "-c",
                        "for w in $(xdotool search --name .); do [ \"$(xdotool getwindowname $w)\" = \"$1\" ] "
                        "&& found=$w; done; [ -n \"$found\" ] && xdotool windowfocus --sync $found && "
                        "sleep 0.1 && xdotool key" + how + " " + key,
                        "sh", title},
                       {}) != 0)
        Fail("xdotool did not press " + key);
}

// Paused, the frame's title names the file and the line (counted from 1).
void CheckTitleLine(dpanalysis::CApp* dbg, int line) {
    const std::string title = pw::GetWindowText(dbg->Handle());
    Check(title.find("File = \"main.vdbs\"") != std::string::npos &&
              title.find("Line = " + std::to_string(line + 1) + "]") != std::string::npos,
          "the debugger is titled \"" + title + "\"");
}

int32_t GlobalValue(int global) {
    dpvariable::CApp* watch = dpvariable::Current();
    int32_t v = -1;
    if (!watch) return v;
    // Rows are positions among the shown globals: find the global's.
    dpvariable::CVarModel& m = watch->Model();
    for (int row = 0; row < m.Count({dpvariable::ScopeKind::Globals, -1}); ++row)
        if (m.GetShownGlobal(row) == global && m.GetValue({dpvariable::ScopeKind::Globals, -1}, row, &v)) return v;
    Fail("global " + std::to_string(global) + " not shown in the watch");
    return v;
}

// A global's number from the watch's list, by its name.
int GlobalNamed(const std::string& name) {
    dpvariable::CVarModel& m = dpvariable::Current()->Model();
    for (int row = 0; row < m.Count({dpvariable::ScopeKind::Globals, -1}); ++row)
        if (m.GetName({dpvariable::ScopeKind::Globals, -1}, row) == name) return m.GetShownGlobal(row);
    Fail("no global " + name + " in the watch");
    return -1;
}

// Every window of the run, the game first, side by side in one picture.
struct Tile {
    pw::WindowHandle window;
    int x, y, w, h;
};
std::vector<Tile> Tiles() {
    std::vector<Tile> t = {{MainWindow(), 0, 0, 0, 0}};
    if (Debugger()) t.push_back({Debugger()->Handle(), 340, 0, 760, 560});
    if (dpvariable::Current()) t.push_back({dpvariable::Current()->Handle(), 1110, 0, 520, 380});
    if (brisel::Current() && brisel::Current()->IsOpenedViewer()) t.push_back({brisel::Current()->Window().Handle(), 1110, 400, 520, 160});
    if (dplogviewer::Current()) t.push_back({dplogviewer::Current()->Handle(), 0, 580, 520, 380});
    if (dpsprite::Current() && dpsprite::Current()->mainWindow)
        t.push_back({dpsprite::Current()->mainWindow->hwnd, 540, 580, 560, 380});
    if (g_parts) t.push_back({g_parts, 1110, 580, 520, 380});
    return t;
}

void PlaceTiles() {
    for (const Tile& t : Tiles()) {
        if (t.w > 0) {
            pw::MoveWindow(t.window, t.x, t.y, t.w, t.h, true);
        } else {
            pw::Rect r;  // the game keeps its size
            if (pw::GetWindowRect(t.window, r)) pw::MoveWindow(t.window, 0, 0, r.Width(), r.Height(), true);
        }
    }
}

void WritePictures() {
    const std::string shot = g_out + "/tools.png";
    if (!g_headless) {
        if (testspawn::Run({"import", "-window", "root", shot}, {}) != 0) Fail("import failed");
        return;
    }
    struct Picture {
        int w = 0, h = 0;
        std::vector<uint8_t> px;
    };
    std::vector<Picture> pictures;
    int width = 0, height = 0;
    for (const Tile& t : Tiles()) {
        Picture p;
        if (!pm::ComposeWindowImage(t.window, &p.w, &p.h, &p.px)) {
            Fail("no picture of \"" + pw::GetWindowText(t.window) + "\"");
            continue;
        }
        // Each window's own picture too.
        hl::WritePng(g_out + "/window-" + std::to_string(pictures.size()) + ".png", p.w, p.h, p.px.data(), p.w * 4);
        width += p.w + 8;
        height = std::max(height, p.h);
        pictures.push_back(std::move(p));
    }
    std::vector<uint8_t> all(size_t(width) * height * 4, 0x40);
    int x = 0;
    for (const Picture& p : pictures) {
        for (int row = 0; row < p.h; ++row)
            std::copy_n(p.px.data() + size_t(row) * p.w * 4, size_t(p.w) * 4, all.data() + (size_t(row) * width + x) * 4);
        x += p.w + 8;
    }
    if (!hl::WritePng(shot, width, height, all.data(), width * 4)) Fail("cannot write " + shot);
}

// One look per probe tick; each stage waits for what it asked for.
void Probe() {
    if (g_done) return;
    if (++g_wait > 3000) {
        Fail("never finished");
        if (dpvariable::Current())
            std::fprintf(stderr, "  debugStars %d, debugShown %d\n", GlobalValue(kStars), GlobalValue(kShown));
        if (Debugger())
            std::fprintf(stderr, "  paused %d at line %d, %d breakpoints\n", Debugger()->IsPaused(),
                         Debugger()->execution.line, Debugger()->model.breakpoints.Count());
        g_done = true;
        std::raise(SIGTERM);
        return;
    }
    dpanalysis::CApp* dbg = Debugger();
    switch (g_stage) {
    case 0: {  // on the title screen: the menu offers every built tool
        if (g_wait < 10) return;
        std::vector<std::string> texts;
        for (const auto& [t, c] : PluginItems()) texts.push_back(t);
        for (const char* k : kKnownTools) Check(PluginCommand(k) != 0, std::string("no menu item ") + k);
        Check(texts.size() == (g_partsBuilt ? 5u : 4u), "the plug-ins menu has " + std::to_string(texts.size()) + " items");
        Check((PartsCommand() != 0) == g_partsBuilt, "the parts debugger's item does not follow its build");
        PickTool(PluginCommand("ﾃﾞﾊﾞｯｶﾞ(&D)"));
        g_stage = 1, g_wait = 0;
        return;
    }
    case 1:  // the source debugger is open: pause the game to set the breakpoint
        if (!dbg || !pw::IsWindow(dbg->Handle())) return;
        CheckWindow(dbg->Handle(), dpanalysis::kFrameTitle, "source debugger");
        Check(!dbg->texts.empty(), "the source debugger shows no source");
        pw::MoveWindow(dbg->Handle(), 340, 0, 760, 560, true);
        FrameCommand(dbg->Handle(), dpanalysis::kCmdPause);
        g_stage = 2, g_wait = 0;
        return;
    case 2: {  // paused: click the line, insert the breakpoint, run on
        if (!dbg->IsPaused()) return;
        Check(Enabled(dbg->toolbar, dpanalysis::kCmdResume) && !Enabled(dbg->toolbar, dpanalysis::kCmdPause),
              "paused, the toolbar does not offer resume alone");
        if (g_wait == 1) {
            dbg->source.ShowSourceLine(0, g_breakLine + 1);
            return;
        }
        if (g_wait < 5) return;
        const int top = pw::GetScrollPos(dbg->source.Handle(), pw::SB_VERT);
        Click(dbg->source.Handle(), {60, dbg->source.LineHeight() * (g_breakLine - top) + 3});
        g_stage = 3, g_wait = 0;
        return;
    }
    case 3:
        if (g_wait < 5) return;
        Check(dbg->source.clickedLine == g_breakLine, "clicked line " + std::to_string(dbg->source.clickedLine));
        FrameCommand(dbg->Handle(), dpanalysis::kCmdToggleBreakpoint);
        g_stage = 4, g_wait = 0;
        return;
    case 4:
        if (dbg->model.breakpoints.Count() != 1) return;
        Check(dbg->breakpointList.GetLineCount() == 1, "the breakpoint list has no row");
        FrameCommand(dbg->Handle(), dpanalysis::kCmdResume);
        g_stage = 5, g_wait = 0;
        return;
    case 5:  // running again: the variable watch
        if (dbg->IsPaused() || g_wait < 5) return;
        PickTool(PluginCommand("変数(&V)"));
        g_stage = 6, g_wait = 0;
        return;
    case 6: {  // the watch: filter to debugStars and set it to 7
        dpvariable::CApp* watch = dpvariable::Current();
        if (!watch || !pw::IsWindow(watch->Handle()) || g_wait < 10) return;
        CheckWindow(watch->Handle(), "", "variable watch");
        pw::MoveWindow(watch->Handle(), 1110, 0, 520, 380, true);
        kStars = GlobalNamed("debugStars"), kShown = GlobalNamed("debugShown"), kCounter = GlobalNamed("counter");
        Check(GlobalValue(kStars) == 0 && GlobalValue(kShown) == 0, "debugStars and debugShown do not start at 0");
        watch->Tabs().SelectTab(dpvariable::kModeGlobals);
        if (g_headless) {
            hl::Click(watch->FilterBox(), {5, 5});
            hl::TypeText(watch->FilterBox(), "debugStars");
        } else {
            watch->Model().Filter(std::string("debugStars"));
        }
        g_stage = 7, g_wait = 0;
        return;
    }
    case 7: {
        dpvariable::CApp* watch = dpvariable::Current();
        dpvariable::CVarModel& m = watch->Model();
        if (m.Count({dpvariable::ScopeKind::Globals, -1}) != 1 || m.GetShownGlobal(0) != kStars) return;
        dpvariable::CVarWnd& globals = watch->View(dpvariable::kModeGlobals);
        Check(globals.GetLineCount() == 1, "the filtered globals view has " + std::to_string(globals.GetLineCount()) + " rows");
        if (g_headless) {
            // The value dialog: what was there replaced by 7, then Enter.
            hl::SetDialogHook([](pw::WindowHandle dlg, int id) {
                if (id != dpvariable::kInputDialog) return;
                pw::WindowHandle edit = pw::GetDlgItem(dlg, dpvariable::kInputEdit);
                hl::Click(edit, {5, 5});
                hl::PressKey(edit, "End");
                for (int k = 0; k < 12; ++k) hl::PressKey(edit, "Backspace");
                hl::TypeText(edit, "7");
                hl::PressKey(edit, "Return");
            });
            hl::Click(globals.Handle(), {20, 8});
            hl::Click(globals.Handle(), {20, 8});
        } else {
            Check(m.WriteValue({dpvariable::ScopeKind::Globals, -1}, 0, 7), "the watch did not write");
        }
        g_stage = 8, g_wait = 0;
        return;
    }
    case 8:  // the game takes the new value and stops at the breakpoint
        if (!dbg->IsPaused()) return;
        if (g_headless) hl::SetDialogHook(nullptr);
        dpvariable::Current()->Model().Filter(std::string());
        Check(GlobalValue(kStars) == 7, "debugStars is " + std::to_string(GlobalValue(kStars)));
        Check(dbg->execution.line == g_breakLine, "stopped at line " + std::to_string(dbg->execution.line));
        Check(GlobalValue(kShown) == 0, "debugShown changed before the breakpoint's line ran");
        CheckTitleLine(dbg, g_breakLine);
        FrameCommand(dbg->Handle(), dpanalysis::kCmdLineStep);
        g_stage = 9, g_wait = 0;
        return;
    case 9:  // one line on: the assignment ran
        if (!dbg->IsPaused() || dbg->execution.line == g_breakLine) return;
        Check(dbg->execution.line == g_breakLine + 1, "stepped to line " + std::to_string(dbg->execution.line));
        Check(GlobalValue(kShown) == 7, "after the step debugShown is " + std::to_string(GlobalValue(kShown)));
        CheckTitleLine(dbg, g_breakLine + 1);
        FrameCommand(dbg->Handle(), dpanalysis::kCmdResume);
        g_stage = 10, g_wait = 0;
        return;
    case 10:  // running: Enter leaves the title for the menu
        if (dbg->IsPaused() || g_wait < 5) return;
        GameKey("down", "Return");
        g_stage = 11, g_wait = 0;
        return;
    case 11:  // the menu is up: its fourth item, the log window's, chosen
        if (!g_headless && g_wait == 10) GameKey("up", "Return");
        if (g_wait < 20 || GlobalValue(kCounter) != 21) return;
        if (g_headless) {
            // The mouse onto the button, then a click on it.
            const std::string game = "window \"" + platform::Cp932ToUtf8(pw::GetWindowText(MainWindow())) + "\" ";
            Script(At(1) + game + "move 60 168\n" + At(100) + game + "click 60 168\n");
        } else {
            GameKey("down", "Up");
        }
        g_stage = 12, g_wait = 0;
        return;
    case 12: {  // the log window opens and shows the value
        if (!g_headless && g_wait == 10) GameKey("up", "Up");
        if (!g_headless && g_wait == 20) GameKey("down", "Return");
        if (!g_headless && g_wait == 30) GameKey("up", "Return");
        brisel::CBriselLogViewer* b = brisel::Current();
        if (!b || b->IsOpenedViewer() != 1 || g_wait < 31) return;
        CheckWindow(b->Window().Handle(), "", "log window");
        Check(GlobalValue(GlobalNamed("choice")) == 3, "the log window opened with the menu on item " +
                                                           std::to_string(GlobalValue(GlobalNamed("choice"))));
        const auto& lines = b->Lines().lines;
        Check(std::find(lines.begin(), lines.end(), "debugStars = 7") != lines.end(),
              "the log window does not show \"debugStars = 7\"");
        PickTool(PluginCommand("ﾛｸﾞﾋﾞｭｰﾜ(&L)"));
        g_stage = 13, g_wait = 0;
        return;
    }
    case 13: {  // the log viewer
        dplogviewer::COutputLog* log = dplogviewer::Current();
        if (!log || !pw::IsWindow(log->Handle()) || g_wait < 5) return;
        CheckWindow(log->Handle(), "", "log viewer");
        Check(!log->Tabs().Tabs().empty(), "the log viewer has no tab");
        PickTool(PluginCommand("ｽﾌﾟﾗｲﾄｴﾝｼﾞﾝ(&S)"));
        g_stage = 14, g_wait = 0;
        return;
    }
    case 14: {  // the sprite viewer lists the menu's sprites
        dpsprite::DPSprite* sv = dpsprite::Current();
        if (!sv || !sv->mainWindow || !pw::IsWindow(sv->mainWindow->hwnd) || g_wait < 20) return;
        CheckWindow(sv->mainWindow->hwnd, sv->title, "sprite viewer");
        int shown = 0;
        for (const dpsprite::SpriteRow& r : sv->mainWindow->rows.rows) shown += r.number >= 0;
        Check(shown >= 4, "the sprite viewer lists " + std::to_string(shown) + " sprites");
        Check(!StatusPart(sv->mainWindow->statusBar, 0).empty(), "the sprite viewer's status is empty");
        if (g_partsBuilt) {
            for (pw::WindowHandle w : TopLevelWindows()) g_before.insert(w);
            PickTool(PartsCommand());
        }
        g_stage = 15, g_wait = 0;
        return;
    }
    case 15:  // the parts debugger, when it is built: a new top-level window
        if (g_partsBuilt) {
            for (pw::WindowHandle w : TopLevelWindows())
                if (!g_before.count(w) && pw::IsWindowVisible(w)) g_parts = w;
            if (!g_parts) return;
            CheckWindow(g_parts, "", "parts debugger");
        }
        PlaceTiles();
        g_stage = 16, g_wait = 0;
        return;
    case 16:  // every tool still open, side by side with the game
        if (g_wait < (g_headless ? 20 : 60)) return;
        for (const Tile& t : Tiles()) CheckWindow(t.window, "", "\"" + pw::GetWindowText(t.window) + "\"");
        Check(Tiles().size() == (g_partsBuilt ? 7u : 6u), "not every tool is open");
        Check(!dbg->IsPaused(), "the game is held");
        WritePictures();
        g_stage = 17;
        g_done = true;
        // Ends the game in order, as a session manager would.
        std::raise(SIGTERM);
        return;
    default: return;
    }
}

pw::LResult ProbeProc(pw::WindowHandle w, uint32_t msg, pw::WParam wp, pw::LParam lp) {
    if (msg == pw::WM_TIMER && wp == kProbeTimer) {
        Probe();
        return 0;
    }
    return pw::DefWindowProc(w, msg, wp, lp);
}

// The sample's debug section asks system.IsDebugMode every frame: the first
// ask starts the probe (the game window is there by then).
void IsDebugModeProbe(orvanevm::CPellamVM& vm) {
    if (!g_probe) {
        pw::RegisterClass({"SampleDebugProbe", &ProbeProc});
        g_probe = pw::CreateWindowEx(0, "SampleDebugProbe", "", pw::WS_CHILD, 0, 0, 1, 1, MainWindow(), 1, nullptr);
        if (!g_probe || !pw::SetTimer(g_probe, kProbeTimer, 20)) Fail("no probe window");
    }
    vm.PushValue(vm.IsDebugMode() ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: sample_debug_run headless|x GAME_DIR SOURCE OUT_DIR\n");
        return 2;
    }
    g_headless = std::string(argv[1]) == "headless";
    g_out = argv[4];
    std::filesystem::create_directories(g_out);
    {
        std::ifstream source(argv[3]);
        std::string line;
        for (int n = 0; std::getline(source, line); ++n)
            if (line.rfind("dt_changed:", 0) == 0) g_breakLine = n + 1;
    }
    if (g_breakLine < 0) {
        std::fprintf(stderr, "no dt_changed label in %s\n", argv[3]);
        return 2;
    }
    for (const ComponentDescriptor* c : app::Components())
        if (std::string(c->name) == "DPParts") g_partsBuilt = c->create != nullptr;

    TempGameFolder game;
    std::error_code ec;
    std::filesystem::copy(argv[2], game.GameDir(), std::filesystem::copy_options::recursive |
                                                       std::filesystem::copy_options::overwrite_existing, ec);
    if (ec || !game.Exists("code.DebugA")) {
        std::fprintf(stderr, "cannot copy the debug-mode game from %s\n", argv[2]);
        return 2;
    }
    if (g_headless) {
        // Only the probe ends the run; this is the backstop.
        game.Put("input.txt", "at 600000 close\nanswer yes\n");
        setenv("MOORVALE_HEADLESS_SCRIPT", game.Native("input.txt").c_str(), 1);
    }
    orvanevm::SetSystemCall(17, &IsDebugModeProbe);
    app::UseProgramLibraryRegistry();
    const std::string dir = game.GameDir();
    const char* args[] = {"moorvale", dir.c_str()};
    const int rc = startup::ProgramMain(2, args, app::ProgramParts());
    orvanevm::SetSystemCall(17, nullptr);
    if (rc != 0) Fail("the program answered " + std::to_string(rc));
    if (g_stage != 17) Fail("stopped at stage " + std::to_string(g_stage));
    return g_failures == 0 ? 0 : 1;
}
