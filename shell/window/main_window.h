#pragma once
// The program's one top-level window: it owns the view's surface and presenter,
// the input state, the pump and the window settings, sizes itself for the view,
// keeps the view's aspect ratio and ends the program in order.
#include <functional>
#include <memory>
#include <string>

#include "shell/window/clock.h"
#include "shell/window/display_modes.h"
#include "shell/window/fullscreen_menu.h"
#include "platform/menu/menu.h"
#include "include/component.h"
#include "shell/window/input.h"
#include "shell/window/input_string.h"
#include "shell/window/joystick.h"
#include "shell/window/main_surface.h"
#include "shell/window/window.h"
#include "include/window_services.h"
#include "shell/window/window_settings.h"

namespace orvane {

class CMainWindow;

class CWinMsg final : public IWinMsg2 {
public:
    explicit CWinMsg(CMainWindow* w) : window_(w) {}
    bool Peek() override;
    bool IsAlive() override;
    void SetAlive(bool on) { alive_ = on; }
    bool Alive() const { return alive_; }

private:
    CMainWindow* window_;
    bool alive_ = true;
};

class CWindowSettingProxy final : public IWindowSetting {
public:
    explicit CWindowSettingProxy(CMainWindow* w) : window_(w) {}
    bool Set(int item, int value) override;
    bool Get(int item, int* value) override;

private:
    CMainWindow* window_;
};

// The script's way to full screen (the SystemService library): the main window's own switch.
class CFullScreen final : public IFullScreen {
public:
    explicit CFullScreen(CMainWindow* w) : window_(w) {}
    bool IsFullScreen() override;
    bool EnterFullScreen() override;
    bool LeaveFullScreen() override;

private:
    CMainWindow* window_;
};

struct MainWindowParams {
    void* instance = nullptr;
    int viewWidth = 800, viewHeight = 600;
    std::string settingsFolder;  // save root + "SaveFolder" + "\"; empty: none known
    std::string gameName;        // CP932: the title and the boxes' caption
    bool useJoypad = false;
};

// What the main system plugs in: the parts of the window built elsewhere. Each is optional.
struct MainWindowHooks {
    // The commands' actions that live outside the window (menu and accelerator table in OnCommand).
    std::function<void()> saveScreenshotAs;       // 40001 and Alt+S; filled by the screenshot code
    std::function<void()> requestRestart;         // a Yes to the restart question
    std::function<void()> showVersion;            // 40004
    std::function<bool()> hasManual;              // 40097 greyed without it
    std::function<void()> openManual;             // 40097
    std::function<void(int)> openDebugPlugin;     // 40010 + n, n from 0 to 9
    std::function<void()> confirmClose;           // WM_CLOSE; without it the window asks itself
    std::function<void()> releasePerRun;          // the per-run release list, at the orderly end
    std::function<void(uint8_t)> character;       // WM_CHAR bytes for the text input
    std::function<void(bool)> composing;          // start and end of an IME composition
    std::function<void()> showFullScreenMenu;     // the full-screen bar opened (after 300 ms on the top row)
};

// Menu resource 101 and the texts the commands show.
inline constexpr uint32_t kCmdSaveScreenshot = 40001, kCmdRestart = 40002, kCmdQuit = 40003, kCmdVersion = 40004,
                          kCmdToggleFullScreen = 40005, kCmdDebugPluginBase = 40010, kCmdManual = 40097,
                          kAccelFullScreen = 40020, kAccelRestart = 40021, kAccelScreenshot = 40022,
                          kCmdResetPlacement = 40112;
platform::menu::MenuHandle LoadMainMenu();

class CMainWindow : public CWindow, public IShutdown {
public:
    CMainWindow();
    ~CMainWindow() override;

    bool CreateMainWindow(const MainWindowParams& p);
    bool CreateBackBuffer(int width, int height) { return surface_.Buffer().Create(GetHandle(), width, height); }
    void ClearBackBuffer() { surface_.Buffer().Clear(); }
    void FreeBackBuffer();
    void SetHooks(MainWindowHooks h) { hooks_ = std::move(h); }
    void SetRestartFlag(const bool* flag) { restartFlag_ = flag; }
    // The main system's factory of the Direct3D object, which the device holder uses.
    // Until one is given, the window uses a factory of its own.
    void SetD3DFactory(ID3DFactory* f) { dxSystem_.SetFactory(f ? f : &ownFactory_); }
    CDXSystem& DXSystem() { return dxSystem_; }
    CDXOption& DXOption() { return dxOption_; }
    // Drops the presentation and the device (the clients told), then makes the
    // device again; the messages are shown when a step fails.
    bool RebuildDevice(const char* releaseFailed, const char* recreateFailed);
    // The presentation, the device and its clients' part in it, before the program ends.
    void ReleaseDirect3D();

    // The pump: drains every message, never waits.
    bool PumpMessages();
    // For a clean-up that pumps until the end: waits for the next message (at most ms).
    void WaitForMessage(uint32_t ms = 100) { platform::win::WaitMessage(ms); }
    // Clears the view and shows it (a restart request).
    void ClearAndPresent();
    // After a restart: a cursor the script had hidden shows again, idle tracking restarts.
    void RestoreCursorAfterRestart();
    // Before a dialog: the cursor must be visible.
    void ShowCursorForDialog() { cursor_.Show(); }
    // The window-owned services by interface identifier (IKeyState with a reference
    // for the caller), or null.
    void* GetService(const InterfaceID& id);
    void Shutdown() override;

    void PositionWindow(bool forced);
    void RememberWindowPlacement();
    void ResetWindowPlacement();
    virtual bool EnterFullScreen();
    virtual bool LeaveFullScreen();
    // Steps 3 and 4 of entering: choose and set the mode, the client takes its size.
    bool ApplyFullScreenMode();
    bool RestoreDisplayMode() { return modes_.RestoreDisplayMode(); }
    void ToggleFullScreen();
    // The menu commands' state: the full-screen item's label, the manual's greying.
    void UpdateMenuState();
    void ConfirmRestart();
    platform::menu::MenuHandle Menu() const { return menu_; }
    DisplayModeSwitcher& DisplayModes() { return modes_; }
    CFullScreenMenu& FullScreenMenu() { return fsMenu_; }
    bool SetWindowSetting(int item, int value);
    bool GetWindowSetting(int item, int* value);

    // Cursor placement in screen and view points, and the smooth move.
    bool PlaceCursor(int screenX, int screenY);
    bool MoveCursorTo(int viewX, int viewY);
    bool GlideCursorTo(int viewX, int viewY);
    bool CursorPosInView(int* x, int* y);

    // Services handed out by the main system.
    CWinMsg& Pump() { return pump_; }
    CMainSurface& Surface() { return surface_; }
    CUpdateResult& UpdateResult() { return updateResult_; }
    CUsePower2Texture& UsePower2Texture() { return usePower2_; }
    CWindowSettingProxy& WindowSetting() { return settingProxy_; }
    CFullScreen& FullScreenService() { return fullScreenService_; }
    CInputDevice& InputDevice() { return input_; }
    CKeyState* KeyState() { return keyState_; }  // the window's reference; the caller adds its own
    CMouseWheel& MouseWheel() { return wheel_; }
    CMouseCursorConfigProxy& MouseCursorConfig() { return cursorConfig_; }
    CHideMouseCursorByGameProxy& HideMouseCursorByGame() { return hideByGame_; }
    CDisableScreensaver& DisableScreensaver() { return screensaver_; }
    CJoystick* Joystick() { return joystick_; }  // the window's reference; null before the window exists
    CInputString& InputString() { return inputString_; }
    // The picture moved or was scaled: the input method's composition follows it.
    void UpdateImeScale();
    CursorState& Cursor() { return cursor_; }
    WindowSettings& Settings() { return settings_; }
    ScreenPresenter& Presenter() { return presenter_; }
    const platform::win::AccelTable& Accelerators() const { return accel_; }

    bool IsActive() const { return active_; }
    bool IsReady() const { return ready_; }
    bool IsFullScreen() const { return fullScreen_; }
    bool QuitFlag() const { return quit_; }
    bool RestartPending() const { return restartFlag_ && *restartFlag_; }
    int ViewWidth() const { return viewW_; }
    int ViewHeight() const { return viewH_; }
    int CaptureCount() const { return captureCount_; }
    const std::string& SettingsFolder() const { return settingsFolder_; }

    // Handlers.
    LResult OnCreate(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnPaint(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnActivate(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnSysCommand(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnKeyDown(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnKeyUp(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnLButtonDown(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnLButtonUp(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnRButtonDown(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnRButtonUp(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnMButtonDown(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnMButtonUp(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnImeStartComposition(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnImeEndComposition(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnChar(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnSize(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnSizing(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnMouseMove(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnCommand(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnTimer(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnMouseWheel(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnMenuSelect(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnClose(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnDestroy(WindowHandle w, WParam wp, LParam lp) override;
    LResult OnShutdownMessage(WindowHandle w, WParam wp, LParam lp) override;

    static constexpr uintptr_t kTickTimer = 1;
    static constexpr uint32_t kTickMs = 200;

protected:
    FrameMetrics Metrics() const;
    void ConfirmClose();
    void ButtonDown(int vk);
    void ButtonUp(int vk);
    void TickCursor();
    void SetUpPresenter();
    // The presentation (and the device, once there is one) is let go for a switch and made again after it.
    void SuspendPresentation();
    bool ResumePresentation(const char* recreateFailed = nullptr);
    bool deviceSuspended_ = false;
    void PlaceWindowed();

    CWinMsg pump_;
    bool quit_ = false;
    int captureCount_ = 0;
    bool active_ = false;
    int clientW_ = 0, clientH_ = 0;
    WindowSettings settings_;
    CWindowSettingProxy settingProxy_;
    CMainSurface surface_;
    CUpdateResult updateResult_;
    ScreenPresenter presenter_;
    CD3DFactory ownFactory_;  // before the holder, so that it outlives the device
    CDXSystem dxSystem_;
    CDXOption dxOption_;
    void* instance_ = nullptr;
    CUsePower2Texture usePower2_;
    CInputDevice input_;
    CursorState cursor_;
    CMouseWheel wheel_;
    int wheelRemainder_ = 0;
    CDisableScreensaver screensaver_;
    CMouseCursorConfigProxy cursorConfig_;
    CHideMouseCursorByGameProxy hideByGame_;
    bool ready_ = false;
    bool fullScreen_ = false;
    DisplayModeSwitcher modes_;
    CFullScreen fullScreenService_{this};
    CFullScreenMenu fsMenu_{150};
    platform::menu::MenuHandle menu_ = nullptr;
    // The framed window's client rectangle on the screen before full screen, for the way back.
    platform::win::Rect windowedPlacement_;
    bool haveWindowedPlacement_ = false;
    uint64_t hoverStart_ = 0;
    bool hovering_ = false;
    uint32_t hoverDelay_ = 300;
    platform::win::AccelTable accel_;
    bool timerRunning_ = false;
    int cursorSpeed_ = 100;
    std::string settingsFolder_;
    bool settingsFolderKnown_ = false;
    CKeyState* keyState_ = nullptr;
    MainWindowHooks hooks_;
    const bool* restartFlag_ = nullptr;
    int viewW_ = 800, viewH_ = 600;
    std::string gameName_;
    bool useJoypad_ = false;
    CJoystick* joystick_ = nullptr;
    CInputString inputString_;
};

// The quit question of WM_CLOSE: Yes shuts the window down in order.
void AskToQuit(CMainWindow& w, const std::string& gameName);

}  // namespace orvane
