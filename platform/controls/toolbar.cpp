// The toolbar (pictures from a strip bitmap, flat buttons, check buttons
// whose state the program polls) and its tool-tips.
#include <algorithm>
#include <vector>

#include "platform/controls/controls_internal.h"

namespace platform::win::controls {
namespace {

// Runs a button bar docked across the top of its parent, with tool-tips, and creates toolbars and
// status bars. Mouse messages move two indexes, hot for the button under the pointer and down for
// the one being clicked, and Paint derives the look from these and each button's state bits. A
// click ends as WM_COMMAND to the parent. Resting on a button starts a timer that leads to
// ShowTip, whose window is drawn by TooltipProc.
constexpr uintptr_t kTipTimer = 0x7B01;
constexpr int kSepWidth = 8;

struct Toolbar {
    std::vector<TbButton> buttons;
    // Made by TB_SETSTRIP and deleted with this struct, so the caller's bitmap is never held.
    GdiObject strip = nullptr;  // owned copy
    int cx = 16, cy = 15;
    // Indexes into buttons, -1 for none.
    int hot = -1, down = -1;
    // Created on first need and then reused. It belongs to the top-level window, so it may vanish
    // before the toolbar does; check it with LiveRec before use.
    WindowRec* tip = nullptr;
    std::string shownTip;
    ~Toolbar() {
        if (strip) DeleteObject(strip);
    }
};

int ButtonW(const Toolbar& t) { return t.cx + 7; }
int ButtonH(const Toolbar& t) { return t.cy + 7; }
// The default 16 by 15 picture gives a 23 by 22 button and a bar 26 high, with 2 pixels above and
// below.
int BarHeight(const Toolbar& t) { return ButtonH(t) + 4; }

// Positions are not stored but added up from the left, so hiding a button closes the gap. With
// button, separator, button, the third starts at 2 + 23 + 8 = 33. The index must be in range; a
// hidden button still gets the place it would have.
Rect ButtonRect(const Toolbar& t, size_t i) {
    int x = 2;
    for (size_t k = 0; k < i; ++k) {
        if (t.buttons[k].state & TBSTATE_HIDDEN) continue;
        x += t.buttons[k].style & TBSTYLE_SEP ? kSepWidth : ButtonW(t);
    }
    const int w = t.buttons[i].style & TBSTYLE_SEP ? kSepWidth : ButtonW(t);
    return {x, 2, x + w, 2 + ButtonH(t)};
}

int HitButton(const Toolbar& t, Point p) {
    for (size_t i = 0; i < t.buttons.size(); ++i) {
        const TbButton& b = t.buttons[i];
        // Disabled buttons do count as hits, so they can show their tips; WM_LBUTTONDOWN turns
        // them away itself.
        if ((b.state & TBSTATE_HIDDEN) || (b.style & TBSTYLE_SEP)) continue;
        if (Contains(ButtonRect(t, i), p)) return static_cast<int>(i);
    }
    return -1;
}

// Finds the first button with the command. Separators are passed over, so one that carries the
// same number cannot hide the real button.
int IndexOf(const Toolbar& t, WParam command) {
    for (size_t i = 0; i < t.buttons.size(); ++i)
        if (static_cast<WParam>(t.buttons[i].command) == command && !(t.buttons[i].style & TBSTYLE_SEP))
            return static_cast<int>(i);
    return -1;
}

void Dock(WindowRec* w, const Toolbar& t) {
    if (w->parent) MoveWindow(w, 0, 0, w->parent->width, BarHeight(t), true);
}

// Also stops a pending timer, so a tip that was due does not appear after the pointer has moved
// on.
void HideTip(WindowRec* w, Toolbar& t) {
    KillTimer(w, kTipTimer);
    t.shownTip.clear();
    if (t.tip && LiveRec(t.tip)) ShowWindow(t.tip, SW_HIDE);
}

void ShowTip(WindowRec* w, Toolbar& t) {
    if (t.hot < 0 || t.hot >= static_cast<int>(t.buttons.size()) || t.buttons[t.hot].tip.empty()) return;
    WindowRec* top = TopOf(w);
    if (!t.tip || !LiveRec(t.tip)) {
        // A child of the top-level window rather than of the toolbar, which would clip it to the
        // bar.
        t.tip = CreateWindowEx(WS_EX_TRANSPARENT, kTooltipClass, "", WS_CHILD, 0, 0, 10, 10, top, 0, nullptr);
        if (!t.tip) return;
    }
    const std::string& text = t.buttons[t.hot].tip;
    const Rect br = ButtonRect(t, static_cast<size_t>(t.hot));
    const Point at = MapPoint(w, top, {br.left, br.bottom + 2});
    // The 8 extra pixels give 4 on each side, matching the left inset in TooltipProc.
    const int width = TextWidth(ControlFont(), text) + 8;
    // Kept inside the window: in one 300 wide, an 80-pixel tip starts at 220 at most. The inner
    // max keeps the range valid when the tip is wider than the window, which then puts it at 0.
    const int x = std::clamp(at.x, 0, std::max(0, top->width - width));
    SetWindowText(t.tip, text);
    SetWindowPos(t.tip, HWND_TOP, x, at.y, width, 18, 0);
    ShowWindow(t.tip, SW_SHOW);
    t.shownTip = text;
}

void Paint(WindowRec* w, Toolbar& t) {
    Painter p(w);
    if (!p.dc) return;
    FillRect(p.dc, p.Client(), SysBrush(COLOR_BTNFACE));
    for (size_t i = 0; i < t.buttons.size(); ++i) {
        const TbButton& b = t.buttons[i];
        if (b.state & TBSTATE_HIDDEN) continue;
        const Rect r = ButtonRect(t, i);
        if (b.style & TBSTYLE_SEP) {
            const int x = (r.left + r.right) / 2;
            // A dark line beside a light one reads as a groove.
            FillRect(p.dc, {x - 1, r.top + 2, x, r.bottom - 2}, SysBrush(COLOR_BTNSHADOW));
            FillRect(p.dc, {x, r.top + 2, x + 1, r.bottom - 2}, SysBrush(COLOR_BTNHIGHLIGHT));
            continue;
        }
        const bool enabled = (b.state & TBSTATE_ENABLED) && EnabledChain(w);
        const bool checked = (b.state & TBSTATE_CHECKED) != 0;
        // A held button looks pressed only while the pointer is over it, so dragging off shows
        // that letting go will do nothing.
        const bool pressed = (b.state & TBSTATE_PRESSED) || (t.down == static_cast<int>(i) && t.hot == t.down);
        if (checked) FillRect(p.dc, r, SysBrush(COLOR_3DLIGHT));
        if (enabled && (pressed || checked)) DrawEdge3d(p.dc, r, true);
        else if (enabled && t.hot == static_cast<int>(i)) DrawEdge3d(p.dc, r, false);
        // The picture shifts one pixel down and right along with the sunken edge.
        const int off = pressed || checked ? 1 : 0;
        if (t.strip) {
            const int x = r.left + (r.Width() - t.cx) / 2 + off, y = r.top + (r.Height() - t.cy) / 2 + off;
            // Magenta is the strips' transparent colour.
            DrawBitmapPart(p.dc, x, y, t.strip, b.bitmap * t.cx, 0, t.cx, t.cy, Rgb(255, 0, 255));
            if (!enabled) {
                // Greyed: every other pixel washed to the face colour.
                for (int yy = 0; yy < t.cy; ++yy)
                    for (int xx = (yy & 1); xx < t.cx; xx += 2) SetPixel(p.dc, x + xx, y + yy, GetSysColor(COLOR_BTNFACE));
            }
        }
    }
}

}  // namespace

LResult ToolbarProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp) {
    Toolbar& t = State<Toolbar>(w);
    switch (msg) {
    case WM_CREATE: Dock(w, t); return 0;
    case WM_SIZE:
        // Docking changes the size and so brings another WM_SIZE; the width test ends that loop
        // once the bar is as wide as its parent.
        if (w->parent && w->rect.Width() != w->parent->width) Dock(w, t);
        return 0;
    case TB_AUTOSIZE: Dock(w, t); return 0;
    case WM_PAINT: Paint(w, t); return 0;
    case WM_ERASEBKGND: return 1;
    case TB_SETSTRIP: {
        GdiObject src = reinterpret_cast<GdiObject>(lp);
        BitmapInfo bi;
        if (!GetBitmapInfo(src, &bi)) return 0;
        const int cx = static_cast<int>(LoWord(wp)), cy = static_cast<int>(HiWord(wp));
        if (cx <= 0 || cy <= 0 || cx > 256 || cy > 256) return 0;
        // A copy the toolbar keeps, top-down, so the caller may delete its own.
        std::vector<uint8_t> rows(static_cast<size_t>(bi.pitch) * bi.height);
        for (int y = 0; y < bi.height; ++y)
            std::copy_n(bi.bits + static_cast<ptrdiff_t>(bi.topDown ? y : bi.height - 1 - y) * bi.pitch, bi.pitch,
                        rows.data() + static_cast<size_t>(y) * bi.pitch);
        GdiObject copy = CreateBitmapFromPixels(bi.width, bi.height, bi.bitCount, rows.data(), bi.pitch);
        if (!copy) return 0;
        // The old strip goes only once the copy exists, so a failed call leaves the bar as it was.
        if (t.strip) DeleteObject(t.strip);
        t.strip = copy;
        t.cx = cx;
        t.cy = cy;
        // A new picture height changes the bar's height.
        Dock(w, t);
        InvalidateRect(w, nullptr, true);
        return 1;
    }
    case TB_ADDBUTTONS: {
        const auto* b = reinterpret_cast<const TbButton*>(lp);
        if (!b || wp > 1024) return 0;
        // The buttons are copied, so the caller's array need not outlive the call.
        t.buttons.insert(t.buttons.end(), b, b + wp);
        InvalidateRect(w, nullptr, true);
        return 1;
    }
    case TB_BUTTONCOUNT: return static_cast<LResult>(t.buttons.size());
    case TB_GETITEMRECT: {
        auto* out = reinterpret_cast<Rect*>(lp);
        if (!out || wp >= t.buttons.size()) return 0;
        *out = ButtonRect(t, wp);
        return 1;
    }
    case TB_ENABLEBUTTON:
    case TB_CHECKBUTTON:
    case TB_PRESSBUTTON: {
        const int i = IndexOf(t, wp);
        if (i < 0) return 0;
        const uint8_t flag = msg == TB_ENABLEBUTTON ? TBSTATE_ENABLED : msg == TB_CHECKBUTTON ? TBSTATE_CHECKED : TBSTATE_PRESSED;
        uint8_t& s = t.buttons[i].state;
        // The low word of lp sets the flag when non-zero and clears it otherwise; the other state
        // bits keep their values.
        s = LoWord(static_cast<uintptr_t>(lp)) ? (s | flag) : (s & ~flag);
        InvalidateRect(w, nullptr, false);
        return 1;
    }
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED: {
        const int i = IndexOf(t, wp);
        if (i < 0) return 0;
        return (t.buttons[i].state & (msg == TB_ISBUTTONENABLED ? TBSTATE_ENABLED : TBSTATE_CHECKED)) ? 1 : 0;
    }
    case TB_ISBUTTONPRESSED: {
        const int i = IndexOf(t, wp);
        if (i < 0) return 0;
        // Counts a press set by the program as well as one by the mouse, the same test Paint uses.
        return (t.buttons[i].state & TBSTATE_PRESSED) || (t.down == i && t.hot == t.down) ? 1 : 0;
    }
    case TB_GETSTATE: {
        const int i = IndexOf(t, wp);
        // -1 marks an unknown command, because 0 is a possible state.
        return i < 0 ? -1 : t.buttons[i].state;
    }
    case TB_SETSTATE: {
        const int i = IndexOf(t, wp);
        if (i < 0) return 0;
        // Replaces the whole state, so bits left out, TBSTATE_ENABLED among them, are cleared.
        t.buttons[i].state = static_cast<uint8_t>(LoWord(static_cast<uintptr_t>(lp)));
        InvalidateRect(w, nullptr, false);
        return 1;
    }
    case TB_GETSHOWNTIP: {
        if (auto* out = reinterpret_cast<std::string*>(lp)) *out = t.shownTip;
        return t.shownTip.empty() ? 0 : 1;
    }
    case WM_MOUSEMOVE: {
        const int hit = HitButton(t, PointOf(lp));
        // Moves within the same button change nothing, so they neither restart the tip's delay nor
        // hide a tip already shown.
        if (hit != t.hot) {
            HideTip(w, t);
            t.hot = hit;
            InvalidateRect(w, nullptr, false);
            if (hit >= 0 && !t.buttons[hit].tip.empty()) SetTimer(w, kTipTimer, kTooltipDelayMs);
        }
        return 0;
    }
    case WM_MOUSELEAVE:
        // During a click the capture still brings mouse moves, and these keep hot up to date.
        if (t.down < 0) {
            HideTip(w, t);
            t.hot = -1;
            InvalidateRect(w, nullptr, false);
        }
        return 0;
    case WM_TIMER:
        if (wp == kTipTimer) {
            // The timer would repeat; stopping it makes the tip appear once per visit.
            KillTimer(w, kTipTimer);
            ShowTip(w, t);
            return 0;
        }
        return DefWindowProc(w, msg, wp, lp);
    case WM_LBUTTONDOWN: {
        HideTip(w, t);
        const int hit = HitButton(t, PointOf(lp));
        if (hit < 0 || !(t.buttons[hit].state & TBSTATE_ENABLED)) return 0;
        t.down = t.hot = hit;
        SetCapture(w);
        InvalidateRect(w, nullptr, false);
        return 0;
    }
    case WM_LBUTTONUP: {
        if (t.down < 0) return 0;
        const int down = t.down;
        // The press ends whatever follows. Letting go anywhere but on the same button cancels the
        // click.
        t.down = -1;
        ReleaseCapture();
        InvalidateRect(w, nullptr, false);
        if (HitButton(t, PointOf(lp)) != down) return 0;
        TbButton& b = t.buttons[down];
        // Toggled before the command goes out, so a parent that asks for the check state in its
        // handler gets the new one.
        if (b.style & TBSTYLE_CHECK) b.state ^= TBSTATE_CHECKED;
        // Kept last because the handler may destroy the toolbar; nothing after it touches t or b.
        if (w->parent) SendMessage(w->parent, WM_COMMAND, MakeWParam(static_cast<uint32_t>(b.command), BN_CLICKED),
                                   reinterpret_cast<LParam>(w));
        return 0;
    }
    case WM_DESTROY:
        // The tip is not the toolbar's child, so it would otherwise stay behind.
        if (t.tip && LiveRec(t.tip)) DestroyWindow(t.tip);
        t.tip = nullptr;
        return 0;
    default: return DefWindowProc(w, msg, wp, lp);
    }
}

}  // namespace platform::win::controls

namespace platform::win {

WindowHandle CreateStatusWindow(uint32_t style, std::string_view text, WindowHandle parent, uintptr_t id) {
    WindowHandle s = CreateWindowEx(0, kStatusClass, "", style | WS_CHILD, 0, 0, 0, 0, parent, id, nullptr);
    // Passes the address of the string_view itself, not of its characters; that works because
    // SendMessage returns only after the message is handled.
    if (s) SendMessage(s, SB_SETTEXTA, 0, reinterpret_cast<LParam>(&text));
    return s;
}

// Creates the bar, then sets the strip, then adds the buttons. With no strip, cx and cy are
// ignored and the default picture size stays. An unusable strip or picture size destroys the new
// window and returns null.
WindowHandle CreateToolbarEx(WindowHandle parent, uint32_t style, uintptr_t id, GdiObject strip, int cx, int cy,
                             const TbButton* buttons, int count) {
    if (count < 0 || (count > 0 && !buttons)) return nullptr;
    WindowHandle t = CreateWindowEx(0, kToolbarClass, "", style | WS_CHILD, 0, 0, 0, 0, parent, id, nullptr);
    if (!t) return nullptr;
    if (strip && !SendMessage(t, TB_SETSTRIP, MakeWParam(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy)),
                              reinterpret_cast<LParam>(strip))) {
        DestroyWindow(t);
        return nullptr;
    }
    // With a count of 0 and no array this adds nothing, and the empty bar is still returned.
    SendMessage(t, TB_ADDBUTTONS, static_cast<WParam>(count), reinterpret_cast<LParam>(buttons));
    return t;
}

}  // namespace platform::win

namespace platform::win::controls {

LResult TooltipProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp) {
    if (msg == WM_PAINT) {
        Painter p(w);
        if (!p.dc) return 0;
        const Rect r = p.Client();
        FillRect(p.dc, r, SysBrush(COLOR_INFOBK));
        FrameRect(p.dc, r, SysBrush(COLOR_INFOTEXT));
        SetTextColor(p.dc, GetSysColor(COLOR_INFOTEXT));
        DrawText(p.dc, w->title, {4, 0, r.right, r.bottom}, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    // Reports that the pointer is over no part of the tip, so it does not offer itself as a mouse
    // target above the controls it covers.
    if (msg == WM_NCHITTEST) return HTNOWHERE;
    return DefWindowProc(w, msg, wp, lp);
}

}  // namespace platform::win::controls
