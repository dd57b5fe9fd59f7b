/*
 * Runs the main window of the parts debugger and offers it as a component. On WM_CREATE the window
 * builds a list pane and a right pane inside a split grid, and both panes share its snapshot and
 * wheel target. A timer then drives Tick, which renews or keeps the snapshot, refreshes the panes,
 * passes the selected part to the sprite viewer and rewrites the counts in the status bar.
 * WM_DESTROY saves the placement and takes the panes down. CreatePlugin and DestroyPlugin tie the
 * current instance to the sprite viewer's collector hook.
 */
#include "debugger/parts/dpparts.h"

#include <cstdio>

#include "debugger/parts/engine_reads.h"
#include "debugger/sprite/dpsprite.h"
#include "debugger/sprite/engine_reads.h"
#include "include/dpparts.h"
#include "platform/controls/controls.h"
#include "platform/controls/resources.h"

namespace dpparts {

void DPParts::AddResources() {
    // The menu stands for the icon too: both are added in one go, so a second call has nothing to
    // do.
    if (pw::HasResource(pw::ResourceType::Menu, kMenuId)) return;
    pw::AddMenuTable(kMenuId, {
                                  {"ファイル", 0, 0, {{"終了", kCommandExit, 0, {}}}},
                                  {"設定", 0, 0, {{"リスト項目", kCommandListItems, 0, {}}}},
                              });
    // The debugger's icon: three stacked panels with a pointer, our own picture.
    pw::PictureTable icon;
    icon.palette = {{'k', pw::Rgb(0, 0, 0)}, {'w', pw::Rgb(255, 255, 255)}, {'g', pw::Rgb(60, 170, 90)},
                    {'y', pw::Rgb(240, 200, 40)}, {'r', pw::Rgb(210, 60, 60)}};
    for (int y = 0; y < 16; ++y) {
        std::string row;
        for (int x = 0; x < 16; ++x) {
            char c = 'w';
            const int panel = y / 5;
            // Panels are five rows apart with the fifth left white, and each starts two columns
            // further right. Row 6 is in panel 1, so columns 3 to 11 are yellow.
            if (y % 5 != 4 && x >= 1 + panel * 2 && x < 10 + panel * 2) c = panel == 0 ? 'g' : panel == 1 ? 'y' : 'r';
            // Comes after the panels so that the pointer covers them. It widens by one column per
            // row: column 11 in row 9, columns 11 to 14 in row 12.
            if (x >= 11 && y >= 9 && x - 11 <= (y - 9) && y < 15) c = 'k';
            row += c;
        }
        icon.rows.push_back(row);
    }
    pw::AddPictureTable(pw::ResourceType::Icon, kIconId, icon);
}

namespace {

constexpr sk::SettingsKey kSettings{kSettingsKey};

}  // namespace

std::string StatusText(const int32_t c[9]) {
    // Summed in 64 bits, as nine int32 values can exceed the 32-bit range.
    int64_t sum = 0;
    for (int k = 0; k < 9; ++k) sum += c[k];
    char text[256];
    const int n = std::snprintf(text, sizeof text,
                                "CG:%d ﾙｰﾌﾟ:%d ﾃｷｽﾄ:%d 横G:%d 縦G:%d 数字:%d 判定:%d swf:%d 構築:%d 計:%d", c[0], c[1], c[2],
                                c[3], c[4], c[5], c[6], c[7], c[8], int(sum));
    // snprintf returns the length the whole text would need, which can exceed the buffer, so it is
    // held to 255; a negative result gives an empty string.
    return std::string(text, size_t(n < 0 ? 0 : n >= int(sizeof text) ? int(sizeof text) - 1 : n));
}

// --- the main window ---

CMainWindow::CMainWindow(void* inst, const std::string& title)
    : CWindow(inst, title, ClassInfo{0, kIconId, kIconId, pw::IDC_ARROW, kMenuId, 0}) {}

// Destroys the window while the members still live, since handling WM_DESTROY resets the panes and
// stops the timer.
CMainWindow::~CMainWindow() { destroyWindow(); }

void CMainWindow::Create(HWND w) {
    if (!list) {
        list = std::make_unique<CListWindow>(instance, &wheelTarget, &snapshot);
        list->cleateWindow("DPPartsListWindow",
                           pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_CLIPSIBLINGS | pw::WS_VSCROLL | pw::WS_HSCROLL, 0, 0,
                           400, 600, w, nullptr, instance);
    }
    if (!right) {
        right = std::make_unique<CRightWindow>(instance, &wheelTarget, &snapshot);
        // At the cell's corner: the grid keeps a pane's own offset within its cell.
        right->cleateWindow("RightWindow", pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_CLIPSIBLINGS | pw::WS_CLIPCHILDREN,
                            0, 0, 100, 100, w, nullptr, instance);
    }
    if (!grid) {
        grid = std::make_unique<CSplitWindow>();
        grid->Create("DPPartsMainSplitWindow", w, instance, gridColumns, gridRows, borderThickness, borderColour);
        // A pane joins the grid if its window was really made, which is why the panes are created
        // before the grid.
        if (list->hwnd) grid->SetPane(list.get(), 0, 0);
        if (right->hwnd) grid->SetPane(right.get(), 1, 0);
    }
    grid->minWidth = minWidth;
    grid->minHeight = minHeight;
    pw::WindowPlacement p;
    if (pw::GetWindowPlacement(w, &p)) grid->Fit(p.normal.Width(), p.normal.Height());
    timer.Start(w, kTimerId, uint32_t(timerInterval));
    statusBar = sk::CreateStatusBar(w);
}

void CMainWindow::Tick() {
    // With a period of 5, ticks 1 to 5 keep the snapshot and the sixth takes a new one, so the
    // cycle is one tick longer than the period.
    if (++tick > snapshotPeriod) {
        // Renewed before the panes refresh, because they were built on this same snapshot.
        snapshot.Take();
        tick = 0;
    } else {
        snapshot.Keep();
    }
    if (grid) grid->PollDrag();
    if (list) list->Refresh();
    const int32_t selected = list ? list->SelectedNumber() : -2;
    if (right) {
        right->PollDrag();
        if (right->childWindow) right->childWindow->Refresh();
        if (right->partsWindow) right->partsWindow->Refresh(selected);
    }
    // The sprite viewer marks the selected part's sprites while both windows are open.
    if (dpsprite::DPSprite* viewer = dpsprite::Current())
        if (viewer->mainWindow && viewer->mainWindow->hwnd && viewer->mainWindow->sub && viewer->mainWindow->sub->list)
            viewer->mainWindow->sub->list->body.markedPart = selected;
    if (statusBar) {
        int32_t counts[9];
        // Kinds count from 1 while the array counts from 0: counts[0] holds kind 1.
        for (int k = 0; k < 9; ++k) counts[k] = list ? list->CountOfKind(k + 1) : 0;
        sk::SetStatusText(statusBar, StatusText(counts));
    }
}

LResult CMainWindow::WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) {
    switch (msg) {
    case pw::WM_CREATE: Create(w); return 0;
    case pw::WM_DESTROY:
        // Comes first, while the window still has a placement to read.
        kSettings.WritePlacement(w);
        right.reset();
        list.reset();
        grid.reset();
        // Cleared along with the panes, so a later wheel message finds null and does nothing.
        wheelTarget = nullptr;
        timer.Stop();
        statusBar = nullptr;
        sk::FreeMenuBar(w);
        return 0;
    case pw::WM_SIZE: sk::FitUnderStatusBar(statusBar, grid.get(), wp, lp); return 0;
    case pw::WM_COMMAND:
        // "リスト項目" has no action.
        if (pw::LoWord(wp) == kCommandExit) pw::DestroyWindow(w);
        return 0;
    case pw::WM_TIMER:
        if (wp == kTimerId) Tick();
        return 0;
    case pw::WM_MOUSEWHEEL:
        if (wheelTarget) wheelTarget->OnWheel(wp);
        return 0;
    default: return pw::DefWindowProc(w, msg, wp, lp);
    }
}

// --- the plug-in ---

DPParts* Current() { return DPParts::Current(); }

bool CreatePlugin(void* instance) {
    // Drops a former instance and its collector first, so if creation fails below, no collector
    // stays set.
    DestroyPlugin();
    if (!DPParts::CreateCurrent(instance)) return false;
    dpsprite::SetPartSpriteCollector(CollectPartSprites);
    return true;
}

void DestroyPlugin() {
    // The hook is cleared before the instance goes, so the sprite viewer is not left with a
    // collector for a plug-in that has ended.
    dpsprite::SetPartSpriteCollector(nullptr);
    DPParts::DestroyCurrent();
}

namespace {
bool Create(void* instance) { return CreatePlugin(instance); }
}  // namespace

}  // namespace dpparts

const ComponentDescriptor kDPPartsComponent{
    .name = "DPParts",
    .takesInstance = true,
    .create = dpparts::Create,
    .release = dpparts::DestroyPlugin,
    .debugPlugin = dpparts::DPParts::CurrentWithReference,
};
