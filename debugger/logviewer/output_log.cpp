/*
 * Keeps the log viewer's pages and shows them in a frame window with one tab per page. Text
 * reaches a page by index, or reaches the default page through the log sink, and is stored whether
 * or not the window exists. Open creates the frame, whose OnCreate attaches the pages to the tab
 * strip; OnDestroy stores the window's place and leaves the pages alone. CreatePlugin makes the
 * current object and hooks it to the sink, and DestroyPlugin gives up that reference and unhooks
 * it.
 */
#include "debugger/logviewer/output_log.h"

#include <cstdio>
#include <new>

#include "base/logsink.h"
#include "include/component.h"
#include "include/interface_map.h"
#include "include/log_viewer.h"
#include "platform/dialogs/dialogs.h"
#include "platform/folders.h"
#include "platform/menu/menu.h"
#include "platform/window/gdi.h"

namespace dplogviewer {
namespace {

// Stands for the one reference the object is born with, so setting it adds no count. The log sink
// and the OutputLog library are given the same pointer and have to be detached whenever this is
// cleared.
COutputLog* g_current = nullptr;

// The save root and "LOG", or empty without a main system or folders.
std::string LogFolder() {
    // The result is taken once, in the constructor, and handed to each page made later. "LOG" is
    // appended without a separator, so one has to be at the end of the root already.
    auto* sys = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
    if (!sys) return {};
    auto* path = static_cast<IOrvanePath*>(sys->GetInterface(IID_OrvanePath));
    const char* root = path ? path->GetSaveFolder() : nullptr;
    if (!root) return {};
    return std::string(root) + "LOG";
}

namespace pw = platform::win;
namespace pm = platform::menu;

// Menu 40082 of the frame.
pm::MenuHandle MakeMenu() {
    pm::MenuHandle bar = pm::CreateMenu();
    pm::MenuHandle file = pm::CreatePopupMenu();
    pm::AppendMenu(file, pm::MF_STRING, kCommandSaveAs, "名前を付けて保存(&A)...");
    pm::AppendMenu(file, pm::MF_SEPARATOR, 0, "");
    pm::AppendMenu(file, pm::MF_STRING, kCommandClose, "閉じる(&C)");
    pm::AppendMenu(bar, pm::MF_POPUP, reinterpret_cast<uintptr_t>(file), "ﾌｧｲﾙ(&F)");
    return bar;
}

// The sink takes a plain function and a context pointer; the context is the object CreatePlugin
// passed to SetSink.
void ToDefaultPage(void* context, const char* text) { static_cast<COutputLog*>(context)->OutputDefault(text); }

}  // namespace

// logFolder_ has to be filled before the body runs, because CreatePage hands it to the page. If
// the page cannot be made, defaultPage_ is -1, Page answers null and OutputDefault does nothing.
COutputLog::COutputLog(void* instance) : instance_(instance), logFolder_(LogFolder()) {
    defaultPage_ = CreatePage(kDefaultPageName);
    if (CLogWnd* page = Page(defaultPage_)) page->SetLineLimit(kDefaultPageLines);
}

COutputLog::~COutputLog() {
    // The window goes first, while the pages, the tab strip and the settings code in OnDestroy can
    // still be used.
    if (pw::IsWindow(window)) pw::DestroyWindow(window);
    // Pages go in page order, each writing its auto-save file.
    for (auto& page : pages_) page.reset();
}

int COutputLog::Release() {
    // fetch_sub answers the count before the subtraction, so 1 gives n = 0, the last reference.
    // The global hooks are cleared before the delete, or the sink would go on calling a dead
    // object. n is a local, so it can still be returned afterwards.
    const int n = count_.fetch_sub(1) - 1;
    if (n == 0) {
        if (g_current == this) {
            g_current = nullptr;
            base::logsink::SetSink(nullptr, nullptr);
            outputlog::SetLogViewer(nullptr);
        }
        delete this;
    }
    return n;
}

// An open window only gets the focus. Otherwise the defaults are set before the settings are read,
// so they stand when the key cannot be opened.
bool COutputLog::Open() {
    if (pw::IsWindow(window)) {
        pw::SetFocusWindow(window);
        return true;
    }
    title = "DPLogViewer - VelqRun";
    className = "DPLogViewer";
    icon = 102;
    background = 0;
    if (menu && pm::IsMenu(menu)) pm::DestroyMenu(menu);
    menu = MakeMenu();
    parent = nullptr;
    style = pw::WS_OVERLAPPEDWINDOW | pw::WS_CLIPCHILDREN;
    exStyle = 0;
    x = y = pw::CW_USEDEFAULT;
    width = 800;
    height = 600;
    dbgkit::CRegistryKey key;
    if (key.Open(kSettingsKey)) {
        key.ReadInt("WindowX", &x);
        key.ReadInt("WindowY", &y);
        key.ReadInt("WindowWidth", &width);
        key.ReadInt("WindowHeight", &height);
    }
    // A stored size the window layer cannot have falls back to the default.
    if (!pw::ClientSideFits(width) || !pw::ClientSideFits(height)) {
        width = 800;
        height = 600;
    }
    if (!Create(instance_)) return false;
    pw::ShowWindow(window, pw::SW_SHOW);
    pw::UpdateWindow(window);
    pw::SetFocusWindow(window);
    // OnCreate attaches the pages while Create runs, so this loop only takes up a page still
    // without a window. The Handle test keeps a page from getting a second tab.
    for (auto& page : pages_)
        if (!page->Handle() && !AttachPage(*page)) return false;
    return true;
}

void COutputLog::Close() {
    if (pw::IsWindow(window)) pw::DestroyWindow(window);
}

// The page's window is a child of the tab window, so tabs_ must exist first. The tab is added
// last, so a page whose window cannot be made leaves no tab behind.
bool COutputLog::AttachPage(CLogWnd& page) {
    if (!page.Create(tabs_.Handle(), instance_)) return false;
    HWND pw_ = page.Handle();
    pw::Rect r;
    pw::GetClientRect(pw_, r);
    pw::ScrollInfo si;
    si.mask = pw::SIF_RANGE | pw::SIF_PAGE | pw::SIF_POS;
    si.max = page.Widest() + 1;
    // A column is 7 pixels wide and a row 16 high: a client area of 700 x 320 shows 100 columns
    // and 20 rows. The vertical range ends at the last line's index, so 50 lines give a maximum of
    // 49.
    si.page = uint32_t(r.Width() / 7);
    si.pos = 0;
    pw::SetScrollInfo(pw_, pw::SB_HORZ, si, true);
    si.max = page.GetLineCount() - 1;
    si.page = uint32_t(r.Height() / 16);
    pw::SetScrollInfo(pw_, pw::SB_VERT, si, true);
    tabs_.AddTab(pw_, page.Name());
    return true;
}

// Answering -1 makes the window creation fail, and Open then answers false.
LResult COutputLog::OnCreate(HWND w, WParam, LParam) {
    boxOwner_ = w;
    if (!tabs_.Create(w, instance_)) return -1;
    for (auto& page : pages_)
        if (!AttachPage(*page)) return -1;
    return 0;
}

LResult COutputLog::OnSize(HWND, WParam, LParam lp) {
    pw::MoveWindow(tabs_.Handle(), 0, 0, int(pw::LoWord(uintptr_t(lp))), int(pw::HiWord(uintptr_t(lp))), true);
    return 0;
}

LResult COutputLog::OnCommand(HWND w, WParam wp, LParam) {
    switch (pw::LoWord(wp)) {
    case kCommandSaveAs: SaveSelectedAs(); break;
    case kCommandClose: pw::DestroyWindow(w); break;
    case CLogWnd::kCommandCopy:
    case CLogWnd::kCommandClear:
        // The page's pop-up opens over the frame: its choice goes on to the shown page.
        if (CLogWnd* page = Page(tabs_.Selected()); page && page->Handle())
            pw::SendMessage(page->Handle(), pw::WM_COMMAND, wp, 0);
        break;
    default: break;
    }
    return 0;
}

// Stores the normal rectangle, so a window closed while maximized keeps its restored size for the
// next Open. Position and size are stored as 32-bit values; a left edge of -8 goes out as
// 0xFFFFFFF8.
LResult COutputLog::OnDestroy(HWND w, WParam, LParam) {
    dbgkit::CRegistryKey key;
    pw::WindowPlacement wp;
    if (key.Open(kSettingsKey) && pw::GetWindowPlacement(w, &wp)) {
        key.WriteDword("WindowX", uint32_t(wp.normal.left));
        key.WriteDword("WindowY", uint32_t(wp.normal.top));
        key.WriteDword("WindowWidth", uint32_t(wp.normal.Width()));
        key.WriteDword("WindowHeight", uint32_t(wp.normal.Height()));
    }
    window = nullptr;
    // The bar is made anew at the next Open.
    if (menu && pm::IsMenu(menu)) pm::DestroyMenu(menu);
    menu = nullptr;
    return 0;
}

void COutputLog::SaveSelectedAs() {
    platform::SaveFileRequest req;
    req.filters = {{"ﾃｷｽﾄﾌｧｲﾙ (*.txt)", "*.txt"}, {"すべてのﾌｧｲﾙ (*.*)", "*.*"}};
    const std::string cwd = platform::CurrentFolder();
    const bool chosen = platform::RunSaveFileDialog(pw::NativeWindowOf(window), req);
    // The dialog may change the current folder. It is put back before the answer is looked at, so
    // a cancelled dialog restores it too.
    platform::SetCurrentFolder(cwd);
    if (!chosen) return;
    CLogWnd* page = Page(tabs_.Selected());
    if (page && !page->SaveToFile(req.fileName, true)) Box("【 %s 】の保存に失敗しました", req.fileName.c_str());
}

void COutputLog::Box(const char* format, const char* arg) {
    // The format must take exactly one string. A longer text is cut to fit the buffer, its ending
    // zero included. boxOwner_ outlives the frame, hence the check before it is used as owner.
    char text[16384];
    std::snprintf(text, sizeof text, format, arg);
    pw::MessageBox(pw::IsWindow(boxOwner_) ? boxOwner_ : nullptr, text, kBoxCaption, pw::MB_OK);
}

const char* COutputLog::GetMenuName() { return "ﾛｸﾞﾋﾞｭｰﾜ(&L)"; }

int COutputLog::CreatePage(const char* name) {
    try {
        auto page = std::make_unique<CLogWnd>(logFolder_);
        page->SetName(name ? name : "");
        // With the window open the page gets its tab before it joins the list, so a failed attach
        // answers -1 and leaves the existing indexes as they were. A page made while the window is
        // closed is attached at the next Open.
        if (pw::IsWindow(window) && !AttachPage(*page)) return -1;
        pages_.push_back(std::move(page));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return static_cast<int>(pages_.size()) - 1;
}

// An index out of range is ignored, and a null text counts as empty.
void COutputLog::Output(int index, const char* text) {
    if (CLogWnd* page = Page(index)) page->AddText(text ? text : "");
}

void COutputLog::Clear(int index) {
    if (CLogWnd* page = Page(index)) page->Clear();
}

// The name is taken inside the log folder. False covers a bad index as well as a page that could
// not be saved.
bool COutputLog::Save(int index, const char* fileName) {
    CLogWnd* page = Page(index);
    return page && page->SaveToFile(fileName ? fileName : "", false);
}

// True means only that the page exists; nothing is written until the page is destroyed.
bool COutputLog::EnableAutoSave(int index, const char* fileName) {
    CLogWnd* page = Page(index);
    if (!page) return false;
    page->EnableAutoSave(fileName ? fileName : "");
    return true;
}

bool COutputLog::DisableAutoSave(int index) {
    CLogWnd* page = Page(index);
    if (!page) return false;
    page->DisableAutoSave();
    return true;
}

void COutputLog::OutputDefault(const char* text) { Output(defaultPage_, text); }

COutputLog* Current() { return g_current; }

bool CreatePlugin(void* instance) {
    // The old viewer lets go of the sink before the new one is made. If the allocation fails, no
    // viewer is current.
    DestroyPlugin();
    COutputLog* log = new (std::nothrow) COutputLog(instance);
    if (!log) return false;
    g_current = log;
    // What was printed before the log viewer existed lands on its default page first.
    for (const std::string& text : base::logsink::TakeKeptLines()) log->OutputDefault(text.c_str());
    base::logsink::SetSink(ToDefaultPage, log);
    outputlog::SetLogViewer(log);
    return true;
}

void DestroyPlugin() {
    // When this was the last reference, Release has already cleared g_current, and the block below
    // is skipped.
    if (COutputLog* log = g_current) log->Release();
    // A plug-in host may still hold a reference; the object then lives on
    // without being current, so nothing reaches it any more.
    if (g_current) {
        g_current = nullptr;
        base::logsink::SetSink(nullptr, nullptr);
        outputlog::SetLogViewer(nullptr);
    }
}

namespace {

bool Create(void* instance) { return CreatePlugin(instance); }

IPellamDebugPlugin* CurrentPlugin() {
    COutputLog* log = Current();
    // The caller gets a reference of its own and has to release it; without a current viewer the
    // answer is null.
    if (log) log->AddRef();
    return log;
}

}  // namespace

}  // namespace dplogviewer

const ComponentDescriptor kDPLogViewerComponent{
    .name = "DPLogViewer",
    .takesInstance = true,
    .create = dplogviewer::Create,
    .release = dplogviewer::DestroyPlugin,
    .debugPlugin = dplogviewer::CurrentPlugin,
};
