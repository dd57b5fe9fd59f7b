// Push buttons, check boxes, radio buttons, group boxes and statics.
#include <algorithm>

#include "platform/controls/controls_internal.h"

namespace platform::win::controls {
namespace {

struct Button {
    int check = BST_UNCHECKED;
    bool pressed = false;  // the mouse is down on it
    // True from the press until the release, while pressed goes on and off as the pointer leaves
    // and returns.
    bool tracking = false;
};

uint32_t Type(const WindowRec* w) { return w->style & BS_TYPEMASK; }

// The byte offset in the shown text of the letter a single '&' marks; npos without one.
size_t MnemonicAt(std::string_view text) {
    // Counts bytes of the text left after the marks are dropped: two double-byte letters followed
    // by "(&S)" give 5, the place of S.
    size_t shown = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsDoubleByteAt(text, i)) {
            shown += 2;
            ++i;
        } else if (text[i] == '&' && i + 1 < text.size()) {
            // "&&" stands for one visible '&' and marks nothing; a mark before a double-byte
            // letter gets no underline.
            if (text[i + 1] != '&') return IsDoubleByteAt(text, i + 1) ? std::string_view::npos : shown;
            ++shown;
            ++i;
        } else {
            ++shown;
        }
    }
    return std::string_view::npos;
}

// A label as the dialogs show it: the '&' gone and its letter underlined.
void DrawLabel(Dc dc, std::string_view label, const Rect& r, uint32_t format) {
    const std::string shown = StripMnemonic(label);
    DrawText(dc, shown, r, format);
    const size_t at = MnemonicAt(label);
    if (at == std::string_view::npos || at >= shown.size()) return;
    Size all, before, letter;
    GetTextExtentPoint32(dc, shown, &all);
    GetTextExtentPoint32(dc, std::string_view(shown).substr(0, at), &before);
    GetTextExtentPoint32(dc, std::string_view(shown).substr(at, 1), &letter);
    TextMetrics tm;
    GetTextMetrics(dc, &tm);
    // Repeats the placing that the format asks of DrawText, so that the line lands under the drawn
    // letter.
    int x = r.left, y = r.top;
    if (format & DT_CENTER) x = r.left + (r.Width() - all.cx) / 2;
    else if (format & DT_RIGHT) x = r.right - all.cx;
    if (format & DT_VCENTER) y = r.top + (r.Height() - all.cy) / 2;
    // One row below the baseline, but inside the text height: with y 4, ascent 12 and height 16 it
    // is row 17.
    const int uy = y + std::min(tm.ascent + 1, std::max(0, all.cy - 1));
    // Cut to the label's rectangle, so a long label puts no line outside it; nothing is drawn when
    // the letter itself is cut off.
    Rect line{std::max(r.left, x + before.cx), uy, std::min(r.right, x + before.cx + letter.cx), uy + 1};
    if (line.left >= line.right || uy < r.top || uy >= r.bottom) return;
    GdiObject ink = CreateSolidBrush(GetTextColor(dc));
    FillRect(dc, line, ink);
    // This brush was created here and has to be deleted, or each repaint would leak one.
    DeleteObject(ink);
}
bool IsCheck(uint32_t t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX; }
bool IsRadio(uint32_t t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// Shared by the mouse, the space bar and BM_CLICK. Only the auto types change their own mark; for
// the plain ones the owner has to answer BN_CLICKED with BM_SETCHECK.
void Click(WindowRec* w) {
    Button& b = State<Button>(w);
    const uint32_t t = Type(w);
    if (t == BS_AUTOCHECKBOX) b.check = b.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (t == BS_AUTORADIOBUTTON && w->parent) {
        // All auto radio buttons under one parent form a single group: any other checked one is
        // cleared before this one is set.
        for (WindowRec* s : w->parent->children)
            if (s != w && s->className == w->className && Type(s) == BS_AUTORADIOBUTTON && State<Button>(s).check) {
                State<Button>(s).check = BST_UNCHECKED;
                InvalidateRect(s, nullptr, true);
            }
        b.check = BST_CHECKED;
    }
    InvalidateRect(w, nullptr, true);
    // Sent last, so that the owner reads the new mark and nothing here touches w after a handler
    // that might destroy it.
    Notify(w, BN_CLICKED);
}

void PaintButton(WindowRec* w) {
    Painter p(w);
    if (!p.dc) return;
    const Button& b = State<Button>(w);
    const Rect r = p.Client();
    const uint32_t t = Type(w);
    const bool enabled = EnabledChain(w);
    const bool focused = GetFocus() == w;
    SetTextColor(p.dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    FillRect(p.dc, r, SysBrush(COLOR_BTNFACE));
    if (t == BS_GROUPBOX) {
        // The frame starts 6 below the top so that it runs behind the title, and the fill under
        // the title breaks the line with 2 pixels to spare on each side.
        const int mid = 6;
        DrawEdge3d(p.dc, {r.left, r.top + mid, r.right, r.bottom}, true);
        const std::string label = StripMnemonic(w->title);
        Size sz;
        GetTextExtentPoint32(p.dc, label, &sz);
        FillRect(p.dc, {8, 0, 12 + sz.cx, sz.cy}, SysBrush(COLOR_BTNFACE));
        TextOut(p.dc, 10, 0, label);
        return;
    }
    if (IsCheck(t) || IsRadio(t)) {
        const int box = 13, y = (r.Height() - box) / 2;
        const Rect br{0, y, box, y + box};
        FillRect(p.dc, br, SysBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
        DrawEdge3d(p.dc, br, true);
        if (b.check == BST_CHECKED) {
            GdiObject ink = SysBrush(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
            if (IsRadio(t)) {
                FillRect(p.dc, {4, y + 4, box - 4, y + box - 4}, ink);
            } else {
                // A tick: down from the left, then up to the right.
                for (int i = 0; i < 3; ++i) FillRect(p.dc, {3 + i, y + 5 + i, 4 + i, y + 8 + i}, ink);
                // Goes on at x 6, next to the column where the first stroke ended, and climbs four
                // columns, each 3 pixels tall, their tops going from y + 6 to y + 3.
                for (int i = 0; i < 4; ++i) FillRect(p.dc, {6 + i, y + 6 - i, 7 + i, y + 9 - i}, ink);
            }
        }
        DrawLabel(p.dc, w->title, {box + 5, 0, r.right, r.bottom}, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (focused) FrameRect(p.dc, {box + 3, 1, r.right, r.bottom - 1}, SysBrush(COLOR_BTNSHADOW));
        return;
    }
    const bool down = b.pressed || b.check == BST_PUSHED;
    if (t == BS_DEFPUSHBUTTON) FrameRect(p.dc, r, SysBrush(COLOR_WINDOWFRAME));
    // The default button's extra frame takes the outer pixel, so its face shrinks by one on every
    // side.
    const Rect face = t == BS_DEFPUSHBUTTON ? Rect{1, 1, r.right - 1, r.bottom - 1} : r;
    DrawEdge3d(p.dc, face, down);
    const Rect tr = down ? Offset(face, 1, 1) : face;
    DrawLabel(p.dc, w->title, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (focused) FrameRect(p.dc, {face.left + 3, face.top + 3, face.right - 3, face.bottom - 3}, SysBrush(COLOR_BTNSHADOW));
}

}  // namespace

LResult ButtonProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp) {
    switch (msg) {
    case WM_PAINT: PaintButton(w); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
        if (Type(w) == BS_GROUPBOX) return 0;
        State<Button>(w).pressed = true;
        State<Button>(w).tracking = true;
        // The capture brings the release here even when the pointer has left the button; without
        // it tracking could stay set.
        SetCapture(w);
        SetFocusWindow(w);
        InvalidateRect(w, nullptr, true);
        return 0;
    case WM_MOUSEMOVE: {
        Button& b = State<Button>(w);
        if (!b.tracking) return 0;
        const bool in = Contains({0, 0, w->width, w->height}, PointOf(lp));
        if (in != b.pressed) {
            b.pressed = in;
            InvalidateRect(w, nullptr, true);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        Button& b = State<Button>(w);
        if (!b.tracking) return 0;
        b.tracking = false;
        ReleaseCapture();
        const bool in = Contains({0, 0, w->width, w->height}, PointOf(lp));
        b.pressed = false;
        InvalidateRect(w, nullptr, true);
        // The press is cleared and the capture given up before Click, so whatever BN_CLICKED sets
        // off, such as a dialog, finds the button at rest.
        if (in) Click(w);
        return 0;
    }
    case WM_KEYDOWN:
        if (wp == VK_SPACE) Click(w);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(w, nullptr, true); return 0;
    case BM_CLICK:
        if (EnabledChain(w)) Click(w);
        return 0;
    case BM_GETCHECK: return State<Button>(w).check == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        // Only sets the mark: no BN_CLICKED goes out and other radio buttons keep theirs. A value
        // other than BST_CHECKED clears it.
        State<Button>(w).check = wp == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
        InvalidateRect(w, nullptr, true);
        return 0;
    case BM_GETSTATE: {
        const Button& b = State<Button>(w);
        return (b.check == BST_CHECKED ? BST_CHECKED : 0) | (b.pressed ? BST_PUSHED : 0) | (GetFocus() == w ? BST_FOCUS : 0);
    }
    case BM_SETSTATE:
        State<Button>(w).pressed = wp != 0;
        InvalidateRect(w, nullptr, true);
        return 0;
    default: return DefWindowProc(w, msg, wp, lp);
    }
}

LResult StaticProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp) {
    if (msg == WM_PAINT) {
        Painter p(w);
        if (!p.dc) return 0;
        const Rect r = p.Client();
        FillRect(p.dc, r, SysBrush(COLOR_BTNFACE));
        if (w->style & SS_SUNKEN) DrawEdge3d(p.dc, r, true);
        SetTextColor(p.dc, GetSysColor(EnabledChain(w) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        // The low two bits of the style hold the alignment; anything but centre or right draws at
        // the left.
        const uint32_t align = (w->style & 3) == SS_CENTER ? DT_CENTER : (w->style & 3) == SS_RIGHT ? DT_RIGHT : DT_LEFT;
        DrawLabel(p.dc, w->title, {2, 0, r.right - 2, r.bottom}, align | DT_VCENTER | DT_SINGLELINE);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProc(w, msg, wp, lp);
}

}  // namespace platform::win::controls
