/*
 * Mouse input is recorded as it arrives and takes effect at a later Refresh. That call rebuilds
 * the rows when a snapshot was just taken, otherwise reformats the stored ones only if the scroll
 * position or height changed, then paints both back buffers and has the window redrawn; WM_PAINT
 * merely puts those buffers on the window. Scrolling, the wheel and resizing call Refresh
 * themselves, so they show without waiting for the timer.
 */
#include "debugger/parts/list_window.h"

namespace dpparts {

CListWindow::CListWindow(void* inst, WheelTarget* wheel, PartsSnapshot* snap)
    : CWindow(inst, "DPPartsListWindow", PaneClass()), wheelTarget(wheel), snapshot(snap) {}

CListWindow::~CListWindow() {
    hover.Restore();
    destroyWindow();
}

void CListWindow::FormatLines() {
    // Until WM_CREATE gives the bar its window there is no position to ask for, so the page starts
    // at row 0.
    const int32_t s = vertical.window ? vertical.Position() : 0;
    lines = table.FormatPage(s, clientHeight, lineHeight);
    // Refresh compares these two with the current scroll position and height to tell whether the
    // stored lines are stale.
    pageStart_ = s;
    pageHeight_ = clientHeight;
}

void CListWindow::Refresh() {
    if (!hwnd) return;
    if (snapshot && snapshot->taken) {
        table.Rebuild(*snapshot);
        hover.Check(*snapshot);
        FormatLines();
        vertical.range = int32_t(snapshot->numbers.size()) + 1;
        vertical.Apply();
        if (!lines.empty()) {
            // Counts half the line height per byte, with two bytes to spare: at lineHeight 12, a
            // 40-byte line gives (40 + 2) * 6 = 252 pixels.
            horizontal.range = (int32_t(lines[0].size()) + 2) * (lineHeight / 2);
            horizontal.Apply();
        }
    } else if (vertical.Position() != pageStart_ || clientHeight != pageHeight_) {
        // Scrolled or resized between snapshots: the stored rows, the new page.
        FormatLines();
    }
    const int h = horizontal.Position();
    pane.Paint(lines, h, cursorY - headerHeight, buttonDown || pressPending);
    pressPending = false;
    header.Paint(h, cursorX, cursorY);
    // Row -1 stands for no row. Unscrolled, y 50 is 26 in the body; less the margin of 8, 18 / 12
    // gives row 1.
    hover.Hover(table.rows, mouseInside ? HoverRow(cursorY - headerHeight, vertical.Position(), margin, lineHeight)
                                        : -1);
    pw::InvalidateRect(hwnd, nullptr, false);
    pw::UpdateWindow(hwnd);
}

void CListWindow::OnWheel(WParam wp) {
    vertical.Wheel(wp);
    Refresh();
}

LResult CListWindow::WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) {
    switch (msg) {
    case pw::WM_CREATE:
        vertical.window = w;
        horizontal.window = w;
        pane.SetUp(margin, lineHeight);
        header.SetUp(margin, lineHeight);
        for (const char* title : kHeaderTitles) header.AddCell(title);
        for (int c = 0; c < kHeaderCellCount; ++c)
            if (!HeaderCellShown(c)) header.HideCell(kHeaderTitles[c]);
        return 0;
    case pw::WM_SIZE: {
        const int cw = int(pw::LoWord(uintptr_t(lp))), ch = int(pw::HiWord(uintptr_t(lp)));
        clientHeight = ch;
        // Whole rows only: a height of 330 gives (330 - 24) / 12 = 25, the half row dropped.
        vertical.page = (ch - headerHeight) / lineHeight;
        horizontal.page = cw;
        vertical.Apply();
        horizontal.Apply();
        // Both buffers take the new size before Refresh paints into them.
        pane.buffer.Create(cw, ch - headerHeight, w);
        header.buffer.Create(cw, headerHeight, w);
        Refresh();
        return 0;
    }
    case pw::WM_PAINT: sk::PaintStripAboveBody(w, header.buffer, headerHeight, pane.buffer); return 0;
    case pw::WM_HSCROLL:
    case pw::WM_VSCROLL:
        (msg == pw::WM_HSCROLL ? static_cast<CGuiScrollBar&>(horizontal) : vertical).Scroll(pw::LoWord(wp));
        Refresh();
        return 0;
    case pw::WM_MOUSEMOVE:
        previousX = cursorX, previousY = cursorY;
        cursorX = pw::SignedLo(uintptr_t(lp));
        cursorY = pw::SignedHi(uintptr_t(lp));
        mouseInside = true;
        return 0;
    case pw::WM_MOUSELEAVE:
        // The mouse went elsewhere (the game window, say): no row is under it, so no part stays dimmed.
        mouseInside = false;
        return 0;
    case pw::WM_LBUTTONDOWN:
    case pw::WM_LBUTTONDBLCLK: {  // the second click of a quick pair is a press too (it turns the sort round)
        if (wheelTarget) *wheelTarget = this;
        previousX = cursorX, previousY = cursorY;
        cursorX = pw::SignedLo(uintptr_t(lp));
        cursorY = pw::SignedHi(uintptr_t(lp));
        mouseInside = true;
        previousButtonDown = buttonDown;
        buttonDown = true;
        const int c = header.HitTest(horizontal.Position(), cursorX, cursorY);
        if (c >= 0) table.sortState = NextSortState(table.sortState, c);
        // Body coordinates: a press at y 50 is kept as 26, one on a title at y 12 as -12, which
        // selects no line.
        pane.pressY = cursorY - headerHeight;
        pressPending = cursorY >= headerHeight;
        return 0;
    }
    case pw::WM_LBUTTONUP:
        previousButtonDown = buttonDown;
        buttonDown = false;
        return 0;
    case pw::WM_DESTROY:
        // The part under the mouse gets its alpha back before the pane goes.
        hover.Restore();
        return 0;
    case pw::WM_COMMAND:
        if (pw::LoWord(wp) == kCommandExit) {
            hover.Restore();
            pw::DestroyWindow(w);
        }
        return 0;
    default: return pw::DefWindowProc(w, msg, wp, lp);
    }
}

}  // namespace dpparts
