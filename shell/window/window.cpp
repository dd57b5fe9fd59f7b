/*
 * Creates a native window and routes its messages to the virtual handlers of the object behind it.
 * The object's address travels in the creation parameter, becomes the window's user data on
 * WM_NCCREATE and is looked up again for later messages. The handlers here are fallbacks: some end
 * the message with 0, others pass it to DefWindowProc. Closing runs from OnClose through
 * DestroyWindow to OnDestroy, which posts the quit message.
 */
#include "shell/window/window.h"

#include "platform/controls/resources.h"

namespace orvane {

namespace pw = platform::win;

CWindow::~CWindow() {
    if (window_ && pw::IsWindow(window_)) {
        // Detach first: messages sent during the destruction then find no object and go to
        // DefWindowProc, instead of calling handlers on an object whose derived part is already
        // gone. OnDestroy is therefore not reached on this path and posts no quit message.
        pw::SetUserData(window_, nullptr);
        pw::DestroyWindow(window_);
    }
}

bool CWindow::RegisterAndCreate(void* instance) {
    // Classes cost nothing in this layer: registering is bookkeeping only.
    classRegistered_ = true;
    instance_ = instance;
    pw::WindowDesc d;
    d.title = title_;
    d.x = x_;
    d.y = y_;
    // Only a positive size replaces the description's own default, so both -1 and 0 leave that
    // default in place; x and y are passed on even when they are -1.
    if (width_ > 0) d.clientWidth = width_;
    if (height_ > 0) d.clientHeight = height_;
    // The initial style 0x00CF0000 contains this bit (0x00CF0000 & 0x00040000 = 0x00040000), so a
    // window is resizable unless a derived class clears it.
    d.resizable = (style_ & 0x00040000) != 0;  // sizing frame
    d.parent = parent_;
    // WindowProc already sets window_ on WM_NCCREATE, while this call is still running, so
    // OnCreate can use GetHandle before the call returns.
    window_ = pw::CreateWindow(d, &CWindow::WindowProc, this);
    if (window_ && !parent_) {
        // A window of its own on the desktop shows the program's icon.
        pw::GdiObject icon = pw::LoadIcon(pw::kMainWindowIcon);
        pw::SetWindowIcon(window_, icon);
        pw::DeleteObject(icon);
    }
    return window_ != nullptr;
}

LResult CWindow::WindowProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp) {
    if (msg == pw::WM_NCCREATE) {
        auto* cs = reinterpret_cast<pw::CreateStruct*>(lp);
        auto* self = static_cast<CWindow*>(cs->createParams);
        pw::SetUserData(w, self);
        if (self) self->window_ = w;
        return pw::DefWindowProc(w, msg, wp, lp);
    }
    auto* self = static_cast<CWindow*>(pw::GetUserData(w));
    // Windows can send messages such as WM_GETMINMAXINFO ahead of WM_NCCREATE, and the destructor
    // clears the user data; in both cases there is no object to call.
    if (!self) return pw::DefWindowProc(w, msg, wp, lp);
    // This is the window's last message: dropping the handle keeps the destructor from destroying
    // the window a second time.
    if (msg == pw::WM_NCDESTROY) {
        self->window_ = nullptr;
        return pw::DefWindowProc(w, msg, wp, lp);
    }
    // A wheel message registered at run time has no constant for the switch, so it is renamed here
    // with wp and lp unchanged. The test against 0 keeps message 0 from counting as a wheel turn
    // when none is registered.
    if (self->registeredWheelMessage_ != 0 && msg == self->registeredWheelMessage_) msg = pw::WM_MOUSEWHEEL;
    switch (msg) {
    case pw::WM_CREATE: return self->OnCreate(w, wp, lp);
    case pw::WM_PAINT: return self->OnPaint(w, wp, lp);
    case pw::WM_INITMENU: return self->OnInitMenu(w, wp, lp);
    case pw::WM_ACTIVATE: return self->OnActivate(w, wp, lp);
    case pw::WM_NCHITTEST: return self->OnNcHitTest(w, wp, lp);
    case pw::WM_GETMINMAXINFO: return self->OnGetMinMaxInfo(w, wp, lp);
    case pw::WM_SYSCOMMAND: return self->OnSysCommand(w, wp, lp);
    case pw::WM_KEYDOWN: return self->OnKeyDown(w, wp, lp);
    case pw::WM_KEYUP: return self->OnKeyUp(w, wp, lp);
    case pw::WM_LBUTTONDOWN: return self->OnLButtonDown(w, wp, lp);
    case pw::WM_LBUTTONUP: return self->OnLButtonUp(w, wp, lp);
    case pw::WM_RBUTTONDOWN: return self->OnRButtonDown(w, wp, lp);
    case pw::WM_RBUTTONUP: return self->OnRButtonUp(w, wp, lp);
    case pw::WM_MBUTTONDOWN: return self->OnMButtonDown(w, wp, lp);
    case pw::WM_MBUTTONUP: return self->OnMButtonUp(w, wp, lp);
    case pw::WM_IME_COMPOSITION: return self->OnImeComposition(w, wp, lp);
    case pw::WM_IME_NOTIFY: return self->OnImeNotify(w, wp, lp);
    case pw::WM_IME_STARTCOMPOSITION: return self->OnImeStartComposition(w, wp, lp);
    case pw::WM_IME_ENDCOMPOSITION: return self->OnImeEndComposition(w, wp, lp);
    case pw::WM_CHAR: return self->OnChar(w, wp, lp);
    case pw::WM_SIZE: return self->OnSize(w, wp, lp);
    case pw::WM_SIZING: return self->OnSizing(w, wp, lp);
    case pw::WM_MOVE: return self->OnMove(w, wp, lp);
    case pw::WM_MOVING: return self->OnMoving(w, wp, lp);
    case pw::WM_MOUSEMOVE: return self->OnMouseMove(w, wp, lp);
    case pw::WM_COMMAND: return self->OnCommand(w, wp, lp);
    case pw::WM_DISPLAYCHANGE: return self->OnDisplayChange(w, wp, lp);
    case pw::WM_TIMER: return self->OnTimer(w, wp, lp);
    case pw::WM_MOUSEWHEEL: return self->OnMouseWheel(w, wp, lp);
    case pw::WM_MENUSELECT: return self->OnMenuSelect(w, wp, lp);
    case pw::WM_CLOSE: return self->OnClose(w, wp, lp);
    case pw::WM_DESTROY: return self->OnDestroy(w, wp, lp);
    case MSG_SHUTDOWN: return self->OnShutdownMessage(w, wp, lp);
    case pw::MM_JOY1MOVE: return self->OnJoyMove(w, wp, lp);
    case pw::MM_JOY1BUTTONDOWN: return self->OnJoyButtonDown(w, wp, lp);
    case pw::MM_JOY1BUTTONUP: return self->OnJoyButtonUp(w, wp, lp);
    default: return pw::DefWindowProc(w, msg, wp, lp);
    }
}

// On Windows 0 lets the creation go on, while -1 from an override would abort it.
LResult CWindow::OnCreate(WindowHandle, WParam, LParam) {
    return 0;
}

// Marks the window as painted without drawing. Windows repeats WM_PAINT while an invalid area
// remains, so an override has to validate the window too.
LResult CWindow::OnPaint(WindowHandle w, WParam, LParam) {
    pw::ValidateWindow(w);
    return 0;
}

// Handlers get no message number, so each fallback names its own constant. It must match the case
// in WindowProc that leads here, or the default processing would act on a different message.
LResult CWindow::OnInitMenu(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_INITMENU, wp, lp);
}

LResult CWindow::OnActivate(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_ACTIVATE, wp, lp);
}

LResult CWindow::OnNcHitTest(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_NCHITTEST, wp, lp);
}

LResult CWindow::OnGetMinMaxInfo(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_GETMINMAXINFO, wp, lp);
}

LResult CWindow::OnSysCommand(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_SYSCOMMAND, wp, lp);
}

LResult CWindow::OnKeyDown(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_KEYDOWN, wp, lp);
}

LResult CWindow::OnKeyUp(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_KEYUP, wp, lp);
}

LResult CWindow::OnLButtonDown(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_LBUTTONDOWN, wp, lp);
}

LResult CWindow::OnLButtonUp(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_LBUTTONUP, wp, lp);
}

LResult CWindow::OnRButtonDown(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_RBUTTONDOWN, wp, lp);
}

LResult CWindow::OnRButtonUp(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_RBUTTONUP, wp, lp);
}

LResult CWindow::OnMButtonDown(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_MBUTTONDOWN, wp, lp);
}

LResult CWindow::OnMButtonUp(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_MBUTTONUP, wp, lp);
}

// On Windows the default processing turns finished composition text into character messages, so an
// override that does not call this one must fetch the text itself.
LResult CWindow::OnImeComposition(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_IME_COMPOSITION, wp, lp);
}

LResult CWindow::OnImeNotify(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_IME_NOTIFY, wp, lp);
}

LResult CWindow::OnImeStartComposition(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_IME_STARTCOMPOSITION, wp, lp);
}

LResult CWindow::OnImeEndComposition(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_IME_ENDCOMPOSITION, wp, lp);
}

LResult CWindow::OnChar(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_CHAR, wp, lp);
}

LResult CWindow::OnSize(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_SIZE, wp, lp);
}

LResult CWindow::OnSizing(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_SIZING, wp, lp);
}

LResult CWindow::OnMove(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_MOVE, wp, lp);
}

LResult CWindow::OnMoving(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_MOVING, wp, lp);
}

LResult CWindow::OnMouseMove(WindowHandle, WParam, LParam) {
    return 0;
}

LResult CWindow::OnCommand(WindowHandle, WParam, LParam) {
    return 0;
}

LResult CWindow::OnDisplayChange(WindowHandle, WParam, LParam) {
    return 0;
}

LResult CWindow::OnTimer(WindowHandle, WParam, LParam) {
    return 0;
}

LResult CWindow::OnMouseWheel(WindowHandle, WParam, LParam) {
    return 0;
}

LResult CWindow::OnMenuSelect(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::WM_MENUSELECT, wp, lp);
}

// An override that returns 0 without destroying the window keeps it open.
LResult CWindow::OnClose(WindowHandle w, WParam, LParam) {
    pw::DestroyWindow(w);
    return 0;
}

// Ends the thread's message loop with exit code 0. This holds for a window with a parent as well,
// so a secondary window that should close alone must override it.
LResult CWindow::OnDestroy(WindowHandle, WParam, LParam) {
    pw::PostQuitMessage(0);
    return 0;
}

LResult CWindow::OnShutdownMessage(WindowHandle, WParam, LParam) {
    return 0;
}

LResult CWindow::OnJoyMove(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::MM_JOY1MOVE, wp, lp);
}

LResult CWindow::OnJoyButtonDown(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::MM_JOY1BUTTONDOWN, wp, lp);
}

LResult CWindow::OnJoyButtonUp(WindowHandle w, WParam wp, LParam lp) {
    return pw::DefWindowProc(w, pw::MM_JOY1BUTTONUP, wp, lp);
}

}  // namespace orvane
