/*
 * Stores a tool's numbers as DWORDs under its settings key and builds its main window from them.
 * WritePlacement saves the same four names that CreateMainWindow later reads, so a window can
 * reopen where it was. The other functions serve that window while it lives: status bar, pane
 * layout, menu and timer.
 */
#include "debugger/spritekit/tool_plugin.h"

#include "debugger/kit/utility.h"
#include "platform/controls/controls.h"
#include "platform/controls/resources.h"

namespace spritekit {

namespace pm = platform::menu;

namespace {
constexpr uint32_t CCS_BOTTOM = 0x3;
constexpr uintptr_t kStatusBarId = 1;
}  // namespace

// A key that does not open yields the fallback, since v starts with it.
uint32_t SettingsKey::Read(const char* name, uint32_t fallback) const {
    dbgkit::CRegistryKey key;
    uint32_t v = fallback;
    if (key.Open(path)) key.ReadDword(name, &v);
    return v;
}

void SettingsKey::Write(const char* name, uint32_t v) const {
    dbgkit::CRegistryKey key;
    if (key.Open(path)) key.WriteDword(name, v);
}

// The stored value is tested as signed, so 0xFFFFFFFF counts as -1.
int SettingsKey::ReadSize(const char* name, int fallback) const {
    const uint32_t v = Read(name, uint32_t(fallback));
    return pw::ClientSideFits(int32_t(v)) ? int(v) : fallback;
}

// Negative positions survive the unsigned store: -8 is written as 0xFFFFFFF8 and CreateMainWindow
// casts it back to -8.
void SettingsKey::WritePlacement(HWND w) const {
    pw::WindowPlacement p;
    if (!pw::GetWindowPlacement(w, &p)) return;
    Write("WindowWidth", uint32_t(p.normal.Width()));
    Write("WindowHeight", uint32_t(p.normal.Height()));
    Write("WindowPosX", uint32_t(p.normal.left));
    Write("WindowPosY", uint32_t(p.normal.top));
}

bool CreateMainWindow(Window& w, const ToolSpec& spec, const std::string& title, int32_t defaultX, int32_t defaultY,
                      int32_t defaultWidth, int32_t defaultHeight, void* instance) {
    const SettingsKey settings{spec.settingsKey};
    const int width = settings.ReadSize("WindowWidth", defaultWidth);
    const int height = settings.ReadSize("WindowHeight", defaultHeight);
    const int x = int32_t(settings.Read("WindowPosX", uint32_t(defaultX)));
    const int y = int32_t(settings.Read("WindowPosY", uint32_t(defaultY)));
    return w.cleateWindow(title, pw::WS_OVERLAPPEDWINDOW | pw::WS_VISIBLE | pw::WS_CLIPCHILDREN, x, y, width, height,
                          nullptr, pw::LoadMenu(spec.menuId), instance);
}

HWND CreateStatusBar(HWND parent) {
    pw::RegisterStandardClasses();
    return pw::CreateStatusWindow(pw::WS_CHILD | pw::WS_VISIBLE | CCS_BOTTOM, "***** StatusBar *****", parent,
                                  kStatusBarId);
}

void SetStatusText(HWND bar, const std::string& text) {
    const std::string_view v = text;
    // The message carries a pointer to the local view, so it must be sent, not posted: SendMessage
    // returns only after the bar has handled it.
    pw::SendMessage(bar, pw::SB_SETTEXTA, 0, reinterpret_cast<LParam>(&v));
}

void FitUnderStatusBar(HWND bar, CSplitWindow* grid, WParam wp, LParam lp) {
    const int cw = int(pw::LoWord(uintptr_t(lp))), ch = int(pw::HiWord(uintptr_t(lp)));
    int barHeight = 0;
    if (bar) {
        // The bar resizes itself before it is measured; with a 600 x 400 client and a bar 20 high,
        // the grid gets 600 x 380.
        pw::SendMessage(bar, pw::WM_SIZE, wp, lp);
        pw::Rect r;
        pw::GetClientRect(bar, r);
        barHeight = r.Height();
    }
    if (grid) grid->Fit(cw, ch - barHeight);
}

void FreeMenuBar(HWND w) {
    if (pm::MenuHandle bar = pm::GetMenu(w)) {
        // Detached first, so the window never refers to a destroyed menu.
        pm::SetMenu(w, nullptr);
        pm::DestroyMenu(bar);
    }
}

void ToolTimer::Start(HWND w, uint32_t timerId, uint32_t ms) {
    // Must run before id and window are overwritten, as Stop needs the old pair.
    Stop();
    id = pw::SetTimer(w, timerId, ms) ? timerId : 0;
    window = w;
}

void ToolTimer::Stop() {
    if (window) pw::KillTimer(window, id);
    window = nullptr;
}

}  // namespace spritekit
