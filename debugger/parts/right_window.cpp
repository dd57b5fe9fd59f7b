/*
 * Runs a column of two panes, each of which draws into off-screen buffers that WM_PAINT merely
 * copies to the window. WM_SIZE sets the scroll pages, creates the buffers and calls the pane's
 * Refresh; ticks, scrolling and the wheel reach the same Refresh, which works out lines and scroll
 * ranges, paints the buffers and forces a repaint. Mouse messages store the cursor, and a press
 * also puts the pane in the shared wheel target slot. The tree pane passes part numbers through
 * BuildNodes, Walk and PathLine in that order. The outer window creates panes and grid on
 * WM_CREATE and drops them on WM_DESTROY or destruction, clearing the slot first.
 */
#include "debugger/parts/right_window.h"

#include <algorithm>
#include <cstdio>

namespace dpparts {

namespace {

// The window's restored place; a child's is where it stands in its parent.
pw::Rect NormalPlace(HWND w) {
    pw::WindowPlacement p;
    return pw::GetWindowPlacement(w, &p) ? p.normal : sk::PlaceOf(w);
}

int NormalHeight(HWND w) { return NormalPlace(w).Height(); }

// A buffer that has no device context yet is skipped, so a paint arriving before the first WM_SIZE
// draws nothing from it.
void Blit(pw::Dc dc, int x, int y, const sk::BackBuffer& b) {
    if (b.dc) pw::BitBlt(dc, x, y, b.width, b.height, b.dc, 0, 0, pw::SRCCOPY);
}

// Passing false leaves the background unerased, which avoids flicker since the buffers are copied
// over it. UpdateWindow then has WM_PAINT handled at once instead of when the queue runs empty.
void Show(HWND w) {
    pw::InvalidateRect(w, nullptr, false);
    pw::UpdateWindow(w);
}

// " - " and the number in at least ten digits.
std::string Segment(int32_t n) {
    // The longest result is " - -2147483648", 14 characters, so 24 bytes hold every int32_t with
    // its terminator. The clamp turns a negative snprintf result into an empty string.
    char text[24];
    const int k = std::snprintf(text, sizeof text, " - %010d", n);
    return std::string(text, size_t(std::clamp(k, 0, int(sizeof text) - 1)));
}

}  // namespace

std::string StateLine(int32_t kind) {
    static const char* const kLines[] = {"SpriteType : ＣＧ1",       "SpriteType : ループＣＧ1",  "SpriteType : テキスト1",
                                         "SpriteType : 水平ゲージ1", "SpriteType : 垂直ゲージ1", "SpriteType : 数字1",
                                         "SpriteType : 矩形判定1",   "SpriteType : フラッシュ1", "SpriteType : 構築1"};
    // The array order is the kind numbering: kind 4 reads kLines[3]. The range test comes first,
    // so 0, negatives and 10 upwards never index the array.
    return kind >= 1 && kind <= 9 ? kLines[kind - 1] : std::string();
}

// --- what both panes of the column share ---

void CLinesPane::OnWheel(WParam wp) {
    vertical.Wheel(wp);
    Redraw();
}

// Returns true when the message is used up; both WndProcs then answer 0, and on false they call
// DefWindowProc.
bool CLinesPane::PaneInput(HWND w, uint32_t msg, WParam wp, LParam lp) {
    (void)w;
    switch (msg) {
    // The cast gives both branches of the conditional the same base type, so one Scroll call
    // serves either bar. Only the low word, the scroll request code, is passed on.
    case pw::WM_HSCROLL:
    case pw::WM_VSCROLL:
        (msg == pw::WM_HSCROLL ? static_cast<CGuiScrollBar&>(horizontal) : vertical).Scroll(pw::LoWord(wp));
        Redraw();
        return true;
    case pw::WM_MOUSEMOVE:
        // The coordinates are read as signed because a mouse position can be negative relative to
        // the window.
        cursorX = pw::SignedLo(uintptr_t(lp));
        cursorY = pw::SignedHi(uintptr_t(lp));
        return true;
    case pw::WM_LBUTTONDOWN:
        cursorX = pw::SignedLo(uintptr_t(lp));
        cursorY = pw::SignedHi(uintptr_t(lp));
        // The slot belongs to the owner and may be absent. It holds a plain pointer, which
        // CRightWindow::Release must clear before the pane is deleted.
        if (wheelTarget) *wheelTarget = this;
        buttonDown = true;
        text.pressY = cursorY;
        return true;
    case pw::WM_LBUTTONUP: buttonDown = false; return true;
    case pw::WM_DESTROY: return true;
    default: return false;
    }
}

// --- the state pane ---

CPartsWindow::CPartsWindow(void* inst, PartsSnapshot* s, WheelTarget* wt)
    : CLinesPane(inst, "DPPartsPartsWindow", s, wt) {}

LResult CPartsWindow::WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) {
    switch (msg) {
    case pw::WM_CREATE:
        vertical.window = horizontal.window = w;
        text.SetUp(margin, lineHeight);
        tabs.SetUp(margin, lineHeight);
        tabs.cells.clear();
        for (const char* t : {" 通常 ", " ｵﾝｶｰｿﾙ ", " ｷｰﾀﾞｳﾝ "}) tabs.AddCell(t);
        return 0;
    case pw::WM_SIZE: {
        const int cw = int(pw::LoWord(uintptr_t(lp))), ch = int(pw::HiWord(uintptr_t(lp)));
        // The tab strip takes its height off the text area: 200 pixels high gives (200 - 24) / 12
        // = 14 lines.
        vertical.page = (ch - tabHeight) / lineHeight;
        vertical.Apply();
        if (!lines.empty()) horizontal.range = (int(lines[0].size()) + 2) * (lineHeight / 2);
        horizontal.page = cw;
        horizontal.Apply();
        text.buffer.Create(cw, ch - tabHeight, w);
        tabs.buffer.Create(cw, tabHeight, w);
        // Passing the part already shown keeps the lines and only redraws them, unless the chosen
        // tab has changed. It comes after the Create calls because it paints into those buffers.
        Refresh(linesPart);
        return 0;
    }
    case pw::WM_PAINT: {
        pw::PaintStruct ps;
        pw::Dc dc = pw::BeginPaint(w, &ps);
        Blit(dc, 0, 0, tabs.buffer);
        Blit(dc, 0, tabHeight, text.buffer);
        pw::EndPaint(w, &ps);
        return 0;
    }
    case pw::WM_LBUTTONDOWN: {
        // Must run before the hit test, which reads the cursorX and cursorY stored here.
        PaneInput(w, msg, wp, lp);
        // The tabs are drawn unscrolled, so they are hit unscrolled too.
        const int hit = tabs.HitTest(0, cursorX, cursorY);
        // A press outside the tabs keeps the current choice. The new tab's line appears at the
        // next Refresh, which compares chosenTab with linesTab.
        if (hit >= 0) chosenTab = hit;
        return 0;
    }
    default: return PaneInput(w, msg, wp, lp) ? 0 : pw::DefWindowProc(w, msg, wp, lp);
    }
}

void CPartsWindow::Refresh(int32_t n) {
    if (!hwnd) return;
    // The lines are cached by part and tab, so a part whose kind changes while it stays selected
    // keeps its old line until either one changes.
    if (n != linesPart || chosenTab != linesTab) {
        lines.clear();
        linesTab = chosenTab;
        std::string line = StateLine(StateKind(n, chosenTab + 1));
        if (!line.empty()) lines.push_back(std::move(line));
        vertical.range = int32_t(lines.size()) + 1;
        vertical.Apply();
        size_t longest = 0;
        for (const std::string& l : lines) longest = std::max(longest, l.size());
        horizontal.range = (lineHeight / 2) * (int32_t(longest) + 2);
        horizontal.Apply();
    }
    const int start = std::max(0, vertical.Position());
    const int count = std::max(0, (NormalHeight(hwnd) - 8) / lineHeight);
    std::vector<std::string> page;
    for (int k = start; k < int(lines.size()) && k < start + count; ++k) page.push_back(lines[size_t(k)]);
    // The text buffer is blitted below the tabs, so the cursor is moved into its coordinates; the
    // tabs start at the window's top and take it as it is.
    text.Paint(page, horizontal.Position(), cursorY - tabHeight, false);
    tabs.Paint(0, cursorX, cursorY);
    linesPart = n;
    Show(hwnd);
}

// --- the tree pane ---

CChildWindow::CChildWindow(void* inst, PartsSnapshot* s, WheelTarget* wt)
    : CLinesPane(inst, "DPPartsChildWindow", s, wt) {}

LResult CChildWindow::WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) {
    switch (msg) {
    case pw::WM_CREATE:
        vertical.window = horizontal.window = w;
        text.SetUp(margin, lineHeight);
        return 0;
    case pw::WM_SIZE: {
        const int cw = int(pw::LoWord(uintptr_t(lp))), ch = int(pw::HiWord(uintptr_t(lp)));
        vertical.page = ch / lineHeight;
        horizontal.page = cw;
        vertical.Apply();
        horizontal.Apply();
        text.buffer.Create(cw, ch, w);
        Refresh();
        return 0;
    }
    case pw::WM_PAINT: {
        pw::PaintStruct ps;
        pw::Dc dc = pw::BeginPaint(w, &ps);
        Blit(dc, 0, 0, text.buffer);
        pw::EndPaint(w, &ps);
        return 0;
    }
    default: return PaneInput(w, msg, wp, lp) ? 0 : pw::DefWindowProc(w, msg, wp, lp);
    }
}

std::vector<PartNode> CChildWindow::BuildNodes(const std::vector<int32_t>& numbers) {
    // Sized once up front because children hold pointers into this vector; growing it later would
    // leave them dangling. For the same reason a copy of the result would still point into the
    // original.
    std::vector<PartNode> out(numbers.size());
    std::vector<std::pair<int32_t, size_t>> byNumber(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
        out[i].number = numbers[i];
        out[i].parent = ParentOf(numbers[i]);
        byNumber[i] = {numbers[i], i};
    }
    // Sorting by number, then index, lets lower_bound with index 0 land on the first node of a
    // parent's number. With (1,0), (5,1), (5,2) and parent 5 it stops at (5,1), and the loop then
    // visits both fives.
    std::sort(byNumber.begin(), byNumber.end());
    // Node i joins every node of its parent's number, in node order, so each
    // node's children stand in snapshot (ascending) order. Parent 0 is no parent.
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].parent == 0) continue;
        auto it = std::lower_bound(byNumber.begin(), byNumber.end(), std::make_pair(out[i].parent, size_t(0)));
        for (; it != byNumber.end() && it->first == out[i].parent; ++it) out[it->second].children.push_back(&out[i]);
    }
    return out;
}

std::vector<CChildWindow::Step> CChildWindow::Walk(const std::vector<PartNode>& nodes) {
    std::vector<Step> out;
    // Marks nodes already emitted, which is what ends the walk when links form a cycle or a node
    // is listed twice.
    std::vector<char> seen(nodes.size(), 0);
    struct Frame {
        size_t node;
        int32_t at;
        size_t next;
    };
    // An explicit stack keeps a long parent chain from using up the call stack.
    std::vector<Frame> stack;
    for (size_t r = 0; r < nodes.size(); ++r) {
        if (nodes[r].parent != 0 || seen[r]) continue;
        seen[r] = 1;
        out.push_back({&nodes[r], -1, 0});
        stack.push_back({r, int32_t(out.size() - 1), 0});
        while (!stack.empty()) {
            Frame& f = stack.back();
            const std::vector<PartNode*>& children = nodes[f.node].children;
            if (f.next >= children.size()) {
                stack.pop_back();
                continue;
            }
            // Turns the child pointer back into an index, so nodes must be the very vector the
            // links point into.
            const size_t c = size_t(children[f.next++] - nodes.data());
            if (c >= nodes.size() || seen[c]) continue;
            seen[c] = 1;
            // Copied out of f because the push below can reallocate the stack and leave f
            // dangling.
            const int32_t at = f.at, depth = out[size_t(at)].depth + 1;
            out.push_back({&nodes[c], at, depth});
            stack.push_back({c, int32_t(out.size() - 1), 0});
        }
    }
    return out;
}

std::string CChildWindow::PathLine(const std::vector<Step>& walk, size_t k) {
    std::vector<int32_t> path;
    // Climbs from the node to its root through up, then the reversed loop writes the root first. A
    // parent is always emitted before its children, so up is smaller than the step's own index and
    // the climb ends at -1.
    for (int32_t at = int32_t(k); at >= 0; at = walk[size_t(at)].up) path.push_back(walk[size_t(at)].node->number);
    std::string line;
    for (auto it = path.rbegin(); it != path.rend(); ++it) line += Segment(*it);
    line += kShownMarker;
    return line;
}

void CChildWindow::Refresh() {
    if (!hwnd) return;
    // Without a new snapshot the stored page is painted again: sideways scrolling shows at once,
    // while a vertical move changes the lines only at the next snapshot.
    if (snapshot && snapshot->taken) {
        nodes = BuildNodes(snapshot->numbers);
        const std::vector<Step> walk = Walk(nodes);
        // Line lengths follow the walk: a node's path is its parent's and one segment more.
        std::vector<int32_t> length(walk.size());
        int32_t longest = 0;
        for (size_t k = 0; k < walk.size(); ++k) {
            // The parent's length is already filled in, since up points to an earlier step. The
            // extra byte in longest is the shown marker: a path of three ten-digit numbers gives 3
            // * 13 + 1 = 40.
            length[k] = (walk[k].up >= 0 ? length[size_t(walk[k].up)] : 0) + int32_t(Segment(walk[k].node->number).size());
            longest = std::max(longest, length[k] + 1);
        }
        longestLine = longest;
        totalLines = int32_t(walk.size());
        const int start = std::max(0, vertical.Position());
        const int count = std::max(0, (NormalHeight(hwnd) - 8) / lineHeight);
        pageLines.clear();
        // Only the visible paths are built as strings; the lengths above already give the width
        // over all lines.
        for (int k = start; k < totalLines && k < start + count; ++k) pageLines.push_back(PathLine(walk, size_t(k)));
        vertical.range = totalLines + 1;
        // Half the line height stands for one byte's width: longest 40 gives 6 * 42 = 252 pixels.
        horizontal.range = (lineHeight / 2) * (longest + 2);
        vertical.Apply();
        horizontal.Apply();
    }
    text.Paint(pageLines, horizontal.Position(), cursorY, false);
    Show(hwnd);
}

// --- the right pane ---

CRightWindow::CRightWindow(void* inst, WheelTarget* wt, PartsSnapshot* s)
    : CWindow(inst, "RightWindow", PaneClass()), wheelTarget(wt), snapshot(s) {}

CRightWindow::~CRightWindow() {
    Release();
    destroyWindow();
}

// Can run twice, on WM_DESTROY and again in the destructor; the second run finds empty pointers
// and changes nothing.
void CRightWindow::Release() {
    // A pane that names itself the wheel target must not outlive that slot's use.
    for (CWindow* p : {static_cast<CWindow*>(childWindow.get()), static_cast<CWindow*>(partsWindow.get())})
        if (wheelTarget && p && *wheelTarget == p) *wheelTarget = nullptr;
    // The slot check above compares against these pointers, so they are reset only after it.
    childWindow.reset();
    partsWindow.reset();
    grid.reset();
}

// The panes come before the grid because SetPane needs them: state pane in row 0, tree in row 1.
// Each is made only if absent.
void CRightWindow::Create(HWND w) {
    if (!partsWindow) {
        partsWindow = std::make_unique<CPartsWindow>(instance, snapshot, wheelTarget);
        partsWindow->cleateWindow("DPPartsPartsWindow", pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_CLIPSIBLINGS, 0, 0, 400,
                                  200, w, nullptr, instance);
    }
    if (!childWindow) {
        childWindow = std::make_unique<CChildWindow>(instance, snapshot, wheelTarget);
        childWindow->cleateWindow("DPPartsChildWindow",
                                  pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_CLIPSIBLINGS | pw::WS_VSCROLL | pw::WS_HSCROLL,
                                  0, 0, 400, 400, w, nullptr, instance);
    }
    if (!grid) {
        grid = std::make_unique<CSplitWindow>();
        grid->Create("DPPartsSubSplitWindow", w, instance, gridColumns, gridRows, borderThickness, borderColour);
        grid->SetPane(partsWindow.get(), 0, 0);
        grid->SetPane(childWindow.get(), 0, 1);
    }
    // The minimum sizes are set before Fit so that the first layout already has them.
    grid->minWidth = minColumnWidth;
    grid->minHeight = minRowHeight;
    const pw::Rect place = NormalPlace(w);
    grid->Fit(place.Width(), place.Height());
}

LResult CRightWindow::WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) {
    switch (msg) {
    case pw::WM_CREATE: Create(w); return 0;
    case pw::WM_DESTROY: Release(); return 0;
    case pw::WM_SIZE:
        // The grid is absent before WM_CREATE has built it and after Release, so a size message
        // then is ignored.
        if (grid) grid->Fit(int(pw::LoWord(uintptr_t(lp))), int(pw::HiWord(uintptr_t(lp))));
        return 0;
    default: return pw::DefWindowProc(w, msg, wp, lp);
    }
}

}  // namespace dpparts
