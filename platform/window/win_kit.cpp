// The window kit's window code: classes, the child tree, routing of input,
// invalid regions and the window scroll bars. The canvas is gdi.cpp.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "platform/window/kit_internal.h"

namespace platform::win {
namespace {

// Runs a tree of child windows that have no native window of their own: each child is placed
// relative to its parent and drawn into the frame of its top-level window. Input taken by the pump
// enters at KitRoute, which either redirects the message to a child or uses it up for a scroll
// bar. Changes mark invalid rectangles, KitNextPaint turns these into one WM_PAINT at a time, and
// the picture is shown once nothing in it is still invalid. Classes, focus, hover and scroll
// tracking live in one shared Kit object. A sent message can destroy windows, so records are
// looked up again with LiveRec before further use.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The press being held on a window scroll bar. A null window means that no bar is held, which is
// what KitRoute tests before it diverts mouse input here.
struct ScrollTrack {
    WindowRec* window = nullptr;
    int bar = 0;
    int part = 0;  // SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN or SB_THUMBTRACK
    int grab = 0;  // thumb: the pixel within it that was taken
};

// State shared by the whole kit. The window pointers do not own their records; KitForget clears
// them when a record leaves the live list, so a new pointer added here needs a line there too.
struct Kit {
    std::map<std::string, WindowClass> classes;
    bool standardDone = false;
    WindowRec* focus = nullptr;
    WindowRec* hover = nullptr;  // the window the mouse was last over (WM_MOUSELEAVE)
    WindowRec* lastDown = nullptr;  // the last left press, for double clicks
    uint64_t lastDownAt = 0;
    Point lastDownPt;
    uint32_t cursor = IDC_ARROW;
    ScrollTrack track;
};

// The object is built on first use, so classes can be registered from static initialisers in any
// order.
Kit& K() {
    static Kit k;
    return k;
}

void EnsureStandard() {
    Kit& k = K();
    if (k.standardDone) return;
    // The flag is set before the call because RegisterClass comes back into this function; set
    // afterwards, a registration made through it would recurse without end.
    k.standardDone = true;
    RegisterStandardClasses();
}

// Pre-order walk: a window, then its children bottom to top, which is the painting order.
template <class F>
bool Walk(WindowRec* w, F&& f) {
    // A false from the callback ends the whole walk, not just this branch. A callback that merely
    // wants to skip a window returns true, and the children of that window are still visited.
    if (!f(w)) return false;
    for (size_t i = 0; i < w->children.size(); ++i)
        if (!Walk(w->children[i], f)) return false;
    return true;
}

// Derives a child's client size from its window rectangle less borders and scroll bars: a 200 by
// 100 rectangle with a client edge and no bars leaves 196 by 96. WM_SIZE goes out only on a real
// change, and its handler may destroy the window, so callers must not touch the record afterwards
// without checking it.
void Relayout(WindowRec* w) {
    if (!w->child) return;
    const Rect in = Insets(w);
    const int cw = std::max(0, w->rect.Width() - in.left - in.right);
    const int ch = std::max(0, w->rect.Height() - in.top - in.bottom);
    if (cw != w->width || ch != w->height) {
        w->width = cw;
        w->height = ch;
        SendMessage(w, WM_SIZE, SIZE_RESTORED, MakeLParam(cw, ch));
    }
}

// Invalidates a rectangle of the top-level picture for every window at or
// after `from` in painting order that shows there.
void InvalidateInTop(WindowRec* top, WindowRec* from, const Rect& area, bool erase) {
    if (Empty(area)) return;
    // A null `from` means the walk marks windows from the very start of the tree.
    bool reached = from == nullptr;
    Walk(top, [&](WindowRec* v) {
        if (v == from) reached = true;
        if (!reached || !Shown(v)) return true;
        // The test uses the whole window with its borders and bars, so a window touched only at
        // its border is still marked, though the client part of the rectangle is then empty.
        if (Empty(Intersect(ClipWindowInTop(v), area))) return true;
        const Point o = ClientOriginInTop(v);
        Rect r = Intersect(Offset(area, -o.x, -o.y), Rect{0, 0, v->width, v->height});
        // Each window keeps a single rectangle, so two separate areas grow into one that also
        // covers the gap between them.
        v->invalid = v->hasInvalid ? Union(v->invalid, r) : r;
        v->hasInvalid = true;
        // Windows later in the painting order must erase as well, because the earlier one may
        // paint over their pixels.
        v->erase = v->erase || erase || v != from;
        return true;
    });
}

bool IsMouseMessage(uint32_t m) {
    // The wheel is left out because KitRoute sends it to the focus window together with the keys,
    // not to the window under the mouse.
    return m >= WM_MOUSEMOVE && m <= 0x020D && m != WM_MOUSEWHEEL;
}
bool IsKeyMessage(uint32_t m) { return m >= WM_KEYDOWN && m <= 0x0109; }

// The scroll bar's pieces along its length: arrows, track, thumb.
struct BarGeom {
    Rect r;  // the whole bar
    bool vertical = true;
    int len = 0, arrow = 0, trackStart = 0, trackLen = 0, thumbStart = 0, thumbLen = 0;
    bool thumb = false;
};

// The last position at which a full page still fits: a range of 0 to 99 with a page of 10 ends at
// 90. A page of 0 counts as 1, so the same range then ends at 99.
int MaxPos(const ScrollInfo& s) { return std::max(s.min, s.max - std::max<int>(static_cast<int>(s.page), 1) + 1); }
// There is something to scroll only while the page is smaller than the range: for 0 to 99, a page
// of 99 still scrolls and a page of 100 does not. A page of 0 means no page size was given.
bool Scrollable(const ScrollInfo& s) {
    return s.max > s.min && (s.page == 0 || static_cast<int64_t>(s.page) <= static_cast<int64_t>(s.max) - s.min);
}

// Lays out a bar as offsets along its length, measured from its top or left end. Painting,
// pressing and dragging share this result, so what is drawn and what is hit stay in step.
BarGeom Geometry(const WindowRec* w, int bar) {
    BarGeom g;
    g.r = ScrollBarInTop(w, bar);
    g.vertical = bar == SB_VERT;
    g.len = g.vertical ? g.r.Height() : g.r.Width();
    // In a bar too short for two full arrows, each takes half and the track shrinks to nothing.
    g.arrow = std::min(kScrollBarSize, g.len / 2);
    g.trackStart = g.arrow;
    g.trackLen = std::max(0, g.len - 2 * g.arrow);
    const ScrollInfo& s = w->scroll[bar];
    // A track under 8 pixels gets no thumb, which also keeps the clamp below valid, since its
    // upper limit must not be less than 8.
    if (Scrollable(s) && g.trackLen >= 8) {
        const int64_t range = static_cast<int64_t>(s.max) - s.min + 1;
        // The thumb takes the page's share of the track: with a track of 100 pixels, a range of 0
        // to 199 and a page of 20 it is 100 * 20 / 200 = 10 pixels long. The product is made in 64
        // bits so that large ranges do not overflow.
        int tl = s.page ? static_cast<int>(g.trackLen * static_cast<int64_t>(s.page) / range) : kScrollBarSize;
        tl = std::clamp(tl, 8, g.trackLen);
        const int span = MaxPos(s) - s.min;
        const int pos = std::clamp(s.pos, s.min, MaxPos(s)) - s.min;
        g.thumbLen = tl;
        // The thumb travels over the track less its own length. With 90 pixels of travel and a
        // span of 180, position 90 puts it 45 pixels into the track.
        g.thumbStart = g.trackStart + (span > 0 ? static_cast<int>(static_cast<int64_t>(g.trackLen - tl) * pos / span) : 0);
        g.thumb = true;
    }
    return g;
}

// The position travels in the high word of wParam, so only its low 16 bits arrive. A window with
// longer ranges reads the full value through GetScrollInfo.
void SendScroll(WindowRec* w, int bar, int code, int pos) {
    SendMessage(w, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MakeWParam(code, static_cast<uint32_t>(pos)), 0);
}

// Follows a dragged thumb. The caller makes sure that a bar is being tracked; the geometry is
// worked out afresh because a handler may have changed the range or the size since the last move.
void TrackTo(Point p) {
    ScrollTrack& t = K().track;
    WindowRec* w = t.window;
    const BarGeom g = Geometry(w, t.bar);
    if (t.part != SB_THUMBTRACK || !g.thumb) return;
    // Subtracting the grabbed pixel keeps the thumb under the same spot of the mouse instead of
    // jumping its start to the pointer.
    const int along = (g.vertical ? p.y - g.r.top : p.x - g.r.left) - t.grab;
    ScrollInfo& s = w->scroll[t.bar];
    const int room = g.trackLen - g.thumbLen;
    const int span = MaxPos(s) - s.min;
    const int at = std::clamp(along - g.trackStart, 0, std::max(room, 0));
    // The reverse of the thumb placement in Geometry, rounded to the nearest position: with 90
    // pixels of travel and a span of 180, pixel 45 gives (45 * 180 + 45) / 90 = 90. No room to
    // travel gives the minimum.
    const int pos = s.min + (room > 0 ? static_cast<int>((static_cast<int64_t>(at) * span + room / 2) / room) : 0);
    if (pos == s.trackPos) return;
    // Only trackPos moves here. Whether pos follows during the drag is up to the window's handler.
    s.trackPos = pos;
    SendScroll(w, t.bar, SB_THUMBTRACK, pos);
}

// A press on a window scroll bar: the request it makes, and tracking until release.
void PressScrollBar(WindowRec* w, int bar, Point p) {
    const BarGeom g = Geometry(w, bar);
    const int along = g.vertical ? p.y - g.r.top : p.x - g.r.left;
    int part;
    if (along < g.arrow) part = SB_LINEUP;
    else if (along >= g.len - g.arrow) part = SB_LINEDOWN;
    else if (!g.thumb) return;
    else if (along < g.thumbStart) part = SB_PAGEUP;
    else if (along >= g.thumbStart + g.thumbLen) part = SB_PAGEDOWN;
    else part = SB_THUMBTRACK;
    // A bar can be on show with nothing to scroll (SIF_DISABLENOSCROLL); its arrows then take the
    // press without any effect.
    if (!Scrollable(w->scroll[bar])) return;
    // Tracking is stored before the request is sent, so that KitForget can clear it if the handler
    // destroys the window.
    K().track = {w, bar, part, part == SB_THUMBTRACK ? along - g.thumbStart : 0};
    // Grabbing the thumb sends nothing yet. Starting from the current position makes a release
    // without movement report that same position.
    if (part == SB_THUMBTRACK) w->scroll[bar].trackPos = w->scroll[bar].pos;
    else SendScroll(w, bar, part, 0);
}

void ReleaseScrollBar() {
    // The state is copied and cleared before any message goes out, so a handler that pumps
    // messages itself does not find its mouse input still swallowed by the old drag.
    ScrollTrack t = K().track;
    K().track = {};
    if (!LiveRec(t.window)) return;
    if (t.part == SB_THUMBTRACK) SendScroll(t.window, t.bar, SB_THUMBPOSITION, t.window->scroll[t.bar].trackPos);
    // SB_ENDSCROLL closes every kind of press, not just a drag, provided the window outlived the
    // message before it.
    if (LiveRec(t.window)) SendScroll(t.window, t.bar, SB_ENDSCROLL, 0);
}

// Fills the part of r inside clip. There is no check against the frame itself, so clip must lie
// within it, as the rectangles from ClipWindowInTop do.
void Fill(WindowRec* top, const Rect& r, const Rect& clip, ColorRef c) {
    const Rect x = Intersect(r, clip);
    // The frame holds blue, green, red, alpha bytes, which a little-endian word reads as alpha,
    // red, green, blue from the top. Red 255, green 128, blue 0 becomes 0xFFFF8000.
    const uint32_t px = 0xFF000000u | (static_cast<uint32_t>(RValue(c)) << 16) |
                        (static_cast<uint32_t>(GValue(c)) << 8) | static_cast<uint32_t>(BValue(c));
    for (int y = x.top; y < x.bottom; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(top->frame.data()) + static_cast<size_t>(y) * top->width;
        std::fill(row + x.left, row + x.right, px);
    }
}

// One-pixel frame for a raised or sunken look. The dark sides are drawn last and so own the top
// right and bottom left corners; swapping the two colours turns raised into sunken.
void Edge(WindowRec* top, const Rect& r, const Rect& clip, ColorRef light, ColorRef dark) {
    Fill(top, {r.left, r.top, r.right, r.top + 1}, clip, light);
    Fill(top, {r.left, r.top, r.left + 1, r.bottom}, clip, light);
    Fill(top, {r.left, r.bottom - 1, r.right, r.bottom}, clip, dark);
    Fill(top, {r.right - 1, r.top, r.right, r.bottom}, clip, dark);
}

void Arrow(WindowRec* top, const Rect& r, const Rect& clip, bool vertical, bool forward, ColorRef c) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < 4; ++i) {
        const int k = forward ? i : 3 - i;  // 0: the tip
        if (vertical) {
            const int y = cy - 2 + i;
            Fill(top, {cx - k, y, cx + k + 1, y + 1}, clip, c);
        } else {
            const int x = cx - 2 + i;
            Fill(top, {x, cy - k, x + 1, cy + k + 1}, clip, c);
        }
    }
}

// Draws from back to front: the track colour over the whole bar, then the arrow buttons, then the
// thumb. A bar that cannot scroll, or whose window or an ancestor is disabled, gets grey arrows
// and no thumb.
void PaintBar(WindowRec* w, int bar, const Rect& clip) {
    WindowRec* top = TopOf(w);
    const BarGeom g = Geometry(w, bar);
    if (Empty(g.r)) return;
    Fill(top, g.r, clip, GetSysColor(COLOR_SCROLLBAR));
    const bool active = Scrollable(w->scroll[bar]) && EnabledChain(w);
    const ColorRef ink = active ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
    auto piece = [&](int start, int len) {
        return g.vertical ? Rect{g.r.left, g.r.top + start, g.r.right, g.r.top + start + len}
                          : Rect{g.r.left + start, g.r.top, g.r.left + start + len, g.r.bottom};
    };
    const Rect a1 = piece(0, g.arrow), a2 = piece(g.len - g.arrow, g.arrow);
    for (const Rect& a : {a1, a2}) {
        Fill(top, a, clip, GetSysColor(COLOR_BTNFACE));
        Edge(top, a, clip, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
    Arrow(top, a1, clip, g.vertical, false, ink);
    Arrow(top, a2, clip, g.vertical, true, ink);
    if (g.thumb && active) {
        const Rect t = piece(g.thumbStart, g.thumbLen);
        Fill(top, t, clip, GetSysColor(COLOR_BTNFACE));
        Edge(top, t, clip, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
}

// Decides whether a child's bar is on show: its style must ask for it, and there must be something
// to scroll or SIF_DISABLENOSCROLL set. True means the state changed, so the client size is out of
// date until the caller runs Relayout.
bool UpdateShown(WindowRec* w, int bar) {
    const bool want = w->child && (w->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) &&
                      ((w->scroll[bar].mask & SIF_DISABLENOSCROLL) || Scrollable(w->scroll[bar]));
    if (want == w->scrollShown[bar]) return false;
    w->scrollShown[bar] = want;
    return true;
}

}  // namespace

// --- shared geometry ---

WindowRec* LiveRec(WindowHandle w) {
    // The handle is compared by address and not read, so this also works for a pointer whose
    // record is already deleted. That makes it the check to use after any SendMessage.
    if (!w) return nullptr;
    const auto& ws = LiveWindows();
    return std::find(ws.begin(), ws.end(), w) != ws.end() ? w : nullptr;
}

// A top-level window may have a parent as well, its owner, so the climb follows the child flag and
// not the pointer alone. Null gives null.
WindowRec* TopOf(WindowRec* w) {
    while (w && w->child && w->parent) w = w->parent;
    return w;
}

// What borders and bars take from each side of a child. A client edge wins over a plain border,
// and the bars lie inside it: with an edge and a vertical bar the right side loses 2 +
// kScrollBarSize. It reads scrollShown, so UpdateShown has to run before a layout.
Rect Insets(const WindowRec* w) {
    Rect in;
    if (!w->child) return in;  // the desktop draws a top-level window's frame
    const int b = (w->exStyle & WS_EX_CLIENTEDGE) ? 2 : (w->style & WS_BORDER) ? 1 : 0;
    in = {b, b, b, b};
    if (w->scrollShown[SB_VERT]) in.right += kScrollBarSize;
    if (w->scrollShown[SB_HORZ]) in.bottom += kScrollBarSize;
    return in;
}

// Climbs to the top together with ClientOriginInTop: a child at x 10 in a parent whose client area
// starts at 50 starts at 60 in the picture. The result is not clipped.
Rect WindowInTop(const WindowRec* w) {
    if (!w->child) return {0, 0, w->width, w->height};
    const Point o = ClientOriginInTop(w->parent);
    return Offset(w->rect, o.x, o.y);
}

Point ClientOriginInTop(const WindowRec* w) {
    if (!w->child) return {0, 0};
    const Rect r = WindowInTop(w);
    const Rect in = Insets(w);
    return {r.left + in.left, r.top + in.top};
}

// The part of the window, borders and bars included, that its ancestors' client areas let through.
// Siblings lying over it are not taken away.
Rect ClipWindowInTop(const WindowRec* w) {
    if (!w->child) return {0, 0, w->width, w->height};
    return Intersect(ClipClientInTop(w->parent), WindowInTop(w));
}

// As ClipWindowInTop but without the window's own borders and bars. KitRoute uses the difference
// to tell a client hit from a hit on the frame.
Rect ClipClientInTop(const WindowRec* w) {
    const Point o = ClientOriginInTop(w);
    const Rect client{o.x, o.y, o.x + w->width, o.y + w->height};
    if (!w->child) return client;
    return Intersect(ClipClientInTop(w->parent), client);
}

// Visible in fact, not just by its own flag: one hidden or minimised ancestor is enough for false.
// A child without a parent never reaches a top-level window and counts as not shown.
bool Shown(const WindowRec* w) {
    for (; w; w = w->child ? w->parent : nullptr) {
        if (!w->visible || w->iconic) return false;
        if (!w->child) return true;
    }
    return false;
}

// Disabling a parent blocks its children without touching their own flags, so enabling it again
// brings back each child's earlier state.
bool EnabledChain(const WindowRec* w) {
    for (; w; w = w->child ? w->parent : nullptr)
        if (!w->enabled) return false;
    return true;
}

// The bars lie just beyond the client area and inside the border. A hidden bar gives an empty
// rectangle, which no point hits and nothing paints.
Rect ScrollBarInTop(const WindowRec* w, int bar) {
    if (bar < 0 || bar > 1 || !w->scrollShown[bar]) return {};
    const Point o = ClientOriginInTop(w);
    if (bar == SB_VERT) return {o.x + w->width, o.y, o.x + w->width + kScrollBarSize, o.y + w->height};
    return {o.x, o.y + w->height, o.x + w->width, o.y + w->height + kScrollBarSize};
}

void MarkDirty(WindowRec* w) {
    if (WindowRec* t = TopOf(w)) t->dirty = true;
}

void PaintNonClient(WindowRec* w) {
    WindowRec* top = TopOf(w);
    // Fill trusts the frame to match the window size, so a frame of another size has to stop the
    // drawing here.
    if (!top || top->frame.size() != static_cast<size_t>(top->width) * top->height * 4 || !Shown(w)) return;
    const Rect clip = ClipWindowInTop(w);
    const Rect r = WindowInTop(w);
    if (w->child && (w->exStyle & WS_EX_CLIENTEDGE)) {
        Edge(top, r, clip, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        Edge(top, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, clip, GetSysColor(COLOR_3DDKSHADOW),
             GetSysColor(COLOR_3DLIGHT));
    } else if (w->child && (w->style & WS_BORDER)) {
        Edge(top, r, clip, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
    }
    PaintBar(w, SB_VERT, clip);
    PaintBar(w, SB_HORZ, clip);
    if (w->scrollShown[SB_VERT] && w->scrollShown[SB_HORZ]) {
        const Point o = ClientOriginInTop(w);
        // The square where both bars meet belongs to neither rectangle and would keep old pixels
        // if it were not filled here.
        Fill(top, {o.x + w->width, o.y + w->height, o.x + w->width + kScrollBarSize, o.y + w->height + kScrollBarSize},
             clip, GetSysColor(COLOR_BTNFACE));
    }
    top->dirty = true;
}

// Hands over the invalid area and clears it in one go, so whatever is invalidated later, even
// during the painting, counts towards the next WM_PAINT.
bool TakeInvalid(WindowRec* w, Rect* r, bool* erase) {
    const bool had = w->hasInvalid;
    *r = had ? w->invalid : Rect{};
    *erase = had && w->erase;
    w->hasInvalid = false;
    w->erase = false;
    w->invalid = {};
    return had;
}

// --- the pump's part ---

bool KitRoute(Msg& m) {
    // True lets the message go on, perhaps with a new window and point; false means it has been
    // used up. Messages that are not for a live top-level window pass through unchanged.
    WindowRec* top = LiveRec(m.window);
    if (!top || top->child) return true;
    Kit& k = K();
    if (IsMouseMessage(m.message)) {
        Point p{SignedLo(static_cast<uintptr_t>(m.lParam)), SignedHi(static_cast<uintptr_t>(m.lParam))};
        // While a bar is held, mouse messages go nowhere else, not even those that arrive for
        // another top-level window.
        if (k.track.window) {
            if (TopOf(k.track.window) != top) return false;
            if (m.message == WM_MOUSEMOVE) TrackTo(p);
            else if (m.message == WM_LBUTTONUP) ReleaseScrollBar();
            return false;
        }
        WindowRec* target = CaptureWindow();
        int hit = HTCLIENT;
        // A captured window in this top-level window gets the mouse wherever the point lies, so
        // the hit test and the enabled check are skipped. A capture held in another top-level
        // window does not count here.
        if (!target || TopOf(target) != top) {
            target = ChildWindowFromPoint(top, p);
            if (!target) target = top;
            if (!EnabledChain(target)) return false;
            if (!Contains(ClipClientInTop(target), p)) {
                hit = HTBORDER;
                for (int bar : {SB_VERT, SB_HORZ})
                    if (Contains(ScrollBarInTop(target, bar), p)) hit = bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
            }
        }
        // Sent for borders and bars too, before those are filtered out, so that the pointer
        // changes back to the arrow there.
        if (m.message == WM_MOUSEMOVE) SendMessage(target, WM_SETCURSOR, reinterpret_cast<WParam>(target),
                                                   MakeLParam(hit, static_cast<int>(m.message)));
        if (hit != HTCLIENT) {
            if (m.message == WM_LBUTTONDOWN && (hit == HTVSCROLL || hit == HTHSCROLL) && LiveRec(target))
                PressScrollBar(target, hit == HTVSCROLL ? SB_VERT : SB_HORZ, p);
            return false;
        }
        // The WM_SETCURSOR handler may have destroyed the target.
        if (!LiveRec(target)) return false;
        if (m.message == WM_MOUSEMOVE && k.hover != target) {
            // The window left behind may be gone by now. The new hover is stored before
            // WM_MOUSELEAVE goes out, so a nested mouse move does not send it twice.
            WindowRec* old = LiveRec(k.hover);
            k.hover = target;
            if (old) SendMessage(old, WM_MOUSELEAVE, 0, 0);
            if (!LiveRec(target)) return false;
        }
        if (m.message == WM_LBUTTONDOWN && (target->classStyle & CS_DBLCLKS)) {
            const uint64_t now = TickCount64();
            // A second press counts within 500 ms and 4 pixels on the same window. Clearing
            // lastDown then makes a third quick press a plain one: presses at 0, 200 and 400 ms
            // arrive as down, double click, down.
            if (k.lastDown == target && now - k.lastDownAt <= 500 && std::abs(p.x - k.lastDownPt.x) <= 4 &&
                std::abs(p.y - k.lastDownPt.y) <= 4) {
                m.message = WM_LBUTTONDBLCLK;
                k.lastDown = nullptr;
            } else {
                k.lastDown = target;
                k.lastDownAt = now;
                k.lastDownPt = p;
            }
        }
        // From here on the point is in the target's own client pixels: (120, 80) in a target whose
        // origin is (100, 50) becomes (20, 30). With a capture the result can be negative.
        const Point o = ClientOriginInTop(target);
        m.window = target;
        m.lParam = MakeLParam(p.x - o.x, p.y - o.y);
        return true;
    }
    if (IsKeyMessage(m.message) || m.message == WM_MOUSEWHEEL) {
        // Without a focus in this top-level window, the top-level window itself keeps the key or
        // wheel message. A disabled focus window, or one in a disabled parent, loses it.
        if (k.focus && TopOf(k.focus) == top) {
            if (!EnabledChain(k.focus)) return false;
            m.window = k.focus;
        }
    }
    return true;
}

bool KitNextPaint(Msg& out) {
    // Works on a copy, since showing a frame or handling a message may change the live list; each
    // entry is checked again before use.
    const std::vector<WindowRec*> tops = [] {
        std::vector<WindowRec*> t;
        for (WindowRec* w : LiveWindows())
            if (w->kit && !w->child) t.push_back(w);
        return t;
    }();
    for (WindowRec* top : tops) {
        if (!LiveRec(top) || !top->visible || top->iconic) continue;
        // A request to repaint the whole window becomes ordinary invalid rectangles, for the
        // window and for the children that show in it.
        if (top->paintPending) {
            top->paintPending = false;
            InvalidateInTop(top, top, WindowInTop(top), true);
        }
        WindowRec* found = nullptr;
        Walk(top, [&](WindowRec* v) {
            if (!v->hasInvalid) return true;
            if (!Shown(v)) {
                // A hidden window can drop its mark, because showing it again invalidates it as a
                // whole.
                v->hasInvalid = false;
                return true;
            }
            found = v;
            return false;
        });
        if (found) {
            // The invalid mark stays set. It is for the WM_PAINT handler to validate, and until it
            // does the same window is found again at the next call.
            out = {found, WM_PAINT, 0, 0};
            return true;
        }
        // Reached only when no window in this tree is waiting to paint, so a half-painted picture
        // is not put on the screen from here.
        if (top->dirty) {
            top->dirty = false;
            ShowFrame(top);
        }
    }
    return false;
}

// Tells whether KitNextPaint would have something to do, without changing anything. Marks left on
// hidden windows do not count, otherwise the pump would stay awake for paints that are not coming.
bool KitPaintWaiting() {
    for (WindowRec* w : LiveWindows()) {
        if (!w->kit || !Shown(w)) continue;
        if (w->hasInvalid || (!w->child && (w->dirty || w->paintPending))) return true;
    }
    return false;
}

void KitForget(WindowRec* w) {
    Kit& k = K();
    // The focus goes as well when it lies somewhere inside w. No WM_KILLFOCUS is sent.
    if (k.focus && (k.focus == w || IsChild(w, k.focus))) k.focus = nullptr;
    if (k.track.window == w) k.track = {};
    if (k.hover == w) k.hover = nullptr;
    if (k.lastDown == w) k.lastDown = nullptr;
    if (CaptureWindow() == w) SetCaptureWindow(nullptr);
}

bool KitShowChild(WindowRec* w, int cmd) {
    const bool was = w->visible;
    const bool show = cmd != SW_HIDE;
    if (show == was) return was;
    // The window hears of the change before its flag flips, and may destroy itself in answer.
    SendMessage(w, WM_SHOWWINDOW, show ? 1 : 0, 0);
    if (!LiveRec(w)) return was;
    if (show) {
        w->visible = true;
        InvalidateRect(w, nullptr, true);
        PaintNonClient(w);
    } else {
        // The parent and what is painted after it redraw the place that w leaves. Any mark this
        // puts on w itself is dropped by KitNextPaint once w is hidden.
        if (Shown(w->parent)) InvalidateInTop(TopOf(w), w->parent, ClipWindowInTop(w), true);
        w->visible = false;
        if (K().focus && (K().focus == w || IsChild(w, K().focus))) K().focus = nullptr;
    }
    return was;
}

bool KitDefault(WindowRec* w, uint32_t msg, WParam wp, LParam lp, LResult* out) {
    switch (msg) {
    case WM_PAINT: {
        // Begin and end validate the window even though nothing is drawn; without this the pump
        // would hand out the same WM_PAINT again and again.
        PaintStruct ps;
        BeginPaint(w, &ps);
        EndPaint(w, &ps);
        *out = 0;
        return true;
    }
    case WM_ERASEBKGND: {
        // A window without a background answers 0, meaning that nothing was erased.
        if (!w->background) {
            *out = 0;
            return true;
        }
        Dc dc = reinterpret_cast<Dc>(wp);
        // The background is either a colour marked with kClassBackgroundRgb or a system colour
        // number plus one, which leaves 0 free for no background: a value of 6 picks system colour
        // 5.
        const ColorRef c = (w->background & kClassBackgroundRgb) ? (w->background & 0xFFFFFF)
                                                                  : GetSysColor(static_cast<int>(w->background) - 1);
        GdiObject b = CreateSolidBrush(c);
        FillRect(dc, {0, 0, w->width, w->height}, b);
        DeleteObject(b);
        *out = 1;
        return true;
    }
    case WM_SETCURSOR:
        SetCursor(LoWord(static_cast<uintptr_t>(lp)) == HTCLIENT && w->cursor ? w->cursor : IDC_ARROW);
        *out = 1;
        return true;
    case WM_SETTEXT: {
        // Here lParam points to a string_view, not to a zero-terminated string. Whoever sends
        // WM_SETTEXT has to pass it that way, as SetWindowText does.
        const auto* text = reinterpret_cast<const std::string_view*>(lp);
        if (!text) {
            *out = 0;
            return true;
        }
        w->title.assign(text->data(), text->size());
        if (!w->child) CurrentBackendObject().ApplyTitle(*w);
        *out = 1;
        return true;
    }
    case WM_GETTEXT: {
        char* buf = reinterpret_cast<char*>(lp);
        if (!buf || wp == 0) {
            *out = 0;
            return true;
        }
        // One byte is kept for the terminator: a title of "abcdef" with room for 4 bytes gives
        // "abc" and a result of 3.
        const size_t n = std::min<size_t>(w->title.size(), wp - 1);
        std::memcpy(buf, w->title.data(), n);
        buf[n] = 0;
        *out = static_cast<LResult>(n);
        return true;
    }
    case WM_GETTEXTLENGTH: *out = static_cast<LResult>(w->title.size()); return true;
    // An unhandled wheel message climbs from parent to parent until some window handles it or the
    // top-level window ends it with 0.
    case WM_MOUSEWHEEL:
        *out = w->child ? SendMessage(w->parent, msg, wp, lp) : 0;
        return true;
    case WM_RBUTTONUP: {
        // The context menu is asked for with the point on the screen.
        const Point o = ClientOriginInTop(w);
        const Point s = ClientToScreen(TopOf(w), {SignedLo(static_cast<uintptr_t>(lp)) + o.x, SignedHi(static_cast<uintptr_t>(lp)) + o.y});
        SendMessage(w, WM_CONTEXTMENU, reinterpret_cast<WParam>(w), MakeLParam(s.x, s.y));
        *out = 0;
        return true;
    }
    case WM_CONTEXTMENU:
        *out = w->child ? SendMessage(w->parent, msg, wp, lp) : 0;
        return true;
    default: return false;
    }
}

// --- classes ---

bool RegisterClass(const WindowClass& c) {
    // The standard classes go in first, so a later class under one of their names is refused.
    // Names are compared without case, and a second registration returns false and leaves the
    // first as it was.
    EnsureStandard();
    if (c.name.empty() || !c.proc) return false;
    return K().classes.emplace(Lower(c.name), c).second;
}

bool UnregisterClass(std::string_view name) {
    const std::string key = Lower(name);
    for (WindowRec* w : LiveWindows())
        if (w->kit && Lower(w->className) == key) return false;  // still in use
    return K().classes.erase(key) > 0;
}

bool GetClassInfo(std::string_view name, WindowClass* out) {
    EnsureStandard();
    auto it = K().classes.find(Lower(name));
    if (it == K().classes.end()) return false;
    if (out) *out = it->second;
    return true;
}

std::string GetClassName(WindowHandle w) {
    WindowRec* r = LiveRec(w);
    return r && r->kit ? r->className : std::string();
}

// --- creation ---

WindowHandle CreateWindowEx(uint32_t exStyle, std::string_view className, std::string_view title, uint32_t style,
                            int x, int y, int width, int height, WindowHandle parent, uintptr_t id,
                            void* createParams) {
    EnsureStandard();
    auto it = K().classes.find(Lower(className));
    if (it == K().classes.end()) return nullptr;
    const WindowClass& cls = it->second;
    const bool child = (style & WS_CHILD) != 0;
    WindowRec* p = LiveRec(parent);
    if (child && !p) return nullptr;
    if (width == CW_USEDEFAULT) width = child ? 0 : 640;
    if (height == CW_USEDEFAULT) height = child ? 0 : 480;
    if (width < 0 || height < 0 || width > kMaxClientSide || height > kMaxClientSide) return nullptr;
    if (x == CW_USEDEFAULT) x = child ? 0 : -1;
    if (y == CW_USEDEFAULT) y = child ? 0 : -1;
    if (child && (x < -kMaxClientSide || x > kMaxClientSide || y < -kMaxClientSide || y > kMaxClientSide))
        return nullptr;

    // The window copies the class settings, so SetWindowCursor and the like change one window and
    // not its class.
    auto* w = new WindowRec;
    w->kit = true;
    w->child = child;
    w->className = cls.name;
    w->classStyle = cls.style;
    w->proc = cls.proc;
    w->cursor = cls.cursor;
    w->background = cls.background;
    w->title.assign(title.data(), title.size());
    // Visibility is kept in its own flag. The window starts hidden, and ShowWindow at the end
    // turns it visible once creation has succeeded.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->id = id;
    w->enabled = !(style & WS_DISABLED);
    w->parent = p;
    if (child) {
        w->rect = {x, y, x + width, y + height};
        const Rect in = Insets(w);
        w->width = std::max(0, width - in.left - in.right);
        w->height = std::max(0, height - in.top - in.bottom);
        p->children.insert(p->children.begin(), w);  // a new child goes to the bottom: tab order is creation order
    } else {
        Backend& b = CurrentBackendObject();
        w->resizable = (style & WS_THICKFRAME) != 0;
        w->width = std::max(1, width);
        w->height = std::max(1, height);
        int sw = 0, sh = 0;
        b.ScreenSize(sw, sh);
        // A negative place, including the -1 that stands for CW_USEDEFAULT, centres a top-level
        // window: 640 wide on a 1920 screen starts at 640. A window wider than the screen starts
        // at 0.
        w->x = x >= 0 ? x : std::max(0, (sw - w->width) / 2);
        w->y = y >= 0 ? y : std::max(0, (sh - w->height) / 2);
        ResizeFrame(*w);
        if (!b.CreateNative(*w)) {
            // The record is in no list yet, so a plain delete is enough; after AddLiveWindow a
            // failure has to go through DestroyWindow.
            delete w;
            return nullptr;
        }
    }
    // The window must be live before its first message, or handlers that pass its handle to the
    // kit would have it rejected by LiveRec.
    AddLiveWindow(w);
    CreateStruct cs;
    cs.createParams = createParams;
    cs.parent = p;
    cs.id = id;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = style;
    cs.exStyle = exStyle;
    // Either handler can refuse the window: WM_NCCREATE with 0, WM_CREATE with -1. If the window
    // was already destroyed during WM_NCCREATE, WM_CREATE is not sent and the check further down
    // returns null.
    if (SendMessage(w, WM_NCCREATE, 0, reinterpret_cast<LParam>(&cs)) == 0 ||
        (LiveRec(w) && SendMessage(w, WM_CREATE, 0, reinterpret_cast<LParam>(&cs)) == -1)) {
        DestroyWindow(w);
        return nullptr;
    }
    if (!LiveRec(w)) return nullptr;
    // A first WM_SIZE goes out before the window is shown, so a handler can lay out its children
    // in time for the first paint.
    SendMessage(w, WM_SIZE, SIZE_RESTORED, MakeLParam(w->width, w->height));
    if (LiveRec(w) && (style & WS_VISIBLE)) ShowWindow(w, SW_SHOW);
    return LiveRec(w);
}

bool IsKitWindow(WindowHandle w) {
    WindowRec* r = LiveRec(w);
    return r && r->kit;
}

// --- tree and state ---

WindowHandle GetParent(WindowHandle w) {
    WindowRec* r = LiveRec(w);
    return r ? LiveRec(r->parent) : nullptr;
}

WindowHandle GetAncestorTop(WindowHandle w) { return TopOf(LiveRec(w)); }

WindowHandle GetWindow(WindowHandle w, int relation) {
    WindowRec* r = LiveRec(w);
    if (!r) return nullptr;
    // The z order runs from the end of the list to its start. With children A, B, C stored bottom
    // to top, GW_CHILD gives C, GW_HWNDNEXT of C gives B, and GW_HWNDPREV of B gives C.
    if (relation == GW_CHILD) return r->children.empty() ? nullptr : r->children.back();
    if (relation == GW_OWNER) return r->child ? nullptr : LiveRec(r->parent);
    if (!r->child) return nullptr;
    const auto& sib = r->parent->children;  // bottom to top; the z order runs top to bottom
    const auto at = std::find(sib.begin(), sib.end(), r) - sib.begin();
    switch (relation) {
    case GW_HWNDFIRST: return sib.back();
    case GW_HWNDLAST: return sib.front();
    case GW_HWNDNEXT: return at > 0 ? sib[at - 1] : nullptr;
    case GW_HWNDPREV: return at + 1 < static_cast<ptrdiff_t>(sib.size()) ? sib[at + 1] : nullptr;
    default: return nullptr;
    }
}

// Looks at direct children only. If an id occurs twice, the one lower in the z order is found.
WindowHandle GetDlgItem(WindowHandle parent, uintptr_t id) {
    WindowRec* p = LiveRec(parent);
    if (!p) return nullptr;
    for (WindowRec* c : p->children)
        if (c->id == id) return c;
    return nullptr;
}

uintptr_t GetDlgCtrlID(WindowHandle w) {
    WindowRec* r = LiveRec(w);
    return r && r->child ? r->id : 0;
}

// True at any depth, but a window is not its own child, so callers that mean "w or anything inside
// it" test for equality as well.
bool IsChild(WindowHandle parent, WindowHandle w) {
    WindowRec* r = LiveRec(w);
    while (r && r->child) {
        r = r->parent;
        if (r == parent) return true;
    }
    return false;
}

uint32_t GetWindowStyle(WindowHandle w) {
    WindowRec* r = LiveRec(w);
    if (!r) return 0;
    return r->style | (r->visible ? uint32_t{WS_VISIBLE} : 0u) | (r->enabled ? 0u : uint32_t{WS_DISABLED});
}

void SetWindowStyle(WindowHandle w, uint32_t style) {
    WindowRec* r = LiveRec(w);
    if (!r || !r->kit) return;
    // WS_CHILD cannot be changed after creation, since it decides whether a native window exists.
    // The visible and disabled bits are ignored here; ShowWindow and EnableWindow set those
    // states.
    r->style = (style & ~(WS_VISIBLE | WS_DISABLED | WS_CHILD)) | (r->style & WS_CHILD);
    // Both bars are settled before Relayout, because the insets depend on which ones are on show.
    UpdateShown(r, SB_VERT);
    UpdateShown(r, SB_HORZ);
    Relayout(r);
    InvalidateRect(r, nullptr, true);
}

// The result is whether the window was disabled before, not whether the call worked.
bool EnableWindow(WindowHandle w, bool enable) {
    WindowRec* r = LiveRec(w);
    if (!r) return false;
    const bool wasDisabled = !r->enabled;
    if (r->enabled == enable) return wasDisabled;
    r->enabled = enable;
    // A disabled focus window would make KitRoute drop the keys; with no focus they reach the
    // top-level window instead.
    if (!enable && K().focus && (K().focus == r || IsChild(r, K().focus))) SetFocusWindow(nullptr);
    SendMessage(r, WM_ENABLE, enable ? 1 : 0, 0);
    if (LiveRec(r) && r->kit) InvalidateRect(r, nullptr, true);
    return wasDisabled;
}

bool IsWindowEnabled(WindowHandle w) {
    WindowRec* r = LiveRec(w);
    return r && r->enabled;
}

bool IsWindowVisible(WindowHandle w) {
    WindowRec* r = LiveRec(w);
    return r && Shown(r);
}

bool SetWindowText(WindowHandle w, std::string_view cp932) {
    WindowRec* r = LiveRec(w);
    if (!r) return false;
    if (!r->kit) {
        SetWindowTitle(r, std::string(cp932));
        return true;
    }
    // The message carries the address of the local string_view, which is good only during the
    // call, so a handler has to copy the text.
    const bool ok = SendMessage(r, WM_SETTEXT, 0, reinterpret_cast<LParam>(&cp932)) != 0;
    if (LiveRec(r)) InvalidateRect(r, nullptr, true);
    return ok;
}

std::string GetWindowText(WindowHandle w) {
    WindowRec* r = LiveRec(w);
    if (!r) return {};
    if (!r->kit) return r->title;
    // Length and text are both asked for by message, so a control that keeps its own text can
    // answer in place of the title.
    const LResult n = SendMessage(r, WM_GETTEXTLENGTH, 0, 0);
    if (n <= 0) return {};
    std::string s(static_cast<size_t>(n) + 1, '\0');
    const LResult got = SendMessage(r, WM_GETTEXT, s.size(), reinterpret_cast<LParam>(s.data()));
    // Cuts off the terminator and copes with a handler that copied less than it had announced.
    s.resize(static_cast<size_t>(std::clamp<LResult>(got, 0, n)));
    return s;
}

WindowHandle SetFocusWindow(WindowHandle w) {
    Kit& k = K();
    WindowRec* r = LiveRec(w);
    if (w && !r) return nullptr;
    WindowRec* old = LiveRec(k.focus);
    if (old == r) return old;
    // The new focus is stored before any message goes out, so handlers that call GetFocus already
    // see it.
    k.focus = r;
    if (old) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WParam>(r), 0);
    if (r && LiveRec(r)) {
        ActivateTopLevel(TopOf(r));
        // The WM_KILLFOCUS or activation handlers may have moved the focus on or destroyed r;
        // WM_SETFOCUS would then be out of date and is left out.
        if (k.focus == r) SendMessage(r, WM_SETFOCUS, reinterpret_cast<WParam>(old), 0);
    }
    return old;
}

WindowHandle GetFocus() { return LiveRec(K().focus); }
WindowHandle GetCapture() { return CaptureWindow(); }

// A child's rectangle is in its parent's client pixels; for a top-level window it is the client
// area on the screen.
bool GetWindowRect(WindowHandle w, Rect& out) {
    WindowRec* r = LiveRec(w);
    if (!r) return false;
    if (r->child) {
        out = r->rect;
        return true;
    }
    return GetClientScreenRect(r, out);
}

bool GetClientRect(WindowHandle w, Rect& out) {
    WindowRec* r = LiveRec(w);
    if (!r) return false;
    out = {0, 0, r->width, r->height};
    return true;
}

bool MoveWindow(WindowHandle w, int x, int y, int width, int height, bool repaint) {
    WindowRec* r = LiveRec(w);
    if (!r || width < 0 || height < 0 || width > kMaxClientSide || height > kMaxClientSide) return false;
    if (!r->child) return SetWindowPosition(r, x, y) && SetClientSize(r, std::max(1, width), std::max(1, height));
    const Rect old = r->rect;
    const Rect now{x, y, x + width, y + height};
    if (old == now) return true;
    WindowRec* top = TopOf(r);
    // The old place has to be invalidated before the rectangle changes, because the clip is worked
    // out from it.
    if (repaint && Shown(r)) InvalidateInTop(top, r->parent, ClipWindowInTop(r), true);
    r->rect = now;
    if (old.left != now.left || old.top != now.top) SendMessage(r, WM_MOVE, 0, MakeLParam(x, y));
    if (!LiveRec(r)) return true;
    Relayout(r);
    if (LiveRec(r) && repaint && Shown(r)) InvalidateInTop(top, r, ClipWindowInTop(r), true);
    return true;
}

bool SetWindowPos(WindowHandle w, WindowHandle after, int x, int y, int width, int height, uint32_t flags) {
    WindowRec* r = LiveRec(w);
    if (!r) return false;
    if (r->child && !(flags & SWP_NOZORDER)) {
        auto& sib = r->parent->children;
        // The window is taken out first and then put back. With A, B, C bottom to top, placing A
        // after C gives B, A, C. An `after` that is not a sibling puts the window on top.
        std::erase(sib, r);
        if (after == HWND_TOP) sib.push_back(r);
        else if (after == HWND_BOTTOM) sib.insert(sib.begin(), r);
        else {
            auto it = std::find(sib.begin(), sib.end(), after);
            sib.insert(it == sib.end() ? sib.end() : it, r);  // just below `after`
        }
        if (Shown(r)) InvalidateInTop(TopOf(r), r->parent, ClipWindowInTop(r), true);
    }
    Rect cur;
    GetWindowRect(r, cur);
    if (!r->child) cur = {r->x, r->y, r->x + r->width, r->y + r->height};
    if (flags & SWP_NOMOVE) {
        x = cur.left;
        y = cur.top;
    }
    if (flags & SWP_NOSIZE) {
        width = cur.Width();
        height = cur.Height();
    }
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) && !MoveWindow(r, x, y, width, height, true))
        return false;
    if (flags & SWP_SHOWWINDOW) ShowWindow(r, SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(r, SW_HIDE);
    return true;
}

// Within one top-level window the two origins are enough: (5, 5) in a window at (100, 50) is (85,
// 45) in one at (20, 10). Otherwise the point goes by way of the screen, and a dead handle returns
// it unchanged.
Point MapPoint(WindowHandle from, WindowHandle to, Point p) {
    WindowRec* a = LiveRec(from);
    WindowRec* b = LiveRec(to);
    if (!a || !b) return p;
    if (TopOf(a) == TopOf(b)) {
        const Point oa = ClientOriginInTop(a), ob = ClientOriginInTop(b);
        return {p.x + oa.x - ob.x, p.y + oa.y - ob.y};
    }
    return ScreenToClient(b, ClientToScreen(a, p));
}

WindowHandle ChildWindowFromPoint(WindowHandle w, Point p) {
    WindowRec* r = LiveRec(w);
    if (!r) return nullptr;
    const Point o = ClientOriginInTop(r);
    Point t{p.x + o.x, p.y + o.y};
    if (r->child && !Contains(ClipWindowInTop(r), t)) return nullptr;
    // Goes down one level at a time, trying the topmost child first. Disabled children are found
    // too, so that they block the windows under them; hidden and WS_EX_TRANSPARENT ones are passed
    // over. With no child at the point, the window reached so far is the answer.
    for (;;) {
        WindowRec* next = nullptr;
        for (auto it = r->children.rbegin(); it != r->children.rend(); ++it) {
            WindowRec* c = *it;
            if (c->visible && !(c->exStyle & WS_EX_TRANSPARENT) && Contains(ClipWindowInTop(c), t)) {
                next = c;
                break;
            }
        }
        if (!next) return r;
        r = next;
    }
}

// --- placement ---

bool GetWindowPlacement(WindowHandle w, WindowPlacement* out) {
    WindowRec* r = LiveRec(w);
    if (!r || r->child || !out) return false;
    Rect c;
    GetClientScreenRect(r, c);
    out->showCmd = r->iconic ? SW_SHOWMINIMIZED : r->visible ? SW_SHOWNORMAL : SW_HIDE;
    out->normal = c;
    return true;
}

bool SetWindowPlacement(WindowHandle w, const WindowPlacement& p) {
    WindowRec* r = LiveRec(w);
    // Size and place are checked before anything changes, so a refused placement leaves the window
    // as it was.
    if (!r || r->child || !ClientSideFits(p.normal.Width()) || !ClientSideFits(p.normal.Height())) return false;
    if (p.normal.left < -kMaxClientSide || p.normal.left > 4 * kMaxClientSide || p.normal.top < -kMaxClientSide ||
        p.normal.top > 4 * kMaxClientSide)
        return false;
    // Place and size go first, so that a window shown by this call appears at its new place.
    SetWindowPosition(r, p.normal.left, p.normal.top);
    SetClientSize(r, p.normal.Width(), p.normal.Height());
    if (p.showCmd == SW_SHOWMINIMIZED || p.showCmd == SW_MINIMIZE) ShowWindow(r, SW_MINIMIZE);
    else if (p.showCmd != SW_HIDE) ShowWindow(r, r->iconic ? SW_RESTORE : SW_SHOW);
    return true;
}

// --- painting ---

bool InvalidateRect(WindowHandle w, const Rect* r, bool erase) {
    WindowRec* v = LiveRec(w);
    if (!v || !v->kit) {
        if (v) v->paintPending = true;
        return v != nullptr;
    }
    const Point o = ClientOriginInTop(v);
    // A given rectangle is in client pixels and is cut to the client area. Null takes the whole
    // window, borders included, so children in it are marked too.
    Rect area = r ? Intersect(Offset(*r, o.x, o.y), ClipClientInTop(v)) : ClipWindowInTop(v);
    if (!Shown(v)) return true;
    if (Empty(area)) {
        if (r) return true;
        // An empty window still gets its WM_PAINT.
        v->hasInvalid = true;
        v->erase = v->erase || erase;
        return true;
    }
    InvalidateInTop(TopOf(v), v, area, erase);
    return true;
}

// All or nothing: with 0 to 100 invalid, validating 0 to 50 leaves the full 0 to 100 waiting. Null
// clears everything.
bool ValidateRect(WindowHandle w, const Rect* r) {
    WindowRec* v = LiveRec(w);
    if (!v) return false;
    if (!r || (r->left <= v->invalid.left && r->top <= v->invalid.top && r->right >= v->invalid.right &&
               r->bottom >= v->invalid.bottom)) {
        v->hasInvalid = false;
        v->erase = false;
        v->invalid = {};
    }
    return true;
}

bool GetUpdateRect(WindowHandle w, Rect* r) {
    WindowRec* v = LiveRec(w);
    if (!v || !v->hasInvalid) return false;
    if (r) *r = v->invalid;
    return true;
}

bool UpdateWindow(WindowHandle w) {
    WindowRec* v = LiveRec(w);
    if (!v || !v->kit) return v != nullptr;
    WindowRec* top = TopOf(v);
    // w and what is painted after it, each once, in painting order; one that
    // stays invalid (its WM_PAINT did not validate) waits for the pump.
    std::vector<WindowRec*> due;
    bool reached = false;
    Walk(top, [&](WindowRec* x) {
        if (x == v) reached = true;
        if (reached && x->hasInvalid && Shown(x)) due.push_back(x);
        return true;
    });
    // Each window is checked again at its turn, since an earlier handler may have destroyed,
    // hidden or already painted it.
    for (WindowRec* x : due)
        if (LiveRec(x) && x->hasInvalid && Shown(x)) SendMessage(x, WM_PAINT, 0, 0);
    if (LiveRec(top) && top->dirty && top->visible && !top->iconic) {
        bool waiting = false;
        Walk(top, [&](WindowRec* x) {
            waiting = waiting || (x->hasInvalid && Shown(x));
            return !waiting;
        });
        // If something in the tree is still invalid, the picture stays dirty and KitNextPaint
        // shows it later.
        if (!waiting) {
            top->dirty = false;
            ShowFrame(top);
        }
    }
    return true;
}

// --- scroll bars ---

int SetScrollInfo(WindowHandle w, int bar, const ScrollInfo& si, bool redraw) {
    WindowRec* r = LiveRec(w);
    if (!r || bar < 0 || bar > 1) return 0;
    ScrollInfo& s = r->scroll[bar];
    if (si.mask & SIF_RANGE) {
        s.min = si.min;
        s.max = std::max(si.min, si.max);
    }
    if (si.mask & SIF_PAGE) s.page = si.page;
    if (si.mask & SIF_POS) s.pos = si.pos;
    s.mask = (s.mask & ~SIF_DISABLENOSCROLL) | (si.mask & SIF_DISABLENOSCROLL) | SIF_ALL;
    const int64_t range = static_cast<int64_t>(s.max) - s.min + 1;
    // The page cannot exceed the range: 0 to 9 with a page of 50 is cut to 10.
    if (s.page > range) s.page = static_cast<uint32_t>(range);
    // Comes after range and page, since both set the limit: with 0 to 99 and a page of 10, a
    // position of 95 becomes 90, which is also what the call returns.
    s.pos = std::clamp(s.pos, s.min, MaxPos(s));
    if (si.mask & SIF_TRACKPOS) s.trackPos = si.trackPos;
    // A bar that appears or goes away changes the client size, which calls for a new layout and a
    // full repaint; otherwise redrawing the frame is enough.
    if (UpdateShown(r, bar)) {
        Relayout(r);
        InvalidateRect(r, nullptr, true);
    } else if (redraw) {
        PaintNonClient(r);
    }
    return s.pos;
}

bool GetScrollInfo(WindowHandle w, int bar, ScrollInfo* si) {
    WindowRec* r = LiveRec(w);
    if (!r || bar < 0 || bar > 1 || !si) return false;
    const ScrollInfo& s = r->scroll[bar];
    // Here the mask is an input: it picks the fields to fill in, and the others keep what the
    // caller had in them.
    if (si->mask & SIF_RANGE) {
        si->min = s.min;
        si->max = s.max;
    }
    if (si->mask & SIF_PAGE) si->page = s.page;
    if (si->mask & SIF_POS) si->pos = s.pos;
    if (si->mask & SIF_TRACKPOS) si->trackPos = s.trackPos;
    return true;
}

// Returns the position from before the call, whereas SetScrollInfo returns the new one.
int SetScrollPos(WindowHandle w, int bar, int pos, bool redraw) {
    WindowRec* r = LiveRec(w);
    if (!r || bar < 0 || bar > 1) return 0;
    const int old = r->scroll[bar].pos;
    ScrollInfo si;
    si.mask = SIF_POS;
    si.pos = pos;
    SetScrollInfo(w, bar, si, redraw);
    return old;
}

int GetScrollPos(WindowHandle w, int bar) {
    WindowRec* r = LiveRec(w);
    return r && bar >= 0 && bar <= 1 ? r->scroll[bar].pos : 0;
}

bool ShowScrollBar(WindowHandle w, int bar, bool show) {
    WindowRec* r = LiveRec(w);
    if (!r || bar < 0 || bar > SB_BOTH || bar == SB_CTL) return false;
    for (int b : {SB_HORZ, SB_VERT}) {
        if (bar != SB_BOTH && bar != b) continue;
        const uint32_t flag = b == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
        r->style = show ? (r->style | flag) : (r->style & ~flag);
        // An explicit show keeps the bar even when the range leaves nothing to scroll; UpdateShown
        // would otherwise hide it again.
        if (show) r->scroll[b].mask |= SIF_DISABLENOSCROLL;
        UpdateShown(r, b);
    }
    Relayout(r);
    InvalidateRect(r, nullptr, true);
    return true;
}

bool ScrollWindow(WindowHandle w, int dx, int dy) {
    WindowRec* r = LiveRec(w);
    if (!r || !r->kit) return false;
    WindowRec* top = TopOf(r);
    const Rect clip = ClipClientInTop(r);
    // Pixels are moved only for a shown window without children, whose own places would have to
    // move as well, and for a shift that leaves part of the old picture in view. Anything else is
    // repainted in full.
    if (!r->children.empty() || std::abs(dx) >= clip.Width() || std::abs(dy) >= clip.Height() || !Shown(r) ||
        top->frame.size() != static_cast<size_t>(top->width) * top->height * 4) {
        InvalidateRect(r, nullptr, true);
        return true;
    }
    // Rows move whole; what is left uncovered is painted afresh.
    const Rect src = Intersect(Offset(clip, -dx, -dy), clip);
    const int width = src.Width();
    auto* px = reinterpret_cast<uint32_t*>(top->frame.data());
    const int stride = top->width;
    // Moving down starts with the lowest row, so no row is overwritten before it has been copied;
    // moving up runs the other way. Overlap within a row, as in a sideways scroll, is handled by
    // memmove.
    if (dy > 0) {
        for (int y = src.bottom - 1; y >= src.top; --y)
            std::memmove(px + static_cast<size_t>(y + dy) * stride + src.left + dx, px + static_cast<size_t>(y) * stride + src.left,
                         static_cast<size_t>(width) * 4);
    } else {
        for (int y = src.top; y < src.bottom; ++y)
            std::memmove(px + static_cast<size_t>(y + dy) * stride + src.left + dx, px + static_cast<size_t>(y) * stride + src.left,
                         static_cast<size_t>(width) * 4);
    }
    const Point o = ClientOriginInTop(r);
    // Back in client pixels for the strips: a 200 by 100 window scrolled down by 10 has 10 to 100
    // covered, so just the top strip of 10 rows is repainted.
    const Rect moved = Offset(src, dx - o.x, dy - o.y);
    const Rect all{0, 0, r->width, r->height};
    // The strips outside the moved rectangle.
    const Rect strips[4] = {{0, 0, r->width, moved.top}, {0, moved.bottom, r->width, r->height},
                            {0, moved.top, moved.left, moved.bottom}, {moved.right, moved.top, r->width, moved.bottom}};
    for (const Rect& s : strips) {
        const Rect x = Intersect(s, all);
        if (!Empty(x)) InvalidateRect(r, &x, true);
    }
    // What was invalid moves with the pixels.
    if (r->hasInvalid && !Empty(r->invalid)) {
        const Rect inv = Intersect(Offset(r->invalid, dx, dy), all);
        // The old and the shifted area are joined, so the strips marked above stay invalid as
        // well.
        if (!Empty(inv)) r->invalid = Union(r->invalid, inv);
    }
    top->dirty = true;
    return true;
}

// --- cursors ---

void SetWindowCursor(WindowHandle w, uint32_t idc) {
    if (WindowRec* r = LiveRec(w)) r->cursor = idc;
}

uint32_t SetCursor(uint32_t idc) {
    Kit& k = K();
    const uint32_t old = k.cursor;
    // Mouse moves lead here again and again through WM_SETCURSOR, so the back end is told only
    // when the shape really changes.
    if (idc != old) {
        k.cursor = idc;
        CurrentBackendObject().SetCursorShape(idc);
    }
    return old;
}

uint32_t GetCursorShape() { return K().cursor; }

}  // namespace platform::win
