/*
 * Turns marked-up log text into a deque of lines, saves them to files and draws the visible ones
 * into a window surface. AddText gathers runs of characters in a segment, flushes them onto the
 * last line, trims old lines and then asks for a layout. That request travels by timer to Redraw
 * and on to OnPaint, which sets the scroll ranges and calls DrawLines. Drawing also collects the
 * selected text, so copying depends on an up-to-date drawing. Two pending flags join these steps,
 * and the lines outlive the window.
 */
#include "debugger/logviewer/log_page.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/fileutil.h"
#include "platform/clipboard/clipboard.h"
#include "platform/window/gdi.h"

namespace dplogviewer {
namespace {

constexpr std::string_view kColorTag = "<color=";
constexpr std::string_view kFileTag = "<file \"";
constexpr std::string_view kFileEnd = "</file>";

// The index must not exceed the text's size, or substr throws; near the end substr shortens, so a
// tag cut off by the end of the text does not match.
bool At(std::string_view text, size_t i, std::string_view tag) { return text.substr(i, tag.size()) == tag; }

// One colour pair read as "%x" reads it; a pair that does not read is 0.
uint32_t HexPair(std::string_view pair) {
    char buf[3] = {pair.size() > 0 ? pair[0] : '\0', pair.size() > 1 ? pair[1] : '\0', '\0'};
    unsigned v = 0;
    // Reading stops at the first character that is not hex: "1G" gives 1, "G1" gives 0. A sign is
    // accepted too, so "-1" converts to a huge unsigned value; the mask keeps it to one byte,
    // 0xFF.
    if (std::sscanf(buf, "%x", &v) != 1) return 0;
    return v & 0xFF;
}

// The index after the character at i: two bytes for a lead byte that has its
// second byte, else one.
size_t NextChar(std::string_view text, size_t i) {
    // Stepping by whole characters keeps a second byte from being taken for a quote, a line end or
    // the start of a tag. A lone lead byte at the end counts as one, so the index never passes the
    // size.
    return IsLogLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? i + 2 : i + 1;
}

}  // namespace

CLogWnd::CLogWnd(std::string logFolder) : logFolder_(std::move(logFolder)) {}

namespace pw = platform::win;

CLogWnd::~CLogWnd() {
    // The window goes first, while the page is whole.
    if (pw::IsWindow(window)) pw::DestroyWindow(window);
    // The name is relative, so this needs a log folder, and a page without lines writes nothing.
    if (autoSave_) SaveToFile(autoSaveName_, false);
}

// Joins the pending run to the last line, so text added as "ab" and then "c" without a line feed
// becomes the one line "abc". The explicit clear matters because a moved-from string has no
// specified content. The widest line is counted in bytes, which equals half-width columns: one
// byte draws 7 pixels wide, two bytes 14. Trimming lines does not lower it.
void CLogWnd::Flush() {
    if (segment_.empty()) return;
    if (lines_.empty())
        lines_.push_back(std::move(segment_));
    else
        lines_.back() += segment_;
    segment_.clear();
    widest_ = std::max(widest_, static_cast<int>(std::min<size_t>(lines_.back().size(), INT32_MAX)));
}

void CLogWnd::NewLine() {
    lines_.emplace_back();
    Trim();
}

void CLogWnd::Trim() {
    if (lineLimit_ == 0) return;
    while (lines_.size() > lineLimit_) {
        lines_.pop_front();
        ++dropped_;
    }
    // Marks of lines no longer kept go with them.
    marks_.erase(marks_.begin(), marks_.lower_bound(dropped_ + 1));
}

void CLogWnd::SetLineLimit(size_t maxLines) {
    lineLimit_ = maxLines;
    Trim();
}

int CLogWnd::AddText(std::string_view text) {
    const size_t before = lines_.size();
    size_t i = 0;
    const size_t n = text.size();
    auto append = [&](size_t from, size_t to) {
        // A run longer than the segment goes out in parts, never splitting a character.
        if (segment_.size() + (to - from) > kSegmentBytes) Flush();
        segment_.append(text.substr(from, to - from));
    };
    while (i < n) {
        if (At(text, i, kColorTag)) {
            // Always 14 bytes: the tag, three hex pairs and the byte that closes it.
            if (n - i < kColorTag.size() + 7) break;  // cut short: nothing of it is kept
            const std::string_view rgb = text.substr(i + kColorTag.size(), 6);
            // Red ends in the low byte, the order a Windows colour value uses: the digits FF8000
            // give 0xFF, 0x80 shifted by 8 and 0, which make 0x0080FF.
            const uint32_t colour = HexPair(rgb.substr(0, 2)) | HexPair(rgb.substr(2, 2)) << 8 |
                                    HexPair(rgb.substr(4, 2)) << 16;
            const int64_t line = lines_.empty() ? 1 : static_cast<int64_t>(lines_.size());
            marks_[dropped_ + line] = colour;
            i += kColorTag.size() + 7;
            continue;
        }
        // Keeps the link text alone; path and line number are read past and dropped. The text
        // before the tag is flushed first, so the link starts with an empty segment.
        if (At(text, i, kFileTag)) {
            Flush();
            i += kFileTag.size();
            while (i < n && text[i] != '"') i = NextChar(text, i);  // the path
            i += 2;                                                  // its quote and the byte after
            while (i < n && text[i] >= '0' && text[i] <= '9') ++i;  // the line number
            ++i;                                                     // the closing '>'
            // On a tag cut short the fixed skips above can carry the index past the end. The loops
            // test it before reading, and this check ends the reading before the link text is
            // looked for.
            if (i >= n) break;
            // The link text, up to the closing tag or the end of the text.
            size_t end = i;
            while (end < n && !At(text, end, kFileEnd)) end = NextChar(text, end);
            size_t from = i;
            while (from < end) {
                size_t to = from;
                while (to < end && to - from < kSegmentBytes) to = NextChar(text, to);
                append(from, std::min(to, end));
                from = std::min(to, end);
            }
            Flush();
            i = end < n ? end + kFileEnd.size() : n;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            // The flush has to come first, otherwise the pending text would land on the new line
            // instead of the one it ends.
            Flush();
            NewLine();
            ++i;
            continue;
        }
        const size_t next = NextChar(text, i);
        append(i, next);
        i = next;
    }
    // Reached on each way out of the loop, cut-short tags included, so the segment is empty again
    // between calls. Trimming follows because this flush can itself add the page's first line.
    Flush();
    Trim();
    AfterAppend();
    return before > 0 ? static_cast<int>(std::min<size_t>(before - 1, INT32_MAX)) : 0;
}

// Marks and the dropped count are reset together because the keys of the marks are built on that
// count. The text side is done even when no window exists; only the scroll bars and the redraw
// need one.
void CLogWnd::Clear() {
    lines_.clear();
    widest_ = 0;
    marks_.clear();
    dropped_ = 0;
    if (!pw::IsWindow(window)) return;
    SetVScrollRange(0);
    SetHScrollRange(0);
    if (pw::IsWindowVisible(window)) Redraw();
}

void CLogWnd::ClearLines() {
    lines_.clear();
    dropped_ = 0;
}

// Turns the running line numbers back into positions among the kept lines, from 1: with 2 lines
// dropped, key 4 comes out as 2.
std::map<int, uint32_t> CLogWnd::ColourMarks() const {
    std::map<int, uint32_t> out;
    for (const auto& [line, colour] : marks_) out[static_cast<int>(line - dropped_)] = colour;
    return out;
}

std::string CLogWnd::TextWithLineEnds() const {
    size_t size = 0;
    // Adds up the exact size first so that the string is allocated once. The last line gets its CR
    // LF too: the lines "a" and "b" make 6 bytes.
    for (const std::string& l : lines_) size += l.size() + 2;
    std::string out;
    out.reserve(size);
    for (const std::string& l : lines_) {
        out += l;
        out += "\r\n";
    }
    return out;
}

bool CLogWnd::SaveToFile(std::string_view name, bool fullPath) {
    std::string path;
    if (fullPath) {
        path = name;
    } else {
        if (logFolder_.empty()) return false;
        // Done before the check for lines, so a relative save of an empty page still makes the
        // folder although it returns false.
        if (!base::IsDirectoryExist(logFolder_)) base::MakeDirectory(logFolder_);
        path = logFolder_ + "\\" + std::string(name);
    }
    if (lines_.empty()) return false;
    const std::string text = TextWithLineEnds();
    return base::WriteVectorToFile(std::vector<uint8_t>(text.begin(), text.end()), path);
}

}  // namespace dplogviewer

namespace dplogviewer {

// --- glyph masks ---

bool CSurface::Make(int w, int h) {
    bytes_.clear();
    plane_ = nullptr;
    w_ = h_ = row_ = 0;
    if (w <= 0 || h <= 0 || w > 1024 || h > 1024) return false;
    // Rows are padded to a multiple of 8 bytes, so a 14-pixel mask has rows of 16. The 24 spare
    // bytes leave room to move the plane's start up to an 8-byte boundary: an address with
    // remainder 3 moves up by 5.
    row_ = (w + 7) & ~7;
    bytes_.assign(size_t(h) * size_t(row_) + 24, 0);
    const uintptr_t start = reinterpret_cast<uintptr_t>(bytes_.data());
    plane_ = bytes_.data() + ((8 - start % 8) % 8);
    w_ = w;
    h_ = h;
    return true;
}

// Reaching zero frees the pixels but not the object, which the glyph cache owns through a
// unique_ptr; from then on GetAMapAddress answers null.
int CSurface::Release() {
    const int n = --refs_;
    if (n <= 0) {
        bytes_.clear();
        plane_ = nullptr;
    }
    return n;
}

CGlyphCache::~CGlyphCache() {
    // GDI does not delete a font properly while it is selected into a device context, so the
    // original font goes back first, then the canvas goes and the font last.
    if (oldFont_ && work_.Dc()) pw::SelectObject(work_.Dc(), oldFont_);
    work_.Free();
    if (font_) pw::DeleteObject(font_);
}

// Masks are keyed by character bytes and size, and the pointer returned stays owned by the cache.
// A failure returns null without storing anything, so a later call tries again. The canvas only
// grows, while the font is remade whenever the size changes; both changes first put the original
// font back.
CSurface* CGlyphCache::GetGlyph(std::string_view character, int size) {
    const auto key = std::make_pair(std::string(character), size);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second.get();
    if (size <= 0) return nullptr;
    if (work_.GetWidth() < size) {
        if (oldFont_ && work_.Dc()) pw::SelectObject(work_.Dc(), oldFont_);
        oldFont_ = nullptr;
        if (!work_.Create(nullptr, size, size, 24)) return nullptr;
    }
    if (fontSize_ != size || !font_) {
        if (oldFont_ && work_.Dc()) pw::SelectObject(work_.Dc(), oldFont_);
        oldFont_ = nullptr;
        if (font_) pw::DeleteObject(font_);
        font_ = pw::CreateFont(size, false, false);
        fontSize_ = size;
        if (!font_) return nullptr;
    }
    pw::Dc dc = work_.Dc();
    pw::GdiObject old = pw::SelectObject(dc, font_);
    // Only the first selection into a canvas returns its original font; later ones return font_
    // itself, which must not overwrite it.
    if (!oldFont_) oldFont_ = old;
    work_.FillRect(0, 0, work_.GetWidth(), work_.GetHeight(), 0);
    pw::SetTextColor(dc, pw::Rgb(255, 255, 255));
    pw::SetBkColor(dc, 0);
    pw::SetBkMode(dc, pw::OPAQUE);
    pw::TextOut(dc, 0, 0, character);
    auto glyph = std::make_unique<CSurface>();
    if (!glyph->Make(size, size)) return nullptr;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) *glyph->GetAMapAddress(x, y) = *work_.GetPixelAddress(x, y);
    CSurface* out = glyph.get();
    glyphs_[key] = std::move(glyph);
    return out;
}

// --- the window ---

namespace {
constexpr int kRow = 16;      // H + G
constexpr int kCell = 14;     // H
constexpr int kHalf = 7;      // H / 2
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kSelected = 0xFFC8C8;  // (255, 200, 200)

bool IsLogLead(unsigned char c) { return IsLogLeadByte(c); }
}  // namespace

bool CLogWnd::Create(pw::WindowHandle tabWindow, void* inst) {
    cellHeight = kCell;
    if (!CTextChildWnd::Create(tabWindow, inst)) return false;
    return true;
}

int CLogWnd::GetLineCount() { return static_cast<int>(std::min<size_t>(lines_.size(), INT32_MAX)); }

void CLogWnd::AfterAppend() {
    // One pending layout covers the appends that follow until a paint takes it. Without a window
    // nothing is marked.
    if (!pw::IsWindow(window) || layoutPending_) return;
    // Appends are shown together on a short timer: however often the script
    // pumps (the debug loop does every 32 instructions), a storm of prints
    // costs a few redraws a second.
    layoutPending_ = true;
    if (!pw::SetTimer(window, kAppendTimer, kAppendDelayMs)) Redraw();
}

LResult CLogWnd::OnTimer(HWND w, WParam wp, LParam) {
    if (wp == kAppendTimer) {
        // A window timer repeats until killed; the next append after the layout sets it again.
        pw::KillTimer(w, kAppendTimer);
        Redraw();
    }
    return 0;
}

void CLogWnd::Redraw() {
    // The flag stays set until DrawLines clears it, so many requests before a paint cost one
    // drawing.
    if (!pw::IsWindow(window) || drawPending_) return;
    drawPending_ = true;
    pw::InvalidateRect(window, nullptr, false);
}

LResult CLogWnd::OnPaint(HWND w, WParam wp, LParam lp) {
    // Layout precedes drawing because DrawLines reads the scroll positions that it settles. It
    // also moves the view to the newest line.
    if (layoutPending_) {
        layoutPending_ = false;
        SetVScrollRange(ClientHeight() / kRow);
        SetHScrollRange(ClientWidth() / kHalf);
        ScrollToLine(GetLineCount() - 1, true);
    }
    if (drawPending_) DrawLines();
    return CTextChildWnd::OnPaint(w, wp, lp);
}

void CLogWnd::DrawLines() {
    drawPending_ = false;
    if (!surface_.Dc() || !pw::IsWindow(window)) return;
    const int cw = ClientWidth(), chh = ClientHeight();
    const int rows = chh / kRow;
    const int first = pw::GetScrollPos(window, pw::SB_VERT);
    const int xoff = pw::GetScrollPos(window, pw::SB_HORZ) * kCell / 2;
    const int last = std::min(first + rows, GetLineCount());
    // Rebuilt by DrawChar from the cells drawn below, so it holds text from the visible lines
    // only.
    selected_.clear();
    pw::Dc dc = surface_.Dc();
    for (int i = first; i <= last; ++i) {
        const int y = kRow * (i - first);
        const int w = DrawLine(dc, i, margin - xoff, y);
        // Painted after the text, so that characters scrolled to the left do not show in the
        // margin. The next two fills clear what lies right of the text and the 2-pixel gap under
        // the row.
        surface_.FillRect(0, y, margin, kRow, kWhite);
        surface_.FillRect(kHalf * w + margin - xoff, y, cw - (kHalf * w + margin - xoff), kRow, kWhite);
        surface_.FillRect(0, y + kCell, cw, kRow - kCell, kWhite);
    }
    const int below = kRow * (last - first + 1);
    surface_.FillRect(0, below, cw, chh - below, kWhite);
}

int CLogWnd::DrawLine(pw::Dc dc, int line, int x, int y) {
    if (!dc || line < 0 || line >= GetLineCount()) return 0;
    const std::string& text = lines_[size_t(line)];
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const bool two = IsLogLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < n;
        const size_t len = two ? 2 : 1;
        DrawChar(x, y, std::string_view(text).substr(i, len), 0, kWhite);
        x += two ? kCell : kHalf;
        i += len;
    }
    // The line end gets a blank half-width cell of its own, so a drag can cover it and add CR LF
    // to the selected text.
    DrawChar(x, y, "\n", 0, kWhite);
    return dbgkit::CountColumns(text.c_str(), &IsLogLead);
}

// A cell between the two end rows is always selected. On an end row the drag must start before 80
// percent of the cell and reach its right edge, or the reverse for a backward drag: a cell at x
// 28, 14 wide, has p 39 and right 42, so 30 to 45 selects it and 40 to 45 does not. A plain click
// selects nothing, since p lies left of the right edge.
bool CLogWnd::CellSelected(const Selection& s, int x, int y, int cw, int ch) {
    const int right = x + cw, bottom = y + ch;
    const int p = x + static_cast<int>(0.8 * cw);
    auto onRow = [&](int py) { return y <= py && py <= bottom; };
    if ((s.y1 < y && s.y2 > bottom) || (s.y2 < y && s.y1 > bottom)) return true;
    const bool a = onRow(s.y1), e = onRow(s.y2);
    if (a && e && s.x1 <= p && s.x2 >= right) return true;
    if (a && e && s.x1 >= right && s.x2 <= p) return true;
    if (a && s.y2 > bottom && s.x1 <= p) return true;
    if (a && s.y2 < y && s.x1 >= right) return true;
    if (s.y1 < y && e && s.x2 >= right) return true;
    if (s.y1 > bottom && e && s.x2 <= p) return true;
    return false;
}

void CLogWnd::DrawChar(int x, int y, std::string_view ch, uint32_t fg, uint32_t bg) {
    const bool blank = ch == "\n" || ch == "\t";
    CSurface* glyph = glyphs_.GetGlyph(blank ? std::string_view(" ") : ch, kCell);
    if (!glyph) return;
    int cw = kCell * static_cast<int>(ch.size()) / 2, chh = kCell;
    if (x < 0) {
        cw += x;
        x = 0;
    }
    if (y < 0) {
        chh += y;
        y = 0;
    }
    cw = std::min(cw, surface_.GetWidth() - x);
    chh = std::min(chh, surface_.GetHeight() - y);
    if (cw <= 0 || chh <= 0) return;
    if (CellSelected(sel_, x, y, cw, chh)) {
        bg = kSelected;
        selected_ += ch == "\n" ? std::string_view("\r\n") : ch;
    }
    for (int yy = 0; yy < chh; ++yy) {
        auto* row = reinterpret_cast<uint32_t*>(surface_.GetPixelAddress(x, y + yy));
        const uint8_t* mask = glyph->GetAMapAddress(0, yy);
        for (int xx = 0; xx < cw; ++xx) row[xx] = mask[xx] ? fg : bg;
    }
}

bool CLogWnd::CopySelection() {
    // A pending drawing means selected_ may still belong to an older selection, so it is brought
    // up to date first.
    if (drawPending_) DrawLines();
    std::string text;
    text.reserve(selected_.size() + 16);
    for (size_t i = 0; i < selected_.size(); ++i) {
        if (selected_[i] == '\n' && (i == 0 || selected_[i - 1] != '\r')) text += '\r';
        text += selected_[i];
    }
    return platform::SetClipboardText(text);
}

LResult CLogWnd::OnKeyDown(HWND, WParam wp, LParam) {
    if (wp == 'C' && pw::GetKeyState(pw::VK_CONTROL) < 0) CopySelection();
    return 0;
}

LResult CLogWnd::OnLButtonDown(HWND w, WParam, LParam lp) {
    pw::SetFocusWindow(w);
    // Both ends start at the click, which empties the selection; the button's release asks for the
    // redraw that shows it. Capture keeps the moves and the release coming when the pointer leaves
    // the window.
    sel_.x1 = sel_.x2 = int(pw::LoWord(uintptr_t(lp)));
    sel_.y1 = sel_.y2 = int(pw::HiWord(uintptr_t(lp)));
    dragging_ = true;
    pw::SetCapture(w);
    return 0;
}

LResult CLogWnd::OnMouseMove(HWND w, WParam, LParam lp) {
    if (dragging_) {
        // With the mouse captured, positions left of or above the client area arrive negative,
        // hence the signed reading and the floor of 0.
        sel_.x2 = std::max(0, pw::SignedLo(uintptr_t(lp)));
        sel_.y2 = std::max(0, pw::SignedHi(uintptr_t(lp)));
        Redraw();
    }
    pw::SetWindowCursor(w, pw::IDC_ARROW);
    return 0;
}

LResult CLogWnd::OnLButtonUp(HWND, WParam, LParam) {
    pw::ReleaseCapture();
    dragging_ = false;
    Redraw();
    return 0;
}

LResult CLogWnd::OnRButtonUp(HWND w, WParam, LParam) {
    if (popup_.Create(w)) {
        popup_.Append(kCommandCopy, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ(&C)");
        popup_.Append(kCommandClear, "ｸﾘｱ(&L)");
        popup_.Show();
    }
    return 0;
}

LResult CLogWnd::OnCommand(HWND, WParam wp, LParam) {
    switch (pw::LoWord(wp)) {
    case kCommandCopy:
        if (drawPending_) DrawLines();
        // With nothing selected the whole text is copied, not just the visible lines.
        if (!selected_.empty())
            CopySelection();
        else
            platform::SetClipboardText(TextWithLineEnds());
        break;
    case kCommandClear:
        ClearLines();
        Redraw();
        break;
    default: break;
    }
    return 0;
}

LResult CLogWnd::OnDestroy(HWND w, WParam wp, LParam lp) {
    pw::KillTimer(w, kAppendTimer);
    if (dragging_) pw::ReleaseCapture();
    dragging_ = false;
    CTextChildWnd::OnDestroy(w, wp, lp);
    // Left set, these flags would make Redraw and AfterAppend return early in a window created
    // later for the same page.
    drawPending_ = layoutPending_ = false;
    window = nullptr;
    return 0;
}

}  // namespace dplogviewer
