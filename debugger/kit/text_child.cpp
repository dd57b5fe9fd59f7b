#include "debugger/kit/text_child.h"

#include <algorithm>
#include <map>

#include "debugger/kit/memory.h"

namespace dbgkit {

int NextClassCounter(const char* prefix) {
    static std::map<std::string, int> counters;
    return counters[prefix ? prefix : ""]++;
}

CTextChildWnd::CTextChildWnd(const TextChildFlavour& flavour)
    : CWindow(*flavour.window),
      cellHeight(flavour.cellHeight),
      lineGap(flavour.lineGap),
      margin(flavour.margin),
      text_(flavour) {}

CTextChildWnd::~CTextChildWnd() {
    DeselectFont();
    surface_.Free();
    if (font_) pw::DeleteObject(font_);
}

void CTextChildWnd::SelectFont() {
    if (font_ && surface_.Dc()) {
        pw::GdiObject old = pw::SelectObject(surface_.Dc(), font_);
        if (!oldFont_) oldFont_ = old;
    }
}

void CTextChildWnd::DeselectFont() {
    if (oldFont_ && surface_.Dc()) pw::SelectObject(surface_.Dc(), oldFont_);
    oldFont_ = nullptr;
}

void CTextChildWnd::SetFontSize(int size) {
    DeselectFont();
    if (font_) pw::DeleteObject(font_);
    cellHeight = size;
    font_ = pw::CreateFont(size, false, false);
    SelectFont();
}

void CTextChildWnd::SetTextColorCached(pw::Dc dc, pw::ColorRef c) {
    if (!text_.cacheTextColour || c != textColour_) pw::SetTextColor(dc, c);
    textColour_ = c;
}

void CTextChildWnd::PrepareCreate() {
    background = 0;
    icon = 0;
    className = std::string(text_.classPrefix) + std::to_string(NextClassCounter(text_.classPrefix));
    title.clear();
    classStyle = text_.classStyle;
    exStyle = text_.exStyle;
    style = text_.style;
    x = y = 0;
}

bool CTextChildWnd::Create(HWND parentWindow, void* inst) {
    if (!font_) SetFontSize(cellHeight);
    parent = parentWindow;
    // The earlier registration goes under its own name, before a new name is made.
    if (classRegistered) {
        pw::UnregisterClass(className);
        classRegistered = false;
    }
    PrepareCreate();
    if (!CWindow::Create(inst)) return false;
    if (text_.fitClientAfterCreate) FitClientSize();
    pw::ShowWindow(window, pw::SW_SHOW);
    pw::UpdateWindow(window);
    return true;
}

void CTextChildWnd::FillLineBackground(int, pw::Dc dc, const pw::Rect& r) {
    pw::FillRect(dc, r, pw::GetStockObject(pw::WHITE_BRUSH));
}

void CTextChildWnd::Redraw() {
    if (!pw::IsWindow(window)) return;
    if (!text_.drawAtPaint) DrawVisibleLines();
    pw::InvalidateRect(window, nullptr, false);
    if (!text_.drawAtPaint) pw::UpdateWindow(window);
}

void CTextChildWnd::DrawTokenLine(pw::Dc dc, int x, int y, const char* text) {
    if (!text) return;
    const int half = cellHeight / 2;
    int column = 0;
    const char* p = text;
    while (*p) {
        // A token: a word of letters, underscores and two-byte characters, or one other byte.
        const char* start = p;
        auto wordByte = [](unsigned char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || IsLeadByte(c);
        };
        auto step = [](const char* q) { return IsLeadByte(static_cast<unsigned char>(*q)) && q[1] ? q + 2 : q + 1; };
        if (wordByte(static_cast<unsigned char>(*p))) {
            while (*p && wordByte(static_cast<unsigned char>(*p))) p = step(p);
        } else {
            p = step(p);
        }
        const std::string token(start, p);
        const pw::ColorRef saved = textColour_;
        const pw::ColorRef tokenColour = IsKeyword(token) ? pw::Rgb(0, 0, 255) : saved;
        for (const char* c = start; c < p;) {
            SetTextColorCached(dc, IsInComment(c) ? pw::Rgb(0, 128, 0) : tokenColour);
            const unsigned char b = static_cast<unsigned char>(*c);
            if (IsLeadByte(b) && c + 1 < p) {
                pw::TextOut(dc, x, y, std::string_view(c, 2));
                x += cellHeight;
                column += 2;
                c += 2;
            } else if (b == '\t') {
                for (int n = 4 - column % 4; n > 0; --n) {
                    pw::TextOut(dc, x, y, " ");
                    x += half;
                    ++column;
                }
                ++c;
            } else {
                pw::TextOut(dc, x, y, std::string_view(c, 1));
                x += half;
                ++column;
                ++c;
            }
        }
        SetTextColorCached(dc, saved);
    }
}

void CTextChildWnd::ScrollToLine(int line, bool onlyWhenHidden) {
    if (!pw::IsWindow(window)) return;
    const int pos = pw::GetScrollPos(window, pw::SB_VERT);
    const int visible = LineHeight() > 0 ? surfaceHeight_ / LineHeight() : 0;
    if (onlyWhenHidden && pos <= line && line < pos + visible) return;
    pw::ScrollInfo si;
    si.mask = pw::SIF_RANGE | pw::SIF_PAGE | pw::SIF_POS;
    si.min = 0;
    si.max = GetLineCount() - 1;
    si.page = uint32_t(std::max(0, visible));
    si.pos = std::max(0, line - visible / 2);
    pw::SetScrollInfo(window, pw::SB_VERT, si, true);
}

void CTextChildWnd::SetVScrollRange(int page) {
    if (!pw::IsWindow(window)) return;
    pw::ScrollInfo si;
    si.mask = pw::SIF_RANGE | pw::SIF_PAGE | pw::SIF_POS;
    si.min = 0;
    si.max = GetLineCount() - 1;
    si.page = uint32_t(std::max(0, page));
    si.pos = pw::GetScrollPos(window, pw::SB_VERT);
    pw::SetScrollInfo(window, pw::SB_VERT, si, true);
}

void CTextChildWnd::SetHScrollRange(int page) {
    if (!pw::IsWindow(window)) return;
    pw::ScrollInfo si;
    si.mask = pw::SIF_RANGE | pw::SIF_PAGE | pw::SIF_POS;
    si.min = 0;
    si.max = GetMaxColumns() + text_.hScrollMaxExtra;
    si.page = uint32_t(std::max(0, page));
    si.pos = pw::GetScrollPos(window, pw::SB_HORZ);
    pw::SetScrollInfo(window, pw::SB_HORZ, si, true);
}

void CTextChildWnd::ResetHScroll() {
    if (!pw::IsWindow(window)) return;
    pw::ScrollInfo si;
    si.mask = pw::SIF_RANGE | pw::SIF_PAGE | pw::SIF_POS;
    si.max = GetMaxColumns() + text_.hScrollMaxExtra;
    si.page = uint32_t(cellHeight / 2 > 0 ? surfaceWidth_ / (cellHeight / 2) : 0);
    si.pos = 0;
    pw::SetScrollInfo(window, pw::SB_HORZ, si, true);
}

void CTextChildWnd::DrawVisibleLines() {
    pw::Dc dc = surface_.Dc();
    if (!dc) return;
    if (text_.paintSetsBlack) {
        pw::SetTextColor(dc, 0);
        textColour_ = 0;
    }
    const int lh = LineHeight();
    const int visible = lh > 0 ? surfaceHeight_ / lh : 0;
    const int top = pw::GetScrollPos(window, pw::SB_VERT);
    const int xoff = pw::GetScrollPos(window, pw::SB_HORZ) * cellHeight / 2;
    const int end = std::min(top + visible, GetLineCount());
    const int right = surfaceWidth_;
    for (int i = 0; top + i < end; ++i) {
        const int line = top + i;
        const int y = i * lh;
        const int w = DrawLine(dc, line, margin - xoff, y);
        if (margin > 0) FillLineBackground(line, dc, {0, y, margin, y + lh});
        FillLineBackground(line, dc, {cellHeight * w / 2 - xoff + margin, y, right, y + lh});
        if (lineGap > 0) FillLineBackground(line, dc, {0, y + cellHeight, right, y + lh});
    }
    pw::FillRect(dc, {0, lh * std::max(0, end - top), right, surfaceHeight_}, pw::GetStockObject(pw::WHITE_BRUSH));
    DrawOverlay(dc);
}

LResult CTextChildWnd::OnCreate(HWND, WParam, LParam) {
    // No wheel message is registered: every system here sends WM_MOUSEWHEEL.
    wheelMessage = 0;
    return 0;
}

LResult CTextChildWnd::OnSize(HWND w, WParam, LParam lp) {
    const int cw = int(pw::LoWord(uintptr_t(lp))), ch = int(pw::HiWord(uintptr_t(lp)));
    if (cw > 0 && ch > 0 && (!surface_.HasPixel() || cw != surfaceWidth_ || ch != surfaceHeight_)) {
        DeselectFont();
        if (!surface_.Create(w, cw, ch, text_.surfaceBits)) return 0;
        surfaceWidth_ = cw;
        surfaceHeight_ = ch;
        SelectFont();
    }
    const int lh = LineHeight();
    SetVScrollRange(lh > 0 ? ch / lh : 0);
    SetHScrollRange(cellHeight / 2 > 0 ? cw / (cellHeight / 2) : 0);
    if (!text_.drawAtPaint) Redraw();
    return 0;
}

LResult CTextChildWnd::OnPaint(HWND w, WParam, LParam) {
    if (text_.drawAtPaint) DrawVisibleLines();
    pw::PaintStruct ps;
    pw::Dc dc = pw::BeginPaint(w, &ps);
    if (dc && surface_.Dc())
        pw::BitBlt(dc, ps.paint.left, ps.paint.top, ps.paint.Width(), ps.paint.Height(), surface_.Dc(),
                   ps.paint.left, ps.paint.top, pw::SRCCOPY);
    pw::EndPaint(w, &ps);
    return 0;
}

LResult CTextChildWnd::Scroll(HWND w, int bar, WParam wp) {
    pw::ScrollInfo si;
    si.mask = pw::SIF_ALL;
    pw::GetScrollInfo(w, bar, &si);
    int pos = si.pos;
    switch (pw::LoWord(wp)) {
    case pw::SB_LINEUP: --pos; break;
    case pw::SB_LINEDOWN: ++pos; break;
    case pw::SB_PAGEUP: pos -= int(si.page); break;
    case pw::SB_PAGEDOWN: pos += int(si.page); break;
    case pw::SB_THUMBTRACK: pos = si.trackPos; break;
    default: break;
    }
    if (pos < si.min) pos = si.min;
    if (pos >= si.max) pos = si.max - 1;
    pw::SetScrollPos(w, bar, pos, true);
    if (text_.drawAtPaint)
        pw::InvalidateRect(w, nullptr, false);
    else
        Redraw();
    return 0;
}

LResult CTextChildWnd::OnMouseWheel(HWND w, WParam wp, LParam) {
    const bool towardUser = static_cast<int32_t>(static_cast<uint32_t>(wp)) < 0;
    for (int i = 0; i < 3; ++i)
        pw::SendMessage(w, pw::WM_VSCROLL, towardUser ? pw::SB_LINEDOWN : pw::SB_LINEUP, 0);
    return 0;
}

LResult CTextChildWnd::OnDestroy(HWND, WParam, LParam) {
    DeselectFont();
    surface_.Free();
    surfaceWidth_ = surfaceHeight_ = 0;
    return 0;
}

}  // namespace dbgkit
