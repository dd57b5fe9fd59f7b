#include "debugger/kit/tab_window.h"

#include <algorithm>

#include "debugger/kit/text_child.h"
#include "debugger/kit/utility.h"

namespace dbgkit {

pw::Point CursorClientPos(HWND w) {
    const pw::Point screen = pw::GetCursorScreenPos();
    HWND top = pw::GetAncestorTop(w);
    if (!top) return screen;
    const pw::Point inTop = pw::ScreenToClient(top, screen);
    return top == w ? inTop : pw::MapPoint(top, w, inTop);
}

CTabWindow::CTabWindow(const TabFlavour& flavour)
    : CWindow(*flavour.window),
      tab_(flavour),
      shadow_(pw::GetSysColor(pw::COLOR_BTNSHADOW)),
      face_(pw::GetSysColor(pw::COLOR_BTNFACE)),
      light_(pw::GetSysColor(pw::COLOR_3DLIGHT)),
      highlight_(pw::GetSysColor(pw::COLOR_BTNHIGHLIGHT)) {}

CTabWindow::~CTabWindow() {
    strip_.Free();
    row_.Free();
    if (normalFont_) pw::DeleteObject(normalFont_);
    if (boldFont_) pw::DeleteObject(boldFont_);
}

bool CTabWindow::Create(HWND parentWindow, void* inst) {
    tabs_.clear();
    selected_ = hot_ = -1;
    className = tab_.className;
    background = 0;
    exStyle = 0;
    style = pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_CLIPCHILDREN;
    x = y = 0;
    width = tab_.defaultWidth;
    height = tab_.defaultHeight;
    parent = parentWindow;
    CRegistryKey key;
    if (tab_.settingsKey && key.Open(tab_.settingsKey)) key.ReadInt("TabWndWidth", &width);
    if (tab_.sizeInRect) {
        rect.width = width;
        rect.height = height;
    }
    return CWindow::Create(inst);
}

int CTabWindow::RowWidth() const {
    int w = 0;
    for (const Tab& t : tabs_) w += t.captionWidth + 2 * kCaptionMargin;
    return w;
}

void CTabWindow::MeasureTabs() {
    for (size_t i = 0; i < tabs_.size(); ++i) {
        pw::GdiObject f = int(i) == selected_ ? boldFont_ : normalFont_;
        tabs_[i].captionWidth = f ? pw::TextWidth(f, tabs_[i].caption) : 0;
    }
    row_.Free();
    const int w = RowWidth();
    if (w > 0 && row_.Create(nullptr, w, kRowHeight, 24)) pw::SetBkMode(row_.Dc(), pw::TRANSPARENT);
}

void CTabWindow::DrawTabs() {
    pw::Dc dc = row_.Dc();
    if (!dc || row_.GetWidth() <= 0) return;
    row_.FillRect(0, 0, row_.GetWidth(), row_.GetHeight(), shadow_);
    int x0 = 0;
    for (size_t j = 0; j < tabs_.size(); ++j) {
        const int tw = tabs_[j].captionWidth + 2 * kCaptionMargin;
        const bool sel = int(j) == selected_;
        const int y0 = sel ? 1 : kTopInset;
        const int th = sel ? kRowHeight - 1 : kRowHeight - kTopInset;
        row_.FillRect(x0, y0, tw, th, int(j) == hot_ ? pw::Rgb(255, 255, 192) : face_);
        pw::GdiObject old = pw::SelectObject(dc, sel ? boldFont_ : normalFont_);
        pw::SetTextColor(dc, sel ? 0 : pw::GetSysColor(pw::COLOR_BTNSHADOW));
        pw::TextOut(dc, x0 + kCaptionMargin, y0 + kCaptionMargin, tabs_[j].caption);
        if (old) pw::SelectObject(dc, old);
        row_.FillRect(x0, y0, tw, 1, highlight_);
        row_.FillRect(x0, y0, 1, th, highlight_);
        if (!sel) row_.FillRect(x0, y0 + th - 1, tw, 1, shadow_);
        row_.FillRect(x0 + tw - 1, y0, 1, th, 0);
        x0 += tw;
    }
}

void CTabWindow::DrawFrame() {
    const int w = strip_.GetWidth();
    if (!strip_.HasPixel() || w <= 0) return;
    strip_.FillRect(0, 0, w, kStripHeight, shadow_);
    strip_.FillRect(0, 0, w, 1, 0);
    strip_.FillRect(0, 22, w, 1, light_);
    strip_.FillRect(0, 0, 1, 22, 0);
    strip_.FillRect(w - 1, 0, 1, 22, light_);
    strip_.FillRect(0, 21, w, 1, light_);
    if (row_.Dc()) {
        const int cw = std::min(row_.GetWidth(), w - 2);
        if (cw > 0) pw::BitBlt(strip_.Dc(), 2, 1, cw, row_.GetHeight(), row_.Dc(), 0, 0, pw::SRCCOPY);
    }
}

void CTabWindow::Refresh(bool measure) {
    if (measure) MeasureTabs();
    DrawTabs();
    DrawFrame();
    OnLayoutChanged();
    if (pw::IsWindow(window)) {
        pw::InvalidateRect(window, nullptr, true);
        pw::UpdateWindow(window);
    }
}

void CTabWindow::AddTab(HWND page, const std::string& caption) {
    tabs_.push_back({page, caption, 0});
    if (tabs_.size() == 1) {
        SelectTab(0);
        return;
    }
    Refresh(true);
}

void CTabWindow::PlacePage(int index, int w, int h) {
    if (index < 0 || size_t(index) >= tabs_.size()) return;
    pw::MoveWindow(tabs_[size_t(index)].page, 0, kStripHeight, w, std::max(0, h - kStripHeight), true);
}

void CTabWindow::SelectTab(int index) {
    if (index == selected_ || index < 0 || size_t(index) >= tabs_.size()) return;
    selected_ = index;
    for (size_t i = 0; i < tabs_.size(); ++i)
        pw::ShowWindow(tabs_[i].page, int(i) == index ? pw::SW_SHOW : pw::SW_HIDE);
    HWND page = tabs_[size_t(index)].page;
    if (tab_.focusSelectedPage) pw::SetFocusWindow(page);
    pw::Rect cr;
    if (pw::GetClientRect(window, cr)) PlacePage(index, cr.Width(), cr.Height());
    Refresh(true);
}

int CTabWindow::HitTestTab(int px, int py) const {
    if (py < 0 || py >= kStripHeight || px < 0 || px >= RowWidth() + 2 || tabs_.empty()) return -1;
    int left = 2;
    for (size_t i = 0; i < tabs_.size(); ++i) {
        const int w = tabs_[i].captionWidth + 2 * kCaptionMargin;
        if (px >= left && px < left + w) return int(i);
        left += w;
    }
    return -1;
}

void CTabWindow::SetHot(int hot) {
    if (hot == hot_) return;
    hot_ = hot;
    Refresh(true);
}

LResult CTabWindow::OnCreate(HWND w, WParam, LParam) {
    if (normalFont_) pw::DeleteObject(normalFont_);
    if (boldFont_) pw::DeleteObject(boldFont_);
    normalFont_ = pw::CreateFont(2 * kBaseFontSize, false, false);
    boldFont_ = pw::CreateFont(2 * kBaseFontSize, true, false);
    if (!normalFont_ || !boldFont_) return -1;
    if (pw::SetTimer(w, kHoverTimer, kHoverMs)) timer_ = kHoverTimer;
    return 0;
}

LResult CTabWindow::OnPaint(HWND w, WParam, LParam) {
    pw::PaintStruct ps;
    pw::Dc dc = pw::BeginPaint(w, &ps);
    if (dc) {
        if (tab_.fillBelowWhenEmpty && tabs_.empty()) {
            pw::GdiObject b = pw::CreateSolidBrush(face_);
            pw::FillRect(dc, {0, kStripHeight, ps.paint.right, ps.paint.bottom}, b);
            pw::DeleteObject(b);
        }
        if (strip_.Dc())
            pw::BitBlt(dc, 0, 0, strip_.GetWidth(), strip_.GetHeight(), strip_.Dc(), 0, 0, pw::SRCCOPY);
    }
    pw::EndPaint(w, &ps);
    return 0;
}

LResult CTabWindow::OnSize(HWND, WParam, LParam lp) {
    const int w = int(pw::LoWord(uintptr_t(lp))), h = int(pw::HiWord(uintptr_t(lp)));
    if (w == 0 || h == 0) return 0;
    strip_.Create(nullptr, w, kStripHeight, 24);
    DrawTabs();
    DrawFrame();
    OnLayoutChanged();
    PlacePage(selected_, w, h);
    return 0;
}

LResult CTabWindow::OnTimer(HWND w, WParam, LParam) {
    if (tab_.timerSelectsLoneTab && tabs_.size() == 1) SelectTab(0);
    const pw::Point p = CursorClientPos(w);
    SetHot(HitTestTab(p.x, p.y));
    OnHoverTick();
    return 0;
}

LResult CTabWindow::OnMouseMove(HWND, WParam, LParam lp) {
    SetHot(HitTestTab(pw::SignedLo(uintptr_t(lp)), pw::SignedHi(uintptr_t(lp))));
    return 0;
}

LResult CTabWindow::OnLButtonUp(HWND, WParam, LParam lp) {
    const int i = HitTestTab(pw::SignedLo(uintptr_t(lp)), pw::SignedHi(uintptr_t(lp)));
    if (i != -1) SelectTab(i);
    return 0;
}

LResult CTabWindow::OnDestroy(HWND w, WParam, LParam) {
    CRegistryKey key;
    if (tab_.settingsKey && key.Open(tab_.settingsKey)) {
        pw::Rect r;
        if (pw::GetWindowRect(w, r)) key.WriteDword("TabWndWidth", uint32_t(r.Width()));
    }
    if (timer_) pw::KillTimer(w, timer_);
    timer_ = 0;
    strip_.Free();
    row_.Free();
    window = nullptr;
    return 0;
}

CSplitWndLR::CSplitWndLR(const SplitFlavour& flavour) : CWindow(*flavour.window), split_(flavour) {}

void CSplitWndLR::PrepareCreate() {
    background = 0;
    cursor = 0;
    style = pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_CLIPCHILDREN;
    x = y = 0;
}

bool CSplitWndLR::Create(HWND parentWindow, void* inst) {
    parent = parentWindow;
    PrepareCreate();
    className = split_.className;
    if (split_.counter) className += std::to_string(NextClassCounter(split_.className));
    return CWindow::Create(inst);
}

void CSplitWndLR::MoveSplit(int px) {
    pw::Rect cr;
    if (!pw::GetClientRect(window, cr)) return;
    const int cw = cr.Width();
    if (px < 4) px = 4;
    if (px >= cw - 6) px = cw - 6;
    pw::Rect lr, rr;
    if (left && pw::GetWindowRect(left, lr)) pw::MoveWindow(left, 0, 0, px, lr.Height(), true);
    if (right && pw::GetWindowRect(right, rr)) pw::MoveWindow(right, px + 2, 0, cw - px - 2, rr.Height(), true);
}

LResult CSplitWndLR::OnPaint(HWND w, WParam, LParam) {
    pw::PaintStruct ps;
    pw::Dc dc = pw::BeginPaint(w, &ps);
    if (dc) {
        pw::GdiObject b = pw::CreateSolidBrush(pw::GetSysColor(pw::COLOR_BTNFACE));
        pw::FillRect(dc, ps.paint, b);
        pw::DeleteObject(b);
    }
    pw::EndPaint(w, &ps);
    return 0;
}

LResult CSplitWndLR::OnSize(HWND w, WParam, LParam lp) {
    const int nw = int(pw::LoWord(uintptr_t(lp))), nh = int(pw::HiWord(uintptr_t(lp)));
    if (split_.followsMove) pw::SetWindowPos(w, nullptr, movedX_, movedY_, 0, 0, pw::SWP_NOSIZE | pw::SWP_NOZORDER);
    int lw = 4;
    pw::Rect lr;
    if (left && pw::GetWindowRect(left, lr)) {
        lw = std::max(4, lr.Width());
        pw::MoveWindow(left, 0, 0, lw, nh, true);
    }
    if (right) pw::MoveWindow(right, lw + 2, 0, nw - lw - 2, nh, true);
    return 0;
}

LResult CSplitWndLR::OnMove(HWND w, WParam wp, LParam lp) {
    if (!split_.followsMove) return CWindow::OnMove(w, wp, lp);
    movedX_ = pw::SignedLo(uintptr_t(lp));
    movedY_ = pw::SignedHi(uintptr_t(lp));
    return 0;
}

LResult CSplitWndLR::OnMouseMove(HWND w, WParam wp, LParam lp) {
    pw::SetCursor(pw::IDC_SIZEWE);
    pw::SetWindowCursor(w, pw::IDC_SIZEWE);
    if (wp == pw::MK_LBUTTON && dragging_) MoveSplit(pw::SignedLo(uintptr_t(lp)));
    return 0;
}

LResult CSplitWndLR::OnLButtonDown(HWND w, WParam, LParam) {
    if (!dragging_) {
        pw::SetCapture(w);
        dragging_ = true;
    }
    return 0;
}

LResult CSplitWndLR::OnLButtonUp(HWND, WParam, LParam lp) {
    if (dragging_) {
        pw::ReleaseCapture();
        dragging_ = false;
        MoveSplit(pw::SignedLo(uintptr_t(lp)));
    }
    return 0;
}

LResult CSplitWndLR::OnDestroy(HWND, WParam, LParam) {
    if (dragging_) {
        pw::ReleaseCapture();
        dragging_ = false;
    }
    return 0;
}

}  // namespace dbgkit
