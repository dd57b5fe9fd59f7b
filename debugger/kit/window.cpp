#include "debugger/kit/window.h"

#include <algorithm>

#include "platform/window/gdi.h"

namespace dbgkit {

namespace {
constexpr uint32_t kMessageOf[kSlotCount] = {
    pw::WM_CREATE, pw::WM_PAINT, pw::WM_INITMENU, pw::WM_ACTIVATE, pw::WM_NCHITTEST, pw::WM_GETMINMAXINFO,
    pw::WM_SYSCOMMAND, pw::WM_KEYDOWN, pw::WM_KEYUP, pw::WM_LBUTTONDOWN, pw::WM_LBUTTONUP, pw::WM_RBUTTONDOWN,
    pw::WM_RBUTTONUP, pw::WM_MOVE, pw::WM_MOUSEMOVE, WM_NCMOUSEMOVE, pw::WM_MOUSEWHEEL, pw::WM_VSCROLL,
    pw::WM_HSCROLL, pw::WM_LBUTTONDBLCLK, pw::WM_NOTIFY, pw::WM_SETFOCUS, pw::WM_KILLFOCUS, pw::WM_SIZE,
    pw::WM_COMMAND, pw::WM_DISPLAYCHANGE, pw::WM_TIMER, pw::WM_CLOSE, pw::WM_DESTROY, pw::kPrivateMessage7FFF,
    WM_DROPFILES, pw::WM_CONTEXTMENU, pw::WM_USER, WM_DRAWITEM,
};
}  // namespace

CWindow::CWindow(const WindowFlavour& flavour) : flavour_(flavour) {}

CWindow::~CWindow() = default;

uint32_t CWindow::MessageOf(Slot s) { return s >= 0 && s < kSlotCount ? kMessageOf[s] : 0; }

LResult CWindow::Default(Slot s, HWND w, WParam wp, LParam lp) {
    if (flavour_.defWindowProcSlots & SlotBit(s)) return pw::DefWindowProc(w, kMessageOf[s], wp, lp);
    return 0;
}

LResult CWindow::OnCreate(HWND, WParam, LParam) { return 0; }

LResult CWindow::OnPaint(HWND w, WParam, LParam) {
    pw::PaintStruct ps;
    pw::BeginPaint(w, &ps);
    pw::EndPaint(w, &ps);
    return 0;
}

LResult CWindow::OnClose(HWND w, WParam, LParam) {
    pw::DestroyWindow(w);
    return 0;
}

LResult CWindow::OnDestroy(HWND, WParam, LParam) {
    pw::PostQuitMessage(0);
    return 0;
}

bool CWindow::Create(void* inst) {
    if (classRegistered) {
        pw::UnregisterClass(className);
        classRegistered = false;
    }
    instance = inst;
    pw::WindowClass c;
    c.name = className;
    c.proc = &CWindow::WindowProc;
    c.cursor = cursor;
    c.background = background;
    c.style = classStyle;
    pw::RegisterClass(c);  // a class of that name already there serves
    classRegistered = true;
    const bool child = (style & pw::WS_CHILD) != 0;
    HWND w = pw::CreateWindowEx(exStyle, className, title, style, x, y, width, height, parent,
                                child ? controlId : 0, this);
    if (!w) return false;
    window = w;
    if (!child && menu) platform::menu::SetMenu(w, menu);
    return true;
}

void CWindow::FitClientSize() {
    if (!pw::IsWindow(window)) return;
    for (int i = 0; i < 3; ++i) {
        pw::Rect wr, cr;
        if (!pw::GetWindowRect(window, wr) || !pw::GetClientRect(window, cr)) return;
        if (cr.Width() == rect.width && cr.Height() == rect.height) return;
        pw::MoveWindow(window, std::max(0, wr.left), std::max(0, wr.top),
                       rect.width + wr.Width() - cr.Width(), rect.height + wr.Height() - cr.Height(), true);
    }
}

LResult CWindow::WindowProc(HWND w, uint32_t msg, WParam wp, LParam lp) {
    auto* self = static_cast<CWindow*>(pw::GetUserData(w));
    if (msg == pw::WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const pw::CreateStruct*>(lp);
        if (cs) pw::SetUserData(w, cs->createParams);
        return pw::DefWindowProc(w, msg, wp, lp);
    }
    if (!self) return pw::DefWindowProc(w, msg, wp, lp);
    return self->Dispatch(w, msg, wp, lp);
}

LResult CWindow::Dispatch(HWND w, uint32_t msg, WParam wp, LParam lp) {
    if (wheelMessage != 0 && msg == wheelMessage) return OnMouseWheel(w, wp, lp);
    switch (msg) {
    case pw::WM_CREATE: return OnCreate(w, wp, lp);
    case pw::WM_PAINT: return OnPaint(w, wp, lp);
    case pw::WM_INITMENU: return OnInitMenu(w, wp, lp);
    case pw::WM_ACTIVATE: return OnActivate(w, wp, lp);
    case pw::WM_NCHITTEST: return OnNcHitTest(w, wp, lp);
    case pw::WM_GETMINMAXINFO: return OnGetMinMaxInfo(w, wp, lp);
    case pw::WM_SYSCOMMAND: return OnSysCommand(w, wp, lp);
    case pw::WM_KEYDOWN: return OnKeyDown(w, wp, lp);
    case pw::WM_KEYUP: return OnKeyUp(w, wp, lp);
    case pw::WM_LBUTTONDOWN: return OnLButtonDown(w, wp, lp);
    case pw::WM_LBUTTONUP: return OnLButtonUp(w, wp, lp);
    case pw::WM_RBUTTONDOWN: return OnRButtonDown(w, wp, lp);
    case pw::WM_RBUTTONUP: return OnRButtonUp(w, wp, lp);
    case pw::WM_MOVE: return OnMove(w, wp, lp);
    case pw::WM_MOUSEMOVE: return OnMouseMove(w, wp, lp);
    case WM_NCMOUSEMOVE: return OnNcMouseMove(w, wp, lp);
    case pw::WM_MOUSEWHEEL: return OnMouseWheel(w, wp, lp);
    case pw::WM_VSCROLL: return OnVScroll(w, wp, lp);
    case pw::WM_HSCROLL: return OnHScroll(w, wp, lp);
    case pw::WM_LBUTTONDBLCLK: return OnLButtonDblClk(w, wp, lp);
    case pw::WM_NOTIFY: return OnNotify(w, wp, lp);
    case pw::WM_SETFOCUS:
        if (!flavour_.dispatchSetFocus) return pw::DefWindowProc(w, msg, wp, lp);
        return OnSetFocus(w, wp, lp);
    case pw::WM_KILLFOCUS: return OnKillFocus(w, wp, lp);
    case pw::WM_SIZE: return OnSize(w, wp, lp);
    case pw::WM_COMMAND: return OnCommand(w, wp, lp);
    case pw::WM_DISPLAYCHANGE: return OnDisplayChange(w, wp, lp);
    case pw::WM_TIMER: return OnTimer(w, wp, lp);
    case pw::WM_CLOSE: return OnClose(w, wp, lp);
    case pw::WM_DESTROY: return OnDestroy(w, wp, lp);
    case pw::kPrivateMessage7FFF: return OnPrivateMessage(w, wp, lp);
    case WM_DROPFILES: return OnDropFiles(w, wp, lp);
    case pw::WM_CONTEXTMENU: return OnContextMenu(w, wp, lp);
    case WM_DRAWITEM: return OnDrawItem(w, wp, lp);
    default: break;
    }
    if (msg >= pw::kFirstPrivateMessage && msg <= pw::kLastPrivateMessage) return OnUserMessage(w, msg, wp, lp);
    return pw::DefWindowProc(w, msg, wp, lp);
}

}  // namespace dbgkit
