/*
 * Joins start-up to the real window: the context is turned into window parameters and hooks, the
 * debug plug-ins' menu edits go to the window's menu bar, and service requests are answered here
 * or passed on to the window. created_ holds the result of the last creation and gates the message
 * pump and the debug menu. The hooks run later, from the window's menu, so they work on copies of
 * the context's values.
 */
#include "shell/startup/window_adapter.h"

#include "base/fileutil.h"
#include "shell/startup/ini_file.h"
#include "shell/startup/services.h"
#include "shell/window/screenshot.h"

namespace startup {

bool MainWindowAdapter::CreateMainWindow(const MainWindowContext& c) {
    orvane::MainWindowParams p;
    p.instance = c.instance;
    p.viewWidth = c.ini->GetViewWidth();
    p.viewHeight = c.ini->GetViewHeight();
    p.settingsFolder = c.settingsFolder;
    p.gameName = c.ini->GetGameName();
    p.useJoypad = c.ini->GetUseJoypad();
    orvane::MainWindowHooks hooks;
    hooks.releasePerRun = c.releasePerRun;
    hooks.openDebugPlugin = c.openDebugPlugin;
    hooks.requestRestart = c.requestRestart;
    orvane::ScreenshotRequest shot;
    shot.screenshotFolder = c.screenshotFolder;
    shot.settingsFolder = c.settingsFolder;
    // The context's game name wins for screenshots; the INI's stands in when it is empty.
    shot.gameName = c.gameName.empty() ? p.gameName : c.gameName;
    // Menu item 40001 and Alt+S; a context that brings its own (tests) wins.
    if (c.saveScreenshotAs)
        hooks.saveScreenshotAs = c.saveScreenshotAs;
    else
        hooks.saveScreenshotAs = [this, shot] {
            // The request is held by value, while the window is reached through this, so the
            // adapter must stay at its address as long as the hook can run. Without a screenshot
            // folder the command does nothing.
            if (!shot.screenshotFolder.empty()) orvane::SaveScreenshotAs(window_, shot);
        };
    const std::string folder = c.gameFolder, caption = p.gameName;
    hooks.hasManual = [folder] { return HasManual(folder); };
    hooks.openManual = [folder] { OpenManual(folder); };
    auto version = c.gameVersion;
    hooks.showVersion = [this, folder, caption, version] {
        // The version is asked for each time the box opens, so it is the one current at that
        // moment; 100 is used when the context brings no callback.
        ShowVersionBox(NativeHandle(), caption, GetVersionText(folder, version ? version() : 100));
    };
    // Hooks, restart flag and device factory are all handed over before CreateMainWindow, so they
    // are already in place while the window is being built.
    window_.SetHooks(std::move(hooks));
    // The window's settings files go into this folder at the orderly end; it is made here,
    // one level deep as each settings writer would.
    if (!c.settingsFolder.empty() && !base::IsDirectoryExist(c.settingsFolder)) base::MakeDirectory(c.settingsFolder);
    window_.SetRestartFlag(c.restartFlag);
    window_.SetD3DFactory(c.d3dFactory);
    created_ = window_.CreateMainWindow(p);
    return created_;
}

namespace pm = platform::menu;

bool MenuBarTarget::InsertItem(void* popup, int position, const char* text, int command) {
    return pm::InsertMenu(static_cast<pm::MenuHandle>(popup), position, pm::MF_BYPOSITION | pm::MF_STRING,
                          static_cast<uintptr_t>(command), text ? text : "");
}

bool MenuBarTarget::HasSubmenuAt(int position) { return pm::GetSubMenu(w_->Menu(), position) != nullptr; }

bool MenuBarTarget::InsertSubMenu(int position, const char* text, void* popup) {
    // Without a menu bar there is nothing to insert into, and the caller learns it from the false.
    if (!w_->Menu()) return false;
    if (!pm::InsertMenu(w_->Menu(), position, pm::MF_BYPOSITION | pm::MF_POPUP, reinterpret_cast<uintptr_t>(popup),
                        text ? text : ""))
        return false;
    // A changed menu bar is not repainted by the insertion itself; this shows the new entry.
    pm::DrawMenuBar(w_->GetHandle());
    return true;
}

// A run without debug mode after one with it: the plug-ins' entry (the third
// on the bar) stays, grey, since its items would do nothing.
void MenuBarTarget::GreyDebugEntry() {
    // Positions count from 0, so the third entry is 2.
    constexpr int kDebugEntry = 2;
    if (!pm::GetSubMenu(w_->Menu(), kDebugEntry)) return;
    pm::EnableMenuItem(w_->Menu(), kDebugEntry, pm::MF_BYPOSITION, false);
    pm::DrawMenuBar(w_->GetHandle());
}

void MainWindowAdapter::GreyDebugEntryAfterRestart() {
    if (created_) menuTarget_.GreyDebugEntry();
}

void* MainWindowAdapter::GetService(const InterfaceID& id) {
    // Each pointer is cast to the requested interface before it becomes void*, because the caller
    // casts it straight back to that interface; returning the object's own address could give a
    // wrong pointer where base classes do not share it.
    if (id == IID_Window) return static_cast<IWindow*>(&proxy_);
    if (id == IID_MainWindow) return static_cast<IMainWindow*>(&proxy_);
    if (id == IID_MainWindow2) return static_cast<IMainWindow2*>(&proxy_);
    if (id == IID_Timer) return static_cast<ITimer*>(&timer_);
    if (id == IID_MouseCursorPos) return static_cast<IMouseCursorPos*>(&cursorPos_);
    if (id == IID_VideoMemoryStatus) return static_cast<IVideoMemoryStatus*>(&videoMemory_);
    return window_.GetService(id);
}

}  // namespace startup
