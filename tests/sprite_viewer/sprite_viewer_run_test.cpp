// The sprite viewer in a whole run in debug mode, on the headless back end:
// a script shows sprites of every draw method, two hidden ones and a combined
// texture page in view mode 1, then waits in a probe (system call 13) where
// the test opens the viewer from the main window's debug plug-ins menu and
// works it: each sort key, a selected sprite, zoom 1 to 16 with the pixel
// read-out, the border drags, both colours and the status figures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "debugger/sprite/dpsprite.h"
#include "include/interface_map.h"
#include "include/main_window_services.h"
#include "platform/controls/dialog.h"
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
using view_run::ScriptBuilder;

void Pump(uint64_t ms) { toolrun::Pump(ms, 5); }

// The sprites the script makes: number, place, z, rate, draw method, shown.
struct Made {
    int n, x, y, z, rate, method, show, w, h;
};
const Made kSprites[] = {
    {1, 10, 50, 5, 255, 0, 1, 48, 40},    // the figure (with an alpha map)
    {2, 40, 10, 3, 128, 1, 1, 300, 200},  // a plain 300 x 200, add
    {5, 0, 30, 5, 200, 2, 0, 32, 24},     // the panel, multiply, hidden
    {7, 20, 50, 1, 255, 3, 1, 30, 20},    // the tile, screen
    {9, 40, 0, 5, 64, 0, 0, 16, 16},      // a plain 16 x 16, hidden
};

ScriptBuilder Scene() {
    ScriptBuilder s;
    s.StartEngines();
    s.Call("VIEW_SetMode", {"PUSH 1"}).ExpectTrue("VIEW_SetMode");
    auto p = [](int v) { return "PUSH " + std::to_string(v); };
    s.Call("SP_SetCG", {"PUSH 1", "S_PUSH \"figure\""}).ExpectTrue("figure");
    s.Call("SP_Create", {"PUSH 2", "PUSH 300", "PUSH 200", "PUSH 200", "PUSH 40", "PUSH 90", "PUSH 255"});
    s.Call("SP_SetCG", {"PUSH 5", "S_PUSH \"panel\""}).ExpectTrue("panel");
    s.Call("SP_SetCG", {"PUSH 7", "S_PUSH \"tile\""}).ExpectTrue("tile");
    s.Call("SP_Create", {"PUSH 9", "PUSH 16", "PUSH 16", "PUSH 10", "PUSH 20", "PUSH 30", "PUSH 255"});
    for (const Made& m : kSprites) {
        s.Call("SP_SetPos", {p(m.n), p(m.x), p(m.y)});
        s.Call("SP_SetZ", {p(m.n), p(m.z)});
        s.Call("SP_SetBlendRate", {p(m.n), p(m.rate)});
        s.Call("SP_SetDrawMethod", {p(m.n), p(m.method)});
        s.Call("SP_SetShow", {p(m.n), p(m.show)});
    }
    s.Call("CombineTexture").Call("Update").ExpectTrue("Update");
    // The probe holds the run while the test works the viewer.
    s.Raw("  CALLSYS 13\n");
    return s.Exit();
}

std::vector<int> SpriteOrder(const dpsprite::SpriteRowList& rows) {
    std::vector<int> out;
    for (const dpsprite::SpriteRow& r : rows.rows)
        if (r.number >= 0) out.push_back(r.number);
    return out;
}

std::string StatusOf(pw::WindowHandle bar) {
    std::string text;
    pw::SendMessage(bar, pw::SB_GETTEXTA, 0, reinterpret_cast<pw::LParam>(&text));
    return text;
}

// The debug plug-ins menu's item for the sprite viewer.
uint32_t ViewerCommand(pw::WindowHandle main) { return toolrun::PluginCommand(main, "ｽﾌﾟﾗｲﾄｴﾝｼﾞﾝ(&S)"); }

void PressToolbarButton(pw::WindowHandle toolbar, int index) {
    pw::Rect r;
    ASSERT_TRUE(pw::SendMessage(toolbar, pw::TB_GETITEMRECT, pw::WParam(index), reinterpret_cast<pw::LParam>(&r)));
    const pw::Point at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ASSERT_TRUE(hl::MouseMoveTo(toolbar, at));
    ASSERT_TRUE(hl::MouseButton(toolbar, at, 1, true));
    Pump(100);  // a tick sees it held
    ASSERT_TRUE(hl::MouseButton(toolbar, at, 1, false));
    Pump(100);
}

// Drags a bar by (dx, dy) with the owner's ticks running between the moves.
void DragBar(pw::WindowHandle bar, pw::WindowHandle top, int dx, int dy) {
    const pw::Rect r = spritekit::PlaceOf(bar);
    ASSERT_TRUE(hl::MouseMoveTo(bar, {r.Width() / 2, r.Height() / 2}));
    Pump(100);
    ASSERT_TRUE(hl::MouseButton(bar, {r.Width() / 2, r.Height() / 2}, 1, true));
    ASSERT_TRUE(hl::MouseMoveTo(bar, {r.Width() / 2, r.Height() / 2}));
    Pump(100);
    const pw::Point start = pw::ScreenToClient(top, hl::CursorPos());
    ASSERT_TRUE(hl::MouseMoveTo(top, {start.x + dx, start.y + dy}));
    Pump(100);
    ASSERT_TRUE(hl::MouseButton(top, {start.x + dx, start.y + dy}, 1, false));
    Pump(100);
}

void WorkTheViewer() {
    auto* sys = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
    ASSERT_NE(sys, nullptr);
    auto* win = static_cast<IWindow*>(sys->GetInterface(IID_Window));
    ASSERT_NE(win, nullptr);
    auto main = static_cast<pw::WindowHandle>(win->GetHandle());
    // Debug mode: the menu offers the viewer; choosing it opens the window.
    const uint32_t command = ViewerCommand(main);
    ASSERT_NE(command, 0u) << "no sprite viewer in the debug plug-ins menu";
    pw::PostMessage(main, pw::WM_COMMAND, command, 0);
    Pump(300);
    dpsprite::DPSprite* plugin = dpsprite::Current();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->mainWindow && plugin->mainWindow->hwnd);
    dpsprite::MainWindow& viewer = *plugin->mainWindow;
    EXPECT_EQ(pw::GetWindowText(viewer.hwnd), "ｽﾌﾟﾗｲﾄｴﾝｼﾞﾝﾃﾞﾊﾞｯｶﾞ");
    dpsprite::ListWindow& list = *viewer.sub->list;
    dpsprite::ViewWindow& view = *viewer.view;

    // The texture page is listed first, then every sprite, hidden ones too.
    ASSERT_FALSE(viewer.rows.rows.empty());
    const dpsprite::SpriteRow page = viewer.rows.rows[0];
    EXPECT_EQ(page.number, -1);
    EXPECT_EQ(dpsprite::FormatRow(page).substr(0, 15), "   -1 (   -1,  ");
    const std::string tail = "  ×-1";  // no method text, not combined, show -1 (its last byte is never shown)
    EXPECT_EQ(dpsprite::FormatRow(page).substr(dpsprite::FormatRow(page).size() - tail.size()), tail);
    EXPECT_EQ(SpriteOrder(viewer.rows), (std::vector<int>{1, 2, 5, 7, 9}));
    EXPECT_EQ(viewer.rows.shownCount, 3);

    // Each sort key ascending, then descending (a second click), against the
    // table; No is the order at start, so its first click turns it round.
    struct Order {
        int column;
        std::vector<int> ascending, descending;
    } orders[] = {
        {1, {5, 1, 7, 2, 9}, {2, 9, 7, 1, 5}},
        {2, {9, 2, 5, 1, 7}, {1, 7, 5, 2, 9}}, {3, {9, 7, 5, 1, 2}, {2, 1, 5, 7, 9}},
        {4, {9, 7, 5, 1, 2}, {2, 1, 5, 7, 9}}, {5, {9, 2, 5, 1, 7}, {1, 7, 5, 2, 9}},
        {6, {7, 2, 1, 5, 9}, {1, 5, 9, 2, 7}},
        {7, {1, 2, 5, 7, 9}, {1, 2, 5, 7, 9}},  // the filter column has no order: listed as they are
        {0, {1, 2, 5, 7, 9}, {9, 7, 5, 2, 1}},
    };
    for (const Order& o : orders) {
        const pw::Point at{(list.header.Left(o.column) + list.header.Right(o.column)) / 2, 12};
        ASSERT_TRUE(hl::Click(list.hwnd, at));
        Pump(100);
        EXPECT_EQ(list.header.pressed, o.column);
        EXPECT_EQ(SpriteOrder(viewer.rows), o.ascending) << "column " << o.column;
        if (o.column < 7) {
            EXPECT_EQ(list.sortType, 1u << o.column);
        }
        ASSERT_TRUE(hl::Click(list.hwnd, at));
        Pump(100);
        EXPECT_EQ(SpriteOrder(viewer.rows), o.descending) << "column " << o.column << " descending";
        EXPECT_EQ(viewer.rows.rows[0].number, -1) << "pages stay on top";
    }
    ASSERT_TRUE(hl::Click(list.hwnd, {(list.header.Left(0) + list.header.Right(0)) / 2, 12}));
    Pump(100);
    ASSERT_EQ(SpriteOrder(viewer.rows), (std::vector<int>{1, 2, 5, 7, 9}));
    EXPECT_EQ(list.sortType, 1u);

    // Select the figure (row 1 under the page row); the view loads it, the sample shows it under the mouse.
    const pw::Point figureRow{40, 24 + 8 + 12 * 1 + 6};
    ASSERT_TRUE(hl::MouseMoveTo(list.hwnd, figureRow));
    ASSERT_TRUE(hl::Click(list.hwnd, figureRow));
    Pump(200);
    EXPECT_EQ(list.body.selected, 1);
    EXPECT_EQ(list.body.hovered, 1);
    EXPECT_EQ(viewer.sub->sample->current, 1);
    ASSERT_TRUE(view.image);
    EXPECT_EQ(view.image->Width(), 48);
    EXPECT_EQ(view.image->Height(), 40);

    // Zoom in five times (2, 4, 8, 16, 16) and out again to 1.
    std::vector<uint32_t> zooms;
    for (int k = 0; k < 5; ++k) {
        PressToolbarButton(view.toolBar, 3);
        zooms.push_back(view.zoom);
    }
    EXPECT_EQ(zooms, (std::vector<uint32_t>{2, 4, 8, 16, 16}));
    // The pixel under the mouse at 16x: the read-out gives the figure's own bytes.
    const fixtures::Image figure = view_run::Figure();
    {
        const int px = 30, py = 25;
        const int cx = (px - view.horizontal.Position()) * 16 + 8, cy = 62 + (py - view.vertical.Position()) * 16 + 8;
        ASSERT_TRUE(hl::MouseMoveTo(view.hwnd, {cx, cy}));
        Pump(100);
        std::string colour, place;
        ASSERT_TRUE(view.ReadOut(view.cursorX, view.cursorY, &colour, &place));
        const uint8_t* f = figure.At(px, py);
        char want[64];
        std::snprintf(want, sizeof want, " [R:%3d] [G:%3d] [B:%3d] [A:%3d]", f[2], f[1], f[0], f[3]);
        EXPECT_EQ(colour, want);
        EXPECT_EQ(place, " [X:  30/  48] [Y:  25/  40] [Zoom:16]");
        // What the screen shows there is the figure composed over the black background.
        uint32_t rgb = 0;
        ASSERT_TRUE(hl::ReadPixel(view.hwnd, {cx, cy}, &rgb));
        const uint32_t composed = uint32_t(f[2] * f[3] / 255) << 16 | uint32_t(f[1] * f[3] / 255) << 8 |
                                  uint32_t(f[0] * f[3] / 255);
        EXPECT_EQ(rgb, composed);
    }
    for (int k = 0; k < 5; ++k) PressToolbarButton(view.toolBar, 4);
    EXPECT_EQ(view.zoom, 1u);
    for (uint32_t want : {2u, 4u, 8u, 16u}) {
        hl::MouseMoveTo(view.hwnd, {100, 100});
        ASSERT_TRUE(hl::Click(view.hwnd, {100, 100}));
        Pump(1);
        ASSERT_TRUE(hl::Click(view.hwnd, {100, 100}));  // a double click zooms in
        Pump(100);
        EXPECT_EQ(view.zoom, want);
    }

    // The borders: the main grid's bar widens the left column, the left column's bar lowers the sample.
    const int subWidth = spritekit::PlaceOf(viewer.sub->hwnd).Width();
    DragBar(viewer.grid->widthBars[0]->hwnd, viewer.hwnd, 40, 0);
    EXPECT_EQ(spritekit::PlaceOf(viewer.sub->hwnd).Width(), subWidth + 40);
    EXPECT_EQ(spritekit::PlaceOf(view.hwnd).left, subWidth + 40 + 8);
    const int sampleHeight = spritekit::PlaceOf(viewer.sub->sample->hwnd).Height();
    DragBar(viewer.sub->grid->heightBars[0]->hwnd, viewer.hwnd, 0, -30);
    EXPECT_EQ(spritekit::PlaceOf(viewer.sub->sample->hwnd).Height(), sampleHeight - 30);
    EXPECT_EQ(spritekit::PlaceOf(list.hwnd).top, sampleHeight - 30 + 8);

    // Both colours: the ninth swatch and OK; a cancelled dialog keeps the colour.
    hl::SetDialogHook([](pw::WindowHandle dlg, int) {
        hl::Click(pw::GetDlgItem(dlg, pw::kDlgColorGrid), {10, 18 + 8});
        hl::Click(pw::GetDlgItem(dlg, pw::IDOK), {10, 10});
    });
    pw::SendMessage(viewer.hwnd, pw::WM_COMMAND, dpsprite::kCommandSampleColour, 0);
    pw::SendMessage(viewer.hwnd, pw::WM_COMMAND, dpsprite::kCommandViewColour, 0);
    EXPECT_EQ(viewer.sub->sampleBackground, pw::Rgb(0, 0, 0x80));
    EXPECT_EQ(viewer.sub->sample->background, pw::Rgb(0, 0, 0x80));
    EXPECT_EQ(view.background, pw::Rgb(0, 0, 0x80));
    hl::SetDialogHook([](pw::WindowHandle dlg, int) {
        hl::Click(pw::GetDlgItem(dlg, pw::kDlgColorGrid), {10, 8});
        hl::Click(pw::GetDlgItem(dlg, pw::IDCANCEL), {10, 10});
    });
    pw::SendMessage(viewer.hwnd, pw::WM_COMMAND, dpsprite::kCommandViewColour, 0);
    EXPECT_EQ(view.background, pw::Rgb(0, 0, 0x80));
    hl::SetDialogHook(nullptr);
    Pump(200);
    // The view composes again over the new background: the figure's clear corner takes its colour.
    ASSERT_TRUE(view.image);
    const uint8_t* corner = view.image->PixelAt(0, 0);
    EXPECT_EQ(corner[0], 0x80);
    EXPECT_EQ(corner[1], 0);
    EXPECT_EQ(corner[2], 0);

    // The status figures: every surface, and in Direct3D mode the 300 x 200
    // sprite's 512 x 256 texture when it has one of its own.
    const std::string status = StatusOf(viewer.statusBar);
    float surface = 0, parts = 0, combine = 0;
    for (const dpsprite::SpriteRow& r : viewer.rows.rows) {
        surface += float(r.width) * float(r.height) * 4;
        if (!r.combined && r.show == 1)
            parts += float(dpsprite::RoundUpToPowerOfTwo(r.width) * dpsprite::RoundUpToPowerOfTwo(r.height) * 4);
    }
    for (const dpsprite::SpriteRow& r : viewer.rows.rows)
        if (r.number < 0)
            combine += float(dpsprite::RoundUpToPowerOfTwo(r.width) * dpsprite::RoundUpToPowerOfTwo(r.height) * 4);
    char want[512];
    std::snprintf(want, sizeof want,
                  " 表示数/総数 = 3 / %u SurfaceMem：%g KB DXPartsMem + DXCombineMem = DXMem：%g + %g = %g KB",
                  unsigned(viewer.rows.rows.size()), double(surface / 1024), double(parts / 1024),
                  double(combine / 1024), double((parts + combine) / 1024));
    EXPECT_EQ(status, want);
    bool bigAlone = false;
    for (const dpsprite::SpriteRow& r : viewer.rows.rows) bigAlone |= r.number == 2 && !r.combined;
    if (bigAlone) {
        EXPECT_GE(parts, 524288.0f) << "512 x 256 x 4 for the 300 x 200 sprite";
    }
    EXPECT_NE(status.find("SurfaceMem："), std::string::npos);

    // Hide: the hidden sprites leave the list, the shown count stays.
    pw::SendMessage(viewer.hwnd, pw::WM_COMMAND, dpsprite::kCommandHide, 0);
    Pump(100);
    EXPECT_EQ(SpriteOrder(viewer.rows), (std::vector<int>{1, 2, 7}));
    EXPECT_EQ(viewer.rows.hiddenCount, 2);
    EXPECT_TRUE(pm::IsMenuItemChecked(pm::GetMenu(viewer.hwnd), dpsprite::kCommandHide, pm::MF_BYCOMMAND));
    EXPECT_EQ(StatusOf(viewer.statusBar).rfind(" 表示数/総数 = 3 / " + std::to_string(viewer.rows.rows.size()), 0), 0u);

    // The screenshot of the headless picture, when asked for.
    toolrun::WriteShotIfAsked("MOORVALE_SPRITE_VIEWER_SHOT", viewer.hwnd);

    // The exit command closes the window; the settings went to the store.
    pw::SendMessage(viewer.hwnd, pw::WM_COMMAND, dpsprite::kCommandExit, 0);
    Pump(50);
    EXPECT_FALSE(viewer.hwnd);
}

// Runs the program on the scene with the probe; false when it did not end well.
// Each run has a game name of its own: runs of one name are one instance.
void RunScene(void (*probe)(), const char* name) {
    TempGameFolder game;
    view_run::PutGame(game, std::string("sprite-viewer-") + name + "-" + std::to_string(getpid()));
    EXPECT_EQ(toolrun::RunInDebugMode(game, Scene().Source(), [probe](int) { probe(); }), 1);
}

TEST(SpriteViewerRun, OpenedFromTheDebugMenuInAWholeRun) { RunScene(WorkTheViewer, "headless"); }

// --- the same on a real X server ---

using toolrun::RealPump;
using toolrun::RunFromInside;

// Under X: the viewer opened from the menu, a real click on the figure's row
// (xdotool), then the viewer's picture and a screenshot of the screen.
void ShowTheViewerOnX() {
    const std::string dir = std::getenv("MOORVALE_SPRITE_VIEWER_X");
    auto* sys = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
    ASSERT_NE(sys, nullptr);
    auto main = static_cast<pw::WindowHandle>(static_cast<IWindow*>(sys->GetInterface(IID_Window))->GetHandle());
    const uint32_t command = ViewerCommand(main);
    ASSERT_NE(command, 0u);
    pw::PostMessage(main, pw::WM_COMMAND, command, 0);
    RealPump(1500);
    dpsprite::DPSprite* plugin = dpsprite::Current();
    ASSERT_TRUE(plugin && plugin->mainWindow && plugin->mainWindow->hwnd);
    dpsprite::MainWindow& viewer = *plugin->mainWindow;
    dpsprite::ListWindow& list = *viewer.sub->list;
    const pw::Point row = pw::ClientToScreen(list.hwnd, {40, 24 + 8 + 12 * 1 + 6});
    EXPECT_EQ(RunFromInside({"xdotool", "mousemove", std::to_string(row.x), std::to_string(row.y), "click", "1"}), 0);
    RealPump(800);
    EXPECT_EQ(list.body.selected, 1) << "the real click selected the figure";
    ASSERT_TRUE(viewer.view->image);
    EXPECT_EQ(viewer.view->image->Width(), 48);
    RealPump(300);
    const hl::Frame f = hl::LastFrame(viewer.hwnd);
    pw::Rect r;
    pw::GetClientScreenRect(viewer.hwnd, r);
    std::ofstream(dir + "/places.txt") << "viewer " << r.left << ' ' << r.top << ' ' << f.width << ' ' << f.height << '\n';
    ASSERT_TRUE(hl::WritePng(dir + "/headless/viewer.png", f.width, f.height, f.pixels.data(), f.width * 4));
    EXPECT_EQ(RunFromInside({"import", "-window", "root", dir + "/screen.png"}), 0);
    pw::SendMessage(viewer.hwnd, pw::WM_COMMAND, dpsprite::kCommandExit, 0);
}

TEST(SpriteViewerX, Child) {
    if (!std::getenv("MOORVALE_SPRITE_VIEWER_X")) GTEST_SKIP() << "run by SpriteViewerXvfb";
    RunScene(ShowTheViewerOnX, "x");
}

TEST(SpriteViewerXvfb, ScreenshotOfTheViewerEqualsItsPicture) {
    toolrun::RunShotOnX({"SpriteViewerX.Child", "MOORVALE_SPRITE_VIEWER_X", "moorvale-spriteviewer-", false});
}

}  // namespace
