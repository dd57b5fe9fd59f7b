#pragma once
// The debugger window base, built once for the three tools that carry it: the
// source debugger, the variable watch and the log viewer. A window object
// fills in its creation fields (class name, title, styles, place, parent,
// menu), calls Create, and from then on hears every message of its window
// through one shared window procedure that calls one virtual handler per
// message. Every handler has a default that does what the system would have
// done; a derived class overrides only what it serves.
//
// The three copies differ only in small points, which a WindowFlavour states:
// which handlers fall to DefWindowProc by default, whether WM_SETFOCUS is
// dispatched at all, and whether the window carries a rectangle record
// (IWindow::GetRect). Pick one with the per-tool names in flavours.h
// (dpanalysis::CWindow, dpvariable::CWindow, dplogviewer::CWindow).
//
// Dispatch: messages before WM_NCCREATE get DefWindowProc; WM_NCCREATE binds
// the object; the wheel message (when set) is WM_MOUSEWHEEL; the table's
// messages go to their slots; any other message from 0x0400 to 0x7FFE goes to
// OnUserMessage with its number, 0x7FFF to OnPrivateMessage; everything else
// (0x8000 and above included) to DefWindowProc. Main thread only.
#include <cstdint>
#include <string>

#include "include/main_window_services.h"
#include "platform/menu/menu.h"
#include "platform/window/kit.h"

namespace dbgkit {

namespace pw = platform::win;
using HWND = pw::WindowHandle;
using WParam = pw::WParam;
using LParam = pw::LParam;
using LResult = pw::LResult;

// The handler slots, in the order of the base's table.
enum Slot : int {
    kOnCreate, kOnPaint, kOnInitMenu, kOnActivate, kOnNcHitTest, kOnGetMinMaxInfo, kOnSysCommand, kOnKeyDown,
    kOnKeyUp, kOnLButtonDown, kOnLButtonUp, kOnRButtonDown, kOnRButtonUp, kOnMove, kOnMouseMove, kOnNcMouseMove,
    kOnMouseWheel, kOnVScroll, kOnHScroll, kOnLButtonDblClk, kOnNotify, kOnSetFocus, kOnKillFocus, kOnSize,
    kOnCommand, kOnDisplayChange, kOnTimer, kOnClose, kOnDestroy, kOnPrivateMessage, kOnDropFiles, kOnContextMenu,
    kOnUserMessage, kOnDrawItem, kSlotCount
};
constexpr uint64_t SlotBit(Slot s) { return uint64_t(1) << s; }

// Messages the base routes that win.h and kit.h do not name.
enum : uint32_t { WM_DROPFILES = 0x0233, WM_DRAWITEM = 0x002B, WM_NCMOUSEMOVE = 0x00A0 };

struct WindowFlavour {
    // Slots whose default answers DefWindowProc with the slot's own message
    // (the others answer as the base's table says: 0, or paint, close, destroy).
    uint64_t defWindowProcSlots;
    // False: WM_SETFOCUS is not dispatched and reaches DefWindowProc.
    bool dispatchSetFocus;
    // True: the window carries its rectangle record (GetRect answers it).
    bool hasRect;
};

// The rectangle record a window keeps for IWindow::GetRect.
class CRect final : public IRect {
public:
    void SetX(int v) override { x = v; }
    void SetY(int v) override { y = v; }
    void SetWidth(int v) override { width = v; }
    void SetHeight(int v) override { height = v; }
    int GetX() override { return x; }
    int GetY() override { return y; }
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    int x = 0, y = 0, width = 0, height = 0;
};

class CWindow : public IWindow {
public:
    explicit CWindow(const WindowFlavour& flavour);
    // Frees the fields only: the owner destroys the window and its class.
    virtual ~CWindow();
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // Registers the class (unregistering an earlier registration of this
    // object first; a failed registration is not examined, so a class of the
    // same name already there serves) and creates the window with the object
    // as creation parameter. False when no window was made.
    bool Create(void* instance);
    // The one window procedure of every class registered through the base.
    static LResult WindowProc(HWND w, uint32_t msg, WParam wp, LParam lp);

    // IWindow: the window (null before creation) and the rectangle record
    // (null for a flavour without one).
    void* GetHandle() override { return window; }
    IRect* GetRect() override { return flavour_.hasRect ? &rect : nullptr; }
    HWND Handle() const { return window; }
    const WindowFlavour& Flavour() const { return flavour_; }

    // Sizes the window so that its client area is the rectangle record's
    // width and height, up to three tries; negative screen coordinates are
    // raised to 0. Nothing before creation.
    void FitClientSize();

    // The message handlers (the base's table); each answers what WindowProc returns.
    virtual LResult OnCreate(HWND w, WParam wp, LParam lp);
    virtual LResult OnPaint(HWND w, WParam wp, LParam lp);
    virtual LResult OnInitMenu(HWND w, WParam wp, LParam lp) { return Default(kOnInitMenu, w, wp, lp); }
    virtual LResult OnActivate(HWND w, WParam wp, LParam lp) { return Default(kOnActivate, w, wp, lp); }
    virtual LResult OnNcHitTest(HWND w, WParam wp, LParam lp) { return Default(kOnNcHitTest, w, wp, lp); }
    virtual LResult OnGetMinMaxInfo(HWND w, WParam wp, LParam lp) { return Default(kOnGetMinMaxInfo, w, wp, lp); }
    virtual LResult OnSysCommand(HWND w, WParam wp, LParam lp) { return Default(kOnSysCommand, w, wp, lp); }
    virtual LResult OnKeyDown(HWND w, WParam wp, LParam lp) { return Default(kOnKeyDown, w, wp, lp); }
    virtual LResult OnKeyUp(HWND w, WParam wp, LParam lp) { return Default(kOnKeyUp, w, wp, lp); }
    virtual LResult OnLButtonDown(HWND w, WParam wp, LParam lp) { return Default(kOnLButtonDown, w, wp, lp); }
    virtual LResult OnLButtonUp(HWND w, WParam wp, LParam lp) { return Default(kOnLButtonUp, w, wp, lp); }
    virtual LResult OnRButtonDown(HWND w, WParam wp, LParam lp) { return Default(kOnRButtonDown, w, wp, lp); }
    virtual LResult OnRButtonUp(HWND w, WParam wp, LParam lp) { return Default(kOnRButtonUp, w, wp, lp); }
    virtual LResult OnMove(HWND w, WParam wp, LParam lp) { return Default(kOnMove, w, wp, lp); }
    virtual LResult OnMouseMove(HWND w, WParam wp, LParam lp) { return Default(kOnMouseMove, w, wp, lp); }
    virtual LResult OnNcMouseMove(HWND w, WParam wp, LParam lp) { return Default(kOnNcMouseMove, w, wp, lp); }
    virtual LResult OnMouseWheel(HWND w, WParam wp, LParam lp) { return Default(kOnMouseWheel, w, wp, lp); }
    virtual LResult OnVScroll(HWND w, WParam wp, LParam lp) { return Default(kOnVScroll, w, wp, lp); }
    virtual LResult OnHScroll(HWND w, WParam wp, LParam lp) { return Default(kOnHScroll, w, wp, lp); }
    virtual LResult OnLButtonDblClk(HWND w, WParam wp, LParam lp) { return Default(kOnLButtonDblClk, w, wp, lp); }
    virtual LResult OnNotify(HWND w, WParam wp, LParam lp) { return Default(kOnNotify, w, wp, lp); }
    virtual LResult OnSetFocus(HWND w, WParam wp, LParam lp) { return Default(kOnSetFocus, w, wp, lp); }
    virtual LResult OnKillFocus(HWND w, WParam wp, LParam lp) { return Default(kOnKillFocus, w, wp, lp); }
    virtual LResult OnSize(HWND w, WParam wp, LParam lp) { return Default(kOnSize, w, wp, lp); }
    virtual LResult OnCommand(HWND w, WParam wp, LParam lp) { return Default(kOnCommand, w, wp, lp); }
    virtual LResult OnDisplayChange(HWND w, WParam wp, LParam lp) { return Default(kOnDisplayChange, w, wp, lp); }
    virtual LResult OnTimer(HWND w, WParam wp, LParam lp) { return Default(kOnTimer, w, wp, lp); }
    virtual LResult OnClose(HWND w, WParam wp, LParam lp);
    virtual LResult OnDestroy(HWND w, WParam wp, LParam lp);
    virtual LResult OnPrivateMessage(HWND w, WParam wp, LParam lp) { return Default(kOnPrivateMessage, w, wp, lp); }
    virtual LResult OnDropFiles(HWND w, WParam wp, LParam lp) { return Default(kOnDropFiles, w, wp, lp); }
    virtual LResult OnContextMenu(HWND w, WParam wp, LParam lp) { return Default(kOnContextMenu, w, wp, lp); }
    virtual LResult OnUserMessage(HWND w, uint32_t msg, WParam wp, LParam lp) {
        return pw::DefWindowProc(w, msg, wp, lp);
    }
    virtual LResult OnDrawItem(HWND w, WParam wp, LParam lp) { return Default(kOnDrawItem, w, wp, lp); }

    // The message a slot serves (WM_USER for OnUserMessage).
    static uint32_t MessageOf(Slot s);

    // Creation fields, filled by the derived class before Create.
    std::string className;
    std::string title;
    uint32_t classStyle = 0x3;  // CS_HREDRAW | CS_VREDRAW
    uint32_t cursor = pw::IDC_ARROW;
    uint32_t background = 0;    // kit.h's class background: 0 none
    int icon = 0;               // the plug-in's icon resource, 0 none
    uint32_t exStyle = 0;
    uint32_t style = pw::WS_OVERLAPPEDWINDOW;
    int x = pw::CW_USEDEFAULT, y = pw::CW_USEDEFAULT, width = pw::CW_USEDEFAULT, height = pw::CW_USEDEFAULT;
    HWND parent = nullptr;
    // The menu bar of a top-level window (attached after creation), or, for a
    // child, its control number.
    platform::menu::MenuHandle menu = nullptr;
    uintptr_t controlId = 0;
    void* instance = nullptr;
    HWND window = nullptr;
    bool classRegistered = false;
    // A registered message handled as WM_MOUSEWHEEL; 0 none.
    uint32_t wheelMessage = 0;
    CRect rect;

protected:
    // The slot's default: DefWindowProc with its message when the flavour says
    // so, else 0.
    LResult Default(Slot s, HWND w, WParam wp, LParam lp);

private:
    LResult Dispatch(HWND w, uint32_t msg, WParam wp, LParam lp);
    const WindowFlavour& flavour_;
};

// CS_ class styles the kit uses.
enum : uint32_t { CS_VREDRAW = 0x1, CS_HREDRAW = 0x2, CS_DBLCLKS = 0x8 };

}  // namespace dbgkit
