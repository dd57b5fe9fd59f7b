/*
 * Declares the object behind a native window and the rectangle it carries. A derived class sets
 * the protected creation fields, overrides the handlers it needs and then calls RegisterAndCreate,
 * which reads those fields once. From then on the window holds the object's address, so the object
 * must stay in place while the window exists. Destroying either one detaches it from the other.
 */
#pragma once
// The window base class: one shared window procedure that turns the messages of
// the slot table into calls of virtual handlers.
#include <string>

#include "platform/window/win.h"
#include "include/window_services.h"

namespace orvane {

using platform::win::LParam;
using platform::win::LResult;
using platform::win::WindowHandle;
using platform::win::WParam;

// The highest value of the Win32 range 0x0400 to 0x7FFF, which is left to a window class for its
// own messages; WM_APP starts at 0x8000.
inline constexpr uint32_t MSG_SHUTDOWN = 0x7FFF;

// The view rectangle (IRect over four 32-bit integers).
class CRect final : public IRect {
public:
    // Values are stored as given: a negative width is neither refused nor clamped, so a caller
    // that needs a positive size must check it.
    void SetX(int v) override { x_ = v; }
    void SetY(int v) override { y_ = v; }
    void SetWidth(int v) override { w_ = v; }
    void SetHeight(int v) override { h_ = v; }
    int GetX() override { return x_; }
    int GetY() override { return y_; }
    int GetWidth() override { return w_; }
    int GetHeight() override { return h_; }

private:
    int32_t x_ = 0, y_ = 0, w_ = 0, h_ = 0;
};

class CWindow {
public:
    CWindow() = default;
    // A copy would hold the same window_, and its destructor would destroy a window whose user
    // data points at the first object.
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;
    // Virtual, so that deleting through a CWindow pointer runs the derived destructor first; the
    // native window goes last, in the base part.
    virtual ~CWindow();

    // Registers the class (again, if registered before) and creates the window.
    bool RegisterAndCreate(void* instance);
    // Null until WM_NCCREATE arrives and again after WM_NCDESTROY.
    WindowHandle GetHandle() const { return window_; }
    CRect& ViewRect() { return viewRect_; }

    // Handler slots, in table order.
    virtual LResult OnCreate(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnPaint(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnInitMenu(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnActivate(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnNcHitTest(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnGetMinMaxInfo(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnSysCommand(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnKeyDown(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnKeyUp(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnLButtonDown(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnLButtonUp(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnRButtonDown(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnRButtonUp(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnMButtonDown(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnMButtonUp(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnImeComposition(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnImeNotify(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnImeStartComposition(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnImeEndComposition(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnChar(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnSize(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnSizing(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnMove(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnMoving(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnMouseMove(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnCommand(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnDisplayChange(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnTimer(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnMouseWheel(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnMenuSelect(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnClose(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnDestroy(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnShutdownMessage(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnJoyMove(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnJoyButtonDown(WindowHandle w, WParam wp, LParam lp);
    virtual LResult OnJoyButtonUp(WindowHandle w, WParam wp, LParam lp);

    // Static because the window layer calls it through a plain function pointer without an object;
    // the object comes from the window's user data.
    static LResult WindowProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp);

protected:
    std::string className_;
    std::string title_;  // CP932
    uint32_t exStyle_ = 0;
    // Of these bits RegisterAndCreate looks at the sizing frame alone.
    uint32_t style_ = 0x00CF0000;  // overlapped window: caption, system menu, sizing frame, boxes
    int x_ = -1, y_ = -1, width_ = -1, height_ = -1;  // -1: the system's choice
    // Null makes a desktop window, which also gets the program's icon.
    WindowHandle parent_ = nullptr;
    void* menu_ = nullptr;
    void* instance_ = nullptr;
    WindowHandle window_ = nullptr;
    bool classRegistered_ = false;
    CRect viewRect_;
    // 0 means that no extra wheel message is registered; otherwise WindowProc treats this number
    // as WM_MOUSEWHEEL.
    uint32_t registeredWheelMessage_ = 0;
};

}  // namespace orvane
