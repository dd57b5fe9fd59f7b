// The drop-down combo box: a field showing the chosen line and a list that
// opens over everything below it in the top-level window.
#include <algorithm>
#include <vector>

#include "platform/controls/controls_internal.h"

namespace platform::win::controls {
namespace {

constexpr int kRow = 16;
constexpr int kMaxRows = 8;

struct Combo {
    std::vector<std::string> items;
    // CB_ERR for no choice, otherwise an index into items.
    int sel = CB_ERR;
    WindowRec* list = nullptr;  // while dropped
};

// The dropped window's side. combo is checked with LiveRec before use, as the owner may go first;
// hot is the lit line and first the top one shown.
struct ComboList {
    WindowRec* combo = nullptr;
    int hot = -1;
    int first = 0;
};

void Close(WindowRec* w, Combo& c) {
    WindowRec* list = c.list;
    // Cleared before the window goes, so that a message sent back while it is being destroyed
    // finds no list and can't close it twice.
    c.list = nullptr;
    if (list && LiveRec(list)) {
        if (GetCapture() == list) ReleaseCapture();
        DestroyWindow(list);
    }
    Notify(w, CBN_CLOSEUP);
    InvalidateRect(w, nullptr, true);
}

// The user's choice. Indexes out of range or unchanged are dropped, so the arrow keys stop at the
// ends and CBN_SELCHANGE goes out only on a change.
void Choose(WindowRec* w, Combo& c, int index) {
    if (index < 0 || index >= static_cast<int>(c.items.size()) || index == c.sel) return;
    c.sel = index;
    InvalidateRect(w, nullptr, true);
    Notify(w, CBN_SELCHANGE);
}

void Open(WindowRec* w, Combo& c) {
    if (c.list || c.items.empty()) return;
    Notify(w, CBN_DROPDOWN);
    // The owner's handler for CBN_DROPDOWN may have destroyed the combo.
    if (!LiveRec(w)) return;
    WindowRec* top = TopOf(w);
    const int rows = std::min<int>(kMaxRows, static_cast<int>(c.items.size()));
    // The combo's lower edge in its client coordinates, where y 0 lies Insets(w).top below the
    // window's edge; the left inset is taken off x below for the same reason.
    const Point at = MapPoint(w, top, {0, w->rect.Height() - Insets(w).top});
    WindowRec* list = CreateWindowEx(0, kComboListClass, "", WS_CHILD | WS_BORDER, at.x - Insets(w).left, at.y,
                                     w->rect.Width(), rows * kRow + 2, top, 0, nullptr);
    if (!list) return;
    ComboList& l = State<ComboList>(list);
    l.combo = w;
    l.hot = c.sel;
    // Scrolls just far enough to show the chosen line last: with 20 items, 8 rows and sel 10,
    // first is 3. No choice gives 0.
    l.first = std::clamp(c.sel - rows + 1, 0, std::max(0, static_cast<int>(c.items.size()) - rows));
    c.list = list;
    // The list was created hidden, so it isn't painted before its state is filled in; now it goes
    // on top of its siblings.
    SetWindowPos(list, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    // With the capture the list also gets presses outside it, which is how they close it.
    SetCapture(list);
}

}  // namespace

LResult ComboProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp) {
    Combo& c = State<Combo>(w);
    switch (msg) {
    case WM_PAINT: {
        Painter p(w);
        if (!p.dc) return 0;
        const Rect r = p.Client();
        const bool enabled = EnabledChain(w);
        FillRect(p.dc, r, SysBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
        DrawEdge3d(p.dc, r, true);
        const Rect button{r.right - 17, 1, r.right - 1, r.bottom - 1};
        FillRect(p.dc, button, SysBrush(COLOR_BTNFACE));
        DrawEdge3d(p.dc, button, c.list != nullptr);
        const int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
        GdiObject ink = SysBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
        for (int i = 0; i < 4; ++i) FillRect(p.dc, {cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i}, ink);
        const bool focused = GetFocus() == w;
        if (focused) FillRect(p.dc, {2, 2, button.left - 1, r.bottom - 2}, SysBrush(COLOR_HIGHLIGHT));
        SetTextColor(p.dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        if (c.sel >= 0) DrawText(p.dc, c.items[c.sel], {4, 0, button.left - 2, r.bottom}, DT_LEFT | DT_VCENTER);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
        SetFocusWindow(w);
        if (c.list) Close(w, c);
        else Open(w, c);
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_DOWN) Choose(w, c, c.sel + 1);
        else if (wp == VK_UP) Choose(w, c, std::max(0, c.sel - 1));
        else if (wp == VK_F1 + 3) c.list ? Close(w, c) : Open(w, c);  // F4
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // While the list holds the capture it closes itself on an outside press, so a change of
        // focus leaves it alone.
        if (msg == WM_KILLFOCUS && c.list && GetCapture() != c.list) Close(w, c);
        InvalidateRect(w, nullptr, true);
        return 0;
    case WM_DESTROY:
        // The list is a child of the top-level window, not of the combo, so it wouldn't go down
        // with it.
        if (c.list && LiveRec(c.list)) DestroyWindow(c.list);
        c.list = nullptr;
        return 0;
    case CB_ADDSTRING: {
        const auto* text = reinterpret_cast<const std::string_view*>(lp);
        if (!text) return CB_ERR;
        // Copied, so the caller's text may go away after the call.
        c.items.emplace_back(text->data(), text->size());
        return static_cast<LResult>(c.items.size() - 1);
    }
    case CB_DELETESTRING:
        if (wp >= c.items.size()) return CB_ERR;
        c.items.erase(c.items.begin() + static_cast<ptrdiff_t>(wp));
        if (c.sel >= static_cast<int>(c.items.size())) c.sel = CB_ERR;
        InvalidateRect(w, nullptr, true);
        return static_cast<LResult>(c.items.size());
    case CB_RESETCONTENT:
        c.items.clear();
        c.sel = CB_ERR;
        InvalidateRect(w, nullptr, true);
        return 0;
    case CB_GETCOUNT: return static_cast<LResult>(c.items.size());
    case CB_GETCURSEL: return c.sel;
    case CB_SETCURSEL:
        // Set by code, so no CBN_SELCHANGE goes out, unlike in Choose. A wParam of -1 clears the
        // choice and answers CB_ERR.
        if (static_cast<intptr_t>(wp) < 0 || wp >= c.items.size()) {
            c.sel = CB_ERR;
            InvalidateRect(w, nullptr, true);
            return CB_ERR;
        }
        c.sel = static_cast<int>(wp);
        InvalidateRect(w, nullptr, true);
        return c.sel;
    case CB_GETLBTEXTLEN: return wp < c.items.size() ? static_cast<LResult>(c.items[wp].size()) : CB_ERR;
    case CB_GETLBTEXT: {
        // lParam: a std::string* to fill.
        auto* out = reinterpret_cast<std::string*>(lp);
        if (wp >= c.items.size() || !out) return CB_ERR;
        *out = c.items[wp];
        return static_cast<LResult>(out->size());
    }
    case CB_SHOWDROPDOWN:
        if (wp) Open(w, c);
        else if (c.list) Close(w, c);
        return 1;
    case CB_GETDROPPEDSTATE: return c.list ? 1 : 0;
    default: return DefWindowProc(w, msg, wp, lp);
    }
}

LResult ComboListProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp) {
    ComboList& l = State<ComboList>(w);
    // Null once the combo is gone; the handlers below that need its items test c first.
    WindowRec* combo = LiveRec(l.combo);
    Combo* c = combo ? &State<Combo>(combo) : nullptr;
    switch (msg) {
    case WM_PAINT: {
        Painter p(w);
        if (!p.dc || !c) return 0;
        const Rect r = p.Client();
        FillRect(p.dc, r, SysBrush(COLOR_WINDOW));
        for (int i = l.first, y = 0; i < static_cast<int>(c->items.size()) && y < r.bottom; ++i, y += kRow) {
            const bool hot = i == l.hot;
            if (hot) FillRect(p.dc, {0, y, r.right, y + kRow}, SysBrush(COLOR_HIGHLIGHT));
            SetTextColor(p.dc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            DrawText(p.dc, c->items[i], {3, y, r.right, y + kRow}, DT_LEFT | DT_VCENTER);
        }
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE: {
        const Point pt = PointOf(lp);
        if (!c || !Contains({0, 0, w->width, w->height}, pt)) return 0;
        // With first 3, a y of 37 is the third visible row: 3 + 37 / 16 = 5.
        const int hot = l.first + pt.y / kRow;
        if (hot != l.hot && hot < static_cast<int>(c->items.size())) {
            l.hot = hot;
            InvalidateRect(w, nullptr, false);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        // The list holds the capture: a release outside it closes it unchosen,
        // one on the combo's own field (the press that opened it) leaves it open.
        if (!c) return 0;
        const Point pt = PointOf(lp);
        if (Contains({0, 0, w->width, w->height}, pt)) {
            const int index = l.first + pt.y / kRow;
            // Close destroys this window, so the index is taken first and l isn't used afterwards.
            // The owner gets CBN_CLOSEUP, then CBN_SELCHANGE.
            Close(combo, *c);
            Choose(combo, *c, index);
            return 0;
        }
        const Point onCombo = MapPoint(w, combo, pt);
        if (!Contains({0, 0, combo->width, combo->height}, onCombo)) Close(combo, *c);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        if (!c) return 0;
        const Point pt = PointOf(lp);
        // A press on the combo's own field comes here too, through the capture, and closes the
        // list without ComboProc seeing it.
        if (!Contains({0, 0, w->width, w->height}, pt)) Close(combo, *c);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        if (!c) return 0;
        const int rows = std::max(1, w->height / kRow);
        const int most = std::max(0, static_cast<int>(c->items.size()) - rows);
        // One row per wheel notch of 120; a positive turn scrolls up. With 20 items and 8 rows,
        // first stays between 0 and 12.
        l.first = std::clamp(l.first - SignedHi(wp) / 120, 0, most);
        InvalidateRect(w, nullptr, false);
        return 0;
    }
    default: return DefWindowProc(w, msg, wp, lp);
    }
}

}  // namespace platform::win::controls
