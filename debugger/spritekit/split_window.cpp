/*
 * Lays panes out in a grid of columns and rows with draggable bars between them. The bars are
 * child windows that only note the mouse: a press followed by a move marks the bar active and
 * raises a flag in the grid, and the button's release raises another. PollDrag must be called
 * regularly to turn those flags and the cursor's travel into new pane sizes. Create comes first,
 * then SetPane for the panes, then Fit whenever the room changes. Pane and bar positions are read
 * back from the windows at each step, so the order of resizing and moving matters throughout.
 */
#include "debugger/spritekit/split_window.h"

namespace spritekit {

namespace {
constexpr ClassInfo kBarClass{0, 0, 0, pw::IDC_ARROW, 0, 0};
// Crossings overlap the bars they join; clipping siblings keeps a bar from painting over a
// crossing above it.
constexpr uint32_t kBarStyle = pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_CLIPSIBLINGS;

// The sum wraps at 256, so a channel has to be 235 or less: 240 would become 4.
uint8_t Lighter(uint8_t v) { return uint8_t(v + 20); }
// Likewise a channel has to be 20 or more here: 10 would become 246.
uint8_t Darker(uint8_t v) { return uint8_t(v - 20); }

void Fill(pw::Dc dc, const pw::Rect& r, ColorRef c) {
    pw::GdiObject b = pw::CreateSolidBrush(c);
    pw::FillRect(dc, r, b);
    pw::DeleteObject(b);
}

// MoveWindow sets place and size together, so the current size is read back and passed on
// unchanged.
void MoveTo(HWND w, int x, int y) {
    const pw::Rect r = PlaceOf(w);
    pw::MoveWindow(w, x, y, r.Width(), r.Height(), true);
}
void SizeTo(HWND w, int width, int height) {
    const pw::Rect r = PlaceOf(w);
    pw::MoveWindow(w, r.left, r.top, width, height, true);
}
}  // namespace

// --- bars ---

SplitWindowBorder::SplitWindowBorder(void* inst, const std::string& barName, const KitFlavour& f)
    : Window(inst, barName, kBarClass, f), buffer(f) {}

LResult SplitWindowBorder::WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) {
    switch (msg) {
    case pw::WM_SIZE: {
        pw::Rect r;
        pw::GetClientRect(w, r);
        buffer.Create(r.Width(), r.Height(), w);
        return 0;
    }
    case pw::WM_PAINT: OnPaint(w); return 0;
    case pw::WM_MOUSEMOVE: OnMouseMove(w, wp, lp); return 0;
    // Capture keeps moves and the button's release coming to this bar after the cursor has left
    // its few pixels.
    case pw::WM_LBUTTONDOWN:
        pressed = true;
        pw::SetCapture(w);
        return 0;
    // Only the flags change here. The bar stays active until PollDrag sees the release and clears
    // it.
    case pw::WM_LBUTTONUP:
        pressed = false;
        if (releasedFlag) *releasedFlag = true;
        if (draggingFlag) *draggingFlag = false;
        pw::ReleaseCapture();
        return 0;
    default: return pw::DefWindowProc(w, msg, wp, lp);
    }
}

// The draw step is a plain function pointer, so the lambdas passed in can capture nothing and get
// the bar as an argument instead. BeginPaint and EndPaint stay paired even when there is no buffer
// to draw.
void SplitWindowBorder::PaintWith(HWND w, void (*draw)(SplitWindowBorder& self, const pw::Rect& r)) {
    pw::PaintStruct ps;
    pw::Dc dc = pw::BeginPaint(w, &ps);
    pw::Rect r;
    pw::GetClientRect(w, r);
    if (buffer.dc) {
        draw(*this, r);
        pw::BitBlt(dc, 0, 0, buffer.width, buffer.height, buffer.dc, 0, 0, pw::SRCCOPY);
    }
    pw::EndPaint(w, &ps);
}

LResult SplitWindowBorder::GripMove(HWND w, LParam lp, bool horizontal) {
    // Once a drag runs, the grid follows the cursor by itself and moves are ignored here.
    if (draggingFlag && *draggingFlag) return 1;
    const pw::Rect r = PlaceOf(w);
    // Read as signed, because a captured cursor left of or above the bar gives negative offsets.
    const int offset = horizontal ? pw::SignedLo(uintptr_t(lp)) : pw::SignedHi(uintptr_t(lp));
    const int extent = horizontal ? r.Width() : r.Height();
    bool inGrip = false;
    // The grip reaches 5 pixels past both sides: a bar 6 thick accepts offsets from -5 to 11. A
    // thickness of 0 has no grip.
    if (!(active && pressed) && thickness != 0) inGrip = offset >= extent - thickness - 5 && offset <= extent + 5;
    if (!active && inGrip) {
        pw::SetCursor(horizontal ? pw::IDC_SIZEWE : pw::IDC_SIZENS);
        // A press alone starts nothing; the drag begins with the first move in the grip while the
        // button is down. Active then tells PollDrag which bar it is.
        if (pressed) {
            if (draggingFlag) *draggingFlag = true;
            active = true;
        }
    }
    (horizontal ? cursorOffsetX : cursorOffsetY) = int16_t(offset);
    return 0;
}

LResult SplitWindowBorderWidthTuning::OnMouseMove(HWND w, WParam, LParam lp) { return GripMove(w, lp, true); }
LResult SplitWindowBorderHeightTuning::OnMouseMove(HWND w, WParam, LParam lp) { return GripMove(w, lp, false); }

// Unlike the straight bars there is no offset test: a move anywhere on the crossing counts as in
// the grip.
LResult SplitWindowBorderCrossTuning::OnMouseMove(HWND, WParam, LParam lp) {
    if (draggingFlag && *draggingFlag) return 1;
    const bool grip = !(active && pressed) && thickness != 0;
    if (!active && grip) {
        pw::SetCursor(pw::IDC_SIZENWSE);
        if (pressed) {
            if (draggingFlag) *draggingFlag = true;
            active = true;
        }
    }
    cursorOffsetX = int16_t(pw::SignedLo(uintptr_t(lp)));
    cursorOffsetY = int16_t(pw::SignedHi(uintptr_t(lp)));
    return 0;
}

void SplitWindowBorderWidthTuning::OnPaint(HWND w) {
    PaintWith(w, [](SplitWindowBorder& b, const pw::Rect& r) {
        Fill(b.buffer.dc, r, pw::Rgb(b.red, b.green, b.blue));
        // The division comes before the multiplication: a bar 8 wide is dark from 6 to 8 and light
        // from 0 to 2, but one 6 wide is dark from 3, as 6 / 4 * 3 is 3.
        Fill(b.buffer.dc, {r.right / 4 * 3, r.top, r.right, r.bottom},
             pw::Rgb(Darker(b.red), Darker(b.green), Darker(b.blue)));
        Fill(b.buffer.dc, {r.left, r.top, r.right / 4, r.bottom},
             pw::Rgb(Lighter(b.red), Lighter(b.green), Lighter(b.blue)));
    });
}

// The same shading turned on its side: light along the top quarter, dark along the bottom one.
void SplitWindowBorderHeightTuning::OnPaint(HWND w) {
    PaintWith(w, [](SplitWindowBorder& b, const pw::Rect& r) {
        Fill(b.buffer.dc, r, pw::Rgb(b.red, b.green, b.blue));
        Fill(b.buffer.dc, {r.left, r.bottom / 4 * 3, r.right, r.bottom},
             pw::Rgb(Darker(b.red), Darker(b.green), Darker(b.blue)));
        Fill(b.buffer.dc, {r.left, r.top, r.right, r.bottom / 4},
             pw::Rgb(Lighter(b.red), Lighter(b.green), Lighter(b.blue)));
    });
}

void SplitWindowBorderCrossTuning::OnPaint(HWND w) {
    PaintWith(w, [](SplitWindowBorder& b, const pw::Rect& r) {
        Fill(b.buffer.dc, r, pw::Rgb(b.red, b.green, b.blue));
        const int q = r.right / 4, s = r.bottom / 4;
        const pw::Point light[4] = {{0, 0}, {q, 0}, {q, s}, {0, s}};
        // The dark square may run past the bar: at 8 pixels q is 2, so it spans 6 to 10 and the
        // part beyond 8 falls outside the buffer.
        const pw::Point dark[4] = {{3 * q, 3 * s}, {5 * q, 3 * s}, {5 * q, 5 * s}, {3 * q, 5 * s}};
        for (int k = 0; k < 2; ++k) {
            pw::GdiObject rgn = pw::CreatePolygonRgn(k == 0 ? light : dark, 4, pw::WINDING);
            const ColorRef c = k == 0 ? pw::Rgb(Lighter(b.red), Lighter(b.green), Lighter(b.blue))
                                      : pw::Rgb(Darker(b.red), Darker(b.green), Darker(b.blue));
            pw::GdiObject brush = pw::CreateSolidBrush(c);
            // The region may fail to be made, so both its use and its deletion are guarded; the
            // brush is freed either way.
            if (rgn) pw::FillRgn(b.buffer.dc, rgn, brush);
            pw::DeleteObject(brush);
            if (rgn) pw::DeleteObject(rgn);
        }
    });
}

// --- the grid ---

CSplitWindow::~CSplitWindow() { DestroyBars(); }

// The adjacency map is what owns the bars, as MakeBar enters each one there. The three lists hold
// the same pointers and are just emptied. Panes belong to the caller and are not deleted.
void CSplitWindow::DestroyBars() {
    for (auto& [bar, panes] : adjacency) delete bar;  // the destructor destroys the window
    adjacency.clear();
    widthBars.clear();
    heightBars.clear();
    crossBars.clear();
}

// The bar keeps pointers to this grid's flags, so the grid must stay at the same address while its
// bars live. Thickness and colours are set before the window is made, because messages can arrive
// as soon as it exists.
template <class Bar>
Bar* CSplitWindow::MakeBar(const std::string& barName, int x, int y, int w, int h) {
    auto* bar = new Bar(instance, barName, flavour_);
    bar->releasedFlag = &released;
    bar->draggingFlag = &dragging;
    bar->thickness = thickness;
    bar->red = red, bar->green = green, bar->blue = blue;
    adjacency[bar];  // kept even when the window cannot be made, so it is freed
    bar->cleateWindow(barName, kBarStyle, x, y, w, h, parent, nullptr, instance);
    return bar;
}

bool CSplitWindow::Create(const std::string& gridName, HWND parentWindow, void* inst, int columns, int rows,
                          int cellWidth, int cellHeight, int barThickness, ColorRef colour) {
    // Dropping the old bars and flags first lets Create be called again on a grid in use.
    DestroyBars();
    dragging = wasDragging = released = false;
    name = gridName;
    parent = parentWindow;
    thickness = barThickness;
    instance = inst;
    red = uint8_t(pw::RValue(colour)), green = uint8_t(pw::GValue(colour)), blue = uint8_t(pw::BValue(colour));
    if (columns < 0) columns = 0;
    if (rows < 0) rows = 0;
    // Indexed by column, then row; a cell is null until SetPane fills it.
    cells.assign(size_t(columns), std::vector<Window*>(size_t(rows), nullptr));
    // Bar i sits after i + 1 cells and i bars: with cells 100 wide and thickness 6, the bars start
    // at 100 and 206. Their length leaves out the thickness of the bars crossing them until Fit
    // stretches them.
    for (int i = 0; i + 1 < columns; ++i)
        widthBars.push_back(MakeBar<SplitWindowBorderWidthTuning>(name + "_x_" + std::to_string(i),
                                                                  cellWidth + (cellWidth + thickness) * i, 0,
                                                                  thickness, rows * cellHeight));
    for (int j = 0; j + 1 < rows; ++j)
        heightBars.push_back(MakeBar<SplitWindowBorderHeightTuning>(name + "_y_" + std::to_string(j), 0,
                                                                    cellHeight + (cellHeight + thickness) * j,
                                                                    columns * cellWidth, thickness));
    // crossBars[i][j] lies where width bar i meets height bar j. With a single row each gap still
    // gets its empty list, which ResizeColumn relies on when it indexes by gap.
    for (int i = 0; i + 1 < columns; ++i) {
        crossBars.emplace_back();
        for (int j = 0; j + 1 < rows; ++j)
            crossBars.back().push_back(MakeBar<SplitWindowBorderCrossTuning>(
                name + "_c_" + std::to_string(i) + "_" + std::to_string(j), cellWidth + (cellWidth + thickness) * i,
                cellHeight + (cellHeight + thickness) * j, thickness, thickness));
    }
    return true;
}

bool CSplitWindow::SetPane(Window* pane, int column, int row) {
    if (column < 0 || row < 0 || column >= Columns() || row >= Rows()) return false;
    cells[size_t(column)][size_t(row)] = pane;
    // A null pane, or one without a window, takes the cell but is neither moved nor tied to a bar.
    if (!pane || !pane->hwnd) return true;
    if (column > 0) adjacency[widthBars[size_t(column - 1)]].push_back(pane);
    if (row > 0) adjacency[heightBars[size_t(row - 1)]].push_back(pane);
    // The pane's present position counts as an offset inside its cell: a pane at 0 in column 1,
    // behind a bar at 100 of thickness 6, moves to 106. It must therefore not have been moved to
    // its cell already.
    pw::Rect p = PlaceOf(pane->hwnd);
    if (column > 0) p.left = PlaceOf(widthBars[size_t(column - 1)]->hwnd).left + thickness + p.left;
    if (row > 0) p.top = PlaceOf(heightBars[size_t(row - 1)]->hwnd).top + thickness + p.top;
    MoveTo(pane->hwnd, p.left, p.top);
    return true;
}

// The top pane of the last column stands for the whole column; without it the edge reads as 0.
int CSplitWindow::RightEdge() const {
    if (cells.empty() || cells.back().empty() || !cells.back()[0] || !cells.back()[0]->hwnd) return 0;
    return PlaceOf(cells.back()[0]->hwnd).right;
}

// The bottom pane of the first column stands for the whole last row, again with 0 when it is
// absent.
int CSplitWindow::BottomEdge() const {
    if (cells.empty() || cells[0].empty() || !cells[0].back() || !cells[0].back()->hwnd) return 0;
    return PlaceOf(cells[0].back()->hwnd).bottom;
}

// Sets the column's width, then lines it up with the column to its left: if that ends at 150 and
// the thickness is 6, the bar and its crossings go to 150 and the panes to 156. The left column
// must already have its final width.
void CSplitWindow::ResizeColumn(int c, int w) {
    for (Window* p : cells[size_t(c)])
        if (p && p->hwnd) SizeTo(p->hwnd, w, PlaceOf(p->hwnd).Height());
    if (c == 0) return;
    Window* left = cells[size_t(c - 1)].empty() ? nullptr : cells[size_t(c - 1)][0];
    // With no top pane on the left there is no edge to line up with, so only the widths change.
    if (!left || !left->hwnd) return;
    const int x = PlaceOf(left->hwnd).right;
    MoveTo(widthBars[size_t(c - 1)]->hwnd, x, PlaceOf(widthBars[size_t(c - 1)]->hwnd).top);
    for (SplitWindowBorderCrossTuning* b : crossBars[size_t(c - 1)]) MoveTo(b->hwnd, x, PlaceOf(b->hwnd).top);
    for (Window* p : cells[size_t(c)])
        if (p && p->hwnd) MoveTo(p->hwnd, x + thickness, PlaceOf(p->hwnd).top);
}

// The same for rows, measured from the first column's pane above; that row must be resized first.
void CSplitWindow::ResizeRow(int r, int h) {
    for (auto& column : cells)
        if (Window* p = column[size_t(r)]; p && p->hwnd) SizeTo(p->hwnd, PlaceOf(p->hwnd).Width(), h);
    if (r == 0) return;
    Window* above = cells[0][size_t(r - 1)];
    if (!above || !above->hwnd) return;
    const int y = PlaceOf(above->hwnd).bottom;
    MoveTo(heightBars[size_t(r - 1)]->hwnd, PlaceOf(heightBars[size_t(r - 1)]->hwnd).left, y);
    for (auto& gap : crossBars) MoveTo(gap[size_t(r - 1)]->hwnd, PlaceOf(gap[size_t(r - 1)]->hwnd).left, y);
    for (auto& column : cells)
        if (Window* p = column[size_t(r)]; p && p->hwnd) MoveTo(p->hwnd, PlaceOf(p->hwnd).left, y + thickness);
}

// Only the last column and row take up the change; the others keep their size. Without the top
// right and bottom left panes there is nothing to measure from, and the grid is left alone.
void CSplitWindow::Fit(int width, int height) {
    if (cells.empty() || cells.back().empty()) return;
    Window* corner = cells.back()[0];
    Window* bottom = cells[0].back();
    if (!corner || !corner->hwnd || !bottom || !bottom->hwnd) return;
    const pw::Rect c = PlaceOf(corner->hwnd), b = PlaceOf(bottom->hwnd);
    // Gives the width that makes the column end at the new edge: one from 206 to 306 in a room of
    // 400 gets 400 + 100 - 306 = 194.
    int newWidth = width + c.Width() - RightEdge();
    if (width < c.left + minWidth) newWidth = c.left + minWidth;
    int newHeight = height + b.Height() - BottomEdge();
    if (height < b.top + minHeight) newHeight = b.top + minHeight;
    ResizeColumn(Columns() - 1, newWidth);
    ResizeRow(Rows() - 1, newHeight);
    // Measured after the resizing, so the bars span the grid's new extent.
    const int gridWidth = RightEdge(), gridHeight = BottomEdge();
    for (auto* bar : widthBars) SizeTo(bar->hwnd, thickness, gridHeight);
    for (auto* bar : heightBars) SizeTo(bar->hwnd, gridWidth, thickness);
    // A crossing lies over both bars it joins, so a press there drags both ways.
    for (auto& gap : crossBars)
        for (auto* bar : gap) {
            SizeTo(bar->hwnd, thickness, thickness);
            pw::SetWindowPos(bar->hwnd, pw::HWND_TOP, 0, 0, 0, 0, pw::SWP_NOMOVE | pw::SWP_NOSIZE | pw::SWP_NOACTIVATE);
        }
}

// Works on differences of the cursor's screen position, so it does not matter which window the
// cursor is over. The position is stored at every call, dragging or not, so a new drag starts from
// the last poll and does not jump.
void CSplitWindow::PollDrag() {
    const pw::Point cursor = pw::GetCursorScreenPos();
    const int cx = int16_t(cursor.x), cy = int16_t(cursor.y);
    // First poll of a drag: finds the active bar and fixes its limits, which hold until the drag
    // ends since the neighbouring bars stay put.
    if (dragging && !wasDragging) {
        dragColumn = dragRow = -1;
        auto columnLimits = [&](int i) {
            dragColumn = i;
            const int next = size_t(i + 1) < widthBars.size() ? PlaceOf(widthBars[size_t(i + 1)]->hwnd).left
                                                                : RightEdge();
            // With bars at 100 and 206, thickness 6 and a minimum of 30, bar 0 may go from 30 to
            // 206 - 6 - 30 = 170, leaving both columns at least the minimum.
            maxX = next - thickness - minWidth;
            minX = i == 0 ? minWidth : PlaceOf(widthBars[size_t(i - 1)]->hwnd).right + minWidth;
            dragX = PlaceOf(widthBars[size_t(i)]->hwnd).left;
        };
        auto rowLimits = [&](int j) {
            dragRow = j;
            const int next = size_t(j + 1) < heightBars.size() ? PlaceOf(heightBars[size_t(j + 1)]->hwnd).top
                                                                 : BottomEdge();
            maxY = next - thickness - minHeight;
            minY = j == 0 ? minHeight : PlaceOf(heightBars[size_t(j - 1)]->hwnd).bottom + minHeight;
            dragY = PlaceOf(heightBars[size_t(j)]->hwnd).top;
        };
        bool found = false;
        for (size_t i = 0; !found && i < widthBars.size(); ++i)
            if (widthBars[i]->active) columnLimits(int(i)), found = true;
        for (size_t j = 0; !found && j < heightBars.size(); ++j)
            if (heightBars[j]->active) rowLimits(int(j)), found = true;
        // A crossing sets both a column and a row, so the two blocks below both run.
        for (size_t i = 0; !found && i < crossBars.size(); ++i)
            for (size_t j = 0; !found && j < crossBars[i].size(); ++j)
                if (crossBars[i][j]->active) columnLimits(int(i)), rowLimits(int(j)), found = true;
    }
    if (dragging) {
        // The running position is not clamped, only the copies below are. A cursor that overshot a
        // limit has to come back to it before the bar moves again.
        dragX += int16_t(cx - lastCursorX);
        dragY += int16_t(cy - lastCursorY);
        int x = dragX, y = dragY;
        if (x > maxX) x = maxX;
        // The lower limit is applied last, so it wins when the room is too small for both.
        if (x < minX) x = minX;
        if (y > maxY) y = maxY;
        if (y < minY) y = minY;
        if (dragColumn != -1) {
            const size_t c = size_t(dragColumn);
            const int leftEdge = c == 0 ? 0 : PlaceOf(widthBars[c - 1]->hwnd).right;
            const int rightEdge = c + 1 < widthBars.size() ? PlaceOf(widthBars[c + 1]->hwnd).left : RightEdge();
            // Left column first, since the second call places the bar at its right edge. With x =
            // 140 between 0 and 206 and thickness 6, the widths become 140 and 60, and the outer
            // edges stay where they were.
            ResizeColumn(dragColumn, x - leftEdge);
            ResizeColumn(dragColumn + 1, rightEdge - thickness - x);
            pw::InvalidateRect(widthBars[c]->hwnd, nullptr, false);
        }
        if (dragRow != -1) {
            const size_t r = size_t(dragRow);
            const int topEdge = r == 0 ? 0 : PlaceOf(heightBars[r - 1]->hwnd).bottom;
            const int bottomEdge = r + 1 < heightBars.size() ? PlaceOf(heightBars[r + 1]->hwnd).top : BottomEdge();
            ResizeRow(dragRow, y - topEdge);
            ResizeRow(dragRow + 1, bottomEdge - thickness - y);
            pw::InvalidateRect(heightBars[r]->hwnd, nullptr, false);
        }
    }
    // Active is cleared only here, and until then GripMove would not let the bar start another
    // drag. The test needs wasDragging from the previous poll, so it comes before that is updated.
    if (released && wasDragging) {
        if (dragColumn != -1 && dragRow == -1) widthBars[size_t(dragColumn)]->active = false;
        if (dragRow != -1 && dragColumn == -1) heightBars[size_t(dragRow)]->active = false;
        if (dragRow != -1 && dragColumn != -1) crossBars[size_t(dragColumn)][size_t(dragRow)]->active = false;
    }
    lastCursorX = cx;
    lastCursorY = cy;
    wasDragging = dragging;
    released = false;
}

}  // namespace spritekit
