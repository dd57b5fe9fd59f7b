/*
 * Runs the game's main window: builds it from saved settings, pumps its messages, switches between
 * framed and full-screen display and hands out the services scripts ask for. Messages land in the
 * handlers at the end, which update shared state such as the client size, the activity flag and
 * the key table. Code that changes clientW_ and clientH_ also passes them to the presenter, and
 * the two must stay equal. A mode switch suspends the presentation, changes the window and
 * resumes, with ready_ false in between. An orderly end goes through Shutdown, whose posted
 * message writes the settings and destroys the window.
 */
#include "shell/window/main_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/strutil.h"
#include "base/fileutil.h"
#include "base/usernotice.h"
#include "platform/d3d9/shader.h"

namespace orvane {

namespace pw = platform::win;
namespace pm = platform::menu;

namespace {

// Window styles as the window class records them.
constexpr uint32_t WS_CLIPCHILDREN = 0x02000000, WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000,
                   WS_MINIMIZEBOX = 0x00020000, WS_MAXIMIZEBOX = 0x00010000;
constexpr uint32_t kResetPlacementCommand = kCmdResetPlacement;

}  // namespace

// The caller owns the returned bar; OnCreate keeps it in menu_. Full screen has no entry here and
// is reached by accelerator or by the maximise command.
pm::MenuHandle LoadMainMenu() {
    pm::MenuHandle bar = pm::CreateMenu();
    pm::MenuHandle system = pm::CreatePopupMenu();
    pm::MenuHandle help = pm::CreatePopupMenu();
    pm::AppendMenu(system, pm::MF_STRING, kCmdSaveScreenshot, "画像保存(&S)...      Alt+S");
    pm::AppendMenu(system, pm::MF_SEPARATOR, 0, "");
    pm::AppendMenu(system, pm::MF_STRING, kCmdRestart, "再起動(&R)          Alt+R");
    pm::AppendMenu(system, pm::MF_SEPARATOR, 0, "");
    pm::AppendMenu(system, pm::MF_STRING, kCmdQuit, "終了(&X)             Alt+F4");
    pm::AppendMenu(help, pm::MF_STRING, kCmdManual, "ﾌﾟﾚｲﾝｸﾞﾏﾆｭｱﾙ(&M)");
    pm::AppendMenu(help, pm::MF_SEPARATOR, 0, "");
    pm::AppendMenu(help, pm::MF_STRING, kCmdVersion, "ﾊﾞｰｼﾞｮﾝ情報(&A)");
    pm::AppendMenu(bar, pm::MF_POPUP, reinterpret_cast<uintptr_t>(system), "ｼｽﾃﾑ(&S)");
    pm::AppendMenu(bar, pm::MF_POPUP, reinterpret_cast<uintptr_t>(help), "ﾍﾙﾌﾟ(&H)");
    return bar;
}

void ShowWindowError(pw::WindowHandle, const std::string&, const std::string& text) { base::ShowErrorText(text); }

// Shutdown marks the pump as not alive at once, so Peek already fails while the posted shutdown
// message is still waiting in the queue.
bool CWinMsg::Peek() {
    if (!window_ || !alive_) return false;
    return window_->PumpMessages();
}

// A pending restart counts as an end too, although the window itself may still stand.
bool CWinMsg::IsAlive() { return window_ && alive_ && !window_->QuitFlag() && !window_->RestartPending(); }

bool CFullScreen::IsFullScreen() { return window_->IsFullScreen(); }
bool CFullScreen::EnterFullScreen() { return window_->EnterFullScreen(); }
bool CFullScreen::LeaveFullScreen() { return window_->LeaveFullScreen(); }

bool CWindowSettingProxy::Set(int item, int value) { return window_->SetWindowSetting(item, value); }
bool CWindowSettingProxy::Get(int item, int* value) { return window_->GetWindowSetting(item, value); }

// Wires together members that refer to one another by address; none of it needs the window handle
// yet. UpdateRect reads the presentation mode through the pointer given to Attach, so a later
// change of the setting reaches the next update without another call.
CMainWindow::CMainWindow()
    : pump_(this),
      settingProxy_(this),
      updateResult_(&surface_),
      input_(this),
      cursorConfig_(&cursor_),
      hideByGame_(&cursor_) {
    className_ = "VelqRunWindowClass";
    keyState_ = new CKeyState(&active_);
    surface_.Attach(&presenter_, &settings_.presentationMode);
    presenter_.SetDeviceHolder(&dxSystem_);
    dxSystem_.SetFactory(&ownFactory_);
    dxSystem_.SetOptions(&dxOption_);
    dxOption_.Attach(&dxSystem_, &presenter_);
    // The composition follows the picture wherever a presentation puts it.
    presenter_.SetLayoutListener([this] { UpdateImeScale(); });
    // The program's scaling shader, which the presenter loads as resource "PSO" 106.
    base::RegisterResource("PSO", 106, d3d9::kScalingShaderCode, sizeof d3d9::kScalingShaderCode);
}

CMainWindow::~CMainWindow() {
    // The installed handler captures this, so it is removed before any member is torn down.
    pw::InstallEndSignals(nullptr);
    SafeRelease(joystick_);
    // A script may hold its own reference to the key state, which was built with a pointer to
    // active_; it is detached before that member goes.
    if (keyState_) keyState_->Detach();
    SafeRelease(keyState_);
    if (GetHandle()) pw::KillTimer(GetHandle(), kTickTimer);
    // The presentation holds a reference to the device while set up, so it lets go before the
    // device is released.
    presenter_.ReleasePresentation();
    if (dxSystem_.HasDevice()) dxSystem_.ShutdownClients();
    dxSystem_.ReleaseDevice();
    modes_.Release();
    if (menu_) pm::DestroyMenu(menu_);
    menu_ = nullptr;
}

void CMainWindow::ReleaseDirect3D() {
    presenter_.ReleasePresentation();
    dxSystem_.ReleaseDevice();
}

// Drops the presentation, announces the loss and makes the device again. The rebuilding flag makes
// the presenter skip frames requested meanwhile. A null text suppresses its message. A failed
// announcement is reported but the device is still recreated; only a failed recreation gives
// false, and having no device at all is success.
bool CMainWindow::RebuildDevice(const char* releaseFailed, const char* recreateFailed) {
    presenter_.SetRebuilding(true);
    presenter_.ReleasePresentation();
    bool ok = true;
    if (dxSystem_.HasDevice()) {
        if (!dxSystem_.NotifyLostDevice() && releaseFailed) ShowWindowError(GetHandle(), gameName_, releaseFailed);
        if (!dxSystem_.RecreateDevice()) {
            if (recreateFailed) ShowWindowError(GetHandle(), gameName_, recreateFailed);
            ok = false;
        }
    }
    presenter_.SetRebuilding(false);
    return ok;
}

void CMainWindow::FreeBackBuffer() {
    presenter_.ReleasePresentation();
    surface_.Buffer().Free();
}

// The order matters. Settings are read before the window exists, because its display method, size
// and position depend on them, and useJoypad_ is stored early because OnCreate reads it. ready_ is
// set near the end, so sizes reported during creation are recorded without rebuilding a device.
bool CMainWindow::CreateMainWindow(const MainWindowParams& p) {
    title_ = p.gameName;
    gameName_ = p.gameName;
    style_ = WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    useJoypad_ = p.useJoypad;
    instance_ = p.instance;
    settingsFolder_ = p.settingsFolder;
    settingsFolderKnown_ = !settingsFolder_.empty();
    quit_ = false;
    if (settingsFolderKnown_) {
        // The file exists again only after an orderly end: a crashed run starts from the defaults.
        settings_.Read(settingsFolder_);
        settings_.Delete(settingsFolder_);
        cursor_.Read(settingsFolder_);
    }
    modes_.SetMethod(settings_.keepDesktopMode ? 2 : 0);
    // At least one pixel each way; GlideCursorTo divides by the view width.
    viewW_ = std::max(p.viewWidth, 1);
    viewH_ = std::max(p.viewHeight, 1);
    viewRect_.SetWidth(viewW_);
    viewRect_.SetHeight(viewH_);
    const FrameMetrics m = Metrics();
    // The outer size counts the frame on both sides, the caption and menu once. Where those
    // measures are 0, a 640 by 480 view gives a 640 by 480 window.
    width_ = viewW_ + 2 * m.cxFrame;
    height_ = viewH_ + 2 * m.cyFrame + m.cyMenu + m.cyCaption;
    if (!RegisterAndCreate(p.instance)) return false;
    // A terminate or hang-up signal ends the game as a confirmed close does, settings written.
    pw::InstallEndSignals([this] {
        if (GetHandle()) Shutdown();
        else pw::PostQuitMessage(0);
    });
    // Alt with Enter, R or S. They reach OnCommand with a high word of 1, which tells them from
    // menu choices.
    accel_ = {{true, false, false, pw::VK_RETURN, 40020}, {true, false, false, 'R', 40021},
              {true, false, false, 'S', 40022}};
    dxSystem_.SetWindow(GetHandle());
    pw::SetMinimumClientSize(GetHandle(), viewW_, viewH_);
    // The game reads the buttons once a frame (the key table), never their messages.
    pw::SetButtonsPolled(GetHandle(), true);
    PositionWindow(false);
    dxOption_.SetOption(1, settings_.direct3DOption1 ? 1 : 0);
    // From here OnSize may rebuild the device or presentation by itself.
    ready_ = true;
    SetUpPresenter();
    return true;
}

void CMainWindow::UpdateImeScale() {
    const PictureLayout l = presenter_.Layout();
    inputString_.UpdateScale(l.x, l.y, l.scaleX, l.scaleY);
}

// Only stores values in the presenter; the next presentation acts on them.
void CMainWindow::SetUpPresenter() {
    presenter_.SetUp(GetHandle(), &surface_, settings_.presentationMode, instance_);
    presenter_.SetClientSize(clientW_, clientH_);
}

FrameMetrics CMainWindow::Metrics() const {
    // The desktop draws frame and caption outside the client area here, and
    // there is no menu strip: those measures are 0.
    FrameMetrics m;
    pw::GetVirtualScreenOrigin(m.xVirtual, m.yVirtual);
    pw::GetMaxTrackSize(m.cxMaxTrack, m.cyMaxTrack);
    return m;
}

// Empties the queue without waiting for more. After WM_QUIT, quit_ stays set until
// CreateMainWindow runs again, so further calls return false at once.
bool CMainWindow::PumpMessages() {
    if (quit_ || RestartPending()) return false;
    pw::Msg m;
    while (pw::PeekMessage(m)) {
        if (m.message == pw::WM_QUIT) {
            quit_ = true;
            return false;
        }
        // A message taken as an accelerator is not dispatched as well. The handle is tested for
        // each message, because a handler run by this loop can destroy the window.
        if (!GetHandle() || !pw::TranslateAccelerator(GetHandle(), accel_, m)) {
            pw::TranslateMessage(m);
            pw::DispatchMessage(m);
        }
    }
    fsMenu_.CheckCursorBelow();
    return true;
}

void CMainWindow::ClearAndPresent() {
    surface_.Buffer().Clear();
    surface_.UpdateRect(0, 0, surface_.GetWidth(), surface_.GetHeight());
}

void CMainWindow::RestoreCursorAfterRestart() {
    if (cursor_.hiddenByGame) hideByGame_.Set(false);
}

// Returns null for an unknown id. The key state and the joystick are counted objects that can
// outlive the window, so each request adds a reference that the caller must release. The others
// point to members of this object, get no added reference here and are valid only as long as it
// exists.
void* CMainWindow::GetService(const InterfaceID& id) {
    if (id == IID_MainSurface) return static_cast<IMainSurface*>(&surface_);
    if (id == IID_WinMsg) return static_cast<IWinMsg*>(&pump_);
    if (id == IID_WinMsg2) return static_cast<IWinMsg2*>(&pump_);
    if (id == IID_InputDevice) return static_cast<IInputDevice*>(&input_);
    if (id == IID_InputDevice2) return static_cast<IInputDevice2*>(&input_);
    if (id == IID_MouseWheel) return static_cast<IMouseWheel*>(&wheel_);
    if (id == IID_Shutdown) return static_cast<IShutdown*>(this);
    if (id == IID_UpdateResult) return static_cast<IUpdateResult*>(&updateResult_);
    if (id == IID_KeyState) {
        if (!keyState_) return nullptr;
        keyState_->AddRef();
        return static_cast<IKeyState*>(keyState_);
    }
    if (id == IID_UsePower2Texture) return static_cast<IUsePower2Texture*>(&usePower2_);
    if (id == IID_WindowSetting) return static_cast<IWindowSetting*>(&settingProxy_);
    if (id == IID_MouseCursorConfig) return static_cast<IMouseCursorConfig*>(&cursorConfig_);
    if (id == IID_HideMouseCursorByGame) return static_cast<IHideMouseCursorByGame*>(&hideByGame_);
    if (id == IID_DisableScreensaver) return static_cast<IDisableScreensaver*>(&screensaver_);
    if (id == IID_Joystick) {
        if (!joystick_) return nullptr;
        joystick_->AddRef();
        return static_cast<IJoystick*>(joystick_);
    }
    if (id == IID_InputString) return static_cast<IInputString*>(&inputString_);
    if (id == IID_FullScreen) return static_cast<IFullScreen*>(&fullScreenService_);
    if (id == IID_DXSystem) return static_cast<IDXSystem*>(&dxSystem_);
    if (id == IID_DXOption) return static_cast<IDXOption*>(&dxOption_);
    return nullptr;
}

// Posted and not sent, so a script or handler still on the stack returns before OnShutdownMessage
// destroys the window.
void CMainWindow::Shutdown() {
    pump_.SetAlive(false);
    pw::PostMessage(GetHandle(), MSG_SHUTDOWN, 0, 0);
}

// Sizes the client area, moves the window and records the size obtained. Full screen takes the
// whole screen. Otherwise the saved placement applies if enabled, with its size raised to at least
// the view's; forced ignores it and centres the view's own size.
void CMainWindow::PositionWindow(bool forced) {
    const WindowHandle w = GetHandle();
    if (!w) return;
    int sw = 0, sh = 0;
    pw::GetScreenSize(sw, sh);
    int tw = viewW_, th = viewH_;
    if (fullScreen_) {
        tw = sw;
        th = sh;
    } else if (!forced && settings_.useSavedPlacement) {
        tw = std::max(settings_.clientWidth, viewW_);
        th = std::max(settings_.clientHeight, viewH_);
    }
    // A saved position of -1, -1 stands for none: the saved size still applies, but the window is
    // centred.
    const bool saved = !forced && settings_.useSavedPlacement && !(settings_.x == -1 && settings_.y == -1);
    int cw = 0, ch = 0;
    // The system may grant another size than asked, so up to three rounds are tried until the
    // client area matches. Centring a 1280 by 720 view on a 1920 by 1080 screen gives 320, 180.
    for (int i = 0; i < 3; ++i) {
        int x = 0, y = 0;
        if (fullScreen_) {
            x = y = 0;
        } else if (!saved) {
            x = (sw - tw) / 2;
            y = (sh - th) / 2;
        } else {
            x = settings_.x;
            y = settings_.y;
        }
        if (y < 0) y = 0;
        // The menu bar above the client area stays on the screen.
        if (!fullScreen_) y = std::max(y, pm::BarHeight(w));
        pw::SetClientSize(w, tw, th);
        pw::SetWindowPosition(w, x, y);
        pw::ShowWindow(w, pw::SW_SHOW);
        pw::GetClientSize(w, cw, ch);
        if (cw == tw && ch == th) break;
    }
    if ((cw != tw || ch != th) && !fullScreen_)
        ShowWindowError(w, gameName_,
                        "ウィンドウのサイズが画面内に収まりませんでした。\nフルスクリーン化してプレイすることをおすすめします。");
    pw::SetFocus(w);
    // Stores what was granted and not what was asked, so that the presenter's offsets fit the real
    // client area.
    clientW_ = cw;
    clientH_ = ch;
    presenter_.SetClientSize(cw, ch);
}

void CMainWindow::RememberWindowPlacement() {
    const WindowHandle w = GetHandle();
    // Only a framed window is worth remembering. In full screen or as an icon the earlier values
    // stay, so the settings written at the end still hold the last framed place.
    if (!w || fullScreen_ || pw::IsIconic(w)) return;
    pw::Rect r;
    if (!pw::GetClientScreenRect(w, r)) return;
    settings_.x = r.left;
    settings_.y = r.top;
    settings_.clientWidth = r.Width();
    settings_.clientHeight = r.Height();
}

void CMainWindow::ResetWindowPlacement() {
    const WindowHandle w = GetHandle();
    if (!w) return;
    // An icon is restored and full screen left first, because the placement is meant for a framed
    // window. If full screen cannot be left, nothing is moved.
    if (pw::IsIconic(w)) pw::ShowWindow(w, pw::SW_RESTORE);
    if (fullScreen_ && !LeaveFullScreen()) return;
    PositionWindow(true);
}

// First half of a pair with ResumePresentation, which must follow on every path: until then the
// presenter skips frames and reports success.
void CMainWindow::SuspendPresentation() {
    presenter_.SetRebuilding(true);
    presenter_.ReleasePresentation();
    // The clients hear of the loss; the device is made again for the new size.
    deviceSuspended_ = dxSystem_.HasDevice();
    if (deviceSuspended_) dxSystem_.ReleaseDevice();
}

bool CMainWindow::ResumePresentation(const char* recreateFailed) {
    // Cleared before the device is tried, so a failed recreation does not leave the presenter
    // skipping frames for good.
    presenter_.SetRebuilding(false);
    SetUpPresenter();
    if (!deviceSuspended_) return true;
    deviceSuspended_ = false;
    if (dxSystem_.RecreateDevice()) return true;
    if (recreateFailed) ShowWindowError(GetHandle(), gameName_, recreateFailed);
    return false;
}

bool CMainWindow::ApplyFullScreenMode() {
    int mw = 0, mh = 0;
    if (!modes_.ChooseFullScreenMode(viewW_, viewH_, &mw, &mh)) {
        ShowWindowError(GetHandle(), gameName_, "フルスクリーンへの切り替えに失敗しました");
        return false;
    }
    // The client size takes the chosen mode's values at once. When the mode cannot be chosen, the
    // old size is left untouched.
    clientW_ = mw;
    clientH_ = mh;
    presenter_.SetClientSize(mw, mh);
    return true;
}

// The framed window back where it was before full screen (else sized for the view).
void CMainWindow::PlaceWindowed() {
    const WindowHandle w = GetHandle();
    // Nothing was recorded if the window was an icon at the first switch; the normal placement
    // rules serve then.
    if (!haveWindowedPlacement_) {
        PositionWindow(false);
        return;
    }
    const pw::Rect r = windowedPlacement_;
    // The record is the client area in screen coordinates. It is raised to at least the view, so a
    // 600-wide record with a 640-wide view gives 640, and the top stays below the menu bar.
    pw::SetClientSize(w, std::max(r.Width(), viewW_), std::max(r.Height(), viewH_));
    pw::SetWindowPosition(w, r.left, std::max(r.top, pm::BarHeight(w)));
    pw::ShowWindow(w, pw::SW_SHOW);
    pw::GetClientSize(w, clientW_, clientH_);
    pw::SetFocus(w);
    presenter_.SetClientSize(clientW_, clientH_);
}

// A step that fails leaves the window as it was before the switch, with its
// presentation made again: never a window that shows nothing.
bool CMainWindow::EnterFullScreen() {
    const WindowHandle w = GetHandle();
    if (!w) return false;
    if (fullScreen_) return true;
    pm::CloseMenus(w);
    // An icon has no client rectangle worth keeping, so an earlier record stays in force.
    if (!pw::IsIconic(w)) {
        RememberWindowPlacement();
        haveWindowedPlacement_ = pw::GetClientScreenRect(w, windowedPlacement_);
    }
    // With ready_ false, size messages caused by the switch are only recorded in OnSize and do not
    // rebuild the device halfway.
    ready_ = false;
    SuspendPresentation();
    if (!ApplyFullScreenMode()) {
        // The window itself has not been changed yet, so reading its size again and resuming is
        // enough here.
        pw::GetClientSize(w, clientW_, clientH_);
        presenter_.SetClientSize(clientW_, clientH_);
        ResumePresentation("Direct3Dの再構築に失敗しました");
        ready_ = true;
        return false;
    }
    // Set before the window changes, because handlers that run during the switch and
    // PositionWindow read it. The failure branch takes it back first, so that the menu text and
    // PlaceWindowed work for a framed window.
    fullScreen_ = true;
    pm::SetMenu(w, nullptr);
    if (!pw::SetFullScreen(w, true)) {
        fullScreen_ = false;
        modes_.RestoreDisplayMode();
        pm::SetMenu(w, menu_);
        UpdateMenuState();
        PlaceWindowed();
        ShowWindowError(w, gameName_, "フルスクリーンへの切り替えに失敗しました");
        ResumePresentation("Direct3Dの再構築に失敗しました");
        ready_ = true;
        return false;
    }
    PositionWindow(false);
    settings_.lastRunFullScreen = true;
    const bool ok = ResumePresentation("Direct3Dの再構築に失敗しました");
    UpdateImeScale();
    ready_ = true;
    // Asks for a repaint, since the new client area shows nothing of the picture until something
    // presents.
    pw::InvalidateWindow(w);
    return ok;
}

bool CMainWindow::LeaveFullScreen() {
    const WindowHandle w = GetHandle();
    if (!w) return false;
    if (!fullScreen_) return true;
    fsMenu_.Close();
    // As on entry, OnSize must not rebuild the device while the window changes.
    ready_ = false;
    SuspendPresentation();
    // The display mode goes back before the frame does. If that fails, the window is still full
    // screen and only the presentation has to be resumed.
    if (!modes_.RestoreDisplayMode()) {
        ResumePresentation();
        ready_ = true;
        return false;
    }
    if (!pw::SetFullScreen(w, false)) {
        // Still full screen: the mode it had goes back in force.
        ApplyFullScreenMode();
        ResumePresentation();
        ready_ = true;
        return false;
    }
    // Cleared before the menu and the placement are redone, because UpdateMenuState and
    // PositionWindow choose by it.
    fullScreen_ = false;
    pm::SetMenu(w, menu_);
    UpdateMenuState();
    pm::DrawMenuBar(w);
    PlaceWindowed();
    settings_.lastRunFullScreen = false;
    const bool ok = ResumePresentation();
    UpdateImeScale();
    ready_ = true;
    pw::InvalidateWindow(w);
    return ok;
}

void CMainWindow::ToggleFullScreen() {
    if (fullScreen_) LeaveFullScreen();
    else EnterFullScreen();
}

void CMainWindow::UpdateMenuState() {
    if (!menu_) return;
    // Menu 101 has no such item; a menu that has one shows where it leads.
    pm::SetMenuItemText(menu_, kCmdToggleFullScreen, pm::MF_BYCOMMAND,
                        fullScreen_ ? "ｳｨﾝﾄﾞｳ(&W)          Alt+Enter" : "ﾌﾙｽｸﾘｰﾝ(&F)       Alt+Enter");
    if (!hooks_.hasManual || !hooks_.hasManual()) pm::EnableMenuItem(menu_, kCmdManual, pm::MF_BYCOMMAND, false);
}

void CMainWindow::ConfirmRestart() {
    const std::string text =
        base::FormatString("『%s』を再起動しますか？\n\n※セーブされていないデータは失われます", gameName_.c_str());
    if (pw::MessageBox(GetHandle(), text, gameName_, pw::MB_YESNO | pw::MB_ICONQUESTION) == pw::IDYES &&
        hooks_.requestRestart)
        hooks_.requestRestart();
}

// False means an unknown item or a refused option; setting the value already held is success and
// does nothing. Item 1 keeps its number, while the others are flags for which any nonzero value
// means on.
bool CMainWindow::SetWindowSetting(int item, int value) {
    const bool b = value != 0;
    switch (item) {
    case 0:
        if (b != settings_.keepDesktopMode) {
            settings_.keepDesktopMode = b;
            modes_.SetMethod(b ? 2 : 0);
            // A running full screen is left and entered again so that the switch goes through the
            // new method.
            if (fullScreen_) {
                LeaveFullScreen();
                pw::Sleep(200);
                EnterFullScreen();
            }
        }
        return true;
    case 1:
        if (value != settings_.presentationMode) {
            settings_.presentationMode = value;
            SetUpPresenter();
        }
        return true;
    case 2:
        if (b != settings_.direct3DOption1) {
            // Tried before the setting is stored, so a refused option leaves the recorded value as
            // it was.
            if (!dxOption_.SetOption(1, b ? 1 : 0)) return false;
            settings_.direct3DOption1 = b;
            SetUpPresenter();
        }
        return true;
    case 3: settings_.useSavedPlacement = b; return true;
    case 4: settings_.minimiseOnFocusLoss = b; return true;
    default: return false;
    }
}

bool CMainWindow::GetWindowSetting(int item, int* value) {
    if (!value) return false;
    switch (item) {
    case 0: *value = settings_.keepDesktopMode; return true;
    case 1: *value = settings_.presentationMode; return true;
    case 2: *value = settings_.direct3DOption1; return true;
    case 3: *value = settings_.useSavedPlacement; return true;
    case 4: *value = settings_.minimiseOnFocusLoss; return true;
    default: return false;
    }
}

// Takes screen coordinates. The right and bottom edges are exclusive: for a client area from 100
// to 740, x may be 100 to 739. A point outside gives false and the cursor stays where it is.
bool CMainWindow::PlaceCursor(int sx, int sy) {
    const WindowHandle w = GetHandle();
    if (!w || pw::IsIconic(w)) return false;
    pw::Rect r;
    if (!pw::GetClientScreenRect(w, r)) return false;
    if (sx < r.left || sy < r.top || sx >= r.right || sy >= r.bottom) return false;
    return pw::SetCursorScreenPos({sx, sy});
}

bool CMainWindow::MoveCursorTo(int vx, int vy) {
    if (!active_ || !GetHandle()) return false;
    int cx = 0, cy = 0;
    // A point that maps outside the client area is refused here, before any conversion to the
    // screen.
    if (!presenter_.SurfaceToClient(vx, vy, &cx, &cy)) return false;
    const pw::Point s = pw::ClientToScreen(GetHandle(), {cx, cy});
    return PlaceCursor(s.x, s.y);
}

// Moves the cursor in a straight line and returns only on arrival or failure; no messages are
// pumped meanwhile. A step that PlaceCursor refuses, for instance outside the client area, ends
// the glide with false.
bool CMainWindow::GlideCursorTo(int vx, int vy) {
    if (!GetHandle()) return false;
    int cx = 0, cy = 0;
    if (!presenter_.SurfaceToClient(vx, vy, &cx, &cy)) return false;
    const pw::Point start = pw::GetCursorScreenPos();
    const pw::Point target = pw::ClientToScreen(GetHandle(), {cx, cy});
    const double dx = target.x - start.x, dy = target.y - start.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Time grows with distance: viewW_ / 2.5 pixels take cursorSpeed_ clock units. With a
    // 1000-wide view that is 400 pixels, so a move of 200 takes half as long.
    const int64_t duration = static_cast<int64_t>(cursorSpeed_ * d / (viewW_ / 2.5));
    const uint64_t t0 = MonotonicTime64();
    for (;;) {
        const int64_t elapsed = static_cast<int64_t>(MonotonicTime64() - t0);
        // Tested before the divisions below: a distance of 0 gives a duration of 0 and ends here.
        // The last step uses the target itself, so rounding cannot leave the cursor a pixel short.
        if (elapsed >= duration) return PlaceCursor(target.x, target.y);
        const int x = start.x + static_cast<int>((target.x - start.x) * elapsed / duration);
        const int y = start.y + static_cast<int>((target.y - start.y) * elapsed / duration);
        if (!PlaceCursor(x, y)) return false;
        // Each step waits a millisecond rather than spinning the processor.
        pw::Sleep(1);
    }
}

// Over the bars beside the picture the result is false and x and y keep their values, since
// ClientToSurface accepts only points on the picture.
bool CMainWindow::CursorPosInView(int* x, int* y) {
    if (!active_ || !GetHandle() || !x || !y) return false;
    const pw::Point c = pw::ScreenToClient(GetHandle(), pw::GetCursorScreenPos());
    return presenter_.ClientToSurface(c.x, c.y, x, y);
}

void CMainWindow::ConfirmClose() {
    if (hooks_.confirmClose) hooks_.confirmClose();
    else AskToQuit(*this, gameName_);
}

// Yes leads to Shutdown, which only posts its message; any other answer leaves the game running.
void AskToQuit(CMainWindow& w, const std::string& gameName) {
    const std::string text = base::FormatString("『%s』を終了しますか？\n\n※セーブされていないデータは失われます", gameName.c_str());
    if (pw::MessageBox(w.GetHandle(), text, gameName, pw::MB_YESNO | pw::MB_ICONQUESTION) == pw::IDYES) w.Shutdown();
}

// Replaces any joystick, timer and menu left from an earlier window and clears the input, so one
// object can create a window more than once.
LResult CMainWindow::OnCreate(WindowHandle w, WParam, LParam) {
    input_.Enable(true);
    input_.ClearAll();
    inputString_.SetWindow(w);
    SafeRelease(joystick_);
    joystick_ = new CJoystick(&screensaver_);
    joystick_->SetEnabled(useJoypad_);
    joystick_->SetUpJoysticks();
    pw::KillTimer(w, kTickTimer);
    timerRunning_ = pw::SetTimer(w, kTickTimer, kTickMs);
    if (menu_) pm::DestroyMenu(menu_);
    menu_ = LoadMainMenu();
    UpdateMenuState();
    pm::SetMenu(w, menu_);
    pm::MenuHandle system = pm::GetSystemMenu(w);
    // Both go in at position 0, so the second insert pushes the separator down: the command ends
    // up first with the separator under it.
    pm::InsertMenu(system, 0, pm::MF_BYPOSITION | pm::MF_SEPARATOR, 0, "");
    pm::InsertMenu(system, 0, pm::MF_BYPOSITION | pm::MF_STRING, kCmdResetPlacement, "ｳｨﾝﾄﾞｳの位置とｻｲｽﾞを初期化(&I)");
    return 0;
}

LResult CMainWindow::OnPaint(WindowHandle w, WParam, LParam) {
    presenter_.PaintWindow(w);
    return 0;
}

LResult CMainWindow::OnActivate(WindowHandle w, WParam wp, LParam lp) {
    // The high word is nonzero for a minimised window, which does not count as active even when it
    // gains activation.
    active_ = pw::LoWord(wp) != pw::WA_INACTIVE && pw::HiWord(wp) == 0;
    if (joystick_) {
        if (pw::LoWord(wp) != pw::WA_INACTIVE) joystick_->Acquire();
        else joystick_->Unacquire();
    }
    if (active_) {
        pw::InvalidateWindow(w);
    } else {
        // lp names the window gaining activation; null means another program.
        if (settings_.minimiseOnFocusLoss && fullScreen_ && pw::LoWord(wp) == pw::WA_INACTIVE && lp == 0) {
            // The desktop gets its mode back before the window becomes an icon. fullScreen_ stays
            // true, which is how OnSysCommand knows to set the mode again on restore.
            modes_.RestoreDisplayMode();
            pw::ShowWindow(w, pw::SW_MINIMIZE);
        }
        // Releases may now go to another window and never arrive here, so the count and the key
        // table are cleared; otherwise a held button would seem to stay down.
        if (captureCount_ > 0) pw::ReleaseCapture();
        captureCount_ = 0;
        input_.ClearAll();
    }
    return 0;
}

LResult CMainWindow::OnSysCommand(WindowHandle w, WParam wp, LParam lp) {
    // The system uses the low four bits of a system command for itself, so they are masked off
    // before comparing.
    const uint32_t cmd = static_cast<uint32_t>(wp & 0xFFF0);
    auto fullScreenRestore = [&]() -> LResult {
        // Back from an icon in full screen: the mode is set again, else the window goes back to a frame.
        if (ApplyFullScreenMode() && pw::SetFullScreen(w, true)) {
            pw::ShowWindow(w, pw::SW_RESTORE);
            PositionWindow(false);
            SetUpPresenter();
        } else {
            pw::ShowWindow(w, pw::SW_RESTORE);
            LeaveFullScreen();
        }
        return 0;
    };
    // Compared after the mask, so this id has to keep its low four bits zero.
    if (cmd == kResetPlacementCommand) {
        ResetWindowPlacement();
        return 0;
    }
    switch (cmd) {
    case pw::SC_MINIMIZE:
        if (fullScreen_) modes_.RestoreDisplayMode();
        return CWindow::OnSysCommand(w, wp, lp);
    case pw::SC_MAXIMIZE:
        // Maximising a framed window enters full screen instead. An icon is restored first, so
        // that EnterFullScreen can record its framed place.
        if (!fullScreen_) {
            if (pw::IsIconic(w)) pw::ShowWindow(w, pw::SW_RESTORE);
            EnterFullScreen();
            return 0;
        }
        return pw::IsIconic(w) ? fullScreenRestore() : 0;
    case pw::SC_RESTORE:
        if (!fullScreen_) {
            if (pw::IsIconic(w)) pw::ShowWindow(w, pw::SW_RESTORE);
            return 0;
        }
        if (pw::IsIconic(w)) return fullScreenRestore();
        LeaveFullScreen();
        return 0;
    case pw::SC_SCREENSAVE:
        // Returning without the default handling keeps the screensaver from starting.
        if (screensaver_.IsSet()) return 1;
        return CWindow::OnSysCommand(w, wp, lp);
    default: return CWindow::OnSysCommand(w, wp, lp);
    }
}

LResult CMainWindow::OnKeyDown(WindowHandle, WParam wp, LParam) {
    input_.SetKey(static_cast<int>(wp & 0xFF), true);
    return 0;
}

LResult CMainWindow::OnKeyUp(WindowHandle, WParam wp, LParam) {
    input_.SetKey(static_cast<int>(wp & 0xFF), false);
    return 0;
}

// The capture is taken with the first button and given up with the last, so a release outside the
// client area still arrives. Left down, right down, left up, right up counts 1, 2, 1, 0.
void CMainWindow::ButtonDown(int vk) {
    if (captureCount_ == 0) pw::SetCapture(GetHandle());
    ++captureCount_;
    input_.SetKey(vk, true);
}

void CMainWindow::ButtonUp(int vk) {
    // The count can already be 0 if deactivation dropped the capture while a button was held; the
    // key is cleared all the same.
    if (captureCount_ > 0) {
        if (captureCount_ == 1) pw::ReleaseCapture();
        --captureCount_;
    }
    input_.SetKey(vk, false);
}

LResult CMainWindow::OnLButtonDown(WindowHandle, WParam, LParam) { ButtonDown(pw::VK_LBUTTON); return 0; }
LResult CMainWindow::OnLButtonUp(WindowHandle, WParam, LParam) { ButtonUp(pw::VK_LBUTTON); return 0; }
LResult CMainWindow::OnRButtonDown(WindowHandle, WParam, LParam) { ButtonDown(pw::VK_RBUTTON); return 0; }
LResult CMainWindow::OnRButtonUp(WindowHandle, WParam, LParam) { ButtonUp(pw::VK_RBUTTON); return 0; }
LResult CMainWindow::OnMButtonDown(WindowHandle, WParam, LParam) { ButtonDown(pw::VK_MBUTTON); return 0; }
LResult CMainWindow::OnMButtonUp(WindowHandle, WParam, LParam) { ButtonUp(pw::VK_MBUTTON); return 0; }

LResult CMainWindow::OnImeStartComposition(WindowHandle w, WParam wp, LParam lp) {
    inputString_.SetComposing(true);
    if (hooks_.composing) hooks_.composing(true);
    return CWindow::OnImeStartComposition(w, wp, lp);
}

LResult CMainWindow::OnImeEndComposition(WindowHandle w, WParam wp, LParam lp) {
    inputString_.SetComposing(false);
    if (hooks_.composing) hooks_.composing(false);
    return CWindow::OnImeEndComposition(w, wp, lp);
}

LResult CMainWindow::OnChar(WindowHandle w, WParam wp, LParam lp) {
    const unsigned c = static_cast<unsigned>(wp & 0xFF);
    inputString_.OnChar(static_cast<uint8_t>(c));
    // Control characters are kept from the hook: 13 and 127 are dropped, 65 passes. Bytes from 128
    // up also pass, each in its own call.
    if (hooks_.character && ((c >= 32 && c <= 126) || c >= 128)) hooks_.character(static_cast<uint8_t>(c));
    return CWindow::OnChar(w, wp, lp);
}

LResult CMainWindow::OnSize(WindowHandle, WParam, LParam lp) {
    const int cw = static_cast<int>(pw::LoWord(static_cast<uintptr_t>(lp)));
    const int ch = static_cast<int>(pw::HiWord(static_cast<uintptr_t>(lp)));
    // A minimised window reports 0 by 0, which is ignored so that the last real size survives. An
    // unchanged size is ignored too, which spares a rebuild when PositionWindow has already stored
    // it.
    if (cw > 0 && ch > 0 && (cw != clientW_ || ch != clientH_)) {
        clientW_ = cw;
        clientH_ = ch;
        presenter_.SetClientSize(cw, ch);
        // During creation or a mode switch only the size is recorded; the code that holds ready_
        // false sets up the presentation itself.
        if (ready_) {
            if (dxSystem_.HasDevice()) {
                RebuildDevice("ウィンドウサイズ変更時のDirect3Dデバイス解放に失敗しました",
                              "ウィンドウサイズ変更時のDirect3Dデバイス再構築に失敗しました");
            } else {
                presenter_.ReleasePresentation();
                SetUpPresenter();
            }
        }
        UpdateImeScale();
    }
    return 0;
}

LResult CMainWindow::OnSizing(WindowHandle w, WParam wp, LParam lp) {
    const int W = surface_.GetWidth(), H = surface_.GetHeight();
    if (fullScreen_ || W <= 0 || H <= 0 || !lp) return CWindow::OnSizing(w, wp, lp);
    // lp points to the proposed window rectangle, which is changed in place; returning 1 says that
    // it was handled.
    auto* r = reinterpret_cast<pw::Rect*>(lp);
    *r = ApplySizingRule(static_cast<uint32_t>(wp), *r, W, H, Metrics());
    return 1;
}

// Runs from the timer as well as from mouse moves, because a cursor resting on the top row sends
// no moves while the hover delay runs out.
void CMainWindow::TickCursor() {
    const WindowHandle w = GetHandle();
    if (!w) return;
    cursor_.TrackCursor(w);
    if (fullScreen_ && pw::GetForegroundWindow() == w) {
        const pw::Point c = pw::ScreenToClient(w, pw::GetCursorScreenPos());
        // Only the very top row counts, and moving off it drops the wait: with a delay of 500,
        // resting for 300, leaving and coming back starts again from 0.
        if (c.y == 0) {
            if (!hovering_) {
                hovering_ = true;
                hoverStart_ = MonotonicTime64();
            }
            if (MonotonicTime64() - hoverStart_ >= hoverDelay_ && !fsMenu_.IsOpen()) {
                // Refreshed just before showing, so that the bar reflects the present mode and
                // whether there is a manual.
                UpdateMenuState();
                if (fsMenu_.Show(w, menu_) && hooks_.showFullScreenMenu) hooks_.showFullScreenMenu();
            }
        } else {
            hovering_ = false;
        }
    }
}

LResult CMainWindow::OnMouseMove(WindowHandle, WParam, LParam) {
    TickCursor();
    return 0;
}

LResult CMainWindow::OnCommand(WindowHandle w, WParam wp, LParam) {
    const uint32_t source = pw::HiWord(wp), id = pw::LoWord(wp);
    auto screenshot = [this] {
        if (hooks_.saveScreenshotAs) hooks_.saveScreenshotAs();
    };
    // A high word of 0 is a menu command and 1 an accelerator; anything else is ignored.
    if (source == 0) {
        fsMenu_.Close();  // the full-screen bar goes after any of its commands
        switch (id) {
        case kCmdSaveScreenshot: screenshot(); break;
        case kCmdRestart: ConfirmRestart(); break;
        // Goes through WM_CLOSE, so the menu leads to the same confirmation as closing the window.
        case kCmdQuit: pw::SendMessage(w, pw::WM_CLOSE, 0, 0); break;
        case kCmdVersion:
            if (hooks_.showVersion) hooks_.showVersion();
            break;
        case kCmdToggleFullScreen: ToggleFullScreen(); break;
        case kCmdManual:
            if (hooks_.hasManual && hooks_.hasManual() && hooks_.openManual) hooks_.openManual();
            break;
        default:
            // Ten ids in a row map to the indexes 0 to 9: base + 3 opens index 3.
            if (id >= kCmdDebugPluginBase && id < kCmdDebugPluginBase + 10 && hooks_.openDebugPlugin)
                hooks_.openDebugPlugin(static_cast<int>(id - kCmdDebugPluginBase));
            break;
        }
    } else if (source == 1) {
        switch (id) {
        case kAccelFullScreen: ToggleFullScreen(); break;
        case kAccelRestart: ConfirmRestart(); break;
        case kAccelScreenshot: screenshot(); break;
        default: break;
        }
    }
    return 0;
}

LResult CMainWindow::OnTimer(WindowHandle, WParam wp, LParam) {
    if (wp == CFullScreenMenu::kTimer) {
        fsMenu_.OnTimer();
        return 0;
    }
    if (wp != kTickTimer) return 0;
    TickCursor();
    // The desktop has no screensaver request to refuse: hold it off instead.
    pw::SetScreensaverAllowed(!screensaver_.IsSet());
    return 0;
}

LResult CMainWindow::OnMouseWheel(WindowHandle, WParam wp, LParam) {
    // The high word is read as signed, since a turn toward the user is negative and would
    // otherwise look like a large positive step.
    wheel_.Add(pw::SignedHi(wp), wheelRemainder_);
    return 0;
}

LResult CMainWindow::OnMenuSelect(WindowHandle, WParam wp, LParam lp) {
    // The menu takes over the keyboard, so a key held now might never report its release here.
    input_.ClearAll();
    // A high word of 0xFFFF with a null menu handle is how the system reports that the menu
    // closed; any other selection means one is open.
    cursor_.menuOpen = !(pw::HiWord(wp) == 0xFFFF && lp == 0);
    return 0;
}

LResult CMainWindow::OnClose(WindowHandle, WParam, LParam) {
    // The default handling, which would destroy the window at once, is not called: closing waits
    // for the answer.
    ConfirmClose();
    return 0;
}

LResult CMainWindow::OnDestroy(WindowHandle w, WParam, LParam) {
    fsMenu_.Close();
    // The menu is taken off the window before it is destroyed, and menu_ is nulled so that the
    // destructor does not destroy it again.
    pm::SetMenu(w, nullptr);
    if (menu_) pm::DestroyMenu(menu_);
    menu_ = nullptr;
    pump_.SetAlive(false);
    if (captureCount_ > 0) pw::ReleaseCapture();
    captureCount_ = 0;
    pw::KillTimer(w, kTickTimer);
    timerRunning_ = false;
    // Puts WM_QUIT in the queue, which makes PumpMessages return false and set quit_.
    pw::PostQuitMessage(0);
    if (joystick_) joystick_->ReleaseDevices();
    SafeRelease(joystick_);  // a script still holding it sees no controllers
    inputString_.SetWindow(nullptr);
    window_ = nullptr;
    return 0;
}

// Placement is recorded first, while the window is still in place. The settings file, deleted at
// the start, is then written again, before full screen is undone, so lastRunFullScreen keeps its
// value. Destroying the window comes last and leads to OnDestroy.
LResult CMainWindow::OnShutdownMessage(WindowHandle w, WParam, LParam) {
    RememberWindowPlacement();
    if (hooks_.releasePerRun) hooks_.releasePerRun();
    if (settingsFolderKnown_) {
        settings_.Write(settingsFolder_);
        cursor_.Write(settingsFolder_);
    }
    if (fullScreen_) pw::SetFullScreen(w, false);
    modes_.Release();
    pw::ShowWindow(w, pw::SW_HIDE);
    pw::DestroyWindow(w);
    return 0;
}

}  // namespace orvane
