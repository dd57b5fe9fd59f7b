/*
 * Shows program source in a debugger child window, and the value of the symbol under the mouse in
 * a small balloon. The index app_.model.files.displayed picks the text, its symbol occurrences and
 * its comment ranges together, so those lists must stay in the same file order. A mouse move looks
 * up an occurrence, builds its text from VM pages or globals, and hands that to the balloon, which
 * splits it into lines, sizes itself and paints. Comment ranges hold pointers into the loaded
 * texts, so Create has to run once the texts are in place. Value types travel as numeric codes,
 * which are spelled out here and also decide how a value is read.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "base/strutil.h"
#include "debugger/analysis/source_debugger.h"
#include "include/imemory.h"
#include "include/istring.h"

namespace dpanalysis {

namespace pw = dbgkit::pw;

// Maps a value type code to its display name. Codes 13, 17, 21 and 25 carry the struct name, or
// plain "struct" when none is given, so code 17 with "POS" gives "array@POS". An unlisted code
// gives "(?)".
std::string TypeName(uint32_t code, const std::string& structName) {
    const std::string s = structName.empty() ? "struct" : structName;
    switch (code) {
    case 10: return "int";
    case 11: return "float";
    case 12: return "string";
    case 13: return s;
    case 14: return "array@int";
    case 15: return "array@float";
    case 16: return "array@string";
    case 17: return "array@" + s;
    case 18: return "ref int";
    case 19: return "ref float";
    case 20: return "ref string";
    case 21: return "ref " + s;
    case 22: return "ref array@int";
    case 23: return "ref array@float";
    case 24: return "ref array@string";
    case 25: return "ref array@" + s;
    case 27: return "functype";
    case 30: return "array@functype";
    case 31: return "ref functype";
    case 32: return "ref array@functype";
    case 47: return "bool";
    case 50: return "array@bool";
    case 51: return "ref bool";
    case 52: return "ref array@bool";
    case 55: return "lint";
    case 58: return "array@lint";
    case 59: return "ref lint";
    case 60: return "ref array@lint";
    default: return "(?)";
    }
}

// Scans once from begin to end and collects half-open pointer ranges in text order, which the
// binary search in InCommentRanges depends on. Each line of the text is expected to end in a zero
// byte, since that is what closes a // comment. The ranges point into the buffer and are valid
// only as long as it is.
std::vector<CommentRange> BuildCommentRanges(const char* begin, const char* end) {
    std::vector<CommentRange> out;
    const char* p = begin;
    while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (dbgkit::IsLeadByte(c)) {
            // Both bytes of a two-byte character are stepped over, so the second is not examined
            // as a character of its own.
            p += 2;
            continue;
        }
        if (c == '/' && p + 1 < end && p[1] == '/') {
            const char* q = p + 2;
            while (q < end && *q) q += dbgkit::IsLeadByte(static_cast<unsigned char>(*q)) ? 2 : 1;
            // A // comment that reaches the end with no zero byte gets no range, and the scan
            // stops there.
            if (q >= end) break;
            // The closing zero byte belongs to the range: for "a//b" plus its terminator the range
            // covers offsets 1 to 4.
            out.emplace_back(p, q + 1);
            p = q + 1;
            continue;
        }
        if (c == '/' && p + 1 < end && p[1] == '*') {
            const char* q = p + 2;
            while (q + 1 < end && !(q[0] == '*' && q[1] == '/')) ++q;
            if (q + 1 >= end) break;
            out.emplace_back(p, q + 2);
            p = q + 2;
            continue;
        }
        ++p;
    }
    return out;
}

bool InCommentRanges(const std::vector<CommentRange>& ranges, const char* p) {
    // The ranges come in text order and never overlap: the last one starting
    // at or before p is the only candidate.
    auto it = std::upper_bound(ranges.begin(), ranges.end(), p,
                               [](const char* v, const CommentRange& r) { return std::less<>()(v, r.first); });
    // No range starts at or before p, so there is nothing to step back to.
    if (it == ranges.begin()) return false;
    --it;
    // The candidate may already have ended: with ranges 10-20 and 30-35, position 25 steps back to
    // the first and fails this test. std::less gives pointers a total order even when they come
    // from different buffers.
    return !std::less<>()(p, it->first) && std::less<>()(p, it->second);
}

// Checks the ranges one by one, so unlike the binary search it does not need them sorted.
bool InCommentRangesLinear(const std::vector<CommentRange>& ranges, const char* p) {
    for (const CommentRange& r : ranges)
        if (!std::less<>()(p, r.first) && std::less<>()(p, r.second)) return true;
    return false;
}

// Breaks text at newlines and stops at an embedded zero byte. Bytes that don't fit in
// kBalloonLineBuffer are dropped up to the next newline, not wrapped. Inner empty lines stay, so
// "a\n\nb" gives three lines, while "a\n" gives one.
std::vector<std::string> SplitBalloonLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    auto add = [&](char c) {
        // The extra one leaves room for a terminator, so a line holds at most kBalloonLineBuffer -
        // 1 bytes.
        if (cur.size() + 1 < kBalloonLineBuffer) cur += c;
    };
    for (size_t i = 0; i < text.size() && text[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else if (dbgkit::IsLeadByte(c) && i + 1 < text.size()) {
            // A two-byte character is kept whole or not at all.
            if (cur.size() + 2 < kBalloonLineBuffer) cur.append(text, i, 2);
            // The second byte is skipped even when the pair was dropped; otherwise it would be
            // added alone as a broken character.
            ++i;
        } else {
            add(char(c));
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

// ---- balloon --------------------------------------------------------------------------

namespace {
constexpr char kBalloonClass[] = "DPAnalysis_BalloonHelpClass";
bool g_balloonRegistered = false;
}  // namespace

BalloonHelp::~BalloonHelp() {
    // The window goes first because its paint handler uses the font and brushes deleted below.
    Destroy();
    if (font_) pw::DeleteObject(font_);
    for (auto& b : brushes_)
        if (b) pw::DeleteObject(b);
}

// Can be called repeatedly. The IsWindow test covers a balloon that has already gone, for example
// together with its parent.
void BalloonHelp::Destroy() {
    if (window && pw::IsWindow(window)) pw::DestroyWindow(window);
    window = nullptr;
}

// Window procedure shared by all balloons. The object pointer that Show passes at creation is
// stored in the window's user data on WM_NCCREATE, and later messages fetch it from there.
LResult BalloonHelp::Proc(HWND w, uint32_t msg, WParam wp, LParam lp) {
    if (msg == pw::WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const pw::CreateStruct*>(lp);
        if (cs) pw::SetUserData(w, cs->createParams);
        return pw::DefWindowProc(w, msg, wp, lp);
    }
    auto* self = static_cast<BalloonHelp*>(pw::GetUserData(w));
    // Messages can arrive before WM_NCCREATE has stored the pointer, and these get default
    // handling.
    if (!self) return pw::DefWindowProc(w, msg, wp, lp);
    switch (msg) {
    case pw::WM_PAINT: {
        pw::PaintStruct ps;
        pw::Dc dc = pw::BeginPaint(w, &ps);
        pw::Rect r;
        pw::GetClientRect(w, r);
        // Clamping keeps an out-of-range colour index inside the five brushes; a brush that could
        // not be created is replaced by white.
        const int i = std::clamp(self->colourIndex, 0, 4);
        pw::FillRect(dc, r, self->brushes_[i] ? self->brushes_[i] : pw::GetStockObject(pw::WHITE_BRUSH));
        pw::FrameRect(dc, r, pw::GetStockObject(pw::BLACK_BRUSH));
        pw::GdiObject old = self->font_ ? pw::SelectObject(dc, self->font_) : nullptr;
        pw::SetBkMode(dc, pw::TRANSPARENT);
        pw::SetTextColor(dc, 0);
        for (size_t k = 0; k < self->lines.size(); ++k)
            pw::TextOut(dc, kMargin, kMargin + int(k) * kLineHeight, self->lines[k]);
        // The previous font is put back before painting ends, so font_ is not left selected in a
        // device context when it is deleted.
        if (old) pw::SelectObject(dc, old);
        pw::EndPaint(w, &ps);
        return 0;
    }
    case pw::WM_LBUTTONUP:
        // A click on the balloon closes it.
        self->window = nullptr;
        pw::DestroyWindow(w);
        return 0;
    default: return pw::DefWindowProc(w, msg, wp, lp);
    }
}

// Replaces any open balloon with a new child of ownerWindow. The class is registered on first use
// only, and the font and brushes are kept for later calls. Returns false if the font or the window
// can't be created; a missing brush is tolerated.
bool BalloonHelp::Show(HWND ownerWindow, const std::string& t) {
    Destroy();
    if (!g_balloonRegistered) {
        pw::WindowClass c;
        c.name = kBalloonClass;
        c.proc = &BalloonHelp::Proc;
        c.cursor = pw::IDC_ARROW;
        c.style = dbgkit::CS_HREDRAW | dbgkit::CS_VREDRAW;
        pw::RegisterClass(c);
        g_balloonRegistered = true;
    }
    if (!font_) font_ = pw::CreateFont(kLineHeight, false, false);
    if (!font_) return false;
    for (int i = 0; i < 5; ++i)
        if (!brushes_[i]) brushes_[i] = pw::CreateSolidBrush(kBrushes[i]);
    owner = ownerWindow;
    // Created at one by one pixel because the real size depends on the text, which Update measures
    // next. The final argument is what Proc receives as createParams.
    window = pw::CreateWindowEx(0, kBalloonClass, "", pw::WS_CHILD | pw::WS_VISIBLE, 0, 0, 1, 1, owner, 0, this);
    if (!window) return false;
    Update(t);
    return true;
}

// Changes the text of an open balloon without recreating it, and moves it to the current cursor
// position. Without a window it does nothing, and text and lines keep their old values.
void BalloonHelp::Update(const std::string& t) {
    if (!window) return;
    text = t;
    lines = SplitBalloonLines(t);
    Place();
}

void BalloonHelp::Place() {
    const pw::Point cur = dbgkit::CursorClientPos(owner);
    int w = 0;
    // Width is estimated from bytes, each taken as half a line height wide, so a two-byte
    // character counts as a full square cell.
    for (const std::string& l : lines) w = std::max(w, int(l.size()) * kLineHeight / 2 + 2 * kMargin);
    const int h = int(lines.size()) * kLineHeight + 2 * kMargin;
    pw::Rect r;
    pw::GetClientRect(owner, r);
    int x = cur.x, y = cur.y + kBelow;
    // A balloon that would stick out is pushed back inside: in a 600 pixel wide owner, a 200 wide
    // balloon at x 500 moves to 400. One wider than the owner starts at 0, so its beginning stays
    // readable. The same is done vertically.
    if (x + w > r.right) x = std::max(0, r.right - w);
    if (y + h > r.bottom) y = std::max(0, r.bottom - h);
    pw::MoveWindow(window, x, y, w, h, true);
    // New text of the same size would not cause a repaint by itself. Erasing is not needed since
    // the paint handler fills the whole client area.
    pw::InvalidateRect(window, nullptr, false);
}

// ---- source window --------------------------------------------------------------------

namespace {
const std::set<std::string>& Keywords() {
    static const std::set<std::string> k = {
        "void",  "int",    "float",  "string",  "bool",      "lint",        "const",  "array", "struct",
        "class", "functype", "ref",  "ifdef",   "ifndef",    "endif",       "assert", "objectgroup",
        "system", "this",  "private", "public", "if",        "else",        "while",  "for",   "do",
        "break", "continue", "return", "goto",  "switch",    "case",        "default", "jump", "jumps"};
    return k;
}


// Reinterprets the bits of a VM word rather than converting its value: 1065353216 becomes 1.0.
// Copying the bytes avoids an aliasing violation.
float AsFloat(int32_t w) {
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// A quoted string value cut to its buffer (quotes and the terminator included).
std::string Quoted(const std::string& s, size_t buffer) {
    // With a buffer of 256, up to 253 bytes of the string remain, plus two quotes and the
    // terminator.
    const size_t room = buffer > 3 ? buffer - 3 : 0;
    return "\"" + s.substr(0, room) + "\"";
}
}  // namespace

// Can be called again to rebuild the window. Comment ranges are computed here only, so replacing
// the texts calls for another Create.
bool CSourceWnd::Create(HWND parentWindow, void* inst) {
    comments_.clear();
    // The old window has to be gone before its class is unregistered, as Windows refuses to remove
    // a class that still has windows.
    if (window && pw::IsWindow(window)) pw::DestroyWindow(window);
    if (classRegistered) {
        pw::UnregisterClass(className);
        classRegistered = false;
    }
    if (!CTextChildWnd::Create(parentWindow, inst)) return false;
    for (CTextMemory& t : app_.texts) {
        const char* b = reinterpret_cast<const char*>(t.GetBuffer());
        // A text without a buffer still gets an empty entry, which keeps comments_ aligned with
        // app_.texts by index.
        comments_.push_back(b ? BuildCommentRanges(b, b + t.GetSize()) : std::vector<CommentRange>{});
    }
    return true;
}

void CSourceWnd::PrepareCreate() {
    background = 0;
    icon = 0;
    className = "DPAnalysis_SourceChildWnd";
    title.clear();
    width = 600;
    exStyle = pw::WS_EX_CLIENTEDGE;
    style = pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_CLIPCHILDREN;
    x = y = 0;
    height = 400;
}

// Null when the displayed index is negative or beyond the loaded texts, so callers have to test
// the result.
const CTextMemory* CSourceWnd::Text() const {
    const int f = app_.model.files.displayed;
    return f >= 0 && size_t(f) < app_.texts.size() ? &app_.texts[size_t(f)] : nullptr;
}

const std::vector<SymbolOccurrence>* CSourceWnd::Occurrences() const {
    const int f = app_.model.files.displayed;
    const auto& occ = app_.model.info.occurrences;
    return f >= 0 && size_t(f) < occ.size() ? &occ[size_t(f)] : nullptr;
}

int CSourceWnd::GetLineCount() {
    const CTextMemory* t = Text();
    return t ? int(t->Lines().size()) : 0;
}

int CSourceWnd::GetMaxColumns() {
    const CTextMemory* t = Text();
    return t ? t->Widest() : 80;
}

// Picks the single highlight for a zero-based line: 1 for the execution line, 2 for the line
// chosen through ShowSourceLine, 3 for a breakpoint, 0 for none. The order is the priority, so an
// execution line that also has a breakpoint shows as the execution line.
int CSourceWnd::LookOf(int line) const {
    const int f = app_.model.files.displayed;
    if (app_.execution.file == f && app_.execution.line == line) return 1;
    if (stackFile == f && stackLine == line) return 2;
    if (app_.model.breakpoints.Has(f, line)) return 3;
    return 0;
}

pw::ColorRef CSourceWnd::LineBackground(int line) const {
    switch (LookOf(line)) {
    case 1: return kExecBack;
    case 2: return kStackBack;
    case 3: return kBreakBack;
    default: return pw::Rgb(255, 255, 255);
    }
}

// Draws one line and returns its width in columns, or 0 when there is no such line or it has no
// text.
int CSourceWnd::DrawLine(pw::Dc dc, int line, int x0, int y0) {
    const CTextMemory* t = Text();
    if (!t || line < 0 || line >= int(t->Lines().size()) || !t->Lines()[size_t(line)]) return 0;
    const char* text = t->Lines()[size_t(line)];
    const int look = LookOf(line);
    if (look) {
        pw::SetBkColor(dc, LineBackground(line));
        // Look 2 keeps the current text colour on its background; the other highlights switch to
        // white text.
        if (look != 2) SetTextColorCached(dc, pw::Rgb(255, 255, 255));
    }
    DrawTokenLine(dc, x0, y0, text);
    if (look) {
        // Colours are reset so that a highlight does not carry over into the next line drawn with
        // this device context.
        pw::SetBkColor(dc, pw::Rgb(255, 255, 255));
        SetTextColorCached(dc, 0);
    }
    return dbgkit::CountColumns(text);
}

void CSourceWnd::FillLineBackground(int line, pw::Dc dc, const pw::Rect& r) {
    if (line < 0 || line >= GetLineCount()) return;
    const int look = LookOf(line);
    if (!look) {
        pw::FillRect(dc, r, pw::GetStockObject(pw::WHITE_BRUSH));
        return;
    }
    // This brush is created for the one fill and must be deleted here, unlike the stock brush used
    // above.
    pw::GdiObject b = pw::CreateSolidBrush(LineBackground(line));
    pw::FillRect(dc, r, b);
    pw::DeleteObject(b);
}

// Draws a rule under the clicked line and an underline beneath each known symbol in view. Columns
// are half a cell height wide and both scroll positions count in columns and lines, so they are
// turned into pixels first.
void CSourceWnd::DrawOverlay(pw::Dc dc) {
    const int H = cellHeight, lh = LineHeight();
    const int top = pw::GetScrollPos(window, pw::SB_VERT);
    const int xoff = pw::GetScrollPos(window, pw::SB_HORZ) * H / 2;
    const int yoff = top * lh;
    if (clickedColumn >= 0 && clickedLine >= 0) {
        const int bottom = H + lh * (clickedLine - top);
        pw::FillRect(dc, {0, bottom - 1, ClientWidth(), bottom}, pw::GetStockObject(pw::BLACK_BRUSH));
    }
    if (const auto* occ = Occurrences()) {
        for (const SymbolOccurrence& o : *occ) {
            const int x0 = H * o.firstColumn / 2 - margin - xoff, x1 = H * o.endColumn / 2 - margin - xoff;
            const int y = lh * o.line + H - yoff;
            if (y < 0 || y >= ClientHeight()) continue;
            pw::FillRect(dc, {x0, y, x1, y + 1}, underline_ ? underline_ : pw::GetStockObject(pw::BLACK_BRUSH));
        }
    }
}

bool CSourceWnd::IsKeyword(const std::string& token) { return Keywords().count(token) != 0; }

// The pointer has to lie in the displayed file's own buffer, because the ranges are compared by
// address.
bool CSourceWnd::IsInComment(const char* c) {
    const int f = app_.model.files.displayed;
    if (f < 0 || size_t(f) >= comments_.size()) return false;
    return InCommentRanges(comments_[size_t(f)], c);
}

// Takes a zero-based line. The view stays still if the line is already within the visible span,
// which avoids jumps while stepping through nearby lines.
void CSourceWnd::EnsureLineVisible(int line) {
    if (!pw::IsWindow(window)) return;
    const int pos = pw::GetScrollPos(window, pw::SB_VERT);
    const int visible = LineHeight() > 0 ? ClientHeight() / LineHeight() : 0;
    if (line < pos || line > pos + visible) pw::SetScrollPos(window, pw::SB_VERT, std::max(0, line - visible / 2), true);
}

// Takes a one-based line and stores it zero-based, the form LookOf compares. The file and line are
// recorded even without a window, so they apply once one exists.
void CSourceWnd::ShowSourceLine(int file, int line) {
    stackFile = file;
    stackLine = line - 1;
    const bool changed = app_.model.files.displayed != file;
    app_.model.files.displayed = file;
    if (!pw::IsWindow(window)) return;
    if (changed) {
        pw::Rect r;
        pw::GetClientRect(window, r);
        // The size is unchanged; the message makes the size handling run again now that another
        // file, with its own line count and width, is displayed.
        pw::SendMessage(window, pw::WM_SIZE, 0, pw::MakeLParam(r.Width(), r.Height()));
    }
    EnsureLineVisible(line - 1);
    pw::InvalidateRect(window, nullptr, true);
    pw::UpdateWindow(window);
}

LResult CSourceWnd::OnCreate(HWND w, WParam wp, LParam lp) {
    CTextChildWnd::OnCreate(w, wp, lp);
    underline_ = pw::CreateSolidBrush(pw::Rgb(255, 0, 0));
    return 0;
}

LResult CSourceWnd::OnDestroy(HWND w, WParam wp, LParam lp) {
    // The balloon is a child of this window and is closed before the window's own teardown goes
    // on.
    balloon_.Destroy();
    if (underline_) pw::DeleteObject(underline_);
    underline_ = nullptr;
    const LResult r = CTextChildWnd::OnDestroy(w, wp, lp);
    // Cleared only after the base class has finished, since its handler may still use the handle.
    window = nullptr;
    return r;
}

// Turns a mouse position into a zero-based line and a column, counting from the scroll position.
// At cell height 16, x 50 with the view scrolled 10 columns gives 10 + 50 / 8 = 16.
void CSourceWnd::SetClicked(LParam lp) {
    // Coordinates are signed 16-bit values; without the cast, a slightly negative position would
    // turn into one near 65535.
    const int px = int(int16_t(pw::LoWord(uintptr_t(lp)))), py = int(int16_t(pw::HiWord(uintptr_t(lp))));
    // Never below 1, so the divisions are valid even before a cell height is known.
    const int half = std::max(1, cellHeight / 2);
    clickedColumn = pw::GetScrollPos(window, pw::SB_HORZ) + px / half;
    clickedLine = pw::GetScrollPos(window, pw::SB_VERT) + py / std::max(1, LineHeight());
}

// Takes focus at any time, but marks the clicked line only while the program is paused.
LResult CSourceWnd::OnLButtonUp(HWND w, WParam, LParam lp) {
    pw::SetFocusWindow(w);
    if (!app_.IsPaused()) return 0;
    SetClicked(lp);
    pw::InvalidateRect(w, nullptr, false);
    pw::UpdateWindow(w);
    if (app_.statusBar) {
        const std::string text = base::FormatString("%d行", clickedLine + 1);
        const std::string_view sv(text);
        // The message passes the address of a local view. That works because SendMessage returns
        // only after the message has been handled.
        pw::SendMessage(app_.statusBar, pw::SB_SETTEXTA, 0x0101, reinterpret_cast<LParam>(&sv));
    }
    return 0;
}

LResult CSourceWnd::OnRButtonUp(HWND w, WParam, LParam lp) {
    pw::SetFocusWindow(w);
    if (!app_.IsPaused()) return 0;
    // Recorded before the menu opens, so the clicked line is already set when a breakpoint command
    // is chosen.
    SetClicked(lp);
    pw::InvalidateRect(w, nullptr, false);
    popup_.Create(app_.Handle());
    popup_.Append(kCmdToggleBreakpoint, "ﾌﾞﾚｲｸﾎﾟｲﾝﾄの挿入/削除(&I)");
    popup_.Append(kCmdBreakpointAndRun, "ﾌﾞﾚｲｸﾎﾟｲﾝﾄを挿入して実行(&R)");
    popup_.Show();
    return 0;
}

// Finds the first symbol under the cursor and shows its value; leaving all symbols closes the
// balloon.
LResult CSourceWnd::OnMouseMove(HWND w, WParam, LParam lp) {
    pw::SetCursor(pw::IDC_ARROW);
    const int px = int(int16_t(pw::LoWord(uintptr_t(lp)))), py = int(int16_t(pw::HiWord(uintptr_t(lp))));
    const int H = cellHeight, lh = LineHeight();
    const int xoff = pw::GetScrollPos(w, pw::SB_HORZ) * H / 2, yoff = pw::GetScrollPos(w, pw::SB_VERT) * lh;
    const SymbolOccurrence* hit = nullptr;
    if (const auto* occ = Occurrences())
        for (const SymbolOccurrence& o : *occ) {
            // Same column arithmetic as the underline in DrawOverlay, so the sensitive area
            // matches what is marked. The two must be changed together.
            const int x0 = H * o.firstColumn / 2 - margin - xoff, x1 = H * o.endColumn / 2 - margin - xoff;
            const int y0 = lh * o.line - yoff, y1 = lh * (o.line + 1) - yoff;
            if (px >= x0 && px < x1 && py >= y0 && py < y1) {
                hit = &o;
                break;
            }
        }
    if (!hit) {
        balloon_.Destroy();
        return 0;
    }
    const std::string tip = TipText(*hit);
    static const int kColour[] = {1, 2, 3, 4};
    // Set before the balloon is shown or updated, because painting reads it. Kinds 0 to 3 take
    // colours 1 to 4, and other kinds take 0.
    balloon_.colourIndex = hit->kind < 4 ? kColour[hit->kind] : 0;
    if (balloon_.window && pw::IsWindow(balloon_.window))
        balloon_.Update(tip);
    else
        balloon_.Show(w, tip);
    return 0;
}

// Reads a page as an array of 4-byte words. Fails, leaving out untouched, if the page or its
// buffer is missing or the index is outside it: a 10 byte page has words 0 and 1 only.
bool CSourceWnd::ReadWord(int page, int index, int32_t* out) {
    IMemory* m = app_.pages ? app_.pages->GetPage(page) : nullptr;
    if (!m || !m->GetBuffer() || index < 0 || index >= m->GetSize() / 4) return false;
    std::memcpy(out, m->GetBuffer() + size_t(index) * 4, 4);
    return true;
}

// Reads a page as text, up to the first zero byte or the page end. Through ok the caller can tell
// a missing page from an empty string.
std::string CSourceWnd::PageText(int page, bool* ok) {
    IMemory* m = app_.pages ? app_.pages->GetPage(page) : nullptr;
    *ok = m && m->GetBuffer();
    if (!*ok) return {};
    const char* b = reinterpret_cast<const char*>(m->GetBuffer());
    return std::string(b, strnlen(b, size_t(std::max(0, m->GetSize()))));
}

// Walks the call stack from level 0 and reads from the first frame of the symbol's function that
// yields a value, so with recursion the lowest such level wins. Fails when the function is not on
// the stack.
bool CSourceWnd::ReadLocal(const SymbolOccurrence& o, int index, bool member, int32_t* out) {
    IVMDebugPage3* p = app_.pages;
    if (!p) return false;
    const int depth = p->GetCallDepth();
    for (int level = 0; level < depth; ++level) {
        const int local = p->GetCallStack(level);
        if (local < 0 || p->GetPageFunction(local) != int(o.function)) continue;
        // Members are not in the frame's own page: its attribute gives the number of the page that
        // holds them.
        const int page = member ? p->GetPageAttribute(local) : local;
        if (page >= 0 && ReadWord(page, index, out)) return true;
    }
    return false;
}

// Lists a struct page with one member per row, member i being word i. Without debug information or
// the page, only the braces are returned.
std::string CSourceWnd::StructDump(int page) {
    std::string out = "{\n";
    IVMDebugVdbFile* f = app_.vdbFile;
    IMemory* m = app_.pages ? app_.pages->GetPage(page) : nullptr;
    if (f && m) {
        const int t = app_.pages->GetPageStructType(page);
        const int n = f->GetNumofStructMember(t);
        // A first pass finds the widest "type name" pair so the colons line up: "int hp" is padded
        // to the 11 characters of "string name".
        size_t width = 0;
        for (int i = 0; i < n; ++i)
            if (const char* name = f->GetStructMemberName(t, i))
                width = std::max(width, TypeName(uint32_t(f->GetStructMemberType(t, i))).size() + 1 + strlen(name));
        for (int i = 0; i < n; ++i) {
            if (const char* name = f->GetStructMemberName(t, i)) {
                const int type = f->GetStructMemberType(t, i);
                std::string head = TypeName(uint32_t(type)) + " " + name;
                head.resize(std::max(head.size(), width), ' ');
                out += head + " : ";
                int32_t w = 0;
                // A member past the page's end is not read.
                if (!ReadWord(page, i, &w)) {
                    out += "?";
                } else if (type == 11) {
                    out += base::FormatString("%f", AsFloat(w));
                } else if (type == 12) {
                    bool ok;
                    // A string member's word is itself the number of the page that holds the
                    // characters.
                    const std::string s = PageText(w, &ok);
                    if (ok) out += Quoted(s, 256);
                } else {
                    out += base::FormatString("%d", w);
                }
            }
            out += "\n";
        }
    }
    return out + "}";
}

// Formats int, float and string arrays, ten items to a row; any other code gives empty braces.
// Items are collected first because the padding depends on the longest.
std::string CSourceWnd::ArrayDump(int page, uint32_t code) {
    std::string out = "{\n";
    IMemory* m = app_.pages ? app_.pages->GetPage(page) : nullptr;
    if (!m) return out + "}";
    if (code != 14 && code != 15 && code != 16) return out + "\n}";
    std::vector<std::string> items;
    size_t longest = 0;
    const int n = m->GetSize() / 4;
    for (int i = 0; i < n; ++i) {
        int32_t w = 0;
        ReadWord(page, i, &w);
        std::string s;
        if (code == 14) s = base::FormatString("%d", w);
        else if (code == 15) s = base::FormatString("%f", AsFloat(w));
        else {
            bool ok;
            const std::string t = PageText(w, &ok);
            // A string whose page is missing stays empty but keeps its slot, so positions still
            // match array indices.
            if (ok) s = Quoted(t, 1024);
        }
        longest = std::max(longest, s.size());
        items.push_back(std::move(s));
    }
    for (size_t i = 0; i < items.size(); ++i) {
        std::string s = items[i];
        s.resize(longest, ' ');
        out += s + " ";
        if (i % 10 == 9) out += "\n";
    }
    return out + "\n}";
}

// Builds "kind type name = value", with "?" where no value can be had. Constants come from the
// occurrence itself, globals from the VM's global table or global page, and locals and members
// from the call stack.
std::string CSourceWnd::TipText(const SymbolOccurrence& o) {
    static const char* const kKind[] = {"ｸﾞﾛｰﾊﾞﾙ ", "ﾛｰｶﾙ ", "const ", "ﾒﾝﾊﾞ "};
    if (o.kind > 3) return "?";
    std::string out = std::string(kKind[o.kind]) + TypeName(o.valueType, o.structType) + " " + o.name + " = ";
    const uint32_t t = o.valueType;
    if (o.kind == 2) {
        if (t == 10 || t == 55) return out + base::FormatString("%d", o.intValue);
        if (t == 11) return out + base::FormatString("%f", double(o.floatValue));
        if (t == 12) return out + "\"" + o.stringValue + "\"";
        return out + "?";
    }
    if (o.kind == 0) {
        IVMGlobal* g = app_.globals;
        if (t == 10 || t == 55 || t == 11 || t == 47) {
            const void* a = g ? g->Get(o.index) : nullptr;
            if (!a) return out + "?";
            int32_t w;
            std::memcpy(&w, a, 4);
            if (t == 11) return out + base::FormatString("%f", AsFloat(w));
            if (t == 47) return out + (w ? "true" : "false");
            return out + base::FormatString("%d", w);
        }
        if (t == 12) {
            auto* s = g ? static_cast<IString*>(g->Get(o.index)) : nullptr;
            return out + (s && s->Get() ? "\"" + std::string(s->Get()) + "\"" : "?");
        }
        if (t == 13 || t == 14 || t == 15 || t == 16 || t == 50) {
            // For structs and arrays the global's word is a page number, and the contents are read
            // from that page.
            int32_t page;
            const int global = app_.pages ? app_.pages->GetGlobalPage() : 0;
            if (!ReadWord(global < 0 ? 0 : global, o.index, &page)) return out + "?";
            return out + (t == 13 ? StructDump(page) : ArrayDump(page, t));
        }
        return out + "?";
    }
    const bool member = o.kind == 3;
    int32_t w;
    if (!ReadLocal(o, o.index, member, &w)) return out + "?";
    switch (t) {
    case 10:
    case 55: return out + base::FormatString("%d", w);
    case 11: return out + base::FormatString("%f", AsFloat(w));
    case 47: return out + (w ? "true" : "false");
    case 12: {
        bool ok;
        const std::string s = PageText(w, &ok);
        return out + (ok ? "\"" + s + "\"" : "?");
    }
    case 13: return out + StructDump(w);
    case 14:
    case 15:
    case 16: return out + ArrayDump(w, t);
    case 18:
    case 19: {
        int32_t element, value;
        // A reference to an int or float takes two consecutive words, the page and then the
        // element in it. Words 7 and 3, with 42 stored there, print as "Pointer(7, 3) -> 42".
        if (!ReadLocal(o, o.index + 1, member, &element) || !ReadWord(w, element, &value)) return out + "?";
        if (t == 18) return out + base::FormatString("Pointer(%d, %d) -> %d", w, element, value);
        return out + base::FormatString("Pointer(%d, %d) -> %f", w, element, AsFloat(value));
    }
    case 20: {
        bool ok;
        const std::string s = PageText(w, &ok);
        return out + base::FormatString("Pointer(%d) -> ", w) + (ok ? "\"" + s + "\"" : "?");
    }
    // A struct reference needs just the page number, so one word is enough here.
    case 21: return out + base::FormatString("Pointer(%d) -> ", w) + StructDump(w);
    default: return out + "?";
    }
}

}  // namespace dpanalysis
