#pragma once
// Start-up's view of the real main window: the window object, the main system's
// timer, the window proxy and the cursor-position service.
#include "shell/startup/main_window_seam.h"
#include "include/main_window_services.h"
#include "shell/window/clock.h"
#include "shell/window/input.h"
#include "shell/window/main_window.h"

namespace startup {

class CMainWindowProxy : public IMainWindow2 {
public:
    explicit CMainWindowProxy(orvane::CMainWindow* w) : w_(w) {}
    void* GetHandle() override { return w_->GetHandle(); }
    IRect* GetRect() override { return &w_->ViewRect(); }
    bool InitPosAndSize() override {
        w_->ResetWindowPlacement();
        return true;
    }
    bool IsActive() override { return w_->IsActive(); }

private:
    orvane::CMainWindow* w_;
};

// The debug plug-in host's view of the window's menu bar.
class MenuBarTarget final : public DebugMenuTarget {
public:
    explicit MenuBarTarget(orvane::CMainWindow* w) : w_(w) {}
    void* CreatePopup() override { return platform::menu::CreatePopupMenu(); }
    bool InsertItem(void* popup, int position, const char* text, int command) override;
    bool HasSubmenuAt(int position) override;
    bool InsertSubMenu(int position, const char* text, void* popup) override;
    // After a run without debug mode: the plug-ins' entry (the third) goes grey.
    void GreyDebugEntry();

private:
    orvane::CMainWindow* w_;
};

// There is no video-memory query on this platform: both figures are 0, which the
// sprite engine's memory statistics read as "cannot be had". Never freed by Release.
class CVideoMemoryStatus : public IVideoMemoryStatus {
public:
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    uint32_t GetFree() override { return 0; }
    uint32_t GetTotal() override { return 0; }
};

class MainWindowAdapter : public MainWindowSeam {
public:
    static constexpr int kDebugCommandBase = 40010;
    static constexpr int kDebugCommands = 16;

    MainWindowAdapter() : proxy_(&window_), cursorPos_(&window_), menuTarget_(&window_) {}

    orvane::CMainWindow& Window() { return window_; }

    bool CreateMainWindow(const MainWindowContext& c) override;
    bool Exists() override { return created_; }
    void* Handle() override { return window_.GetHandle(); }
    void* NativeHandle() override { return platform::win::NativeWindowOf(window_.GetHandle()); }
    bool CreateBackBuffer(int width, int height) override { return window_.CreateBackBuffer(width, height); }
    void UpdateImeScale() override { window_.UpdateImeScale(); }
    bool LastRunEndedInFullScreen() override { return window_.Settings().lastRunFullScreen; }
    void EnterFullScreen() override { window_.EnterFullScreen(); }
    void BeginTimerPeriod() override {
        timer_.BeginTimerPeriod();
        timer_.Init();
    }
    void EndTimerPeriod() override { timer_.EndTimerPeriod(); }
    void ClearBackBuffer() override { window_.ClearBackBuffer(); }
    void ClearAndPresent() override { window_.ClearAndPresent(); }
    void ShutdownDirect3DClients() override {
        window_.DXSystem().ShutdownClients();
        window_.DXSystem().ClearClients();
    }
    void ReleasePresentation() override { window_.FreeBackBuffer(); }
    void ReleaseDevices() override { window_.ReleaseDirect3D(); }
    bool PumpMessages() override { return created_ && window_.PumpMessages(); }
    void WaitForMessage() override { window_.WaitForMessage(); }
    void RestoreCursorAfterRestart() override { window_.RestoreCursorAfterRestart(); }
    void ShowCursorForDialog() override { window_.ShowCursorForDialog(); }
    void GreyDebugEntryAfterRestart() override;
    DebugMenuTarget* DebugMenu() override { return created_ ? &menuTarget_ : nullptr; }
    void* GetService(const InterfaceID& id) override;

private:
    orvane::CMainWindow window_;
    orvane::LTimer timer_;
    CMainWindowProxy proxy_;
    orvane::CMouseCursorPos cursorPos_;
    MenuBarTarget menuTarget_;
    CVideoMemoryStatus videoMemory_;
    bool created_ = false;
};

}  // namespace startup
