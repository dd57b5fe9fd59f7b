// The parts debugger in a whole run in debug mode, on the headless back end:
// a script builds parts of all nine kinds with parent chains, a cycle, a part
// that is its own parent and an orphan, then waits in a probe (system call
// 13) where the test opens the sprite viewer and the parts debugger from the
// main window's debug plug-ins menu and works them: every sort key, the hover
// dimming and its restoring, the tree's paths, a selected part marked in the
// sprite viewer's list. Nothing the debugger does makes a part or a group:
// the script then saves, releases and loads its parts, and a second probe
// finds the counts and the hovered part's own alpha unchanged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "debugger/parts/dpparts.h"
#include "debugger/sprite/dpsprite.h"
#include "include/fenna_gui_engine.h"
#include "include/interface_map.h"
#include "include/main_window_services.h"
#include "include/sprite_engine.h"
#include "parts/engine.h"
#include "platform/menu/menu.h"
#include "platform/window/headless.h"
#include "tests/support/tool_run_test_support.h"
#include "tests/support/temp_game.h"
#include "tests/view_run/view_run_test_support.h"
#include "vm/machine/pellam_vm.h"

namespace {

namespace pw = platform::win;
namespace pm = platform::menu;
namespace hl = platform::win::headless;

// A script of calls into the CG manager, the sprite engine and the GUI parts
// engine. A call's result is dropped, or checked: a false result shows a box
// "failed: WHAT", which the run records.
class Script : public view_run::ScriptBuilder {
public:
    // A call into the parts engine: the numbers, with the text pushed before the number at textAt.
    ScriptBuilder& Parts(const std::string& fn, const std::vector<int>& ints, const std::string& text = "",
                         int textAt = -1) {
        std::vector<std::string> pushes;
        for (size_t i = 0; i <= ints.size(); ++i) {
            if (int(i) == textAt) pushes.push_back("S_PUSH \"" + text + "\"");
            if (i < ints.size()) pushes.push_back("PUSH " + std::to_string(ints[i]));
        }
        return Call(kFennaGUIEngineLibrary, fn, pushes);
    }
};

// The parts: number, then place, z, alpha, add and multiply colours and parent.
struct Made {
    int n, x, y, z, alpha, add[3], mul[3], parent;
};
const Made kParts[] = {
    {1, 10, 20, 5, 200, {0, 0, 0}, {255, 255, 255}, 0},   {3, 40, 20, 2, 50, {10, 0, 0}, {255, 255, 255}, 1},
    {5, 10, 60, 5, 200, {0, 20, 0}, {100, 0, 0}, 1},      {7, -5, 60, 9, 128, {0, 0, 0}, {255, 0, 255}, 5},
    {8, 70, 0, 1, 255, {0, 0, 30}, {255, 255, 255}, 7},   {10, 30, 90, 3, 90, {10, 0, 0}, {0, 255, 0}, 0},
    {11, 0, 0, 7, 255, {0, 0, 0}, {255, 255, 255}, 0},    {12, 50, 50, 4, 10, {5, 5, 5}, {10, 10, 10}, 0},
    {13, 90, 10, 6, 128, {0, 20, 0}, {255, 0, 0}, 0},     {20, 5, 5, 1, 255, {0, 0, 0}, {255, 255, 255}, 21},
    {21, 5, 6, 1, 255, {0, 0, 0}, {255, 255, 255}, 20},   {22, 6, 5, 2, 77, {0, 0, 0}, {255, 255, 255}, 22},
    {30, 1, 1, 1, 255, {0, 0, 0}, {255, 255, 255}, 99},   {40, 2, 2, 8, 60, {1, 2, 3}, {4, 5, 6}, 0},
};

Script Scene() {
    Script s;
    s.Global("int_array a0");
    s.Raw("  PUSH 0\n  PUSH 16\n  CALLHLL CGManager Init\n  POP\n");
    s.Call(kDravelSpriteEngineLibrary, "Init", {"PUSH 0"}).ExpectTrue("sprite Init");
    s.Parts("Init", {}).ExpectTrue("parts Init");
    // Part 1's two CGs come first, so their sprites are the first the viewer lists.
    s.Parts("SetPartsCG", {1, 0, 1}, "figure", 1).ExpectTrue("CG");
    s.Parts("SetPartsCG", {1, 0, 2}, "panel", 1).ExpectTrue("CG 2");
    s.Parts("SetText", {3, 1}, "ab", 1);
    s.Parts("SetLoopCG", {5, 0, 2, 100, 1}, "tile", 1);
    s.Parts("SetHGaugeCG", {7, 1}, "panel", 1).ExpectTrue("gauge");
    s.Parts("SetVGaugeCG", {8, 1}, "panel", 1).ExpectTrue("vgauge");
    s.Parts("SetNumeralCG", {10, 1}, "tile", 1);
    s.Parts("SetPartsRectangleDetectionSize", {11, 30, 20, 1}).ExpectTrue("rectangle");
    s.Parts("SetPartsFlash", {12, 1}, "none.swf", 1);  // no movie: the slot holds a Flash sprite all the same
    s.Parts("AddCreatePixelOnlyToPartsConstructionProcess", {13, 8, 8, 1});
    s.Parts("AddFillToPartsConstructionProcess", {13, 0, 0, 8, 8, 10, 20, 30, 1});
    s.Parts("BuildPartsConstructionProcess", {13, 1}).ExpectTrue("construction");
    for (int n : {20, 21, 22, 30, 40}) s.Parts("SetPartsCG", {n, 0, 1}, "tile", 1).ExpectTrue("tile");
    for (const Made& m : kParts) {
        s.Parts("SetPos", {m.n, m.x, m.y});
        s.Parts("SetZ", {m.n, m.z});
        s.Parts("SetAlpha", {m.n, m.alpha});
        s.Parts("SetAddColor", {m.n, m.add[0], m.add[1], m.add[2]});
        s.Parts("SetMultiplyColor", {m.n, m.mul[0], m.mul[1], m.mul[2]});
        if (m.parent) s.Parts("SetParentPartsNumber", {m.n, m.parent});
    }
    s.Parts("SetShow", {40, 0});
    // Group 3 has an entry; part 10's group 42 has none, and must get none.
    s.Parts("SetPartsGroupNumber", {1, 3});
    s.Parts("SetPartsGroupDecideClick", {3, 0});
    s.Parts("SetPartsGroupNumber", {10, 42});
    // The parts engine's own update never runs: it would make the orphan's parent.
    s.Raw("  CALLSYS 13\n");
    s.Call(kFennaGUIEngineLibrary, "Save", {"PUSH_GLOBAL_PAGE", "PUSH 0", "REF"}).ExpectTrue("Save");
    s.Parts("ReleaseAllParts", {});
    s.Call(kFennaGUIEngineLibrary, "Load", {"PUSH_GLOBAL_PAGE", "PUSH 0", "REF"}).ExpectTrue("Load");
    s.Raw("  CALLSYS 13\n");
    s.Exit();
    return s;
}

void Pump(uint64_t ms) { toolrun::Pump(ms, 4); }

fenna::CPartsList& List() { return *fenna::Engine()->PartsList(); }
size_t GroupCount() { return fenna::Engine()->Fields().groupFlags.size(); }

using toolrun::MainWindow;
using toolrun::PluginCommand;

std::vector<int32_t> TableOrder(const dpparts::CListWindow& list) {
    std::vector<int32_t> out;
    for (const dpparts::PartsRow& r : list.table.rows) out.push_back(r.number);
    return out;
}

// The order the table must show for a header cell, from the engine's own parts.
std::vector<int32_t> ExpectedOrder(int cell, bool descending) {
    std::vector<int> numbers;
    List().GetPartsNumberList(numbers);
    using Key = std::tuple<int, int, int>;
    auto key = [cell](int n) -> Key {
        fenna::CParts& p = *List().FindParts(n);
        switch (cell) {
        case 1: return {p.GetStateSpriteType(1), 0, 0};
        case 2: return {p.x, 0, 0};
        case 3: return {p.y, 0, 0};
        case 4: return {p.alpha, 0, 0};
        case 5: return {p.z, 0, 0};
        case 6: return {p.addColor[0], p.addColor[1], p.addColor[2]};
        case 7: return {p.multiplyColor[0], p.multiplyColor[1], p.multiplyColor[2]};
        default: return {n, 0, 0};
        }
    };
    std::stable_sort(numbers.begin(), numbers.end(), [&](int a, int b) {
        return descending ? key(b) < key(a) : key(a) < key(b);
    });
    return std::vector<int32_t>(numbers.begin(), numbers.end());
}

// The centre of table row i (client pixels of the list pane, not scrolled).
pw::Point RowPoint(int i) { return {60, 24 + 8 + 12 * i + 6}; }
int RowOf(const dpparts::CListWindow& list, int32_t n) {
    const std::vector<int32_t> order = TableOrder(list);
    return int(std::find(order.begin(), order.end(), n) - order.begin());
}

struct Counts {
    size_t parts = 0, groups = 0;
};
Counts g_before;

void WorkTheDebugger() {
    g_before = {List().Count(), GroupCount()};
    ASSERT_EQ(g_before.parts, std::size(kParts));
    const pw::WindowHandle main = MainWindow();
    ASSERT_TRUE(main);
    const uint32_t viewerCommand = PluginCommand(main, "ｽﾌﾟﾗｲﾄｴﾝｼﾞﾝ(&S)");
    const uint32_t partsCommand = PluginCommand(main, "ﾊﾟｰﾂ(&P)");
    ASSERT_NE(partsCommand, 0u) << "no parts debugger in the debug plug-ins menu";
    ASSERT_NE(viewerCommand, 0u);
    pw::PostMessage(main, pw::WM_COMMAND, viewerCommand, 0);
    pw::PostMessage(main, pw::WM_COMMAND, partsCommand, 0);
    Pump(300);
    dpparts::DPParts* plugin = dpparts::Current();
    ASSERT_TRUE(plugin && plugin->mainWindow && plugin->mainWindow->hwnd);
    dpparts::CMainWindow& debugger = *plugin->mainWindow;
    EXPECT_EQ(pw::GetWindowText(debugger.hwnd), "ﾊﾟｰﾂﾃﾞﾊﾞｯｶﾞ");
    dpparts::CListWindow& list = *debugger.list;

    // Every part, ascending, with the kind of its normal sprite.
    std::vector<int32_t> all;
    for (const Made& m : kParts) all.push_back(m.n);
    EXPECT_EQ(TableOrder(list), all);
    const std::pair<int, int> kinds[] = {{1, 1}, {3, 3}, {5, 2}, {7, 4}, {8, 5}, {10, 6}, {11, 7}, {12, 8}, {13, 9}};
    for (auto [n, kind] : kinds) EXPECT_EQ(list.table.rows[size_t(RowOf(list, n))].kind, kind) << n;
    std::string status;
    pw::SendMessage(debugger.statusBar, pw::SB_GETTEXTA, 0, reinterpret_cast<pw::LParam>(&status));
    EXPECT_EQ(status, "CG:6 ﾙｰﾌﾟ:1 ﾃｷｽﾄ:1 横G:1 縦G:1 数字:1 判定:1 swf:1 構築:1 計:14");
    EXPECT_EQ(list.lines[size_t(RowOf(list, 40))].back(), '0');  // the hidden part's line is grey

    // The tree: each part as its path from a root; the cycle 20 <-> 21, part 22
    // (its own parent) and the orphan 30 (parent 99, no part) are left out.
    auto path = [](std::vector<int> numbers) {
        std::string line;
        for (int n : numbers) {
            char cell[16];
            std::snprintf(cell, sizeof cell, " - %010d", n);
            line += cell;
        }
        return line + "1";
    };
    const std::vector<std::string> tree = {path({1}),          path({1, 3}),  path({1, 5}), path({1, 5, 7}),
                                           path({1, 5, 7, 8}), path({10}),    path({11}),   path({12}),
                                           path({13}),         path({40})};
    ASSERT_TRUE(debugger.right && debugger.right->childWindow);
    const dpparts::CChildWindow& child = *debugger.right->childWindow;
    EXPECT_EQ(child.totalLines, int32_t(tree.size()));
    ASSERT_FALSE(child.pageLines.empty());
    ASSERT_LE(child.pageLines.size(), tree.size());
    EXPECT_EQ(child.pageLines, std::vector<std::string>(tree.begin(), tree.begin() + long(child.pageLines.size())));
    const std::vector<dpparts::PartNode> nodes = dpparts::CChildWindow::BuildNodes(debugger.snapshot.numbers);
    const auto walk = dpparts::CChildWindow::Walk(nodes);
    std::vector<std::string> lines;
    for (size_t k = 0; k < walk.size(); ++k) lines.push_back(dpparts::CChildWindow::PathLine(walk, k));
    EXPECT_EQ(lines, tree);

    // Each key both ways: the five shown titles by clicks, the three hidden ones through the state.
    // (At the start, the first click on "No" turns the order round.)
    const pw::Point numberTitle{(list.header.Left(0) + list.header.Right(0)) / 2, 12};
    ASSERT_TRUE(hl::Click(list.hwnd, numberTitle));
    Pump(250);
    EXPECT_EQ(TableOrder(list), ExpectedOrder(0, true));
    for (int cell : {1, 4, 6, 7, 0}) {
        const pw::Point at{(list.header.Left(cell) + list.header.Right(cell)) / 2, 12};
        for (bool down : {false, true}) {
            ASSERT_TRUE(hl::Click(list.hwnd, at));
            Pump(250);
            EXPECT_EQ(TableOrder(list), ExpectedOrder(cell, down)) << "cell " << cell << (down ? " down" : " up");
        }
    }
    for (int cell : {2, 3, 5})
        for (bool down : {false, true}) {
            list.table.sortState = (1u << cell) | (down ? dpparts::kSortDescending : 0);
            Pump(250);
            EXPECT_EQ(TableOrder(list), ExpectedOrder(cell, down)) << "cell " << cell << (down ? " down" : " up");
        }
    list.table.sortState = 1;
    Pump(250);
    ASSERT_EQ(TableOrder(list), all);

    // Hover: the part dims to 100 in the game, and gets its own alpha back on leaving and on closing.
    ASSERT_TRUE(hl::MouseMoveTo(list.hwnd, RowPoint(RowOf(list, 7))));
    Pump(50);
    EXPECT_EQ(List().FindParts(7)->alpha, 100);
    ASSERT_TRUE(hl::MouseMoveTo(list.hwnd, RowPoint(RowOf(list, 12))));
    Pump(50);
    EXPECT_EQ(List().FindParts(7)->alpha, 128);
    EXPECT_EQ(List().FindParts(12)->alpha, 100);
    ASSERT_TRUE(hl::MouseMoveTo(list.hwnd, RowPoint(int(all.size()) + 1)));
    Pump(50);
    EXPECT_EQ(List().FindParts(12)->alpha, 10);

    // Select part 1: the sprite viewer's list marks its sprites, state 1 red, state 2 green.
    ASSERT_TRUE(hl::Click(list.hwnd, RowPoint(0)));
    Pump(200);
    EXPECT_EQ(list.SelectedNumber(), 1);
    // The state pane shows the kind of its normal sprite.
    EXPECT_EQ(debugger.right->partsWindow->lines, (std::vector<std::string>{"SpriteType : ＣＧ1"}));
    dpsprite::DPSprite* viewerPlugin = dpsprite::Current();
    ASSERT_TRUE(viewerPlugin && viewerPlugin->mainWindow && viewerPlugin->mainWindow->sub);
    dpsprite::ListWindow& sprites = *viewerPlugin->mainWindow->sub->list;
    EXPECT_EQ(sprites.body.markedPart, 1);
    std::vector<int> normal, onCursor;
    List().FindParts(1)->StateSprite(1)->GetSpriteNumbers(normal);
    List().FindParts(1)->StateSprite(2)->GetSpriteNumbers(onCursor);
    ASSERT_EQ(normal.size(), 1u);
    ASSERT_EQ(onCursor.size(), 1u);
    const auto& spriteRows = viewerPlugin->mainWindow->rows.rows;
    auto background = [&](int number) {
        size_t k = 0;
        while (k < spriteRows.size() && spriteRows[k].number != number) ++k;
        const spritekit::BackBuffer& b = sprites.body.buffer;
        const int y = sprites.body.margin + int(k) * sprites.body.LineHeight() + 1, x = sprites.body.margin + 1;
        if (k == spriteRows.size() || !b.pixels || y >= b.height) return std::vector<int>{};
        const uint8_t* p = b.pixels + size_t(y) * size_t(b.pitch) + size_t(x) * 4;
        return std::vector<int>{p[2], p[1], p[0]};
    };
    EXPECT_EQ(background(normal[0]), (std::vector<int>{255, 100, 100}));
    EXPECT_EQ(background(onCursor[0]), (std::vector<int>{100, 255, 100}));

    // Resting on part 1's row, then closing the window: part 1 is itself again.
    ASSERT_TRUE(hl::MouseMoveTo(list.hwnd, RowPoint(0)));
    Pump(50);
    EXPECT_EQ(List().FindParts(1)->alpha, 100);
    toolrun::WriteShotIfAsked("MOORVALE_PARTS_DEBUGGER_SHOT", debugger.hwnd);
    pw::SendMessage(debugger.hwnd, pw::WM_COMMAND, dpparts::kCommandExit, 0);
    Pump(50);
    EXPECT_FALSE(debugger.hwnd);
    EXPECT_EQ(List().FindParts(1)->alpha, 200);
    pw::SendMessage(viewerPlugin->mainWindow->hwnd, pw::WM_COMMAND, dpsprite::kCommandExit, 0);
    Pump(50);

    // Nothing was made: no part (not the orphan's parent 99) and no group entry (not group 42).
    EXPECT_EQ(List().Count(), g_before.parts);
    EXPECT_EQ(GroupCount(), g_before.groups);
    EXPECT_EQ(List().FindParts(99), nullptr);
    EXPECT_EQ(fenna::Engine()->Fields().groupFlags.count(42), 0u);
}

// After the script saved, released and loaded its parts.
void CheckTheLoadedSave() {
    EXPECT_EQ(List().Count(), g_before.parts);
    EXPECT_EQ(GroupCount(), g_before.groups);
    for (const Made& m : kParts) {
        fenna::CParts* p = List().FindParts(m.n);
        ASSERT_NE(p, nullptr) << m.n;
        EXPECT_EQ(p->alpha, m.alpha) << m.n;
    }
}

// Runs the program on the scene; the first probe works the debugger, the second checks the save.
void RunScene(void (*work)(), const char* name) {
    TempGameFolder game;
    view_run::PutGame(game, std::string("parts-debugger-") + name + "-" + std::to_string(getpid()));
    EXPECT_EQ(toolrun::RunInDebugMode(game, Scene().Source(), [work](int probe) {
                  if (probe == 0)
                      work();
                  else
                      CheckTheLoadedSave();
              }),
              2);
}

TEST(PartsDebuggerRun, OpenedFromTheDebugMenuInAWholeRun) { RunScene(WorkTheDebugger, "headless"); }

// --- the same on a real X server ---

using toolrun::RealPump;
int MouseTo(pw::WindowHandle w, pw::Point p, bool click = false) {
    const pw::Point at = pw::ClientToScreen(w, p);
    std::vector<std::string> args = {"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y)};
    if (click) args.insert(args.end(), {"click", "1"});
    return toolrun::RunFromInside(args);
}

// Under X: the debugger opened from the menu, real mouse moves and a click
// (xdotool) over its rows, then its picture and a screenshot of the screen.
void ShowTheDebuggerOnX() {
    g_before = {List().Count(), GroupCount()};
    const std::string dir = std::getenv("MOORVALE_PARTS_DEBUGGER_X");
    const pw::WindowHandle main = MainWindow();
    ASSERT_TRUE(main);
    const uint32_t command = PluginCommand(main, "ﾊﾟｰﾂ(&P)");
    ASSERT_NE(command, 0u);
    pw::PostMessage(main, pw::WM_COMMAND, command, 0);
    RealPump(1500);
    dpparts::DPParts* plugin = dpparts::Current();
    ASSERT_TRUE(plugin && plugin->mainWindow && plugin->mainWindow->hwnd);
    dpparts::CMainWindow& debugger = *plugin->mainWindow;
    dpparts::CListWindow& list = *debugger.list;
    ASSERT_EQ(list.table.rows.size(), std::size(kParts));
    // Part 7 is the fourth row: resting there dims it, moving on to part 1's row gives it back.
    EXPECT_EQ(MouseTo(list.hwnd, RowPoint(3)), 0);
    RealPump(500);
    EXPECT_EQ(List().FindParts(7)->alpha, 100);
    EXPECT_EQ(MouseTo(list.hwnd, RowPoint(0), true), 0);
    RealPump(800);
    EXPECT_EQ(List().FindParts(7)->alpha, 128);
    EXPECT_EQ(List().FindParts(1)->alpha, 100);
    EXPECT_EQ(list.SelectedNumber(), 1) << "the real click selected part 1";
    const hl::Frame f = hl::LastFrame(debugger.hwnd);
    pw::Rect r;
    pw::GetClientScreenRect(debugger.hwnd, r);
    std::ofstream(dir + "/places.txt") << "parts " << r.left << ' ' << r.top << ' ' << f.width << ' ' << f.height
                                       << '\n';
    ASSERT_TRUE(hl::WritePng(dir + "/headless/parts.png", f.width, f.height, f.pixels.data(), f.width * 4));
    EXPECT_EQ(toolrun::RunFromInside({"import", "-window", "root", dir + "/screen.png"}), 0);
    pw::SendMessage(debugger.hwnd, pw::WM_COMMAND, dpparts::kCommandExit, 0);
    RealPump(100);
    EXPECT_EQ(List().FindParts(1)->alpha, 200);
    EXPECT_EQ(List().Count(), g_before.parts);
    EXPECT_EQ(GroupCount(), g_before.groups);
}

TEST(PartsDebuggerX, Child) {
    if (!std::getenv("MOORVALE_PARTS_DEBUGGER_X")) GTEST_SKIP() << "run by PartsDebuggerXvfb";
    RunScene(ShowTheDebuggerOnX, "x");
}

void ShotOnX(bool windowManager) {
    toolrun::RunShotOnX({"PartsDebuggerX.Child", "MOORVALE_PARTS_DEBUGGER_X", "moorvale-partsdebugger-", windowManager});
}

TEST(PartsDebuggerXvfb, ScreenshotOfTheDebuggerEqualsItsPicture) { ShotOnX(false); }
TEST(PartsDebuggerXvfb, UnderAWindowManager) { ShotOnX(true); }

}  // namespace
