#include "shell/startup/window_adapter.h"

#include "base/fileutil.h"
#include "shell/startup/ini_file.h"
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
    auto open = c.openDebugPlugin;
    orvane::ScreenshotRequest shot;
    shot.screenshotFolder = c.screenshotFolder;
    shot.settingsFolder = c.settingsFolder;
    shot.gameName = c.gameName.empty() ? p.gameName : c.gameName;
    hooks.command = [this, open, shot](orvane::WParam wp, orvane::LParam) {
        const int source = int((wp >> 16) & 0xFFFF);
        const int id = int(wp & 0xFFFF);
        // The screenshot: menu item 40001, accelerator 40022 (Alt+S).
        if ((source == 0 && id == 40001) || (source == 1 && id == 40022)) {
            if (!shot.screenshotFolder.empty()) orvane::SaveScreenshotAs(window_, shot);
            return;
        }
        if (source == 0 && open && id >= kDebugCommandBase && id < kDebugCommandBase + kDebugCommands)
            open(id - kDebugCommandBase);
    };
    window_.SetHooks(std::move(hooks));
    // The window's settings files go into this folder at the orderly end; it is made here,
    // one level deep as each settings writer would.
    if (!c.settingsFolder.empty() && !base::IsDirectoryExist(c.settingsFolder)) base::MakeDirectory(c.settingsFolder);
    window_.SetRestartFlag(c.restartFlag);
    window_.SetD3DFactory(c.d3dFactory);
    created_ = window_.CreateMainWindow(p);
    return created_;
}

void* MainWindowAdapter::GetService(const InterfaceID& id) {
    if (id == IID_Window) return static_cast<IWindow*>(&proxy_);
    if (id == IID_MainWindow) return static_cast<IMainWindow*>(&proxy_);
    if (id == IID_MainWindow2) return static_cast<IMainWindow2*>(&proxy_);
    if (id == IID_Timer) return static_cast<ITimer*>(&timer_);
    if (id == IID_MouseCursorPos) return static_cast<IMouseCursorPos*>(&cursorPos_);
    if (id == IID_VideoMemoryStatus) return static_cast<IVideoMemoryStatus*>(&videoMemory_);
    return window_.GetService(id);
}

}  // namespace startup
