// The standard control classes, registered on the kit's first use, and what they share.
#include "platform/controls/controls_internal.h"

namespace platform::win {

namespace controls {

// The defaults for cursor and style stand in controls_internal.h: a caller that leaves them out
// gets the arrow and no class style.
void RegisterOne(const char* name, WndProc proc, uint32_t cursor, uint32_t style) {
    WindowClass c;
    c.name = name;
    c.proc = proc;
    c.cursor = cursor;
    c.style = style;
    RegisterClass(c);
}

}  // namespace controls

void RegisterStandardClasses() {
    using namespace controls;
    RegisterOne(kButtonClass, &ButtonProc);
    RegisterOne(kStaticClass, &StaticProc);
    RegisterOne(kEditClass, &EditProc, IDC_IBEAM);
    RegisterOne(kComboBoxClass, &ComboProc);
    RegisterOne(kComboListClass, &ComboListProc);
    RegisterOne(kProgressClass, &ProgressProc);
    RegisterOne(kStatusClass, &StatusProc);
    RegisterOne(kToolbarClass, &ToolbarProc);
    RegisterOne(kTooltipClass, &TooltipProc);
    // In Windows, a class without CS_DBLCLKS gets a second quick press as another plain press, not
    // as a double click.
    RegisterOne(kTreeViewClass, &TreeProc, IDC_ARROW, CS_DBLCLKS);
}

// A null answer means that nothing was changed. The caller keeps the old procedure and hands it to
// CallWindowProc for what it does not handle itself.
WndProc SetWindowProc(WindowHandle w, WndProc proc) {
    WindowRec* r = LiveRec(w);
    if (!r || !proc) return nullptr;
    WndProc old = r->proc;
    r->proc = proc;
    return old;
}

// Calls proc directly, not the window's current procedure, so a subclass can pass a message on
// without entering itself again.
LResult CallWindowProc(WndProc proc, WindowHandle w, uint32_t msg, WParam wp, LParam lp) {
    if (!proc || !LiveRec(w)) return 0;
    return proc(w, msg, wp, lp);
}

GdiObject ControlFont() { return GetStockObject(DEFAULT_GUI_FONT); }

}  // namespace platform::win
