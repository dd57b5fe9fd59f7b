// The progress bar and the status bar.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/controls/controls_internal.h"

namespace platform::win::controls {
namespace {

// The range keeps max at or above min, and SetPos keeps pos inside it.
struct Progress {
    int min = 0, max = 100, pos = 0, step = 10;
};

// Takes 64 bits so that a position plus a step can't overflow before the clamp. Returns the old
// position, which the position messages pass back, and repaints only on a change.
int SetPos(WindowRec* w, Progress& p, int64_t pos) {
    const int old = p.pos;
    p.pos = static_cast<int>(std::clamp<int64_t>(pos, p.min, p.max));
    if (p.pos != old) InvalidateRect(w, nullptr, false);
    return old;
}

// rights and texts have equal length, one entry per part, with at least one part; SB_SETPARTS
// changes both together.
struct Status {
    std::vector<int> rights{-1};  // right edge of each part; -1 to the end
    std::vector<std::string> texts{std::string()};
};

// Stretches the bar along the parent's bottom edge; without a parent it stays where it is.
void Dock(WindowRec* w) {
    WindowRec* p = w->parent;
    if (!p) return;
    MoveWindow(w, 0, p->height - kStatusBarHeight, p->width, kStatusBarHeight, true);
}

}  // namespace

LResult ProgressProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp) {
    Progress& p = State<Progress>(w);
    switch (msg) {
    case WM_PAINT: {
        Painter pt(w);
        if (!pt.dc) return 0;
        const Rect r = pt.Client();
        FillRect(pt.dc, r, SysBrush(COLOR_BTNFACE));
        DrawEdge3d(pt.dc, r, true);
        const int64_t span = static_cast<int64_t>(p.max) - p.min;
        const int inner = std::max(0, r.Width() - 4);
        // 64-bit sums keep a wide range from overflowing. With 0 to 100, pos 25 and a client 204
        // wide, inner is 200 and filled 50; an empty range fills nothing.
        const int filled = span > 0 ? static_cast<int>(inner * (static_cast<int64_t>(p.pos) - p.min) / span) : 0;
        // Blocks of the highlight colour, as the player knows them.
        const int block = std::max(4, (r.Height() - 4) * 2 / 3);
        // A gap of 2 follows each block and the last is cut at filled: with block 8 and filled 45,
        // blocks start at 0, 10, 20, 30 and 40, the last only 5 wide.
        for (int x = 0; x < filled; x += block + 2)
            FillRect(pt.dc, {2 + x, 2, 2 + std::min(x + block, filled), r.bottom - 2}, SysBrush(COLOR_HIGHLIGHT));
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    // The low word of lParam is the new minimum, the high word the maximum; the old pair goes back
    // packed the same way.
    case PBM_SETRANGE: {
        const LResult old = MakeLParam(p.min, p.max);
        p.min = static_cast<int>(LoWord(static_cast<uintptr_t>(lp)));
        // A maximum below the minimum is raised to it, as std::clamp in SetPos needs ordered
        // limits.
        p.max = std::max(p.min, static_cast<int>(HiWord(static_cast<uintptr_t>(lp))));
        SetPos(w, p, p.pos);
        // The filled share changes with the range even when pos stays, and then SetPos asks for no
        // repaint.
        InvalidateRect(w, nullptr, false);
        return old;
    }
    case PBM_SETRANGE32: {
        const LResult old = MakeLParam(p.min, p.max);
        p.min = static_cast<int>(static_cast<intptr_t>(wp));
        p.max = std::max(p.min, static_cast<int>(lp));
        SetPos(w, p, p.pos);
        InvalidateRect(w, nullptr, false);
        return old;
    }
    case PBM_SETPOS: return SetPos(w, p, static_cast<int>(static_cast<intptr_t>(wp)));
    case PBM_DELTAPOS: return SetPos(w, p, static_cast<int64_t>(p.pos) + static_cast<int>(static_cast<intptr_t>(wp)));
    case PBM_SETSTEP: {
        const int old = p.step;
        p.step = static_cast<int>(static_cast<intptr_t>(wp));
        return old;
    }
    case PBM_STEPIT: {
        // Past the end it starts again from the beginning.
        int64_t next = static_cast<int64_t>(p.pos) + p.step;
        // With 0 to 100, pos 95 and step 10, 105 is 5 past the end and becomes 5.
        if (next > p.max) next = p.min + (next - p.max);
        return SetPos(w, p, next);
    }
    case PBM_GETPOS: return p.pos;
    default: return DefWindowProc(w, msg, wp, lp);
    }
}

LResult StatusProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp) {
    Status& s = State<Status>(w);
    switch (msg) {
    case WM_CREATE: Dock(w); return 0;
    // The size test ends the cycle: once docked, a further WM_SIZE finds width and bottom matching
    // and moves nothing.
    case WM_SIZE:
        // The parent passes its own WM_SIZE on: the bar docks at its bottom.
        if (w->parent && (w->rect.Width() != w->parent->width || w->rect.bottom != w->parent->height)) Dock(w);
        return 0;
    case WM_PAINT: {
        Painter p(w);
        if (!p.dc) return 0;
        const Rect r = p.Client();
        FillRect(p.dc, r, SysBrush(COLOR_BTNFACE));
        SetTextColor(p.dc, GetSysColor(COLOR_BTNTEXT));
        int left = 0;
        for (size_t i = 0; i < s.rights.size(); ++i) {
            const int right = s.rights[i] < 0 ? r.right : std::min(s.rights[i], r.right);
            // A part with no room is skipped and left stays, so the next one starts at the same
            // edge.
            if (right <= left) continue;
            const Rect part{left, 2, right - 2, r.bottom};
            DrawEdge3d(p.dc, part, true);
            DrawText(p.dc, s.texts[i], {part.left + 3, part.top, part.right - 2, part.bottom}, DT_LEFT | DT_VCENTER);
            left = right;
        }
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case SB_SETPARTS: {
        const size_t n = wp;
        const int* rights = reinterpret_cast<const int*>(lp);
        // At most 256 parts, since the text messages take the part number from the low byte of
        // wParam.
        if (n == 0 || n > 256 || !rights) return 0;
        s.rights.assign(rights, rights + n);
        s.texts.resize(n);
        InvalidateRect(w, nullptr, true);
        return 1;
    }
    case SB_GETPARTS: {
        int* out = reinterpret_cast<int*>(lp);
        for (size_t i = 0; out && i < std::min<size_t>(wp, s.rights.size()); ++i) out[i] = s.rights[i];
        // The full count goes back whatever was copied, so a null array can be used to ask for it.
        return static_cast<LResult>(s.rights.size());
    }
    case SB_SETTEXTA: {
        // lParam: a std::string_view* (the text need not end in a terminator).
        const size_t part = wp & 0xFF;
        const auto* text = reinterpret_cast<const std::string_view*>(lp);
        if (part >= s.texts.size() || !text) return 0;
        s.texts[part].assign(text->data(), text->size());
        InvalidateRect(w, nullptr, true);
        return 1;
    }
    case SB_GETTEXTLENGTHA: {
        const size_t part = wp & 0xFF;
        return part < s.texts.size() ? static_cast<LResult>(s.texts[part].size()) : 0;
    }
    case SB_GETTEXTA: {
        // lParam: a std::string* to fill.
        const size_t part = wp & 0xFF;
        auto* out = reinterpret_cast<std::string*>(lp);
        if (part >= s.texts.size() || !out) return 0;
        *out = s.texts[part];
        return static_cast<LResult>(out->size());
    }
    default: return DefWindowProc(w, msg, wp, lp);
    }
}

}  // namespace platform::win::controls
