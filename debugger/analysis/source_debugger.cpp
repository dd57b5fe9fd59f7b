/*
 * Runs the debugger's frame window and its plugin lifetime. Init takes names from the host; Open
 * fetches the machine's interfaces, loads the debug information, builds the texts and creates the
 * frame, whose OnCreate makes the panes, toolbar and status bar. Menu and toolbar commands meet in
 * OnCommand, which drives the trace controller and then the shared view of the execution position.
 * A timer and the model's stop callback refresh that same view. OnDestroy saves the placement and
 * drops the frame's handles, so the same object can be opened again.
 */
#include "debugger/analysis/source_debugger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/fileutil.h"
#include "base/strutil.h"
#include "debugger/analysis/source_export.h"
#include "debugger/analysis/system_folders.h"
#include "include/dp_analysis.h"
#include "include/interface_map.h"
#include "include/ivm.h"
#include "include/vm_services.h"
#include "platform/controls/controls.h"
#include "platform/controls/resources.h"
#include "platform/controls/dialog.h"
#include "platform/menu/menu.h"

namespace dpanalysis {

namespace pw = dbgkit::pw;
namespace pm = platform::menu;

namespace {

// The current plugin object. CreatePlugin stores it, and Release clears it when that object dies,
// so it does not dangle.
CApp* g_app = nullptr;

// Builds a new bar on each call. The caller owns it: PrepareCreate stores it in menu, and
// OnDestroy destroys it.
pm::MenuHandle MakeMenu() {
    pm::MenuHandle bar = pm::CreateMenu();
    auto popup = [&](const char* text, std::initializer_list<std::pair<uint32_t, const char*>> items) {
        pm::MenuHandle p = pm::CreatePopupMenu();
        for (const auto& [id, t] : items) {
            if (id == 0) pm::AppendMenu(p, pm::MF_SEPARATOR, 0, "");
            else pm::AppendMenu(p, pm::MF_STRING, id, t);
        }
        // The title travels with the popup because it is the parent's entry, added later by
        // AppendMenu, that carries the text.
        return std::pair{p, text};
    };
    const auto file = popup("ﾌｧｲﾙ(&F)", {{kCmdExport, "ｿｰｽｺｰﾄﾞを出力(&S)"}, {0, ""}, {kCmdClose, "閉じる(&C)"}});
    const auto vm = popup("VM(&V)", {{kCmdPause, "一時停止(&P)"},
                                     {kCmdResume, "再開(&R)"},
                                     {kCmdStep, "ｽﾃｯﾌﾟ実行(&S)"},
                                     {kCmdLineStep, "一行ｽﾃｯﾌﾟ実行(&O)"},
                                     {kCmdLineStepSys, "一行ｽﾃｯﾌﾟ実行(System無視)"},
                                     {kCmdRunToEnd, "関数終了まで実行(&F)"},
                                     {kCmdNextLine, "次の行まで実行(&N)"},
                                     {kCmdNextLineSys, "次の行まで実行(System無視)"}});
    const auto bp = popup("ﾌﾞﾚｲｸﾎﾟｲﾝﾄ(&B)", {{kCmdToggleBreakpoint, "ﾌﾞﾚｲｸﾎﾟｲﾝﾄの挿入/削除(&I)"},
                                             {kCmdDeleteAllBreakpoints, "全てのﾌﾞﾚｲｸﾎﾟｲﾝﾄの削除(&A)"},
                                             {kCmdBreakpointAndRun, "ﾌﾞﾚｲｸﾎﾟｲﾝﾄを挿入して実行(&R)"}});
    const auto font = popup("ﾌｫﾝﾄｻｲｽﾞ(&F)", {{kCmdFontLarge, "大(&B)"}, {kCmdFontMedium, "中(&N)"}, {kCmdFontSmall, "小(&S)"}});
    // The font sizes sit one level deeper: their popup hangs under the view popup, which then
    // hangs on the bar.
    pm::MenuHandle view = pm::CreatePopupMenu();
    pm::AppendMenu(view, pm::MF_POPUP, reinterpret_cast<uintptr_t>(font.first), font.second);
    for (const auto& p : {file, vm, bp})
        pm::AppendMenu(bar, pm::MF_POPUP, reinterpret_cast<uintptr_t>(p.first), p.second);
    pm::AppendMenu(bar, pm::MF_POPUP, reinterpret_cast<uintptr_t>(view), "表示(&V)");
    return bar;
}

// The toolbar's eleven controls: nine buttons and two separators (command 0).
struct ToolButton {
    int image;
    uint32_t command;
    const char* tip;
};
constexpr ToolButton kToolButtons[] = {
    {0, 0, ""},
    {0, kCmdPause, "一時停止"},
    {1, kCmdResume, "再開"},
    {2, kCmdStep, "ｽﾃｯﾌﾟ"},
    {3, kCmdLineStep, "1行ｽﾃｯﾌﾟ"},
    {4, kCmdLineStepSys, "1行ｽﾃｯﾌﾟ(System無視)"},
    {5, kCmdRunToEnd, "関数終了まで実行"},
    {6, kCmdNextLine, "次の行まで実行"},
    {0, 0, ""},
    {8, kCmdToggleBreakpoint, "ﾌﾞﾚｰｸﾎﾟｲﾝﾄの挿入/削除"},
    {9, kCmdDeleteAllBreakpoints, "全てのﾌﾞﾚｰｸﾎﾟｲﾝﾄの削除"},
};
// The strip is one bitmap of 160 x 15 pixels with the pictures side by side; a button's image
// number picks its 16-pixel column.
constexpr int kStripImages = 10, kImageWidth = 16, kImageHeight = 15;

// Our own 16 x 15 pictures, drawn from a few strokes each: bars for pause, a
// triangle for run, arrows for the steps, a red disc for the breakpoints.
// Picture 7 (the next line skipping system files) is on no button.
void EnsureToolbarStrip() {
    using platform::win::ResourceType;
    // The picture table outlives the frame, so a second opening finds it here and does not
    // register it again.
    if (platform::win::HasResource(ResourceType::Bitmap, kToolbarStrip)) return;
    std::vector<std::string> rows(kImageHeight, std::string(size_t(kImageWidth * kStripImages), '.'));
    // Clips to the picture's own cell, so a stroke cannot spill into its neighbour. Picture 2 at x
    // 7 lands in column 2 * 16 + 7 = 39.
    auto put = [&](int pic, int x, int y, char c) {
        if (x >= 0 && x < kImageWidth && y >= 0 && y < kImageHeight) rows[size_t(y)][size_t(pic * kImageWidth + x)] = c;
    };
    auto box = [&](int pic, int x0, int y0, int x1, int y1, char c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) put(pic, x, y, c);
    };
    // A triangle pointing right, widest at row 7. With x0 = 5, row 7 fills columns 5 to 10, row 3
    // fills 5 and 6, and row 12 just column 5.
    auto tri = [&](int pic, int x0, char c) {
        for (int y = 3; y <= 12; ++y)
            for (int x = x0; x <= x0 + 5 - std::abs(y - 7) ; ++x) put(pic, x, y, c);
    };
    // A shaft two pixels wide, then a head drawn from the tip upwards: row 13 is 2 wide and each
    // row above gains 2, up to 8 at row 10.
    auto arrowDown = [&](int pic, int x, char c) {
        box(pic, x, 2, x + 1, 10, c);
        for (int k = 0; k < 4; ++k) box(pic, x - k, 10 - k + 3, x + 1 + k, 10 - k + 3, c);
    };
    auto disc = [&](int pic, int cx, int cy, int r, char c) {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r) put(pic, cx + x, cy + y, c);
    };
    box(0, 4, 3, 6, 12, 'k');
    box(0, 9, 3, 11, 12, 'k');
    tri(1, 5, 'g');
    arrowDown(2, 7, 'b');
    box(3, 3, 2, 12, 3, 'k');
    arrowDown(3, 7, 'b');
    box(4, 3, 2, 12, 3, 's');
    arrowDown(4, 7, 'b');
    box(5, 3, 12, 12, 13, 'k');
    box(5, 7, 2, 8, 9, 'b');
    disc(6, 4, 8, 2, 'b');
    box(6, 6, 7, 13, 8, 'b');
    disc(7, 4, 8, 2, 's');
    box(7, 6, 7, 13, 8, 'b');
    disc(8, 8, 8, 5, 'r');
    disc(9, 8, 8, 5, 'r');
    box(9, 2, 7, 13, 8, 'w');
    platform::win::PictureTable p;
    p.rows = rows;
    p.palette = {{'k', pw::Rgb(0, 0, 0)},     {'g', pw::Rgb(0, 160, 0)}, {'b', pw::Rgb(0, 64, 200)},
                 {'s', pw::Rgb(128, 128, 128)}, {'r', pw::Rgb(200, 0, 0)}, {'w', pw::Rgb(255, 255, 255)}};
    platform::win::AddPictureTable(ResourceType::Bitmap, kToolbarStrip, std::move(p));
}

// The trees' 16 x 16 icons, our own: a blue box for a class, a green disc for
// a constructor, a red one with a bar for a destructor, a yellow folder, a
// purple diamond for a function (grey when hashed); the images no item uses
// get a grey dot. Magenta is transparent.
bool TreeIcon(int id, std::vector<uint8_t>* bgra) {
    bgra->assign(16 * 16 * 4, 0);
    auto put = [&](int x, int y, pw::ColorRef c) {
        // There is no clipping here, unlike the toolbar's put; the shapes below must stay within 0
        // to 15 on both axes.
        uint8_t* p = bgra->data() + (size_t(y) * 16 + size_t(x)) * 4;
        p[0] = uint8_t(pw::BValue(c));
        p[1] = uint8_t(pw::GValue(c));
        p[2] = uint8_t(pw::RValue(c));
        p[3] = 255;
    };
    // Filled in first with alpha 255 like the shapes, so transparency rests on this exact colour
    // and no shape may use it.
    const pw::ColorRef clear = pw::Rgb(255, 0, 255);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) put(x, y, clear);
    auto disc = [&](int r, pw::ColorRef c) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if ((x - 8) * (x - 8) + (y - 8) * (y - 8) <= r * r) put(x, y, c);
    };
    switch (id) {
    case 109:
        for (int y = 3; y <= 12; ++y)
            for (int x = 3; x <= 12; ++x)
                put(x, y, x == 3 || x == 12 || y == 3 || y == 12 ? pw::Rgb(0, 0, 96) : pw::Rgb(64, 128, 255));
        break;
    case 112: disc(5, pw::Rgb(0, 160, 0)); break;
    case 113:
        disc(5, pw::Rgb(200, 0, 0));
        for (int x = 5; x <= 11; ++x) put(x, 8, pw::Rgb(255, 255, 255));
        break;
    case 115:
        // Rows 4 and 5 are drawn just up to column 7, which forms the folder's tab; the full width
        // starts at row 6.
        for (int y = 4; y <= 12; ++y)
            for (int x = 2; x <= 13; ++x)
                if (y > 5 || x <= 7) put(x, y, y == 12 || x == 2 || x == 13 ? pw::Rgb(128, 96, 0) : pw::Rgb(240, 200, 64));
        break;
    case 120:
    case 117:
        for (int y = 2; y <= 13; ++y)
            for (int x = 2; x <= 13; ++x)
                if (std::abs(x - 8) + std::abs(y - 8) <= 5) put(x, y, id == 120 ? pw::Rgb(128, 0, 160) : pw::Rgb(128, 128, 128));
        break;
    default: disc(2, pw::Rgb(128, 128, 128)); break;
    }
    return true;
}


}  // namespace

CApp::CApp(void* inst) {
    instance = inst;
    // The workspace points at members of this same object, so a CApp must stay at one address for
    // its whole life.
    workspace.source = &source;
    workspace.files = &model.files;
    model.onStop = [this] {
        // The machine can stop while no frame is open; then there is nothing to refresh.
        if (!pw::IsWindow(window)) return;
        SetPausedState(true);
        ShowExecutionPosition(window, true);
    };
}

CApp::~CApp() {
    // Done in the destructor's body, while the panes and the model still exist for any handler
    // that runs during the destruction.
    if (pw::IsWindow(window)) pw::DestroyWindow(window);
}

int CApp::Release() {
    // The count is copied first because the object, and refs_ with it, is gone after delete this.
    const int n = --refs_;
    if (n == 0) {
        if (g_app == this) g_app = nullptr;
        delete this;
    }
    return n;
}

// Reads the names that Open needs later; no machine interface is fetched here. Missing names
// become empty strings, while a missing host, system or ini interface makes it fail.
bool CApp::Init(IPellamDebug* host) {
    auto* sys = host ? static_cast<IMainSystem*>(host->GetInterface(IID_MainSystem)) : nullptr;
    if (!sys) return false;
    auto* ini = static_cast<IOrvaneIni*>(sys->GetInterface(IID_OrvaneIni));
    if (!ini) return false;
    const char* code = ini->GetCodeName();
    debugInfoName = DebugInfoFileName(code ? code : "");
    const char* vmName = ini->GetMainVM();
    vmModuleName = vmName ? vmName : "";
    return true;
}

void CApp::ShowErrorBox(const std::string& text) {
    pw::MessageBox(pw::IsWindow(window) ? window : nullptr, text, kBoxCaption, pw::MB_OK);
}

// Walks from the system to the machine and asks it for each interface in turn, stopping at the
// first that is missing. The model is attached after all the checks, so a failure leaves it as it
// was. The comma form shows the box and returns false in one statement.
bool CApp::GetVMDebugInterfaces() {
    auto* sys = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
    if (!sys) return false;
    auto* vm = static_cast<IVM*>(sys->GetInterface(IID_VM));
    if (!vm) return ShowErrorBox("IMainSystemからIVMの取得に失敗しました"), false;
    debug = static_cast<IVMDebug*>(vm->GetInterface(IID_VMDebug));
    if (!debug) return ShowErrorBox("IVMからIVMDebugの取得に失敗しました"), false;
    setTrace = static_cast<IVMSetTraceCallback*>(vm->GetInterface(IID_VMSetTraceCallback));
    if (!setTrace) return ShowErrorBox("IVMによるIVMSetTraceCallback取得に失敗しました"), false;
    pages = static_cast<IVMDebugPage3*>(vm->GetInterface(IID_VMDebugPage3));
    if (!pages) return ShowErrorBox("IVMからIVMDebugPage3の取得に失敗しました"), false;
    globals = static_cast<IVMGlobal*>(vm->GetInterface(IID_VMGlobal));
    if (!globals) return ShowErrorBox("IVMからIVMGlobalの取得に失敗しました"), false;
    vdbFile = static_cast<IVMDebugVdbFile*>(vm->GetInterface(IID_VMDebugVdbFile));
    if (!vdbFile) return ShowErrorBox("IVMからIVMDebugVdbFileの取得に失敗しました"), false;
    model.Attach(debug, pages, vdbFile);
    // The trace watch is passed on unchecked: its absence does not make this function fail.
    model.InstallTrace(setTrace, static_cast<IVMSetTraceWatch*>(vm->GetInterface(IID_VMSetTraceWatch)));
    return true;
}

// With a frame already open this just gives it the focus. Otherwise the order matters: the debug
// information must be loaded before MakeTexts copies from it, and the tree controls that
// workspace.Build fills exist only once Create has run OnCreate.
bool CApp::Open() {
    if (pw::IsWindow(window)) {
        pw::SetFocusWindow(window);
        return true;
    }
    if (!GetVMDebugInterfaces()) {
        ShowErrorBox("VMDebugインターフェイスの生成に失敗しました");
        return false;
    }
    if (!model.LoadDebugInfo(debugInfoName)) {
        ShowErrorBox("【 debug.vdd 】ファイルの読み込みに失敗しました");
        return false;
    }
    model.trace.ReadSystemFolders(kSystemFolderFile);
    MakeTexts();
    // The children of a closed frame went with it; their handles may since
    // name other windows, so none is kept.
    for (dbgkit::CWindow* child : std::initializer_list<dbgkit::CWindow*>{&outer, &inner, &tabs, &fileList, &funcStack, &source,
                                                          &breakpointList, &functionTree, &methodTree})
        child->window = nullptr;
    PrepareCreate();
    if (!Create(instance)) return false;
    if (!workspace.Build(functionTree.control, methodTree.control, model.info.functions, model.info.classes))
        return false;
    pw::ShowWindow(window, pw::SW_SHOW);
    pw::UpdateWindow(window);
    // A window reopened while the machine stands paused shows the paused commands.
    SetPausedState(IsPaused());
    return true;
}

// Keeps one entry per source at the same index as in model.info.sources, since file numbers index
// both.
void CApp::MakeTexts() {
    texts = std::vector<CTextMemory>(model.info.sources.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& t = model.info.sources[i].text;
        texts[i].fileName = model.info.sources[i].fileName;
        // The extra byte means that even an empty source asks for a block of 1 byte. If the
        // allocation fails, the entry stays in place with its file name but no lines, so later
        // indexes do not shift.
        if (!texts[i].Alloc(int32_t(t.size() + 1))) continue;
        std::memcpy(texts[i].GetBuffer(), t.data(), t.size());
        texts[i].BuildLines();
    }
}

void CApp::Close() {
    // The window goes first, because a window class cannot be unregistered while a window of it
    // exists.
    if (pw::IsWindow(window)) pw::DestroyWindow(window);
    if (classRegistered) {
        pw::UnregisterClass(className);
        classRegistered = false;
    }
}

// Fills the fields that Create uses for the frame. Stored settings replace the defaults set just
// before; if the key cannot be opened, the defaults stand.
void CApp::PrepareCreate() {
    background = 0;
    icon = kFrameIcon;
    // A bar can be left over when an earlier opening failed before OnDestroy ran; it is destroyed
    // here so that it does not leak.
    if (menu && pm::IsMenu(menu)) pm::DestroyMenu(menu);
    menu = MakeMenu();
    className = kFrameClass;
    title = kFrameTitle;
    x = y = pw::CW_USEDEFAULT;
    width = 800;
    height = 600;
    CRegistryKey key;
    if (key.Open(kSettingsKey)) {
        key.ReadInt("WindowX", &x);
        key.ReadInt("WindowY", &y);
        key.ReadInt("WindowWidth", &width);
        key.ReadInt("WindowHeight", &height);
    }
    // A stored size the window layer cannot have falls back to the default.
    if (!pw::ClientSideFits(width) || !pw::ClientSideFits(height)) {
        // One bad side resets both: a stored 0 x 700 becomes 800 x 600, not 800 x 700.
        width = 800;
        height = 600;
    }
    // Clipping the children keeps the frame's own repaint off the panes, which matters because the
    // frame is invalidated again and again while running.
    style = pw::WS_OVERLAPPEDWINDOW | pw::WS_CLIPCHILDREN;
    parent = nullptr;
}

LResult CApp::OnCreate(HWND w, WParam, LParam) {
    // Stored before anything else, because SetPausedState and other helpers called below do
    // nothing without a valid window.
    window = w;
    icons.ids = {109, 110, 111, 112, 113, 115, 120, 117, 118, 119};
    icons.Build(&TreeIcon);
    // Parents come before children: outer holds the tabs on the left and inner on the right, and
    // inner holds the source and the breakpoint list. Returning -1 from here makes the window
    // creation fail.
    if (!outer.Create(w, instance) || !inner.Create(outer.Handle(), instance)) return -1;
    outer.right = inner.Handle();
    if (!tabs.Create(outer.Handle(), instance)) return -1;
    if (!functionTree.Create(tabs.Handle(), instance, kFunctionTreeId) ||
        !methodTree.Create(tabs.Handle(), instance, kMethodTreeId))
        return -1;
    for (CTreeViewWnd* t : {&functionTree, &methodTree})
        pw::SendMessage(t->Tree(), pw::TVM_SETIMAGELIST, 0, reinterpret_cast<LParam>(icons.List()));
    if (!fileList.Create(tabs.Handle(), instance) || !funcStack.Create(tabs.Handle(), instance) ||
        !source.Create(inner.Handle(), instance) || !breakpointList.Create(inner.Handle(), instance))
        return -1;
    // Must come before LoadBitmap below, which looks the strip up by its name.
    EnsureToolbarStrip();
    std::vector<pw::TbButton> buttons;
    for (const ToolButton& t : kToolButtons) {
        pw::TbButton b;
        b.bitmap = t.image;
        b.command = int(t.command);
        b.tip = t.tip;
        // Command 0 marks a separator, so its image number and empty tip are not used for a
        // button.
        b.style = t.command ? pw::TBSTYLE_BUTTON : pw::TBSTYLE_SEP;
        buttons.push_back(b);
    }
    pw::GdiObject strip = platform::win::LoadBitmap(kToolbarStrip);
    toolbar = pw::CreateToolbarEx(w, pw::WS_CHILD | pw::WS_VISIBLE | pw::TBSTYLE_FLAT | pw::TBSTYLE_TOOLTIPS, kToolbarId,
                                  strip, kImageWidth, kImageHeight, buttons.data(), int(buttons.size()));
    if (strip) pw::DeleteObject(strip);
    statusBar = pw::CreateStatusWindow(0x50000103, "", w, kStatusBarId);
    tabs.AddTab(fileList.Handle(), "ﾌｧｲﾙ");
    tabs.AddTab(functionTree.Handle(), "関数");
    tabs.AddTab(methodTree.Handle(), "ﾒｿｯﾄﾞ");
    tabs.AddTab(funcStack.Handle(), "関数ｽﾀｯｸ");
    // Only the selected tab's page shows; the others wait hidden behind the strip.
    for (int i = 0; i < int(tabs.Tabs().size()); ++i)
        if (i != tabs.Selected()) pw::ShowWindow(tabs.Tabs()[size_t(i)].page, pw::SW_HIDE);
    outer.left = tabs.Handle();
    inner.left = source.Handle();
    inner.right = breakpointList.Handle();
    // Needs the toolbar and the menu in place. Open sets the real state once the frame is shown.
    SetPausedState(false);
    // Ticks every 500 ms. If no timer could be had, the field is left alone and OnDestroy has
    // nothing new to stop.
    if (pw::SetTimer(w, 1, 500)) timer = 1;
    pw::SetFocusWindow(source.Handle());
    // Marks the medium size as a start. SetFontSizeAll moves the mark for 12, 16 or 20, so a
    // stored 14 is applied while the mark stays on medium.
    pm::CheckMenuRadioItem(FrameMenu(), kCmdFontLarge, kCmdFontSmall, kCmdFontMedium,
                           pm::MF_BYCOMMAND);
    int size = 16;
    CRegistryKey key;
    if (key.Open(kSettingsKey)) key.ReadInt("FontSize", &size);
    SetFontSizeAll(size);
    return 0;
}

// Stacks the toolbar, the outer splitter and the status bar. In an 800 x 600 client area with a
// toolbar of 28 and a status bar of 20, outer starts at y 28 and is 552 high. The bars are tested
// first because a size message may come before they exist.
LResult CApp::OnSize(HWND, WParam, LParam lp) {
    const int w = int(pw::LoWord(uintptr_t(lp))), h = int(pw::HiWord(uintptr_t(lp)));
    pw::Rect r;
    int th = 0, sh = 0;
    if (toolbar) {
        pw::SendMessage(toolbar, pw::WM_SIZE, 0, lp);
        if (pw::GetWindowRect(toolbar, r)) th = r.Height();
    }
    if (statusBar && pw::GetWindowRect(statusBar, r)) sh = r.Height();
    // Clamped at 0, since a very low frame can be smaller than the two bars together.
    pw::MoveWindow(outer.Handle(), 0, th, w, std::max(0, h - th - sh), true);
    if (statusBar) {
        pw::SendMessage(statusBar, pw::WM_SIZE, 0, lp);
        // The first part ends 160 pixels before the right edge; -1 lets the second run to the
        // border.
        const int parts[2] = {w - 160, -1};
        pw::SendMessage(statusBar, pw::SB_SETPARTS, 2, reinterpret_cast<LParam>(parts));
    }
    return 0;
}

// The bar is attached right after creation, so WM_CREATE reaches it through the field.
pm::MenuHandle CApp::FrameMenu() const {
    if (pm::MenuHandle m = pm::GetMenu(window)) return m;
    return menu && pm::IsMenu(menu) ? menu : nullptr;
}

// Menu entry and button share the command id, so both are switched together. An id without a
// button, such as a menu-only command, changes just the menu.
void CApp::EnableCommand(uint32_t id, bool enable) {
    if (pm::MenuHandle m = FrameMenu()) pm::EnableMenuItem(m, id, pm::MF_BYCOMMAND, enable);
    if (toolbar) pw::SendMessage(toolbar, pw::TB_ENABLEBUTTON, id, enable ? 1 : 0);
}

void CApp::SetPausedState(bool paused) {
    if (!pw::IsWindow(window)) return;
    // Pause is available while the machine runs; the other state commands are available while it
    // is paused.
    for (uint32_t id : kStateCommands) EnableCommand(id, id == kCmdPause ? !paused : paused);
}

// Applies the size to the three text panes, saves it and moves the menu's mark. It also runs from
// OnCreate, so opening the frame writes the size back.
void CApp::SetFontSizeAll(int size) {
    fontSize = size;
    for (CTextChildWnd* w : {static_cast<CTextChildWnd*>(&source), static_cast<CTextChildWnd*>(&fileList),
                             static_cast<CTextChildWnd*>(&breakpointList)}) {
        w->SetFontSize(size);
        if (pw::IsWindow(w->Handle())) {
            pw::Rect r;
            pw::GetClientRect(w->Handle(), r);
            // Sends each pane its unchanged client size, so that it works out its layout again for
            // the new font.
            pw::SendMessage(w->Handle(), pw::WM_SIZE, 0, pw::MakeLParam(r.Width(), r.Height()));
        }
    }
    CRegistryKey key;
    if (key.Open(kSettingsKey)) key.WriteDword("FontSize", uint32_t(size));
    const uint32_t check = size == 12 ? uint32_t(kCmdFontSmall) : size == 16 ? uint32_t(kCmdFontMedium) : size == 20 ? uint32_t(kCmdFontLarge) : 0u;
    if (check)
        if (pm::MenuHandle m = FrameMenu())
            pm::CheckMenuRadioItem(m, kCmdFontLarge, kCmdFontSmall, check, pm::MF_BYCOMMAND);
}

// Puts the instruction pointer, file and line in the title and refreshes the call stack, then
// moves the execution mark. follow decides whether the source pane also switches file and scrolls
// to the line.
void CApp::ShowExecutionPosition(HWND titleWindow, bool follow) {
    const int ip = debug ? debug->GetIP() : -1;
    SourceLine at = ip < 0 ? SourceLine{} : model.lines.FindLine(uint32_t(ip));
    model.callStack.Refresh();
    const char* name = model.files.GetSourceFileName(at.file);
    if (!name)
        pw::SetWindowText(titleWindow, base::FormatString("%s [IP = 0x%08X, File = \"NULL\"(%d), Line = %d]", kFrameTitle,
                                                 uint32_t(ip), at.file, at.line + 1));
    else
        pw::SetWindowText(titleWindow, base::FormatString("%s [IP = 0x%08X, File = \"%s\"(%d), Line = %d]", kFrameTitle,
                                                 uint32_t(ip), name, at.file, at.line + 1));
    // No source for this offset: the title and call stack are already updated, but the last
    // execution mark and the displayed file stay as they were.
    if (at.file < 0) return;
    // In a file the user has hidden, the view stays on the last shown file, and line -1 takes the
    // mark off its lines.
    if (!model.files.IsSourceFileShown(at.file)) {
        at.file = lastShownFile;
        at.line = -1;
    }
    execution = at;
    if (follow) {
        // On a change of file the pane gets its own size again to lay itself out for the new text,
        // and this has to precede the scroll to the line.
        if (at.file != model.files.displayed) {
            model.files.displayed = at.file;
            pw::Rect r;
            pw::GetClientRect(source.Handle(), r);
            pw::SendMessage(source.Handle(), pw::WM_SIZE, 0, pw::MakeLParam(r.Width(), r.Height()));
        }
        source.EnsureLineVisible(at.line);
    }
    pw::InvalidateRect(window, nullptr, true);
    pw::UpdateWindow(window);
    funcStack.Refill();
    pw::InvalidateRect(source.Handle(), nullptr, true);
    pw::UpdateWindow(source.Handle());
    // Remembered for the next time execution enters a hidden file; in that case it already holds
    // this value.
    lastShownFile = at.file;
}

void CApp::ToggleBreakpointAtCursor() {
    // A negative column or line means there is no clicked position to work on.
    if (source.clickedColumn < 0 || source.clickedLine < 0) return;
    if (!model.trace.ToggleBreakpoint(model.files.displayed, source.clickedLine)) return;
    breakpointList.Changed();
}

void CApp::InsertBreakpointAndRun() {
    if (source.clickedColumn < 0 || source.clickedLine < 0) return;
    uint32_t offset;
    // Just a test that the clicked line, or one above it, has code; the offset itself is not used,
    // as the controller takes file and line.
    if (!model.lines.FindCodeAtOrAbove(model.files.displayed, source.clickedLine, &offset)) return;
    // Shown before the run starts, while the instruction pointer still stands at the place being
    // left.
    ShowExecutionPosition(window, true);
    model.trace.InsertBreakpointAndRun(model.files.displayed, source.clickedLine);
    breakpointList.Changed();
    SetPausedState(false);
}

LResult CApp::OnCommand(HWND w, WParam wp, LParam) {
    TraceController& t = model.trace;
    // The low word carries the command id, for menu entries and toolbar buttons alike.
    switch (pw::LoWord(wp)) {
    case kCmdClose: pw::DestroyWindow(w); break;
    case kCmdToggleShown:
        model.files.ToggleCurrentFileShown();
        pw::InvalidateRect(source.Handle(), nullptr, true);
        pw::UpdateWindow(source.Handle());
        pw::InvalidateRect(fileList.Handle(), nullptr, true);
        pw::UpdateWindow(fileList.Handle());
        break;
    case kCmdExport: {
        std::string folder;
        if (!pw::BrowseForFolder(w, "ソースコードの出力先", &folder)) break;
        ShowErrorBox(ExportSources(folder, model.info.sources) ? "ソースコードを出力しました"
                                                                : "ソースコードの出力に失敗しました");
        break;
    }
    case kCmdPause:
        // Here and in the resume case the position is shown before the machine's state changes;
        // the step cases below act first and show the position afterwards.
        ShowExecutionPosition(w, true);
        t.Pause();
        SetPausedState(true);
        break;
    case kCmdResume:
        ShowExecutionPosition(w, true);
        t.Resume();
        SetPausedState(false);
        break;
    case kCmdStep:
        // A single instruction leaves the command state alone, so the paused commands stay
        // available for the next step.
        t.StepInstruction();
        ShowExecutionPosition(w, true);
        break;
    case kCmdLineStep:
    case kCmdLineStepSys:
        // The two ids share one path; the System variant passes true. The commands then switch to
        // running, and the model's onStop switches them back.
        t.LineStep(pw::LoWord(wp) == kCmdLineStepSys);
        ShowExecutionPosition(w, true);
        SetPausedState(false);
        break;
    case kCmdRunToEnd:
        t.RunToFunctionEnd();
        ShowExecutionPosition(w, true);
        SetPausedState(false);
        break;
    case kCmdNextLine:
    case kCmdNextLineSys:
        t.RunToNextLine(pw::LoWord(wp) == kCmdNextLineSys);
        ShowExecutionPosition(w, true);
        SetPausedState(false);
        break;
    case kCmdToggleBreakpoint: ToggleBreakpointAtCursor(); break;
    case kCmdDeleteAllBreakpoints: breakpointList.DeleteAll(); break;
    case kCmdBreakpointAndRun: InsertBreakpointAndRun(); break;
    // The panes are updated inside SetFontSizeAll; the frame is invalidated here as well, for all
    // three sizes.
    case kCmdFontLarge: SetFontSizeAll(20); pw::InvalidateRect(w, nullptr, true); break;
    case kCmdFontMedium: SetFontSizeAll(16); pw::InvalidateRect(w, nullptr, true); break;
    case kCmdFontSmall: SetFontSizeAll(12); pw::InvalidateRect(w, nullptr, true); break;
    case kCmdBreakpointEnable: breakpointList.ToggleSelectedEnabled(); break;
    case kCmdBreakpointDelete: breakpointList.DeleteSelected(); break;
    default: break;
    }
    return 0;
}

LResult CApp::OnTimer(HWND w, WParam, LParam) {
    // While running, the view follows execution. While paused it does not, so the user can scroll
    // or open another file without being pulled back at each tick.
    ShowExecutionPosition(w, !IsPaused());
    return 0;
}

LResult CApp::OnClose(HWND w, WParam, LParam) {
    pw::DestroyWindow(w);
    return 0;
}

// The timer stops first so that no tick reaches a half-closed frame. The workspace is cleared and
// the placement read while the window still exists, and then the handles are dropped.
LResult CApp::OnDestroy(HWND w, WParam, LParam) {
    if (timer) pw::KillTimer(w, timer);
    timer = 0;
    workspace.Clear();
    CRegistryKey key;
    pw::WindowPlacement wp;
    if (key.Open(kSettingsKey) && pw::GetWindowPlacement(w, &wp)) {
        // The normal rectangle is the restored one, so a maximized frame does not save its
        // maximized size. A negative left such as -8 is stored as 0xFFFFFFF8.
        key.WriteDword("WindowX", uint32_t(wp.normal.left));
        key.WriteDword("WindowY", uint32_t(wp.normal.top));
        key.WriteDword("WindowWidth", uint32_t(wp.normal.Width()));
        key.WriteDword("WindowHeight", uint32_t(wp.normal.Height()));
    }
    // From here on the IsWindow tests fail, so a late stop callback or state change has no effect.
    window = nullptr;
    // The window layer leaves the bar to its owner.
    if (menu && pm::IsMenu(menu)) {
        // Detached before it is destroyed, so the window does not keep a handle to a dead menu.
        pm::SetMenu(w, nullptr);
        pm::DestroyMenu(menu);
    }
    menu = nullptr;
    toolbar = statusBar = nullptr;
    return 0;
}

bool CreatePlugin(void* inst) {
    // An earlier object is released first, so at most one is current. If the allocation then
    // fails, none is.
    DestroyPlugin();
    CApp* app = new (std::nothrow) CApp(inst);
    if (!app) return false;
    g_app = app;
    return true;
}

void DestroyPlugin() {
    CApp* app = g_app;
    // Cleared before Release: if someone else still holds a reference, the object lives on but is
    // no longer the current one.
    g_app = nullptr;
    if (app) app->Release();
}

CApp* CurrentApp() { return g_app; }

namespace {
bool Create(void* inst) { return CreatePlugin(inst); }
IPellamDebugPlugin* Current() {
    // The caller receives a reference of its own and has to release it; without a current object
    // the result is null.
    if (g_app) g_app->AddRef();
    return g_app;
}
}  // namespace

}  // namespace dpanalysis

// Registers the plugin by name. The functions in the unnamed namespace can be named through
// dpanalysis here because this is the same source file.
const ComponentDescriptor kDPAnalysisComponent{
    .name = "DPAnalysis",
    .takesInstance = true,
    .create = dpanalysis::Create,
    .release = dpanalysis::DestroyPlugin,
    .debugPlugin = dpanalysis::Current,
};
