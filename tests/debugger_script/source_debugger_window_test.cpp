// The source debugger's windows on a script the machine really runs, headless:
// opened from the debug plug-ins menu, a breakpoint set by clicking a line,
// stepping in, over and out through the frame's commands, value tips, and
// what the title, status bar, commands, line colours and lists show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "base/interface_map.h"
#include "debugger/analysis/source_debugger.h"
#include "include/dp_analysis.h"
#include "include/interface_map.h"
#include "include/ivm.h"
#include "platform/controls/controls.h"
#include "platform/menu/menu.h"
#include "platform/window/headless.h"
#include "shell/startup/debug_host.h"
#include "tests/debugger_script/stepping_script_test_support.h"
#include "tests/support/machine_test_support.h"
#include "tests/support/spawn.h"
#include "tests/support/test_env.h"

namespace {

namespace pw = platform::win;
namespace pm = platform::menu;
namespace hl = platform::win::headless;
using dpanalysis::CApp;
using orvanevm::testing::FakeMainSystem;
using orvanevm::testing::MachineRun;

// The tests look up their lines in this script by text through LineOf, so rewording an instruction
// there breaks the lookup, while adding lines elsewhere does not.
const char* const kScript = debugger_testing::kSteppingScript;

// Gives the 0-based line by counting the newlines before the match: text on the third line has two
// before it and gives 2. The first match wins, so the text must not occur earlier in the script.
int LineOf(const std::string& text) {
    const std::string s = kScript;
    const size_t at = s.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    return int(std::count(s.begin(), s.begin() + std::ptrdiff_t(at), '\n'));
}

// Stands in for the shell's message loop: the machine peeks through it while it runs, and that is
// where the tests get control.
class Pump : public IWinMsg2 {
public:
    // Messages go first, so whatever the last action posted is handled before onPeek looks at the
    // state. The limit of 200000 peeks ends a run that is stuck, and the checks after Run then
    // report the actions not reached.
    bool Peek() override {
        pw::Msg m;
        for (int i = 0; i < 1000 && pw::PeekMessage(m); ++i) {
            if (m.message == pw::WM_QUIT) continue;
            pw::TranslateMessage(m);
            pw::DispatchMessage(m);
        }
        if (onPeek) onPeek();
        return ++peeks < 200000 && !done;
    }
    bool IsAlive() override { return true; }
    std::function<void()> onPeek;
    int peeks = 0;
    bool done = false;
};

// Answers for the pump and the machine itself and leaves other ids to the fake. The pointer leaves
// as void*, so the pump is cast to its interface first; vm is null until Session sets it.
class System : public FakeMainSystem {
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
    void* GetInterface(const InterfaceID& id) override {
        return IsEqualInterfaceID(id, IID_MainSystem) ? system : nullptr;
    }
    IMainSystem* system;
};

// Records each inserted entry with its command, which Session::Open later uses to pick the
// plug-in. The address of items serves as a non-null popup handle.
struct MenuTarget : startup::DebugMenuTarget {
    void* CreatePopup() override { return &items; }
    bool InsertItem(void*, int, const char* text, int command) override {
        items.emplace_back(text, command);
        return true;
    }
    bool HasSubmenuAt(int) override { return false; }
    bool InsertSubMenu(int, const char*, void*) override { return true; }
    std::vector<std::pair<std::string, int>> items;
};

// Returns the menu's answer and checks on the way that the toolbar button agrees; a difference
// fails the test with the command's id but does not stop it. The two excluded commands are read
// from the menu alone.
bool Enabled(CApp& app, uint32_t id) {
    const bool menu = pm::IsMenuItemEnabled(pm::GetMenu(app.Handle()), id, pm::MF_BYCOMMAND);
    // The toolbar carries every command of the state table but the next-line run skipping system files.
    if (id != dpanalysis::kCmdNextLineSys && id != dpanalysis::kCmdBreakpointAndRun) {
        const bool button = pw::SendMessage(app.toolbar, pw::TB_ISBUTTONENABLED, id, 0) != 0;
        EXPECT_EQ(menu, button) << id;
    }
    return menu;
}

// Pause is expected to be the opposite of the rest: with paused true it is disabled and the other
// state commands are enabled, with false the reverse. The breakpoint-and-run command is expected
// to be enabled in both states.
void ExpectPausedCommands(CApp& app, bool paused) {
    for (uint32_t id : dpanalysis::kStateCommands) EXPECT_EQ(Enabled(app, id), id == dpanalysis::kCmdPause ? !paused : paused) << id;
    EXPECT_TRUE(Enabled(app, dpanalysis::kCmdBreakpointAndRun));
}

// The text comes back through a pointer to a local string passed as the message's last parameter,
// which works because SendMessage returns after the message is handled.
std::string StatusText(CApp& app, int part) {
    std::string s;
    pw::SendMessage(app.statusBar, pw::SB_GETTEXTA, uintptr_t(part), reinterpret_cast<pw::LParam>(&s));
    return s;
}

// Reads the window's painted picture, so a change shows here after the window has been painted
// again. A failed read fails the test and gives 0.
uint32_t SourcePixel(CApp& app, int x, int y) {
    uint32_t rgb = 0;
    EXPECT_TRUE(hl::ReadPixel(app.source.Handle(), {x, y}, &rgb));
    return rgb;
}

// Puts red in the high byte to match what ReadPixel gives: red 0xFF, green 0x80, blue 0 becomes
// 0xFF8000.
constexpr uint32_t RgbOf(pw::ColorRef c) { return uint32_t(pw::RValue(c)) << 16 | uint32_t(pw::GValue(c)) << 8 | uint32_t(pw::BValue(c)); }

// Rests the mouse on a symbol and gives the text of the value tip, or an empty string when no
// balloon opens.
std::string TipAt(CApp& app, const dpanalysis::SymbolOccurrence& o) {
    const int H = app.source.cellHeight, lh = app.source.LineHeight();
    const int top = pw::GetScrollPos(app.source.Handle(), pw::SB_VERT);
    const int x = H * o.firstColumn / 2 - app.source.margin + 1, y = lh * (o.line - top) + 2;
    EXPECT_TRUE(hl::MouseMoveTo(app.source.Handle(), {x, y}));
    pw::Msg m;
    // The balloon is looked at after the queue is drained, because the move has to reach the
    // source window first.
    for (int i = 0; i < 100 && pw::PeekMessage(m); ++i) pw::DispatchMessage(m);
    const dpanalysis::BalloonHelp& b = app.source.Balloon();
    if (!b.window) return "";
    // The balloon stays inside the source window.
    pw::Rect br, sr;
    EXPECT_TRUE(pw::GetWindowRect(b.window, br) && pw::GetWindowRect(app.source.Handle(), sr));
    EXPECT_TRUE(br.left >= sr.left && br.right <= sr.right && br.top >= sr.top && br.bottom <= sr.bottom);
    return b.text;
}

// A machine over a script with its debug information, the plug-in attached
// as the shell attaches it, and the plug-ins menu the host builds.
class Session {
public:
    // The order matters: the debug information, the machine pointer and the global main system are
    // all in place before Init, which the debug mode check then follows. The interface map must
    // exist already; the fixture's SetUp makes it.
    explicit Session(const char* script) : run(script) {
        orvanevm::testing::PutDebugInfo(run, script);
        system.vm = run.vm.get();
        *base::RegisterGlobalInterface(IID_MainSystem) = static_cast<IMainSystem*>(&system);
        EXPECT_TRUE(run.vm->Init(&system));
        EXPECT_TRUE(run.vm->IsDebugMode());
    }
    // Makes the component's plug-in anew, attaches it and builds the menu.
    void Attach() {
        // Detaching first lets the same call serve both the first start and a restart, where the
        // earlier plug-in is still attached.
        host.DetachDebugPlugins();
        EXPECT_TRUE(kDPAnalysisComponent.create(nullptr));
        EXPECT_TRUE(host.AttachDebugPlugins(&access));
        // The host builds its popup once and keeps it over restarts.
        EXPECT_TRUE(host.BuildDebugPluginMenu(&menu));
    }
    // Picks the menu entry; the plug-in's object.
    CApp& Open() {
        // The command less the base is the plug-in's index, so the single entry gives 0. The
        // reference is to the plug-in's object, which stays usable after its window closes but is
        // replaced by the next Attach.
        EXPECT_EQ(menu.items.size(), 1u);
        host.OpenDebugPlugin(menu.items.at(0).second - startup::DebugPluginHost::kCommandBase);
        return *dpanalysis::CurrentApp();
    }
    // Declaration order is construction order, and later members point at earlier ones: source at
    // components, host at source, access at system, and system at the machine held by run.
    // Reordering them would leave pointers to members already destroyed.
    MachineRun run;
    System system;
    const ComponentDescriptor* components[1] = {&kDPAnalysisComponent};
    startup::ComponentDebugPlugins source{components, 1};
    startup::DebugPluginHost host{&source};
    Host access{&system};
    MenuTarget menu;
};

class SourceDebuggerWindow : public ::testing::Test {
protected:
    // Window state and interface map are made fresh for each test, before its Session registers
    // the main system in the map.
    void SetUp() override {
        hl::Reset();
        base::CreateInterfaceMap();
    }
    // Runs after the test body, when its Session is already gone, which is why the tests detach
    // the plug-ins themselves before they end. The plug-in goes before the interface map.
    void TearDown() override {
        dpanalysis::DestroyPlugin();
        base::DestroyInterfaceMap();
        hl::Reset();
    }
};

// The script runs inside a single vm->Run call, and each time the machine stands paused the pump
// performs the next entry of actions. Each entry checks the current stop and ends with the command
// that leads to the next one; the titles gathered on the way are compared after the run.
TEST_F(SourceDebuggerWindow, BreakpointByClickStepInOverOutAndValueTips) {
    const int lb = LineOf("CALLFUNC f  POP"), lf1 = LineOf("PUSH 7  POP"), lf2 = LineOf("CALLFUNC leaf  POP"),
              lf3 = LineOf("PUSH 1  RETURN");
    Session session(kScript);
    MachineRun& run = session.run;
    System& system = session.system;
    startup::DebugPluginHost& host = session.host;
    session.Attach();
    ASSERT_EQ(session.menu.items.size(), 1u);
    EXPECT_EQ(session.menu.items[0].first, "ﾃﾞﾊﾞｯｶﾞ(&D)");
    EXPECT_EQ(session.menu.items[0].second, startup::DebugPluginHost::kCommandBase);
    CApp& app = session.Open();
    ASSERT_TRUE(pw::IsWindow(app.Handle()));
    EXPECT_EQ(pw::GetClassName(app.Handle()), "OrvaneDPAnalysisClass");
    ExpectPausedCommands(app, false);
    // The trees and the file list.
    EXPECT_EQ(pw::SendMessage(app.functionTree.Tree(), pw::TVM_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(pw::ImageListCount(app.icons.List()), 10);
    ASSERT_EQ(app.fileList.entries.size(), 1u);
    EXPECT_EQ(app.fileList.entries[0].text, "script.vdbs");
    ASSERT_EQ(app.tabs.Tabs().size(), 4u);
    EXPECT_EQ(app.tabs.Tabs()[3].caption, "関数ｽﾀｯｸ");
    EXPECT_TRUE(pw::IsWindowVisible(app.fileList.Handle()));
    EXPECT_FALSE(pw::IsWindowVisible(app.funcStack.Handle())) << "only the selected tab's page shows";
    EXPECT_FALSE(pw::IsWindowVisible(app.functionTree.Handle()));

    // Paused before the first instruction.
    pw::SendMessage(app.Handle(), pw::WM_COMMAND, dpanalysis::kCmdPause, 0);
    ExpectPausedCommands(app, true);
    EXPECT_EQ(pw::SendMessage(app.toolbar, pw::TB_BUTTONCOUNT, 0, 0), 11) << "nine buttons, two separators";
    // The resume button's tool-tip, after the mouse rests on it.
    pw::Rect button;
    ASSERT_TRUE(pw::SendMessage(app.toolbar, pw::TB_GETITEMRECT, 2, reinterpret_cast<pw::LParam>(&button)));
    ASSERT_TRUE(hl::MouseMoveTo(app.toolbar, {(button.left + button.right) / 2, (button.top + button.bottom) / 2}));
    // Eight rounds of 100 ms give the tool-tip 800 ms of virtual time to appear. Each round peeks
    // before it advances, so the mouse move is handled before the clock starts to count. No onPeek
    // is set yet, so this does no more than dispatch.
    for (int i = 0; i < 8; ++i) {
        system.pump.Peek();
        hl::Advance(100);
    }
    std::string tip;
    EXPECT_TRUE(pw::SendMessage(app.toolbar, pw::TB_GETSHOWNTIP, 0, reinterpret_cast<pw::LParam>(&tip)));
    EXPECT_EQ(tip, "再開");
    // The first control is a separator, without a tip.
    ASSERT_TRUE(pw::SendMessage(app.toolbar, pw::TB_GETITEMRECT, 0, reinterpret_cast<pw::LParam>(&button)));
    ASSERT_TRUE(hl::MouseMoveTo(app.toolbar, {(button.left + button.right) / 2, (button.top + button.bottom) / 2}));
    for (int i = 0; i < 8; ++i) {
        system.pump.Peek();
        hl::Advance(100);
    }
    EXPECT_FALSE(pw::SendMessage(app.toolbar, pw::TB_GETSHOWNTIP, 0, reinterpret_cast<pw::LParam>(&tip)));
    ASSERT_TRUE(hl::MouseMoveTo(app.source.Handle(), {300, 300}));
    system.pump.Peek();

    const auto& occ = app.model.info.occurrences[0];
    // Gives a copy of the first occurrence with that name. The name must occur in the file, as the
    // search result is dereferenced unchecked.
    const auto find = [&](const char* n) {
        return *std::find_if(occ.begin(), occ.end(), [&](const auto& o) { return o.name == n; });
    };
    std::vector<std::string> titles;
    std::vector<std::function<void()>> actions = {
        [&] {
            // A click on line b, then the breakpoint command.
            const int lh = app.source.LineHeight();
            // No scroll position is subtracted here, so the source must still be at its top; the
            // later steps, taken after a stop, do subtract it.
            ASSERT_TRUE(hl::Click(app.source.Handle(), {40, lh * lb + 3}));
            pw::Msg m;
            for (int i = 0; i < 100 && pw::PeekMessage(m); ++i) pw::DispatchMessage(m);
            EXPECT_EQ(app.source.clickedLine, lb);
            // The model counts lines from 0 and the status bar from 1.
            EXPECT_EQ(StatusText(app, 1), std::to_string(lb + 1) + "行");
            pw::SendMessage(app.Handle(), pw::WM_COMMAND, dpanalysis::kCmdToggleBreakpoint, 0);
            EXPECT_TRUE(app.model.breakpoints.Has(0, lb));
            EXPECT_EQ(app.breakpointList.GetLineCount(), 1);
            // Forces the repaint, as the next check reads a painted pixel. It samples near the
            // right edge, to meet the line's background and not a letter.
            pw::UpdateWindow(app.source.Handle());
            EXPECT_EQ(SourcePixel(app, app.source.ClientWidth() - 4, lh * lb + 2), RgbOf(dpanalysis::CSourceWnd::kBreakBack));
            pw::SendMessage(app.Handle(), pw::WM_COMMAND, dpanalysis::kCmdResume, 0);
            ExpectPausedCommands(app, false);
        },
        [&] {  // at b: step in
            titles.push_back(pw::GetWindowText(app.Handle()));
            ExpectPausedCommands(app, true);
            const int lh = app.source.LineHeight();
            const int top = pw::GetScrollPos(app.source.Handle(), pw::SB_VERT);
            // The execution colour wins over the breakpoint's.
            EXPECT_EQ(SourcePixel(app, app.source.ClientWidth() - 4, lh * (lb - top) + 2), RgbOf(dpanalysis::CSourceWnd::kExecBack));
            EXPECT_EQ(TipAt(app, find("g")), "ｸﾞﾛｰﾊﾞﾙ int g = 0");
            pw::SendMessage(app.Handle(), pw::WM_COMMAND, dpanalysis::kCmdLineStep, 0);
        },
        [&] {  // at f1: over
            titles.push_back(pw::GetWindowText(app.Handle()));
            // Main itself has no row: inside f the list holds just "f", and back in main it is
            // empty.
            EXPECT_EQ(app.funcStack.rows, std::vector<std::string>{"f"});
            EXPECT_EQ(TipAt(app, find("a")), "ﾛｰｶﾙ int a = 0");
            pw::SendMessage(app.Handle(), pw::WM_COMMAND, dpanalysis::kCmdNextLine, 0);
        },
        [&] {  // at f2: over the call of leaf
            titles.push_back(pw::GetWindowText(app.Handle()));
            // The function stack's row shows where its function begins.
            app.tabs.SelectTab(3);
            EXPECT_TRUE(pw::IsWindowVisible(app.funcStack.Handle()));
            ASSERT_TRUE(hl::Click(app.funcStack.Handle(), {20, 3}));
            pw::Msg m;
            for (int i = 0; i < 100 && pw::PeekMessage(m); ++i) pw::DispatchMessage(m);
            const dpanalysis::FunctionInfo* f = app.model.info.FindFunction("f");
            ASSERT_NE(f, nullptr);
            // FunctionInfo counts lines from 1 and the source window from 0, hence the
            // subtraction.
            EXPECT_EQ(app.source.stackLine, int(f->line) - 1);
            EXPECT_EQ(app.source.LineBackground(int(f->line) - 1), dpanalysis::CSourceWnd::kStackBack);
            app.tabs.SelectTab(0);
            pw::SendMessage(app.Handle(), pw::WM_COMMAND, dpanalysis::kCmdNextLine, 0);
        },
        [&] {  // at f3: out
            titles.push_back(pw::GetWindowText(app.Handle()));
            pw::SendMessage(app.Handle(), pw::WM_COMMAND, dpanalysis::kCmdRunToEnd, 0);
        },
        [&] {  // back in main
            titles.push_back(pw::GetWindowText(app.Handle()));
            EXPECT_TRUE(app.funcStack.rows.empty());
            // The breakpoint list: a click selects and shows the line; its commands disable and delete.
            const auto& entries = app.model.breakpoints.Entries();
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].text, "○ script.vdbs(" + std::to_string(lb + 1) + ")");
            ASSERT_TRUE(hl::Click(app.breakpointList.Handle(), {5, 3}));
            pw::Msg m;
            for (int i = 0; i < 100 && pw::PeekMessage(m); ++i) pw::DispatchMessage(m);
            EXPECT_EQ(app.breakpointList.selected, 0);
            EXPECT_EQ(app.source.stackLine, lb);
            pw::SendMessage(app.Handle(), pw::WM_COMMAND, dpanalysis::kCmdBreakpointEnable, 0);
            EXPECT_FALSE(entries[0].enabled);
            EXPECT_EQ(entries[0].text, "× script.vdbs(" + std::to_string(lb + 1) + ")");
            EXPECT_TRUE(app.model.breakpoints.Has(0, lb)) << "a disabled breakpoint still marks its line";
            pw::SendMessage(app.Handle(), pw::WM_COMMAND, dpanalysis::kCmdBreakpointDelete, 0);
            EXPECT_EQ(app.breakpointList.GetLineCount(), 0);
            EXPECT_EQ(app.breakpointList.selected, 0) << "the selection keeps its index";
            // The list is empty by now, so this covers deleting all when there is nothing to
            // delete.
            pw::SendMessage(app.Handle(), pw::WM_COMMAND, dpanalysis::kCmdDeleteAllBreakpoints, 0);
            EXPECT_EQ(app.breakpointList.GetLineCount(), 0);
            pw::SendMessage(app.Handle(), pw::WM_COMMAND, dpanalysis::kCmdResume, 0);
        },
    };
    size_t next = 0;
    int after = 0;
    // The guard in front of the action skips peeks while the machine is running or not paused, so
    // an action meets a settled stop. After the last one, 51 peeks without a pause set done.
    system.pump.onPeek = [&] {
        // The last resume runs main to its end; then the pump ends the run.
        if (next >= actions.size() && !app.IsPaused() && ++after > 50) system.pump.done = true;
        if (run.vm->RunFlag() || !app.IsPaused() || next >= actions.size()) return;
        // The index moves on before the action runs, so an action cannot be started a second time
        // from within itself.
        actions[next++]();
    };
    EXPECT_TRUE(run.vm->Run());
    EXPECT_EQ(next, actions.size());
    auto title = [&](int line) {
        char buf[256];
        std::snprintf(buf, sizeof buf, "File = \"script.vdbs\"(0), Line = %d]", line + 1);
        return std::string(buf);
    };
    ASSERT_EQ(titles.size(), 5u);
    // Step in goes from b to f1, two steps over reach f2 and f3, and running to the end of f
    // returns to b, where the POP after the call is still to be done.
    const int expected[] = {lb, lf1, lf2, lf3, lb};
    for (size_t i = 0; i < titles.size(); ++i) {
        // Finding the prefix from position 0 means that the title begins with it; the instruction
        // address after 0x is left open.
        EXPECT_EQ(titles[i].rfind("ﾃﾞﾊﾞｯｶﾞ - VelqRun [IP = 0x", 0), 0u) << titles[i];
        EXPECT_NE(titles[i].find(title(expected[i])), std::string::npos) << titles[i];
    }
    // Detaching destroys the frame, while the plug-in's object lives until TearDown, so app may
    // still be asked for its handle.
    host.DetachDebugPlugins();
    EXPECT_FALSE(pw::IsWindow(app.Handle()));
}

// The global pt has one int and one string member, enough for a tip with several lines. Its name
// in the GLOB block is the occurrence the test points at.
const char* const kStructScript = R"(KEYC 0x58
STRT { Point { int x  string title } }
GLOB { struct pt struct=Point  int n }
FUNC { main }
MAIN main
CODE {
main:
  PUSH 1  POP
  PUSH 0  CALLSYS 0
}
)";

// A struct dump in a value tip; closing and reopening while paused; the
// frame's place and the font size kept over a restart of the plug-in.
TEST_F(SourceDebuggerWindow, StructDumpReopenWhilePausedAndSettingsOverARestart) {
    Session session(kStructScript);
    session.Attach();
    CApp* app = &session.Open();
    ASSERT_TRUE(pw::IsWindow(app->Handle()));
    pw::SendMessage(app->Handle(), pw::WM_COMMAND, dpanalysis::kCmdPause, 0);
    // The iterator leads into the model of the present plug-in object, so it is used before the
    // restart makes a new one.
    const auto& occ = app->model.info.occurrences.at(0);
    auto pt = std::find_if(occ.begin(), occ.end(), [](const auto& o) { return o.name == "pt"; });
    ASSERT_NE(pt, occ.end());
    bool acted = false;
    session.system.pump.onPeek = [&] {
        // The whole scene plays in one peek at the first pause; later peeks pass through.
        if (acted || !app->IsPaused()) return;
        acted = true;
        const std::string tip = TipAt(*app, *pt);
        // The start is compared up to the string member's value, which is left open; the closing
        // brace is checked separately.
        EXPECT_EQ(tip.rfind("ｸﾞﾛｰﾊﾞﾙ Point pt = {\nint x        : 0\nstring title : ", 0), 0u) << tip;
        EXPECT_EQ(tip.substr(tip.size() - 2), "\n}") << tip;
        EXPECT_EQ(app->source.Balloon().colourIndex, 1);
        // Large font, a new place, then closed while the machine stands paused.
        pw::SendMessage(app->Handle(), pw::WM_COMMAND, dpanalysis::kCmdFontLarge, 0);
        EXPECT_EQ(app->source.cellHeight, 20);
        EXPECT_TRUE(platform::menu::IsMenuItemChecked(pm::GetMenu(app->Handle()), dpanalysis::kCmdFontLarge, pm::MF_BYCOMMAND));
        pw::MoveWindow(app->Handle(), 30, 40, 700, 500, true);
        // Closing takes away the window but not the pause: the object remains, and the machine
        // stays where it stands until the reopened frame resumes it.
        pw::SendMessage(app->Handle(), pw::WM_COMMAND, dpanalysis::kCmdClose, 0);
        EXPECT_FALSE(pw::IsWindow(app->Handle()));
        EXPECT_TRUE(app->IsPaused());
        // Reopened: the paused commands, the font size from the settings.
        app = &session.Open();
        ASSERT_TRUE(pw::IsWindow(app->Handle()));
        ExpectPausedCommands(*app, true);
        EXPECT_EQ(app->source.cellHeight, 20);
        pw::SendMessage(app->Handle(), pw::WM_COMMAND, dpanalysis::kCmdResume, 0);
        session.system.pump.done = true;
    };
    session.run.vm->Run();
    EXPECT_TRUE(acted);

    // A restart: the plug-in is made and attached anew.
    session.Attach();
    app = &session.Open();
    ASSERT_TRUE(pw::IsWindow(app->Handle()));
    pw::Rect r;
    ASSERT_TRUE(pw::GetWindowRect(app->Handle(), r));
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.Width(), 700);
    EXPECT_EQ(r.Height(), 500);
    EXPECT_EQ(app->source.cellHeight, 20);
    EXPECT_EQ(app->fileList.cellHeight, 20);
    EXPECT_TRUE(platform::menu::IsMenuItemChecked(pm::GetMenu(app->Handle()), dpanalysis::kCmdFontLarge, pm::MF_BYCOMMAND));
    session.host.DetachDebugPlugins();
}

// The walk on a real X server, with and without a window manager: paused on
// the breakpoint, the screenshot of the frame equals its headless picture.
void XvfbWalk(bool windowManager) {
    namespace fs = std::filesystem;
    if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "no xvfb-run";
    if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no xdotool";
    if (access("/usr/bin/import", X_OK) != 0) GTEST_SKIP() << "no ImageMagick import";
    if (windowManager && access("/usr/bin/openbox", X_OK) != 0) GTEST_SKIP() << "no openbox";
    const char* py = std::getenv("MOORVALE_PYTHON");
    if (!py || !*py) GTEST_SKIP() << "no MOORVALE_PYTHON";
    // The process id and the "-wm" ending keep parallel runs and the two variants out of each
    // other's folders.
    const fs::path base = fs::temp_directory_path() / ("moorvale-srcdbg-" + std::to_string(getpid()) + (windowManager ? "-wm" : ""));
    const fs::path shown = base / "x", headless = base / "headless";
    fs::create_directories(shown);
    fs::create_directories(headless);
    const std::string walk = BinDir() + "/source_debugger_walk";
    ASSERT_EQ(testspawn::Run({walk, headless.string()}, {{"MOORVALE_PLATFORM", "headless"}}), 0);
    // The option -a picks a free server number, and the 1280 by 1024 screen has room for the 800
    // by 600 frame placed at 20, 20.
    std::vector<std::string> argv = {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"};
    // The shell takes the words after its command text as $0 and $1, here the program and its
    // folder, so paths with spaces survive. The window manager runs in the background and gets a
    // second to start.
    if (windowManager)
        argv.insert(argv.end(), {"sh", "-c", "openbox & sleep 1; \"$0\" \"$1\" --screen", walk, shown.string()});
    else
        argv.insert(argv.end(), {walk, shown.string(), "--screen"});
    ASSERT_EQ(testspawn::Run(argv, {{"MOORVALE_PLATFORM", ""}, {"ASAN_OPTIONS", "detect_leaks=0"}}), 0);
    auto read = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string report = read(shown / "report.txt");
    EXPECT_EQ(report, read(headless / "report.txt"));
    EXPECT_NE(report.find("File = \"script.vdbs\"(0), Line = 11]"), std::string::npos) << report;
    EXPECT_NE(report.find("status 11行\nbreakpoints 1\npause 0 resume 1\n"), std::string::npos) << report;
    EXPECT_EQ(testspawn::Run({py, SourceDir() + "/tests/debugger_script/frame_shot_check.py", shown.string(),
                              headless.string()},
                             {}),
              0);
    // After a failure the folder stays, with its pictures and reports for inspection.
    if (!::testing::Test::HasFailure()) fs::remove_all(base);
}

TEST(SourceDebuggerXvfb, PausedOnABreakpointTheScreenShowsTheHeadlessPicture) { XvfbWalk(false); }
TEST(SourceDebuggerXvfb, TheSameUnderAWindowManager) { XvfbWalk(true); }

TEST(SourceDebuggerParts, CommentLookupBisectsLikeTheLinearPass) {
    std::string text = "int a; // one\0b /* two\0three */ c\0/* open";
    // The length is given because the text holds zero characters, at which plain construction from
    // the literal would stop. The 44 characters end inside the last comment, which stays unclosed;
    // the block comment before it runs across a zero.
    text.assign("int a; // one\0b /* two\0three */ c\0// x\0/* open", 44);
    const auto ranges = dpanalysis::BuildCommentRanges(text.data(), text.data() + text.size());
    ASSERT_EQ(ranges.size(), 3u) << "the unclosed block comment records nothing";
    // Includes the position just past the end, so the borders of each range and of the text are
    // compared as well.
    for (size_t i = 0; i <= text.size(); ++i)
        EXPECT_EQ(dpanalysis::InCommentRanges(ranges, text.data() + i), dpanalysis::InCommentRangesLinear(ranges, text.data() + i)) << i;
    // Offset 8 is the second slash of "// one", offset 2 the last letter of "int".
    EXPECT_TRUE(dpanalysis::InCommentRanges(ranges, text.data() + 8));
    EXPECT_FALSE(dpanalysis::InCommentRanges(ranges, text.data() + 2));
}

// The long line must exceed the buffer for the cut to show: it keeps one character less than the
// buffer's size. The empty line between two breaks counts as a line, and the text after the cut
// line is not lost.
TEST(SourceDebuggerParts, BalloonLinesAreCutToTheirBuffer) {
    const std::string longLine(5000, 'x');
    const auto lines = dpanalysis::SplitBalloonLines("a\n\n" + longLine + "\nend");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2].size(), dpanalysis::kBalloonLineBuffer - 1);
    EXPECT_EQ(lines[3], "end");
}

// The name passed in appears in the result for 13 and 21; the calls without one give fixed names,
// and 99 shows the fallback.
TEST(SourceDebuggerParts, TypeNames) {
    EXPECT_EQ(dpanalysis::TypeName(13, "Menu"), "Menu");
    EXPECT_EQ(dpanalysis::TypeName(21, "Menu"), "ref Menu");
    EXPECT_EQ(dpanalysis::TypeName(17), "array@struct");
    EXPECT_EQ(dpanalysis::TypeName(60), "ref array@lint");
    EXPECT_EQ(dpanalysis::TypeName(99), "(?)");
}

}  // namespace
