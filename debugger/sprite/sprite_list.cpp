/*
 * Builds the rows of the sprite list and runs the pane that draws them. TakeSnapshot fills a
 * SpriteRowList from the engine and orders it. ListWindow::Refresh then applies held keys, formats
 * the visible slice and paints header and body into back buffers, which WM_PAINT puts on the
 * window. Mouse messages mostly record positions and flags for the next Refresh, and a header
 * click changes only sortType, so rows change order at the next Snapshot taken with it. The sort
 * choice is kept in the registry between runs.
 */
#include "debugger/sprite/sprite_list.h"

#include <algorithm>
#include <cstdio>

#include "debugger/kit/utility.h"
#include "debugger/sprite/engine_reads.h"

namespace dpsprite {

namespace {

constexpr ColorRef kWhite = 0xFFFFFF, kBlack = 0;

// The default case serves column 64 (z); OrderRows turns away other values before calling this.
int32_t Key(const SpriteRow& r, uint32_t column) {
    switch (column) {
    case 2: return r.x;
    case 4: return r.y;
    case 8: return r.width;
    case 16: return r.height;
    case 32: return r.rate;
    default: return r.z;
    }
}

const char* MethodText(int32_t m) {
    switch (m) {
    case 0: return "通常";
    case 1: return "加算";
    case 2: return "乗算";
    case 3: return "ｽｸﾘｰﾝ";
    default: return "";
    }
}

}  // namespace

// Column 1 compares nothing: it relies on rows arriving in ascending number order and at most
// reverses them.
void OrderRows(std::vector<SpriteRow>& rows, uint32_t sortType) {
    const bool descending = (sortType & kSortDescending) != 0;
    const uint32_t column = sortType & ~kSortDescending;
    if (column == 1) {
        if (descending) std::reverse(rows.begin(), rows.end());
        return;
    }
    if (column != 2 && column != 4 && column != 8 && column != 16 && column != 32 && column != 64) return;
    if (rows.size() < 2) return;
    // Descending uses its own comparison, since reversing an ascending result would also reverse
    // rows with equal keys.
    if (descending)
        std::stable_sort(rows.begin(), rows.end(),
                         [column](const SpriteRow& a, const SpriteRow& b) { return Key(a, column) > Key(b, column); });
    else
        std::stable_sort(rows.begin(), rows.end(),
                         [column](const SpriteRow& a, const SpriteRow& b) { return Key(a, column) < Key(b, column); });
}

// Without a manager or any numbers the list stays empty with zero counts, and no texture pages are
// added.
void TakeSnapshot(SpriteRowList& list, uint32_t sortType, bool hideHidden) {
    const EngineReads& e = Engine();
    list.rows.clear();
    list.hiddenCount = list.shownCount = 0;
    list.hideHidden = hideHidden;
    int* numbers = nullptr;
    int count = 0;
    if (!e.hasManager() || !e.numbers(&numbers, &count) || count <= 0 || !numbers) return;
    const bool d3d = e.hasDirect3DView();
    list.rows.reserve(size_t(count) + size_t(d3d ? std::max(0, e.pageCount()) : 0));
    for (int k = 0; k < count; ++k) {
        SpriteRow r;
        r.number = numbers[k];
        dravel::SpriteDebugRecord rec;
        if (e.find(r.number, &rec)) {
            r.x = rec.x, r.y = rec.y, r.width = rec.width, r.height = rec.height;
            r.rate = rec.blendRate, r.z = rec.z, r.show = rec.show, r.method = rec.drawMethod;
        } else {
            // A number the engine can't find still gets a row of zeros. Its show of 0 means it is
            // dropped when hidden sprites are hidden.
            r.x = r.y = r.width = r.height = r.rate = r.z = r.show = r.method = 0;
        }
        r.combined = d3d && e.combined(r.number);
        // hiddenCount counts only rows left out here, so it stays 0 when hideHidden is off.
        if (r.show == 0 && hideHidden) {
            ++list.hiddenCount;
            continue;
        }
        if (r.show == 1) ++list.shownCount;
        list.rows.push_back(r);
    }
    OrderRows(list.rows, sortType);
    if (!d3d) return;
    const int32_t pages = e.pageCount();
    // Pages go in after sorting so they stay on top whatever the column. Page i gets number -1 - i
    // and lands at index i: page 0 is -1 in the first row, page 2 is -3 in the third. Their method
    // of -1 prints as blank.
    for (int32_t i = 0; i < pages; ++i) {
        int32_t w = 0, h = 0;
        e.pageSize(i, &w, &h);
        list.rows.insert(list.rows.begin() + i, SpriteRow{-1 - i, -1, -1, w, h, -1, -1, -1, -1, false});
    }
}

std::string FormatRow(const SpriteRow& r) {
    char text[128];
    const int n = std::snprintf(text, sizeof text, "%5d (%5d,%5d) [%5dx%5d] %3d %5d %5s %4s%d", r.number, r.x, r.y,
                                r.width, r.height, r.rate, r.z, MethodText(r.method), r.combined ? "○" : "×", r.show);
    // snprintf returns the length it wanted, or a negative value on error, so the clamp keeps the
    // string within the 127 characters stored.
    return std::string(text, size_t(std::clamp(n, 0, int(sizeof text) - 1)));
}

// A new column starts ascending and repeated clicks alternate: column 3 gives 8, then 0x80000008,
// then 8 again.
uint32_t NextSortType(uint32_t sortType, int column) {
    const uint32_t b = 1u << column;
    if ((sortType & ~kSortDescending) != b) return b;
    if (sortType & kSortDescending) return b;
    return b | kSortDescending;
}

// --- the pane ---

ListWindow::ListWindow(void* inst) : Window(inst, "ListWindow", ClassInfo{0, 0, 0, pw::IDC_ARROW, 0, 0}) {
    body.font.height = 12;
    body.font.colour = kBlack;
    header.font.height = 12;
    header.font.colour = kWhite;
    dbgkit::CRegistryKey key;
    if (key.Open(kSettingsKey)) {
        uint32_t v = 0;
        if (key.ReadDword("SortIndex", &v)) header.pressed = int32_t(v);
        key.ReadDword("SortType", &sortType);
    }
}

ListWindow::~ListWindow() {
    dbgkit::CRegistryKey key;
    if (key.Open(kSettingsKey)) {
        key.WriteDword("SortIndex", uint32_t(header.pressed));
        key.WriteDword("SortType", sortType);
    }
    // Destroyed here rather than left to the base destructor, because virtual calls made from
    // there would no longer reach this class's WndProc.
    destroyWindow();
}

LResult ListWindow::WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) {
    switch (msg) {
    case pw::WM_CREATE:
        vertical.window = horizontal.window = w;
        body.margin = 8;
        body.font.Create();
        header.font.Create();
        header.background = 0xB4B4B4;
        header.cells.clear();
        // Title order matters: a cell's index becomes the sort bit in NextSortType. The last two,
        // 7 and 8, give 128 and 256, which OrderRows leaves unsorted.
        for (const char* t : {"   No", " (    X,", "    Y)", " [   幅x", "   高]", "  α", "     Z", "  ﾌｨﾙﾀ", " 統合"})
            header.AddCell(t);
        return 0;
    case pw::WM_SIZE: {
        const int cw = int(pw::LoWord(uintptr_t(lp))), ch = int(pw::HiWord(uintptr_t(lp)));
        // Counts whole rows below the header: a client height of 324 gives (324 - 24) / 12 = 25.
        vertical.page = (ch - headerHeight) / rowHeight;
        vertical.Apply();
        // The width comes from the first row text of the previous refresh, so it is skipped while
        // no page has been built. A 50-byte row gives 312.
        if (!pageTexts.empty()) horizontal.range = 6 * (int(pageTexts[0].size()) + 2);
        horizontal.page = cw;
        horizontal.Apply();
        body.buffer.Create(cw, ch - headerHeight, w);
        header.buffer.Create(cw, headerHeight, w);
        Refresh();
        return 0;
    }
    case pw::WM_PAINT: PaintStripAboveBody(w, header.buffer, headerHeight, body.buffer); return 0;
    case pw::WM_HSCROLL:
    case pw::WM_VSCROLL:
        (msg == pw::WM_HSCROLL ? horizontal : vertical).Scroll(pw::LoWord(wp));
        Refresh();
        return 0;
    case pw::WM_MOUSEMOVE:
        cursorX = pw::SignedLo(uintptr_t(lp));
        cursorY = pw::SignedHi(uintptr_t(lp));
        return 0;
    case pw::WM_LBUTTONDOWN: {
        cursorX = pw::SignedLo(uintptr_t(lp));
        cursorY = pw::SignedHi(uintptr_t(lp));
        if (activePane) *activePane = w;
        if (cursorY < headerHeight) {
            const int c = header.HitTest(horizontal.Position(), cursorX, cursorY);
            if (c >= 0) sortType = NextSortType(sortType, c);
        }
        clickPending = viewReloadPending = true;
        // Kept relative to the body, so a press on the header gives a negative value.
        body.pressY = cursorY - headerHeight;
        return 0;
    }
    default: return pw::DefWindowProc(w, msg, wp, lp);
    }
}

// Runs once per Refresh, so a held key scrolls at the refresh rate, and only while this pane is
// the active one.
void ListWindow::KeyboardScroll() {
    if (!activePane || *activePane != hwnd || !keyStates) return;
    struct Step {
        uint8_t vk;
        int sign;
        bool page;
    };
    static constexpr Step kSteps[] = {{pw::VK_PRIOR, -1, true}, {pw::VK_NEXT, 1, true}, {pw::VK_UP, -1, false},
                                      {pw::VK_DOWN, 1, false},  {pw::VK_LEFT, -1, false}, {pw::VK_RIGHT, 1, false}};
    for (const Step& s : kSteps) {
        auto it = keyStates->find(s.vk);
        if (it == keyStates->end() || !it->second) continue;
        pw::ScrollInfo si;
        si.mask = pw::SIF_ALL;
        // Read again for each key, so keys held together add up.
        pw::GetScrollInfo(hwnd, pw::SB_VERT, &si);
        int p = si.pos + s.sign * (s.page ? int(si.page) : 1);
        if (p < si.min) p = si.min;
        if (p > si.max - 1) p = si.max - 1;
        pw::SetScrollPos(hwnd, pw::SB_VERT, p, true);
    }
}

void ListWindow::RebuildPage() {
    pageTexts.clear();
    pageNumbers_.clear();
    const int v = std::max(0, vertical.Position());
    pw::Rect r;
    pw::GetClientRect(hwnd, r);
    const int count = int(rows->rows.size());
    // Uses the full client height plus one, so a partly visible bottom row is included: height 324
    // at position 10 formats rows 10 to 37.
    const int last = std::min(count, v + r.Height() / rowHeight + 1);
    for (int k = v; k < last; ++k) {
        pageTexts.push_back(FormatRow(rows->rows[size_t(k)]));
        // Must stay parallel to pageTexts, as PaintBody passes both to the body by index.
        pageNumbers_.push_back(rows->rows[size_t(k)].number);
    }
    vertical.range = count + 1;
    vertical.Apply();
}

void ListWindow::PaintBody() {
    std::vector<int> marked[3];
    // A collector that fails may have filled some lists, so they are emptied and no row is tinted.
    if (PartSpriteCollector collect = CurrentPartSpriteCollector(); collect && !collect(body.markedPart, marked))
        for (auto& m : marked) m.clear();
    TextPane::Rules rules;
    rules.numbers = &pageNumbers_;
    rules.truncateTowardZero = false;
    // A sprite of the part the parts debugger selected shows in its state's colour.
    rules.tint = [&marked](int32_t n, ColorRef back) {
        static constexpr ColorRef kMarks[3] = {pw::Rgb(255, 100, 100), pw::Rgb(100, 255, 100), pw::Rgb(100, 100, 255)};
        // Later states win: a number in lists 0 and 2 gets the third colour.
        for (int s = 0; s < 3; ++s)
            if (std::find(marked[s].begin(), marked[s].end(), n) != marked[s].end()) back = kMarks[s];
        return back;
    };
    // The click stays pending until Paint returns true, so it can carry over to a later refresh.
    if (body.Paint(pageTexts, horizontal.Position(), cursorY - headerHeight, clickPending, rules)) clickPending = false;
}

void ListWindow::PaintHeader() { header.Paint(horizontal.Position(), cursorX, cursorY); }

// Order matters: keys move the scroll position before RebuildPage reads it, and PaintBody needs
// the texts built there. Invalidation comes last, without erasing, once both buffers are drawn.
void ListWindow::Refresh() {
    if (!rows || !hwnd) return;
    KeyboardScroll();
    RebuildPage();
    PaintHeader();
    PaintBody();
    pw::InvalidateRect(hwnd, nullptr, false);
}

void ListWindow::Wheel(WParam wp) {
    if (!activePane || *activePane != hwnd || !hwnd) return;
    const int delta = pw::SignedHi(wp);
    // Each full notch of 120 moves three rows, upward when positive: -240 moves down six. The
    // division drops anything smaller, so 60 moves nothing.
    pw::SetScrollPos(hwnd, pw::SB_VERT, vertical.Position() - (delta / 120) * 3, true);
    Refresh();
}

}  // namespace dpsprite
