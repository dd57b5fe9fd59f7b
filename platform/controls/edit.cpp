// The single-line edit: CP932 text in whole characters, a caret and a
// selection, scrolled sideways to keep the caret in view.
#include <algorithm>

#include "platform/controls/controls_internal.h"

namespace platform::win::controls {
namespace {

// Runs a one-line text box whose text is the window's own title. EditProc turns keys, clicks and
// EM_ messages into moves of caret and anchor; typing and deleting go through ReplaceSelection,
// which edits the title and hands over to Changed to scroll, repaint and notify. The selection
// lies between anchor and caret, in either order, and is empty when they are equal. Offsets count
// bytes but must stay on character starts, which Prev, Next and Snap work out.
struct Edit {
    size_t caret = 0, anchor = 0;  // byte offsets on character starts
    size_t first = 0;              // the first byte shown
    size_t limit = 30000;
    int lead = -1;                 // a lead byte typed, waiting for its trail
    bool tracking = false;
};

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Character starts are found from the beginning: a trail byte may look like a lead.
size_t Prev(const std::string& t, size_t at) {
    // last trails i by one character. With a one-byte character and then a two-byte one, at = 3
    // steps i through 0, 1 and 3 and returns 1; at = 0 returns 0.
    size_t i = 0, last = 0;
    while (i < at && i < t.size()) {
        last = i;
        i += IsDoubleByteAt(t, i) ? 2 : 1;
    }
    return last;
}
size_t Next(const std::string& t, size_t at) {
    if (at >= t.size()) return t.size();
    return std::min(t.size(), at + (IsDoubleByteAt(t, at) ? 2 : 1));
}
// Rounds an offset down to the start of the character holding it: with a two-byte character at 1,
// both 1 and 2 give 1. Offsets at or past the end give the size.
size_t Snap(const std::string& t, size_t at) {
    size_t i = 0;
    while (i < t.size()) {
        const size_t n = Next(t, i);
        if (n > at) return i;
        i = n;
    }
    return t.size();
}

// Layout counts one column per byte, as wide as "a", so a two-byte character takes two columns.
// Scrolling, hit testing and painting share this measure and must change together.
int Half() { return TextWidth(ControlFont(), "a"); }

void KeepCaretShown(WindowRec* w, Edit& e) {
    const int half = std::max(1, Half());
    // The 4 pixels are the margins, 2 on each side. A width of 104 with 6-pixel columns gives 100
    // / 6 = 16 columns, so the caret may stand at most 15 bytes past first.
    const size_t cols = static_cast<size_t>(std::max(1, (w->width - 4) / half));
    if (e.caret < e.first) e.first = e.caret;
    while (e.caret - e.first > cols - 1 && e.first < e.caret) e.first = Next(w->title, e.first);
    // An edit can leave first in the middle of a two-byte character, and drawing from there would
    // split it.
    e.first = Snap(w->title, e.first);
}

void Changed(WindowRec* w, Edit& e) {
    KeepCaretShown(w, e);
    Notify(w, EN_UPDATE);
    // The EN_UPDATE handler may destroy the window, and the edit's state with it, so neither is
    // touched again unless the record is still live.
    if (!LiveRec(w)) return;
    InvalidateRect(w, nullptr, true);
    Notify(w, EN_CHANGE);
}

bool ReadOnly(const WindowRec* w) { return (w->style & ES_READONLY) != 0; }

void ReplaceSelection(WindowRec* w, Edit& e, std::string_view text) {
    const size_t a = std::min(e.caret, e.anchor), b = std::max(e.caret, e.anchor);
    std::string& t = w->title;
    // Room is counted as if the selection were already gone: limit 10, size 8 and 3 bytes selected
    // leave 10 - 5 = 5. The comparison comes first because the unsigned subtraction would wrap
    // when the text is already over a lowered limit.
    const size_t room = e.limit > t.size() - (b - a) ? e.limit - (t.size() - (b - a)) : 0;
    // Text that does not fit is refused whole, not cut, and the selection stays. Empty text passes
    // even with no room, so deleting still works.
    if (text.size() > room) return;
    t.replace(a, b - a, text);
    e.caret = e.anchor = a + text.size();
    Changed(w, e);
}

void Char(WindowRec* w, Edit& e, unsigned char c) {
    if (ReadOnly(w)) return;
    if (e.lead >= 0) {
        const char pair[2] = {static_cast<char>(e.lead), static_cast<char>(c)};
        // Cleared before the trail is judged, so a bad trail drops both bytes and the next
        // character starts afresh.
        e.lead = -1;
        if (c >= 0x40 && c != 0x7F) ReplaceSelection(w, e, std::string_view(pair, 2));
        return;
    }
    if (c == 8) {
        // With nothing selected, the previous character is selected first and then deleted like
        // any selection. At offset 0 nothing happens and no notification goes out.
        if (e.caret == e.anchor && e.caret > 0) e.anchor = Prev(w->title, e.caret);
        if (e.caret != e.anchor) ReplaceSelection(w, e, "");
        return;
    }
    if (c < 0x20 || c == 0x7F) return;
    // Bytes 0xA1 to 0xDF are not leads and go in as single-byte characters.
    if (IsLeadByte(c)) {
        e.lead = c;
        return;
    }
    if ((w->style & ES_NUMBER) && (c < '0' || c > '9')) return;
    const char one = static_cast<char>(c);
    ReplaceSelection(w, e, std::string_view(&one, 1));
}

size_t ByteAtX(WindowRec* w, const Edit& e, int x) {
    const int half = std::max(1, Half());
    size_t i = e.first;
    int px = 2;
    while (i < w->title.size()) {
        const size_t n = Next(w->title, i);
        const int cw = static_cast<int>(n - i) * half;
        // The left half of a character puts the caret before it, the right half after it. With
        // 6-pixel columns, a two-byte character at px = 2 switches at x = 8.
        if (x < px + cw / 2) break;
        px += cw;
        i = n;
    }
    return i;
}

void Paint(WindowRec* w, Edit& e) {
    Painter p(w);
    if (!p.dc) return;
    const Rect r = p.Client();
    const bool enabled = EnabledChain(w);
    FillRect(p.dc, r, SysBrush(enabled && !ReadOnly(w) ? COLOR_WINDOW : COLOR_BTNFACE));
    const std::string& t = w->title;
    const int half = std::max(1, Half());
    TextMetrics tm;
    GetTextMetrics(p.dc, &tm);
    const int y = (r.Height() - tm.height) / 2;
    const size_t a = std::min(e.caret, e.anchor), b = std::max(e.caret, e.anchor);
    const bool focused = GetFocus() == w;
    const size_t first = std::min(e.first, t.size());
    // Before, in and after the selection.
    const size_t cuts[4] = {first, std::clamp(a, first, t.size()), std::clamp(b, first, t.size()), t.size()};
    int x = 2;
    // With 10 bytes, first = 2 and a selection from 1 to 5, the cuts are 2, 2, 5 and 10: an empty
    // part, the visible selection, then the rest.
    for (int part = 0; part < 3; ++part) {
        const std::string_view s(t.data() + cuts[part], cuts[part + 1] - cuts[part]);
        // Without the focus the selection is kept but drawn as plain text.
        const bool sel = part == 1 && focused;
        if (sel) {
            FillRect(p.dc, {x, y, x + static_cast<int>(s.size()) * half, y + tm.height}, SysBrush(COLOR_HIGHLIGHT));
            SetTextColor(p.dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(p.dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        }
        TextOut(p.dc, x, y, s);
        x += static_cast<int>(s.size()) * half;
    }
    if (focused && e.caret >= first) {
        const int cx = 2 + static_cast<int>(e.caret - first) * half;
        FillRect(p.dc, {cx, y, cx + 1, y + tm.height}, SysBrush(COLOR_WINDOWTEXT));
    }
}

}  // namespace

LResult EditProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp) {
    Edit& e = State<Edit>(w);
    switch (msg) {
    case WM_PAINT: Paint(w, e); return 0;
    // Paint fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return 0;
    case WM_SETTEXT: {
        const LResult r = DefWindowProc(w, msg, wp, lp);
        // The cut falls on a character start, so the text may end one byte short of the limit.
        if (w->title.size() > e.limit) w->title.resize(Snap(w->title, e.limit));
        e.caret = e.anchor = e.first = 0;
        e.lead = -1;
        Changed(w, e);
        return r;
    }
    case WM_CHAR: Char(w, e, static_cast<unsigned char>(wp & 0xFF)); return 0;
    case WM_KEYDOWN: {
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        size_t c = e.caret;
        switch (static_cast<int>(wp)) {
        case VK_LEFT: c = Prev(w->title, c); break;
        case VK_RIGHT: c = Next(w->title, c); break;
        case VK_HOME: c = 0; break;
        case VK_END: c = w->title.size(); break;
        case VK_DELETE:
            if (ReadOnly(w)) return 0;
            // At the end of the text Next returns the caret itself, so there is nothing to delete.
            if (e.caret == e.anchor) e.anchor = Next(w->title, e.caret);
            if (e.caret != e.anchor) ReplaceSelection(w, e, "");
            return 0;
        default: return 0;
        }
        e.caret = c;
        // With Shift down the anchor stays behind and the selection grows or shrinks from it.
        if (!shift) e.anchor = c;
        KeepCaretShown(w, e);
        InvalidateRect(w, nullptr, true);
        return 0;
    }
    case WM_LBUTTONDOWN:
        SetFocusWindow(w);
        e.caret = e.anchor = ByteAtX(w, e, PointOf(lp).x);
        e.tracking = true;
        // Capture keeps the moves and the button release coming here when the pointer leaves the
        // edit during a drag.
        SetCapture(w);
        InvalidateRect(w, nullptr, true);
        return 0;
    case WM_MOUSEMOVE:
        if (e.tracking) {
            e.caret = ByteAtX(w, e, PointOf(lp).x);
            InvalidateRect(w, nullptr, true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (e.tracking) {
            e.tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_SETFOCUS:
        Notify(w, EN_SETFOCUS);
        InvalidateRect(w, nullptr, true);
        return 0;
    case WM_KILLFOCUS:
        // A half-typed character must not join with a byte typed after the focus comes back.
        e.lead = -1;
        Notify(w, EN_KILLFOCUS);
        InvalidateRect(w, nullptr, true);
        return 0;
    case EM_GETSEL: {
        const size_t a = std::min(e.caret, e.anchor), b = std::max(e.caret, e.anchor);
        if (wp) *reinterpret_cast<uint32_t*>(wp) = static_cast<uint32_t>(a);
        if (lp) *reinterpret_cast<uint32_t*>(lp) = static_cast<uint32_t>(b);
        // The packed result has 16 bits for each offset; the two optional pointers receive 32
        // bits.
        return MakeLParam(static_cast<int>(a), static_cast<int>(b));
    }
    case EM_SETSEL: {
        const intptr_t a = static_cast<intptr_t>(wp), b = static_cast<intptr_t>(lp);
        const size_t n = w->title.size();
        // A negative start puts the caret at the end with no selection. A negative end means the
        // end of the text, so 0 and -1 select everything.
        if (a < 0) {
            e.anchor = e.caret = n;
        } else {
            e.anchor = Snap(w->title, std::min<size_t>(static_cast<size_t>(a), n));
            e.caret = b < 0 ? n : Snap(w->title, std::min<size_t>(static_cast<size_t>(b), n));
        }
        KeepCaretShown(w, e);
        InvalidateRect(w, nullptr, true);
        return 0;
    }
    // Zero brings back the default. Text already longer than the new limit is not cut here.
    case EM_LIMITTEXT: e.limit = wp ? static_cast<size_t>(wp) : 30000; return 0;
    case EM_SETREADONLY:
        w->style = wp ? (w->style | ES_READONLY) : (w->style & ~ES_READONLY);
        InvalidateRect(w, nullptr, true);
        return 1;
    default: return DefWindowProc(w, msg, wp, lp);
    }
}

}  // namespace platform::win::controls
