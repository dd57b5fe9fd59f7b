/*
 * Draws a strip of column titles and an area of text lines into back buffers, and works out which
 * title or line a point falls on. The strip's drawing and its hit test walk the shown cells with
 * the same running sum of widths, so both must change together. A hit leaves its index in the
 * strip for the next paint, while the line area settles selection and hover during the paint
 * itself, from the press and mouse heights it is given. Nothing reaches the screen until the last
 * function copies both buffers into the window.
 */
#include "debugger/spritekit/panes.h"

#include <algorithm>

namespace spritekit {

namespace {

constexpr ColorRef kWhite = pw::Rgb(255, 255, 255), kBlack = 0;

void Fill(pw::Dc dc, const pw::Rect& r, ColorRef c) {
    pw::GdiObject b = pw::CreateSolidBrush(c);
    pw::FillRect(dc, r, b);
    pw::DeleteObject(b);
}

// The halving comes first, so an odd height rounds down: 8 bytes at height 12 or 13 are both 8 * 6
// = 48 pixels.
int Width(const HeaderCell& c, int fontHeight) { return int(c.title.size()) * (fontHeight / 2); }

}  // namespace

// --- HeaderBar ---

void HeaderBar::AddCell(std::string_view title) {
    if (title.find_first_not_of(' ') == std::string_view::npos) return;
    cells.push_back({std::string(title), true});
}

void HeaderBar::HideCell(std::string_view title) {
    for (HeaderCell& c : cells)
        if (c.title == title) c.shown = false;
}

// With margin 8, font height 12 and shown titles of 4 and 6 bytes, cells 0 and 1 start at 8 and
// 32. A c past the end gives the end of the last shown cell, 68; a negative one gives the margin.
int HeaderBar::Left(int c) const {
    int x = margin;
    for (int i = 0; i < c && i < int(cells.size()); ++i)
        if (cells[size_t(i)].shown) x += Width(cells[size_t(i)], fontHeight);
    return x;
}

int HeaderBar::Right(int c) const {
    const bool has = c >= 0 && c < int(cells.size()) && cells[size_t(c)].shown;
    return Left(c) + (has ? Width(cells[size_t(c)], fontHeight) : 0);
}

int HeaderBar::HitTest(int h, int x, int y) {
    if (y >= StripHeight()) return -1;
    int left = margin;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i].shown) continue;
        const int w = Width(cells[i], fontHeight);
        // h + x turns the window position into a strip position. Both comparisons are strict: a
        // cell from 8 to 32 is hit from 9 to 31.
        if (left < h + x && h + x < left + w) {
            // A hit is recorded at once, so calling this merely to ask would change what the next
            // Paint marks as pressed.
            pressed = int32_t(i);
            return int(i);
        }
        left += w;
    }
    return -1;
}

void HeaderBar::Paint(int h, int mouseX, int mouseY) {
    pw::Dc dc = buffer.dc;
    if (!dc) return;
    Fill(dc, {0, 0, buffer.width, buffer.height}, background);
    const ColorRef oldBack = pw::SetBkColor(dc, background);
    const int oldMode = pw::SetBkMode(dc, pw::OPAQUE);
    font.Select(dc);
    // Centres the text: a strip of 20 with a font of 12 starts it at 4.
    const int top = (StripHeight() - fontHeight) / 2;
    int x = margin;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i].shown) continue;
        const int w = Width(cells[i], fontHeight);
        pw::SetTextColor(dc, kWhite);
        if (int32_t(i) == pressed) {
            pw::SetBkColor(dc, pw::Rgb(240, 240, 240));
            pw::SetTextColor(dc, kBlack);
        }
        // Tested after the pressed cell, so under the mouse this background wins, while the text
        // colour chosen above stays.
        if (mouseY < StripHeight() && x < h + mouseX && h + mouseX < x + w) pw::SetBkColor(dc, pw::Rgb(220, 220, 220));
        pw::TextOut(dc, x - h, top, cells[i].title);
        pw::SetBkColor(dc, background);
        x += w;
    }
    font.Restore(dc);
    pw::SetBkMode(dc, oldMode);
    pw::SetBkColor(dc, oldBack);
}

// --- TextPane ---

int32_t LineNumber(std::string_view line) {
    line = line.substr(0, 12);
    size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    uint64_t n = 0;
    // Capping at every digit keeps n * 10 + 9 well inside 64 bits however many digits follow. The
    // cap 4294967295 comes out as -1 in the signed result. A minus sign is no digit, so "-5" reads
    // as 0.
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) n = std::min<uint64_t>(n * 10 + uint64_t(line[i] - '0'), 0xFFFFFFFFu);
    return int32_t(uint32_t(n));
}

bool TextPane::Paint(const std::vector<std::string>& lines, int h, int mouseY, bool click) {
    return Paint(lines, h, mouseY, click, Rules{});
}

bool TextPane::Paint(const std::vector<std::string>& lines, int h, int mouseY, bool click, const Rules& rules) {
    pw::Dc dc = buffer.dc;
    if (!dc) return false;
    // The grey font is made at the first paint and again only when the pane's font height changes.
    if (!grey_.font || grey_.height != font.height) {
        grey_.height = font.height;
        grey_.colour = pw::Rgb(200, 200, 200);
        grey_.Create();
    }
    font.Select(dc);
    Fill(dc, {0, 0, buffer.width, buffer.height}, kWhite);
    const int oldMode = pw::SetBkMode(dc, pw::OPAQUE);
    const int lh = LineHeight();
    bool took = false;
    // A font height of zero would divide by zero below, so then only the white fill is drawn.
    if (lh > 0) {
        auto indexOf = [&](int y) {
            const int off = y - margin;
            if (off < 0 && !rules.truncateTowardZero) return -1;
            return off / lh;
        };
        const int hoverIndex = indexOf(mouseY), pressIndex = indexOf(pressY);
        const int x = margin - h;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            // A number list shorter than the lines falls back to the text for the rest.
            const int32_t n = rules.numbers && i < rules.numbers->size() ? (*rules.numbers)[i] : LineNumber(line);
            ColorRef back = kWhite;
            if (n == selected) back = pw::Rgb(255, 200, 200);
            if (click && int(i) == pressIndex) {
                // The selection is kept as a number, not an index, so it follows its line when the
                // order changes.
                selected = hovered = n;
                back = pw::Rgb(255, 200, 200);
                took = true;
            }
            // Comes after selection, so the hovered line shows the paler colour even when
            // selected. With the mouse on no line, hovered keeps its last number.
            if (int(i) == hoverIndex) {
                hovered = n;
                back = pw::Rgb(255, 230, 230);
            }
            if (rules.tint) back = rules.tint(n, back);
            const bool hidden = !line.empty() && line.back() == kHiddenMarker;
            if (hidden) grey_.Select(dc);
            std::string shown = line;
            // Blanking the marker instead of cutting it off keeps the line's full width painted.
            if (!shown.empty()) shown.back() = ' ';
            pw::SetBkColor(dc, back);
            pw::TextOut(dc, x, margin + int(i) * lh, shown);
            pw::SetBkColor(dc, kWhite);
            if (hidden) grey_.Restore(dc);
        }
    }
    pw::SetBkMode(dc, oldMode);
    font.Restore(dc);
    return took;
}

// BeginPaint and EndPaint run even when neither buffer exists, since otherwise the area stays
// invalid and WM_PAINT keeps coming.
void PaintStripAboveBody(HWND w, const BackBuffer& strip, int stripHeight, const BackBuffer& body) {
    pw::PaintStruct ps;
    pw::Dc dc = pw::BeginPaint(w, &ps);
    const pw::Rect r = PlaceOf(w);
    if (strip.dc) pw::BitBlt(dc, 0, 0, r.Width(), stripHeight, strip.dc, 0, 0, pw::SRCCOPY);
    if (body.dc) pw::BitBlt(dc, 0, stripHeight, r.Width(), r.Height() - stripHeight, body.dc, 0, 0, pw::SRCCOPY);
    pw::EndPaint(w, &ps);
}

}  // namespace spritekit
