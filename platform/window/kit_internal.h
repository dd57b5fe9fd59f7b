#pragma once
// What the kit's window code, its canvas and its controls share (platform/ only).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/window/gdi.h"
#include "platform/window/win_internal.h"

namespace platform::win {

inline Rect Intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}
inline bool Empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }
inline Rect Union(const Rect& a, const Rect& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}
inline Rect Offset(Rect r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
inline bool Contains(const Rect& r, Point p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

WindowRec* LiveRec(WindowHandle w);
WindowRec* TopOf(WindowRec* w);
// Frame thickness the kit draws around a child: left, top, right, bottom (scroll bars included).
Rect Insets(const WindowRec* w);
// Rectangles in the top-level picture's pixels.
Rect WindowInTop(const WindowRec* w);
Point ClientOriginInTop(const WindowRec* w);
Rect ClipWindowInTop(const WindowRec* w);
Rect ClipClientInTop(const WindowRec* w);
bool Shown(const WindowRec* w);
bool EnabledChain(const WindowRec* w);
// The scroll bar's rectangle (0 horizontal, 1 vertical) in the top-level picture; empty when not shown.
Rect ScrollBarInTop(const WindowRec* w, int bar);
// Draws the border and scroll bars of w into its top-level picture.
void PaintNonClient(WindowRec* w);
// Takes the invalid rectangle (client pixels) and the erase flag, leaving w valid.
bool TakeInvalid(WindowRec* w, Rect* r, bool* erase);
void MarkDirty(WindowRec* w);

// A window DC drawn with during BeginPaint (narrowed to the invalid rectangle).
Dc MakeWindowDc(WindowRec* w, const Rect* clipClient);

// The standard control classes, registered once on the first use of the kit.
void RegisterStandardClasses();

}  // namespace platform::win
