#include "debugger/parts/dpparts.h"

#include <cstdio>
#include <new>

#include "debugger/kit/utility.h"
#include "debugger/parts/engine_reads.h"
#include "debugger/sprite/dpsprite.h"
#include "debugger/sprite/engine_reads.h"
#include "include/dpparts.h"
#include "platform/controls/controls.h"
#include "platform/controls/resources.h"

namespace dpparts {

namespace pm = platform::menu;

namespace {

DPParts* g_current = nullptr;

constexpr uint32_t CCS_BOTTOM = 0x3;
constexpr uintptr_t kStatusBarId = 1;

void AddResources() {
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
            if (y % 5 != 4 && x >= 1 + panel * 2 && x < 10 + panel * 2) c = panel == 0 ? 'g' : panel == 1 ? 'y' : 'r';
            if (x >= 11 && y >= 9 && x - 11 <= (y - 9) && y < 15) c = 'k';
            row += c;
        }
        icon.rows.push_back(row);
    }
    pw::AddPictureTable(pw::ResourceType::Icon, kIconId, icon);
}

uint32_t ReadValue(const char* name, uint32_t fallback) {
    dbgkit::CRegistryKey key;
    uint32_t v = fallback;
    if (key.Open(kSettingsKey)) key.ReadDword(name, &v);
    return v;
}

void WriteValue(const char* name, uint32_t v) {
    dbgkit::CRegistryKey key;
    if (key.Open(kSettingsKey)) key.WriteDword(name, v);
}

// A size read from the settings that the window layer can have, else the default.
int Fit(uint32_t v, int fallback) { return pw::ClientSideFits(int32_t(v)) ? int(v) : fallback; }

}  // namespace

std::string StatusText(const int32_t c[9]) {
    int64_t sum = 0;
    for (int k = 0; k < 9; ++k) sum += c[k];
    char text[256];
    const int n = std::snprintf(text, sizeof text,
                                "CG:%d ﾙｰﾌﾟ:%d ﾃｷｽﾄ:%d 横G:%d 縦G:%d 数字:%d 判定:%d swf:%d 構築:%d 計:%d", c[0], c[1], c[2],
                                c[3], c[4], c[5], c[6], c[7], c[8], int(sum));
    return std::string(text, size_t(n < 0 ? 0 : n >= int(sizeof text) ? int(sizeof text) - 1 : n));
}

// --- the main window ---

CMainWindow::CMainWindow(void* inst, const std::string& title)
    : CWindow(inst, title, ClassInfo{0, kIconId, kIconId, pw::IDC_ARROW, kMenuId, 0}) {}

CMainWindow::~CMainWindow() { destroyWindow(); }

void CMainWindow::SavePlacement(HWND w) {
    pw::WindowPlacement p;
    if (!pw::GetWindowPlacement(w, &p)) return;
    WriteValue("WindowPosX", uint32_t(p.normal.left));
    WriteValue("WindowPosY", uint32_t(p.normal.top));
    WriteValue("WindowWidth", uint32_t(p.normal.Width()));
    WriteValue("WindowHeight", uint32_t(p.normal.Height()));
}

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
        if (list->hwnd) grid->SetPane(list.get(), 0, 0);
        if (right->hwnd) grid->SetPane(right.get(), 1, 0);
    }
    grid->minWidth = minWidth;
    grid->minHeight = minHeight;
    pw::WindowPlacement p;
    if (pw::GetWindowPlacement(w, &p)) grid->Fit(p.normal.Width(), p.normal.Height());
    if (timerWindow) pw::KillTimer(timerWindow, timerId);
    timerId = pw::SetTimer(w, kTimerId, uint32_t(timerInterval)) ? kTimerId : 0;
    timerWindow = w;
    pw::RegisterStandardClasses();
    statusBar = pw::CreateStatusWindow(pw::WS_CHILD | pw::WS_VISIBLE | CCS_BOTTOM, "***** StatusBar *****", w,
                                       kStatusBarId);
}

void CMainWindow::Tick() {
    if (++tick > snapshotPeriod) {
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
        for (int k = 0; k < 9; ++k) counts[k] = list ? list->CountOfKind(k + 1) : 0;
        const std::string text = StatusText(counts);
        const std::string_view v = text;
        pw::SendMessage(statusBar, pw::SB_SETTEXTA, 0, reinterpret_cast<LParam>(&v));
    }
}

LResult CMainWindow::WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) {
    switch (msg) {
    case pw::WM_CREATE: Create(w); return 0;
    case pw::WM_DESTROY:
        SavePlacement(w);
        right.reset();
        list.reset();
        grid.reset();
        wheelTarget = nullptr;
        if (timerWindow) pw::KillTimer(timerWindow, timerId);
        timerWindow = nullptr;
        statusBar = nullptr;
        // The window's bar is ours to free.
        if (pm::MenuHandle bar = pm::GetMenu(w)) {
            pm::SetMenu(w, nullptr);
            pm::DestroyMenu(bar);
        }
        return 0;
    case pw::WM_SIZE: {
        const int cw = int(pw::LoWord(uintptr_t(lp))), ch = int(pw::HiWord(uintptr_t(lp)));
        int barHeight = 0;
        if (statusBar) {
            pw::SendMessage(statusBar, pw::WM_SIZE, wp, lp);
            pw::Rect r;
            pw::GetClientRect(statusBar, r);
            barHeight = r.Height();
        }
        if (grid) grid->Fit(cw, ch - barHeight);
        return 0;
    }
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

DPParts::~DPParts() { mainWindow.reset(); }

int DPParts::Release() {
    const int n = refCount.fetch_sub(1) - 1;
    if (n == 0) {
        if (g_current == this) g_current = nullptr;
        Close();
        delete this;
    }
    return n;
}

bool DPParts::Open() {
    // A window already open goes first (saving its place); the new one opens there.
    mainWindow.reset();
    AddResources();
    mainWindow = std::make_unique<CMainWindow>(instance, title);
    const int width = Fit(ReadValue("WindowWidth", uint32_t(defaultWidth)), defaultWidth);
    const int height = Fit(ReadValue("WindowHeight", uint32_t(defaultHeight)), defaultHeight);
    const int x = int32_t(ReadValue("WindowPosX", uint32_t(defaultX)));
    const int y = int32_t(ReadValue("WindowPosY", uint32_t(defaultY)));
    if (mainWindow->cleateWindow(title, pw::WS_OVERLAPPEDWINDOW | pw::WS_VISIBLE | pw::WS_CLIPCHILDREN, x, y, width,
                                 height, nullptr, pw::LoadMenu(kMenuId), instance))
        pw::SetFocusWindow(mainWindow->hwnd);
    return true;
}

void DPParts::Close() { mainWindow.reset(); }

DPParts* Current() { return g_current; }

bool CreatePlugin(void* instance) {
    DestroyPlugin();
    auto* p = new (std::nothrow) DPParts(instance);
    if (!p) return false;
    g_current = p;
    dpsprite::SetPartSpriteCollector(CollectPartSprites);
    return true;
}

void DestroyPlugin() {
    DPParts* p = g_current;
    g_current = nullptr;
    dpsprite::SetPartSpriteCollector(nullptr);
    if (p) p->Release();
}

namespace {
bool Create(void* instance) { return CreatePlugin(instance); }
IPellamDebugPlugin* CurrentPlugin() {
    DPParts* p = Current();
    if (p) p->AddRef();
    return p;
}
}  // namespace

}  // namespace dpparts

const ComponentDescriptor kDPPartsComponent{
    .name = "DPParts",
    .takesInstance = true,
    .create = dpparts::Create,
    .release = dpparts::DestroyPlugin,
    .debugPlugin = dpparts::CurrentPlugin,
};
