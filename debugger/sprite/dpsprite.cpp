/*
 * Builds the viewer's main window and keeps it running. WM_CREATE makes the zoom view and the left
 * column, places both in split grids, adds the status bar and starts the timer; each tick then
 * passes the list's hovered and selected entries on to the sample and zoom panes. The rows, key
 * states and active pane belong to MainWindow and the panes only refer to them, so they have to
 * outlive the panes. Settings are read partly while the windows are created and partly in Opened,
 * and written back as the windows are destroyed.
 */
#include "debugger/sprite/dpsprite.h"

#include <cstdio>

#include "debugger/sprite/engine_reads.h"
#include "platform/controls/dialog.h"
#include "platform/controls/resources.h"

namespace dpsprite {

namespace pm = platform::menu;

void DPSprite::AddResources() {
    AddViewerResources();
    // The menu doubles as the mark that this work is done: menu and icon are added together, so a
    // second call stops here. AddViewerResources makes a check of its own.
    if (pw::HasResource(pw::ResourceType::Menu, kMenuId)) return;
    pw::AddMenuTable(kMenuId, {
                                  {"システム(&S)", 0, 0, {{"終了(&X)        Alt+F4", kCommandExit, 0, {}}}},
                                  {"プレビュー画面(&P)", 0, 0, {{"背景色(&C)", kCommandSampleColour, 0, {}}}},
                                  {"リスト画面(&L)", 0, 0, {{"非表示を消す(&D)", kCommandHide, 0, {}}}},
                                  {"ビュー画面(&B)", 0, 0, {{"背景色(&C)", kCommandViewColour, 0, {}}}},
                              });
    // The viewer's icon: a magnifier over a sprite sheet, our own picture.
    pw::PictureTable icon;
    icon.palette = {{'k', pw::Rgb(0, 0, 0)}, {'w', pw::Rgb(255, 255, 255)}, {'b', pw::Rgb(60, 110, 220)},
                    {'o', pw::Rgb(240, 160, 40)}};
    // Later tests overwrite earlier ones, so the picture is built back to front: 4 x 4 checks,
    // then the lens, then the handle. At x 11, y 6, d2 is 25 and gives the black ring; at x 6, y 6
    // it is 0 and gives the white glass.
    for (int y = 0; y < 16; ++y) {
        std::string row;
        for (int x = 0; x < 16; ++x) {
            const int dx = x - 6, dy = y - 6, d2 = dx * dx + dy * dy;
            char c = (x / 4 + y / 4) % 2 ? 'b' : 'o';
            if (d2 <= 30) c = d2 >= 18 ? 'k' : 'w';
            if (x >= 10 && y >= 10 && x - y >= -1 && x - y <= 1) c = 'k';
            row += c;
        }
        icon.rows.push_back(row);
    }
    pw::AddPictureTable(pw::ResourceType::Icon, kIconId, icon);
}

namespace {

constexpr spritekit::SettingsKey kSettings{kSettingsKey};

}  // namespace

// Doubles p until it reaches n: 100 gives 128, and 64 stays 64. The largest int32_t ends at 2^31,
// which still fits the unsigned result, so the loop always ends.
uint32_t RoundUpToPowerOfTwo(int32_t n) {
    if (n <= 0) return 0;
    uint32_t p = 1;
    while (p < uint32_t(n)) p <<= 1;
    return p;
}

std::string StatusText(const SpriteRowList& list) {
    const EngineReads& e = Engine();
    float s = 0, p = 0, c = 0;
    // Counts four bytes per pixel for every row of the list, shown or not, at its plain size.
    for (const SpriteRow& r : list.rows) s += float(r.width) * float(r.height) * 4.0f;
    if (e.hasManager() && e.viewMode() == 1) {
        // Here both sides are rounded up first: a 100 x 60 row counts as 128 x 64 x 4 = 32768
        // bytes, or 32 KB, against 24000 bytes in the sum above. Combined rows are left out; the
        // pages are summed separately below.
        for (const SpriteRow& r : list.rows)
            if (!r.combined && r.show == 1)
                p += float(RoundUpToPowerOfTwo(r.width)) * float(RoundUpToPowerOfTwo(r.height)) * 4.0f;
        if (e.hasDirect3DView()) {
            const int32_t pages = e.pageCount();
            for (int32_t i = 0; i < pages; ++i) {
                // A page whose size cannot be read adds nothing.
                int32_t w = 0, h = 0;
                if (e.pageSize(i, &w, &h))
                    c += float(RoundUpToPowerOfTwo(w)) * float(RoundUpToPowerOfTwo(h)) * 4.0f;
            }
        }
    }
    char text[512];
    const int n = std::snprintf(text, sizeof text,
                                " 表示数/総数 = %d / %u SurfaceMem：%g KB DXPartsMem + DXCombineMem = DXMem：%g + %g = %g KB",
                                list.shownCount, unsigned(list.rows.size()), double(s / 1024.0f), double(p / 1024.0f),
                                double(c / 1024.0f), double((p + c) / 1024.0f));
    // snprintf returns the length it wanted, not the length it wrote, so a cut text is limited to
    // the 511 characters really in the buffer; a negative result gives an empty string.
    return std::string(text, size_t(n < 0 ? 0 : n >= int(sizeof text) ? int(sizeof text) - 1 : n));
}

// --- the left column ---

SubWindow::SubWindow(void* inst, SpriteRowList& r, std::map<uint8_t, bool>& keys, HWND& active)
    : Window(inst, "SubWindow", ClassInfo{0, kIconId, kIconId, pw::IDC_ARROW, 0, pw::kClassBackgroundRgb | 0xC0C0C0}),
      rows(r), keyStates(keys), activePane(active) {}

// The window is destroyed here, while the object is still a SubWindow: in the base destructor a
// virtual call would no longer reach this WndProc, and the height would not be saved.
SubWindow::~SubWindow() { destroyWindow(); }

LResult SubWindow::WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) {
    switch (msg) {
    case pw::WM_CREATE: {
        list = std::make_unique<ListWindow>(instance);
        // The shared pointers are set before cleateWindow, because a window gets its first
        // messages while it is still being created.
        list->rows = &rows;
        list->keyStates = &keyStates;
        list->activePane = &activePane;
        list->cleateWindow("ListWindow",
                           pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_CLIPSIBLINGS | pw::WS_CLIPCHILDREN | pw::WS_VSCROLL |
                               pw::WS_HSCROLL,
                           0, 0, 0, 0, w, nullptr, instance);
        sample = std::make_unique<SampleWindow>(instance);
        sample->background = sampleBackground;
        sample->current = -1;
        sampleHeight = kSettings.ReadSize("SampleWindowHeight", 200);
        sample->cleateWindow("SampleWindow", pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_CLIPSIBLINGS | pw::WS_CLIPCHILDREN,
                             0, 0, 0, sampleHeight, w, nullptr, instance);
        grid = std::make_unique<CSplitWindow>();
        grid->Create("SubSplitWindow", w, instance, gridColumns, gridRows, 0, 0, borderThickness, borderColour);
        grid->SetPane(sample.get(), 0, 0);
        grid->SetPane(list.get(), 0, 1);
        grid->minWidth = minWidth;
        grid->minHeight = minHeight;
        return 0;
    }
    case pw::WM_DESTROY:
        // The height must be taken before the resets below, which remove the pane it is measured
        // from.
        if (sample && sample->hwnd) kSettings.Write("SampleWindowHeight", uint32_t(PlaceOf(sample->hwnd).Height()));
        list.reset();
        sample.reset();
        grid.reset();
        return 0;
    case pw::WM_SIZE:
        // There is no grid until WM_CREATE has built it, nor after WM_DESTROY, and a size message
        // can come at either time.
        if (grid) grid->Fit(int(pw::LoWord(uintptr_t(lp))), int(pw::HiWord(uintptr_t(lp))));
        return 0;
    default: return pw::DefWindowProc(w, msg, wp, lp);
    }
}

// --- the main window ---

MainWindow::MainWindow(void* inst, const std::string& title)
    : Window(inst, title, ClassInfo{0, kIconId, kIconId, pw::IDC_ARROW, kMenuId, 0}) {}

MainWindow::~MainWindow() { destroyWindow(); }

// Needs the child windows still alive, since the column width is measured from its window and the
// colours are read from the pane objects. A missing pane leaves its stored value as it was.
void MainWindow::SaveSettings(HWND w) {
    kSettings.WritePlacement(w);
    if (sub && sub->hwnd) kSettings.Write("SubWindowWidth", uint32_t(PlaceOf(sub->hwnd).Width()));
    if (sub) kSettings.Write("SampleBGColor", sub->sampleBackground);
    if (view) kSettings.Write("ViewBGColor", view->background);
    kSettings.Write("IsDrawUnEnableGraphics", uint32_t(hideFlag));
}

void MainWindow::Command(HWND w, uint32_t id) {
    switch (id) {
    case kCommandExit: pw::DestroyWindow(w); break;
    case kCommandSampleColour: {
        if (!sub || !sub->sample) break;
        // The dialog works on a copy, so a cancelled choice changes nothing.
        ColorRef c = sub->sampleBackground;
        if (!pw::ChooseColor(w, &c)) break;
        sub->sampleBackground = c;
        sub->sample->background = c;
        // The colour is mixed into the picture at conversion; -1 differs from any row number, so
        // Select converts a hovered row again.
        sub->sample->current = -1;
        break;
    }
    case kCommandHide:
        // The flag is either 8 or 0, and that same value goes into the settings.
        hideFlag = hideFlag == 8 ? 0 : 8;
        pm::CheckMenuItem(pm::GetMenu(w), kCommandHide, pm::MF_BYCOMMAND, hideFlag == 8);
        break;
    case kCommandViewColour: {
        if (!view) break;
        ColorRef c = view->background;
        if (!pw::ChooseColor(w, &c)) break;
        view->background = c;
        view->lastMode = 0;
        break;
    }
    default: break;
    }
}

// The order matters: the snapshot comes first so that the later steps see this tick's rows, and
// Reload comes before the view's Refresh so that a newly selected picture is composed and painted
// in the same tick.
void MainWindow::Tick() {
    ListWindow* list = sub ? sub->list.get() : nullptr;
    if (list) list->Snapshot(list->sortType, hideFlag == 8);
    if (grid) grid->PollDrag();
    if (sub && sub->grid) sub->grid->PollDrag();
    if (list) list->Refresh();
    if (sub && sub->sample && list) {
        sub->sample->Select(list->body.hovered);
        // No background erase is asked for, as the pane paints over its whole area from a buffer
        // and an erase would flicker.
        if (sub->sample->hwnd) pw::InvalidateRect(sub->sample->hwnd, nullptr, false);
    }
    if (view && list) view->Reload(list->body.selected, &list->viewReloadPending);
    if (view) view->Refresh();
    if (statusBar) {
        spritekit::SetStatusText(statusBar, StatusText(rows));
    }
}

LResult MainWindow::WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) {
    switch (msg) {
    case pw::WM_CREATE: {
        view = std::make_unique<ViewWindow>(instance);
        view->keyStates = &keyStates;
        view->activePane = &activePane;
        view->cleateWindow("ViewWindow",
                           pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_CLIPSIBLINGS | pw::WS_VSCROLL | pw::WS_HSCROLL, 0, 0,
                           viewWidth, viewHeight, w, nullptr, instance);
        sub = std::make_unique<SubWindow>(instance, rows, keyStates, activePane);
        const int subWidth = kSettings.ReadSize("SubWindowWidth", 292);
        sub->cleateWindow("SubWindow", pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_CLIPSIBLINGS | pw::WS_CLIPCHILDREN, 0, 0,
                          subWidth, 0, w, nullptr, instance);
        grid = std::make_unique<CSplitWindow>();
        grid->Create("MainSplitWindow", w, instance, gridColumns, gridRows, 0, 0, borderThickness, borderColour);
        // The cell is given as column, then row: the view goes right, the column left.
        grid->SetPane(view.get(), 1, 0);
        grid->SetPane(sub.get(), 0, 0);
        grid->minWidth = minWidth;
        grid->minHeight = minHeight;
        pw::Rect r;
        pw::GetClientRect(w, r);
        // The status bar does not exist yet, so its height is taken off by hand; later sizes go
        // through FitUnderStatusBar.
        grid->Fit(r.Width(), r.Height() - pw::kStatusBarHeight);
        statusBar = spritekit::CreateStatusBar(w);
        // Started last, when the panes that Tick works on are in place.
        timer.Start(w, kTimerId, kTimerInterval);
        return 0;
    }
    case pw::WM_DESTROY:
        // Runs before the resets, because it reads the panes' sizes and colours.
        SaveSettings(w);
        view.reset();
        sub.reset();
        grid.reset();
        timer.Stop();
        statusBar = nullptr;
        spritekit::FreeMenuBar(w);
        return 0;
    case pw::WM_SIZE: spritekit::FitUnderStatusBar(statusBar, grid.get(), wp, lp); return 0;
    case pw::WM_KEYDOWN:
    case pw::WM_KEYUP:
        // The panes look at this map on their next refresh, so a key acts for as long as it is
        // held.
        keyStates[uint8_t(wp & 0xFF)] = msg == pw::WM_KEYDOWN;
        return 0;
    case pw::WM_COMMAND: Command(w, pw::LoWord(wp)); return 0;
    case pw::WM_TIMER:
        if (wp == kTimerId) Tick();
        return 0;
    case pw::WM_MOUSEWHEEL:
        if (sub && sub->list) sub->list->Wheel(wp);
        // Both panes are offered the wheel; the view ignores it unless it is the active pane.
        if (view) view->Wheel(wp);
        return 0;
    default: return pw::DefWindowProc(w, msg, wp, lp);
    }
}

// --- the plug-in ---

void DPSprite::Opened(MainWindow& m) {
    const ColorRef sampleBg = kSettings.Read("SampleBGColor", 0), viewBg = kSettings.Read("ViewBGColor", 0);
    // Anything stored other than 8 counts as 0, which keeps the flag to its two values.
    m.hideFlag = kSettings.Read("IsDrawUnEnableGraphics", 0) == 8 ? 8 : 0;
    pm::CheckMenuItem(pm::GetMenu(m.hwnd), kCommandHide, pm::MF_BYCOMMAND, m.hideFlag == 8);
    if (m.view) {
        m.view->background = viewBg;
        // Any mode with a checked plane differs from 0, so the next Refresh composes the picture
        // with the colour just read.
        m.view->lastMode = 0;
    }
    if (m.sub) {
        m.sub->sampleBackground = sampleBg;
        if (m.sub->sample) {
            m.sub->sample->background = sampleBg;
            m.sub->sample->current = -1;
        }
    }
}

// The class name is needed here: a bare Current() would call this function itself.
DPSprite* Current() { return DPSprite::Current(); }
bool CreatePlugin(void* instance) { return DPSprite::CreateCurrent(instance); }
void DestroyPlugin() { DPSprite::DestroyCurrent(); }

namespace {
bool Create(void* instance) { return CreatePlugin(instance); }
}  // namespace

}  // namespace dpsprite

const ComponentDescriptor kDPSpriteComponent{
    .name = "DPSprite",
    .takesInstance = true,
    .create = dpsprite::Create,
    .release = dpsprite::DestroyPlugin,
    .debugPlugin = dpsprite::DPSprite::CurrentWithReference,
};
