#include "debugger/varwatch/var_app.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>

#include "debugger/kit/utility.h"
#include "include/component.h"
#include "include/dpvariable.h"
#include "platform/controls/controls.h"
#include "platform/controls/resources.h"
#include "platform/menu/menu.h"

namespace dpvariable {
namespace {

namespace pw = platform::win;
namespace pm = platform::menu;

CApp* g_current = nullptr;
constexpr int kBoxWidth = 150;
constexpr int kBoxHeight = 20;

// Menu 128: the commands this frame serves.
pm::MenuHandle MakeMenu() {
    pm::MenuHandle bar = pm::CreateMenu();
    pm::MenuHandle file = pm::CreatePopupMenu();
    pm::AppendMenu(file, pm::MF_STRING, kCommandClose, "閉じる(&C)");
    pm::AppendMenu(bar, pm::MF_POPUP, reinterpret_cast<uintptr_t>(file), "ﾌｧｲﾙ(&F)");
    pm::MenuHandle edit = pm::CreatePopupMenu();
    pm::AppendMenu(edit, pm::MF_STRING, kCommandSearch, "検索(&F)...");
    pm::AppendMenu(bar, pm::MF_POPUP, reinterpret_cast<uintptr_t>(edit), "編集(&E)");
    pm::MenuHandle other = pm::CreatePopupMenu();
    pm::AppendMenu(other, pm::MF_STRING, kCommandResume, "VMの再開");
    pm::AppendMenu(other, pm::MF_STRING, kCommandPause, "VMの一時停止");
    pm::AppendMenu(other, pm::MF_STRING, kCommandTypeNames, "型名の表示on/off");
    pm::AppendMenu(bar, pm::MF_POPUP, reinterpret_cast<uintptr_t>(other), "その他");
    return bar;
}

// Strip 40080: resume, pause, type names; 16 x 15 each.
void AddToolbarStrip() {
    if (pw::HasResource(pw::ResourceType::Bitmap, int(kToolbarId))) return;
    pw::PictureTable t;
    const char* rows[15] = {
        "................................................",
        "................................................",
        "...g..................kk...kk...................",
        "...gg.................kk...kk.....bbbbbbbbbb....",
        "...ggg................kk...kk.....bbbbbbbbbb....",
        "...gggg...............kk...kk.........bb........",
        "...ggggg..............kk...kk.........bb........",
        "...gggggg.............kk...kk.........bb........",
        "...ggggg..............kk...kk.........bb........",
        "...gggg...............kk...kk.........bb........",
        "...ggg................kk...kk.........bb........",
        "...gg.................kk...kk.........bb........",
        "...g..................kk...kk.........bb........",
        "................................................",
        "................................................",
    };
    for (const char* r : rows) t.rows.emplace_back(r);
    t.palette = {{'g', pw::Rgb(0, 128, 0)}, {'k', pw::Rgb(0, 0, 0)}, {'b', pw::Rgb(0, 0, 192)}};
    pw::AddPictureTable(pw::ResourceType::Bitmap, int(kToolbarId), t);
}

}  // namespace

// ---- the tab window with the filter box ---------------------------------------------------

void CVarTabWindow::OnLayoutChanged() {
    if (!filterBox || !pw::IsWindow(window)) return;
    pw::Rect r;
    pw::GetClientRect(window, r);
    const int row = RowWidth();
    pw::MoveWindow(filterBox, row + 2, 2, r.Width() - row - 3, kRowHeight - 3, true);
    pw::ShowWindow(filterBox, pw::SW_SHOW);
}

void CVarTabWindow::OnHoverTick() {
    if (++ticks_ % 5 != 0) return;
    for (CVarWnd* v : views) v->Refresh();
}

LResult CVarTabWindow::OnCommand(HWND w, WParam wp, LParam lp) {
    if (filterBox && reinterpret_cast<HWND>(lp) == filterBox && pw::HiWord(wp) == pw::EN_UPDATE && model) {
        std::string text = pw::GetWindowText(filterBox);
        if (text.size() > 1023) text.resize(1023);
        model->Filter(text);
        SelectTab(kModeGlobals);
        if (views.size() > size_t(kModeGlobals)) views[kModeGlobals]->Refresh();
        return 0;
    }
    return CTabWindow::OnCommand(w, wp, lp);
}

LResult CVarTabWindow::OnDestroy(HWND w, WParam wp, LParam lp) {
    filterBox = nullptr;
    return CTabWindow::OnDestroy(w, wp, lp);
}

// ---- the check box row ------------------------------------------------------------

bool CCheckBoxWindow::Make(HWND frame, void* inst) {
    className = "DPVariable__CCheckBoxWindow__";
    title.clear();
    background = pw::kClassBackgroundRgb | 0x808080;  // the grey stock brush
    style = pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_CLIPCHILDREN;
    parent = frame;
    x = y = 0;
    width = height = 0;
    if (!Create(inst)) return false;
    dbgkit::CRegistryKey key;
    if (!key.Open(kSettingsKey)) {
        pw::DestroyWindow(window);
        return false;
    }
    boxes_.clear();
    for (int i = 0; i < model_->GetGroupCount(); ++i) {
        uint32_t on = 1;
        key.ReadDword(model_->GetGroupName(i), &on);
        model_->SetGroupChecked(i, on != 0);
        HWND b = pw::CreateWindowEx(0, pw::kButtonClass, model_->GetGroupName(i),
                                    pw::WS_CHILD | pw::WS_VISIBLE | pw::BS_CHECKBOX, kBoxWidth * i, 0, kBoxWidth,
                                    kBoxHeight, window, uintptr_t(kCommandGroups + i), nullptr);
        if (b) pw::SendMessage(b, pw::BM_SETCHECK, on ? pw::BST_CHECKED : pw::BST_UNCHECKED, 0);
        boxes_.push_back(b);
    }
    return true;
}

LResult CCheckBoxWindow::OnSize(HWND, WParam, LParam lp) {
    const int h = int(pw::HiWord(uintptr_t(lp)));
    for (size_t i = 0; i < boxes_.size(); ++i)
        if (boxes_[i]) pw::MoveWindow(boxes_[i], kBoxWidth * int(i), 0, kBoxWidth, h, true);
    return 0;
}

LResult CCheckBoxWindow::OnCommand(HWND, WParam wp, LParam) {
    const int i = int(pw::LoWord(wp)) - int(kCommandGroups);
    if (i < 0 || size_t(i) >= boxes_.size() || !boxes_[size_t(i)]) return 0;
    HWND b = boxes_[size_t(i)];
    const bool on = pw::SendMessage(b, pw::BM_GETCHECK, 0, 0) != pw::BST_CHECKED;
    pw::SendMessage(b, pw::BM_SETCHECK, on ? pw::BST_CHECKED : pw::BST_UNCHECKED, 0);
    model_->SetGroupChecked(i, on);
    if (parent) pw::SendMessage(parent, pw::WM_COMMAND, kCommandGroups, 0);
    return 0;
}

LResult CCheckBoxWindow::OnDestroy(HWND, WParam, LParam) {
    dbgkit::CRegistryKey key;
    if (key.Open(kSettingsKey))
        for (int i = 0; i < model_->GetGroupCount(); ++i)
            key.WriteDword(model_->GetGroupName(i), model_->IsGroupChecked(i) ? 1 : 0);
    boxes_.clear();
    window = nullptr;
    return 0;
}

// ---- the plug-in and its frame ----------------------------------------------------------

CApp::CApp(void* inst) : instance_(inst) {}

CApp::~CApp() {
    if (pw::IsWindow(window)) pw::DestroyWindow(window);
    if (menu && pm::IsMenu(menu)) pm::DestroyMenu(menu);
}

int CApp::Release() {
    const int n = count_.fetch_sub(1) - 1;
    if (n == 0) {
        if (g_current == this) g_current = nullptr;
        delete this;
    }
    return n;
}

bool CApp::Init(IPellamDebug* host) {
    auto* system = host ? static_cast<IMainSystem*>(host->GetInterface(IID_MainSystem)) : nullptr;
    if (!system) return false;
    auto* ini = static_cast<IOrvaneIni*>(system->GetInterface(IID_OrvaneIni));
    if (!ini) return false;
    const char* code = ini->GetCodeName();
    groupPath_ = GroupFileName(code ? code : "");
    return model_.Init([this](const std::string& text) { Box("%s", text.c_str()); });
}

bool CApp::Open() {
    if (pw::IsWindow(window)) {
        pw::SetFocusWindow(window);
        return true;
    }
    if (!model_.Open(groupPath_)) return false;
    title = kBoxCaption;
    className = "DPVariableClass";
    icon = 129;
    background = 0;
    // The kit leaves a window's bar alive when the window goes: one bar serves every opening.
    if (!menu || !pm::IsMenu(menu)) menu = MakeMenu();
    parent = nullptr;
    style = pw::WS_OVERLAPPEDWINDOW | pw::WS_CLIPCHILDREN;
    exStyle = 0;
    x = y = pw::CW_USEDEFAULT;
    rect.width = 1024;
    rect.height = 768;
    dbgkit::CRegistryKey key;
    if (key.Open(kSettingsKey)) {
        key.ReadInt("WindowX", &x);
        key.ReadInt("WindowY", &y);
        key.ReadInt("WindowWidth", &rect.width);
        key.ReadInt("WindowHeight", &rect.height);
    }
    if (!pw::ClientSideFits(rect.width) || !pw::ClientSideFits(rect.height)) {
        rect.width = 1024;
        rect.height = 768;
    }
    width = rect.width;
    height = rect.height;
    if (!Create(instance_)) return false;
    FitClientSize();
    pw::ShowWindow(window, pw::SW_SHOW);
    pw::UpdateWindow(window);
    pw::SetFocusWindow(window);
    return true;
}

void CApp::Close() {
    if (pw::IsWindow(window)) pw::DestroyWindow(window);
    if (classRegistered) {
        pw::UnregisterClass(className);
        classRegistered = false;
    }
}

void CApp::Box(const char* format, ...) {
    char text[16384];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    pw::MessageBox(nullptr, text, kBoxCaption, pw::MB_OK);
}

std::string CApp::StatusText() const {
    char text[512];
    std::snprintf(text, sizeof text, "ﾒﾓﾘ使用量 %d KB", model_.GetMemoryUsage() / 1024);
    std::string out = text;
    const std::optional<std::string> fn = model_.GetCurrentFunctionName();
    out += ", ｶﾚﾝﾄ関数 = ";
    out += fn ? CVarModel::DemangleFunctionName(fn->c_str()) : "???";
    return out;
}

LResult CApp::OnCreate(HWND w, WParam, LParam) {
    AddToolbarStrip();
    toolbar_ = pw::CreateWindowEx(0, pw::kToolbarClass, "", pw::WS_CHILD | pw::WS_VISIBLE | pw::TBSTYLE_FLAT |
                                  pw::TBSTYLE_TOOLTIPS, 0, 0, 0, 0, w, kToolbarId, nullptr);
    // Without a toolbar the frame stays empty, but it is made.
    if (!toolbar_) return 0;
    pw::GdiObject strip = pw::LoadBitmap(int(kToolbarId));
    pw::SendMessage(toolbar_, pw::TB_SETSTRIP, pw::MakeWParam(16, 15), reinterpret_cast<LParam>(strip));
    pw::DeleteObject(strip);
    const pw::TbButton buttons[3] = {
        {0, int(kCommandResume), 0, pw::TBSTYLE_BUTTON, "ＶＭの再開"},
        {1, int(kCommandPause), pw::TBSTATE_ENABLED, pw::TBSTYLE_BUTTON, "ＶＭの一時停止"},
        {2, int(kCommandTypeNames), pw::TBSTATE_ENABLED, pw::TBSTYLE_BUTTON, "グローバルオブジェクトの型名の表示on/off"},
    };
    pw::SendMessage(toolbar_, pw::TB_ADDBUTTONS, 3, reinterpret_cast<LParam>(buttons));
    if (!split_.Create(w, instance_) || !tabs_.Create(split_.Handle(), instance_)) return -1;
    tabs_.model = &model_;
    tabs_.views.clear();
    for (int m = kModePages; m <= kModeStack; ++m) {
        views_[m].Setup(ViewMode(m), &model_, w, &detail_);
        if (!views_[m].Create(tabs_.Handle(), instance_)) return -1;
        tabs_.views.push_back(&views_[m]);
    }
    detail_.Setup(kModeDetail, &model_, w, &detail_);
    if (!detail_.Create(split_.Handle(), instance_)) return -1;
    tabs_.AddTab(views_[kModePages].Handle(), "ﾙｰﾄ");
    tabs_.AddTab(views_[kModeGlobals].Handle(), "ｸﾞﾛｰﾊﾞﾙ");
    tabs_.AddTab(views_[kModeFunction].Handle(), "ｶﾚﾝﾄ関数");
    tabs_.AddTab(views_[kModeStack].Handle(), "関数ｽﾀｯｸ");
    split_.left = tabs_.Handle();
    split_.right = detail_.Handle();
    status_ = pw::CreateWindowEx(0, pw::kStatusClass, "", pw::WS_CHILD | pw::WS_VISIBLE, 0, 0, 0, 0, w,
                                 kStatusBarId, nullptr);
    if (!status_) return -1;
    tabs_.filterBox = pw::CreateWindowEx(0, pw::kEditClass, "", pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_BORDER |
                                         pw::ES_AUTOHSCROLL, 0, 0, 0, 0, tabs_.Handle(), kFilterBoxId, nullptr);
    tabs_.OnLayoutChanged();
    if (!checks_.Make(w, instance_)) return -1;
    pw::SetTimer(w, kStatusTimer, 1000);
    return 0;
}

LResult CApp::OnSize(HWND, WParam wp, LParam lp) {
    const int width = int(pw::LoWord(uintptr_t(lp)));
    if (status_) pw::SendMessage(status_, pw::WM_SIZE, wp, lp);
    const int height = int(pw::HiWord(uintptr_t(lp)));
    int statusHeight = 0;
    if (status_) {
        pw::Rect r;
        if (pw::GetWindowRect(status_, r)) statusHeight = r.Height();
    }
    int t = kBoxHeight;
    if (toolbar_) {
        pw::Rect r;
        pw::GetWindowRect(toolbar_, r);
        pw::SendMessage(toolbar_, pw::WM_SIZE, 0, pw::MakeLParam(width, r.Height() - 1));
        pw::GetWindowRect(toolbar_, r);
        t = std::max(1, r.Height() - 1);
    }
    // The toolbar, the check boxes below it, then the panes down to the status bar.
    if (checks_.Handle()) pw::MoveWindow(checks_.Handle(), 0, t, width, t, true);
    if (split_.Handle()) pw::MoveWindow(split_.Handle(), 0, 2 * t, width, std::max(0, height - 2 * t - statusHeight), true);
    return 0;
}

LResult CApp::OnCommand(HWND w, WParam wp, LParam) {
    switch (pw::LoWord(wp)) {
    case kCommandClose: pw::DestroyWindow(w); break;
    case kCommandResume:
        if (model_.debug()) model_.debug()->Resume();
        if (toolbar_) {
            pw::SendMessage(toolbar_, pw::TB_ENABLEBUTTON, kCommandResume, 0);
            pw::SendMessage(toolbar_, pw::TB_ENABLEBUTTON, kCommandPause, 1);
        }
        break;
    case kCommandPause:
        if (model_.debug()) model_.debug()->Pause();
        if (toolbar_) {
            pw::SendMessage(toolbar_, pw::TB_ENABLEBUTTON, kCommandResume, 1);
            pw::SendMessage(toolbar_, pw::TB_ENABLEBUTTON, kCommandPause, 0);
        }
        break;
    case kCommandSearch:
        tabs_.SelectTab(kModeGlobals);
        Search();
        break;
    case kCommandTypeNames:
        tabs_.SelectTab(kModeGlobals);
        views_[kModeGlobals].typeNames = !views_[kModeGlobals].typeNames;
        views_[kModeGlobals].Refresh();
        break;
    case kCommandGroups:
        tabs_.SelectTab(kModeGlobals);
        views_[kModeGlobals].Refresh();
        break;
    default: break;
    }
    return 0;
}

LResult CApp::OnTimer(HWND, WParam wp, LParam) {
    if (wp != kStatusTimer || !status_) return 0;
    const std::string text = StatusText();
    const std::string_view view(text);
    pw::SendMessage(status_, pw::SB_SETTEXTA, 0, reinterpret_cast<LParam>(&view));
    detail_.Refresh();
    return 0;
}

LResult CApp::OnDestroy(HWND w, WParam, LParam) {
    pw::KillTimer(w, kStatusTimer);
    dbgkit::CRegistryKey key;
    pw::WindowPlacement wp;
    if (!pw::IsIconic(w) && key.Open(kSettingsKey) && pw::GetWindowPlacement(w, &wp)) {
        pw::Rect client;
        pw::GetClientRect(w, client);
        key.WriteDword("WindowX", uint32_t(wp.normal.left));
        key.WriteDword("WindowY", uint32_t(wp.normal.top));
        key.WriteDword("WindowWidth", uint32_t(client.Width()));
        key.WriteDword("WindowHeight", uint32_t(client.Height()));
    }
    window = nullptr;
    status_ = nullptr;
    toolbar_ = nullptr;
    return 0;
}

CApp* Current() { return g_current; }

bool CreatePlugin(void* inst) {
    DestroyPlugin();
    CApp* app = new (std::nothrow) CApp(inst);
    if (!app) return false;
    g_current = app;
    return true;
}

void DestroyPlugin() {
    if (CApp* app = g_current) {
        g_current = nullptr;
        app->Release();
    }
}

namespace {
bool Create(void* inst) { return CreatePlugin(inst); }
IPellamDebugPlugin* CurrentPlugin() {
    CApp* app = Current();
    if (app) app->AddRef();
    return app;
}
}  // namespace

}  // namespace dpvariable

const ComponentDescriptor kDPVariableComponent{
    .name = "DPVariable",
    .takesInstance = true,
    .create = dpvariable::Create,
    .release = dpvariable::DestroyPlugin,
    .debugPlugin = dpvariable::CurrentPlugin,
};
