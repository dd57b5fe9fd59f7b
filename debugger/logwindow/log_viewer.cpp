/*
 * Shows a growing text log in a window of its own and keeps the window's place in a small position
 * file. CBriselLogViewer owns the lines and the auto-scroll flag and lends both to
 * CLogViewerWindow, so text can be added with the window closed and outlives it. An append changes
 * the lines at once but only asks for a refresh; a timer leads to WM_PAINT, which takes over the
 * new counts, draws into a back buffer and copies it to the screen. Below that, WindowRecord
 * registers the class and creates the window, and StaticWindowProc finds the record for a handle
 * and passes messages on.
 */
#include "debugger/logwindow/log_viewer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "base/fileutil.h"
#include "include/component.h"
#include "include/interface_map.h"
#include "include/main_window_services.h"
#include "include/shell_services.h"
#include "platform/dialogs/dialogs.h"
#include "platform/sysquery.h"
#include "platform/window/gdi.h"

namespace brisel {

namespace pm = platform::menu;

namespace {

// Lead bytes of two-byte Shift-JIS characters. The gap from 0xA0 to 0xDF holds the single-byte
// half-width katakana, so 0x83 starts a pair and 0xB1 stands alone.
bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; }

// Low byte first: 800, or 0x320, becomes 20 03 00 00 in hex. The unsigned copy lets negative
// positions be shifted bit by bit.
void PutLE32(std::vector<uint8_t>& out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(u >> (8 * i)));
}

// Needs four readable bytes at p. They are widened to unsigned before shifting, because a top byte
// of 0x80 or more would not fit a signed int after 24 bits.
int32_t GetLE32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Windows by handle; filled at WM_NCCREATE, emptied at WM_DESTROY.
std::map<pw::WindowHandle, WindowRecord*>& WindowMap() {
    // Made at the first call, so it does not depend on the order in which global objects are set
    // up.
    static std::map<pw::WindowHandle, WindowRecord*> map;
    return map;
}

// In pixels. A single-byte character fills one half cell and a two-byte character two, so column
// counts are byte counts.
constexpr int kRowHeight = 16, kHalfCell = 8, kMargin = 4;

pm::MenuHandle MakeMenu() {
    pm::MenuHandle bar = pm::CreateMenu();
    pm::MenuHandle file = pm::CreatePopupMenu();
    pm::AppendMenu(file, pm::MF_STRING, kCommandSaveAs, "名前を付けて保存(A)...");
    pm::AppendMenu(file, pm::MF_SEPARATOR, 0, "");
    pm::AppendMenu(file, pm::MF_STRING, kCommandClose, "閉じる(&C)");
    pm::AppendMenu(bar, pm::MF_POPUP, reinterpret_cast<uintptr_t>(file), "ﾌｧｲﾙ(&F)");
    pm::MenuHandle win = pm::CreatePopupMenu();
    pm::AppendMenu(win, pm::MF_STRING, kCommandAutoScroll, "自動ｽｸﾛｰﾙ(&S)");
    pm::AppendMenu(bar, pm::MF_POPUP, reinterpret_cast<uintptr_t>(win), "ｳｨﾝﾄﾞｳ(&W)");
    return bar;
}

CBriselLogViewer* g_viewer = nullptr;

}  // namespace

// --- position file ---

std::vector<uint8_t> EncodePos(const WindowPos& p) {
    // The file is 24 bytes: the four-byte mark, a zero, then x at offset 8, y at 12, width at 16
    // and height at 20. DecodePos reads the same offsets, so both must change together.
    std::vector<uint8_t> out = {'B', 'F', 'L', 0};
    PutLE32(out, 0);
    PutLE32(out, p.x);
    PutLE32(out, p.y);
    PutLE32(out, p.width);
    PutLE32(out, p.height);
    return out;
}

bool DecodePos(const std::vector<uint8_t>& b, WindowPos* out) {
    // The size is tested first, which keeps the later reads inside the buffer. Bytes after the
    // 24th are ignored. On any refusal *out stays untouched.
    if (b.size() < 24 || std::memcmp(b.data(), "BFL\0", 4) != 0 || GetLE32(&b[4]) != 0) return false;
    WindowPos p{GetLE32(&b[8]), GetLE32(&b[12]), GetLE32(&b[16]), GetLE32(&b[20])};
    // A size the window layer cannot have is a damaged file.
    if (!pw::ClientSideFits(p.width) || !pw::ClientSideFits(p.height)) return false;
    // Both bounds are allowed values. Negative positions down to one maximum side are accepted, as
    // a window may lie partly left of or above the origin.
    if (p.x < -pw::kMaxClientSide || p.x > 4 * pw::kMaxClientSide || p.y < -pw::kMaxClientSide ||
        p.y > 4 * pw::kMaxClientSide)
        return false;
    *out = p;
    return true;
}

// --- lines ---

void LogLines::Add(std::string_view text) {
    // Text is gathered in piece and joined to the last line at a line feed or at the end. "ab\ncd"
    // extends the current line by "ab", opens a new line and puts "cd" there, which the next call
    // continues. lines must never be empty, since flush writes to its last element. A carriage
    // return is kept as ordinary text.
    std::string piece;
    auto flush = [&] {
        if (piece.empty()) return;
        lines.back() += piece;
        piece.clear();
        // Counted in bytes, which equals half cells. It only grows until Clear, and serves as the
        // column count of the horizontal bar.
        longest = std::max<int32_t>(longest, static_cast<int32_t>(std::min<size_t>(lines.back().size(), INT32_MAX)));
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Both bytes are taken in one step, so the trail byte is not tested as a character of its
        // own. A lead byte at the very end of the text has no partner and goes through the last
        // branch alone.
        if (IsLead(c) && i + 1 < text.size()) {
            piece += text.substr(i, 2);
            ++i;
        } else if (c == '\n') {
            flush();
            lines.emplace_back();
        } else {
            piece += char(c);
        }
    }
    flush();
}

void LogLines::Clear() {
    // One empty line remains, because Add appends to the last line.
    lines.assign(1, std::string());
    longest = 0;
}

// Each line gets a line end, the last one too: the lines "a" and "" give "a\r\n\r\n", and a log
// just cleared gives a single "\r\n".
std::string LogLines::SaveBytes() const {
    std::string out;
    for (const std::string& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

// --- the window kit ---

WindowRecord::~WindowRecord() {
    // The window has to go first, as a class cannot be unregistered while a window of it exists.
    if (pw::IsWindow(window)) pw::DestroyWindow(window);
    if (classRegistered) pw::UnregisterClass(className);
}

// Starts from a clean state: an old window is destroyed and the old class removed before the class
// is registered again. If the class cannot be removed, nothing is created and the answer is false.
bool WindowRecord::RegisterAndCreate() {
    if (pw::IsWindow(window)) pw::DestroyWindow(window);
    if (classRegistered) {
        if (pw::UnregisterClass(className)) classRegistered = false;
    }
    pw::WindowClass c;
    c.name = className;
    c.proc = &StaticWindowProc;
    c.style = 0x3;
    if (classRegistered || !pw::RegisterClass(c)) return false;
    classRegistered = true;
    // The record travels as the creation parameter; StaticWindowProc picks it up at WM_NCCREATE
    // and files it under the new handle.
    pw::WindowHandle w = pw::CreateWindowEx(0, className, title, style, x, y, width, height, parent, 0, this);
    if (!w) {
        // Undoes the registration, so that a later attempt can register the class again.
        pw::UnregisterClass(className);
        classRegistered = false;
        return false;
    }
    window = w;
    return true;
}

// Messages that arrive before WM_NCCREATE, or after the entry is erased, find no record and get
// the default handling. WM_NCCREATE itself fills the map but is not shown to the callback.
pw::LResult StaticWindowProc(pw::WindowHandle w, uint32_t msg, pw::WParam wp, pw::LParam lp) {
    if (msg == pw::WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const pw::CreateStruct*>(lp);
        if (!cs || !cs->createParams) return pw::DefWindowProc(w, msg, wp, lp);
        WindowMap()[w] = static_cast<WindowRecord*>(cs->createParams);
    }
    auto it = WindowMap().find(w);
    if (it == WindowMap().end()) return pw::DefWindowProc(w, msg, wp, lp);
    // Copied out of the map first, because erasing the entry below makes the iterator invalid.
    WindowRecord* r = it->second;
    if (msg == pw::WM_DESTROY) {
        WindowMap().erase(it);
        // The record's handle is already null when the callback sees WM_DESTROY, so the handler
        // must work with the handle it is passed.
        r->window = nullptr;
    }
    if (msg == pw::WM_NCCREATE) return pw::DefWindowProc(w, msg, wp, lp);
    return r->callback ? r->callback->WindowProc(w, msg, wp, lp) : pw::DefWindowProc(w, msg, wp, lp);
}

// --- the log window ---

CLogViewerWindow::~CLogViewerWindow() {
    // Destroying the window runs the WM_DESTROY handler, which stores the position and frees the
    // menu, font and back buffer. The checks after it cover what is left when no window was
    // created, such as the menu of a failed Open.
    Destroy();
    if (record_.menu && pm::IsMenu(record_.menu)) pm::DestroyMenu(record_.menu);
    back_.Free();
    if (font_) pw::DeleteObject(font_);
}

bool CLogViewerWindow::Destroy() {
    // Having no window counts as success, so closing twice does no harm.
    if (!pw::IsWindow(record_.window)) return true;
    return pw::DestroyWindow(record_.window);
}

// Without a folder the path is empty, which makes Open skip reading the position and WM_DESTROY
// skip writing it.
std::string CLogViewerWindow::PosPath() const { return folder_.empty() ? std::string() : folder_ + "\\" + kPositionFile; }

bool CLogViewerWindow::Open(void* instance, const std::string& title, const std::string& folder) {
    // A second call on an open window changes nothing, not even the title or folder.
    if (IsOpen()) return true;
    title_ = title;
    folder_ = folder;
    if (record_.menu && pm::IsMenu(record_.menu)) pm::DestroyMenu(record_.menu);
    record_.menu = MakeMenu();
    if (!record_.menu) return false;
    record_.className = kClassName;
    record_.title = title_;
    record_.instance = instance;
    record_.style = pw::WS_VISIBLE | pw::WS_OVERLAPPEDWINDOW;
    record_.parent = nullptr;
    WindowPos pos;
    std::vector<uint8_t> bytes;
    const std::string path = PosPath();
    // No folder, an unreadable file and a refused file all end in the default position.
    if (path.empty() || !base::ReadFileToVector(path, &bytes) || !DecodePos(bytes, &pos)) pos = WindowPos{};
    record_.x = pos.x;
    record_.y = pos.y;
    record_.width = pos.width;
    record_.height = pos.height;
    // Has to be set before the window is created, since WM_CREATE is delivered during the
    // creation.
    record_.callback = this;
    if (!record_.RegisterAndCreate()) return false;
    pm::SetMenu(record_.window, record_.menu);
    if (autoScroll_ && *autoScroll_) {
        pw::ScrollInfo si;
        si.mask = pw::SIF_RANGE;
        pw::GetScrollInfo(record_.window, pw::SB_VERT, &si);
        if (si.max > 0) pw::SetScrollPos(record_.window, pw::SB_VERT, si.max, true);
    }
    return true;
}

// The ranges run over indexes, so 100 lines give a maximum of 99, and an empty log gives 0 instead
// of -1. The page size is what fits the client area; the page keys and page clicks read it back as
// their step.
void CLogViewerWindow::SetBars() {
    pw::WindowHandle w = record_.window;
    pw::ScrollInfo si;
    si.mask = pw::SIF_RANGE | pw::SIF_PAGE;
    si.min = 0;
    si.max = columnCount_ > 0 ? columnCount_ - 1 : 0;
    si.page = uint32_t(std::max(0, visibleColumns_));
    pw::SetScrollInfo(w, pw::SB_HORZ, si, true);
    si.max = rowCount_ > 0 ? rowCount_ - 1 : 0;
    si.page = uint32_t(std::max(0, visibleRows_));
    pw::SetScrollInfo(w, pw::SB_VERT, si, true);
}

// With absolute set, delta is the new position itself, as for a dragged thumb; otherwise it is a
// step from the current one. Only the bar moves here, so callers follow with RedrawNow.
void CLogViewerWindow::Move(int bar, int delta, bool absolute) {
    pw::ScrollInfo si;
    si.mask = pw::SIF_ALL;
    pw::GetScrollInfo(record_.window, bar, &si);
    int pos = absolute ? delta : si.pos + delta;
    if (pos < si.min) pos = si.min;
    if (pos > si.max - 1) pos = si.max - 1;
    pw::SetScrollPos(record_.window, bar, pos, true);
}

// UpdateWindow paints before returning, so the view follows a scroll step without waiting for the
// queue.
void CLogViewerWindow::RedrawNow() {
    pw::InvalidateRect(record_.window, nullptr, true);
    pw::UpdateWindow(record_.window);
}

void CLogViewerWindow::Refresh() {
    // With the window closed there is nothing to do, as WM_CREATE reads the counts afresh.
    if (!IsOpen()) return;
    if (pending_) return;  // one refresh serves every append until it is shown
    // Stays set until ApplyPending or WM_DESTROY clears it. A hundred appends in between therefore
    // start one timer.
    pending_ = true;
    // Shown on a short timer of the pump, however often the script pumps.
    if (!pw::SetTimer(record_.window, kRefreshTimer, kRefreshDelayMs)) pw::InvalidateRect(record_.window, nullptr, false);
}

void CLogViewerWindow::ApplyPending() {
    // The counts are taken over here and at WM_CREATE, not at each append, so the bars change
    // together with the picture.
    if (!pending_ || !lines_) return;
    pending_ = false;
    columnCount_ = lines_->longest;
    rowCount_ = static_cast<int>(std::min<size_t>(lines_->lines.size(), INT32_MAX));
    if (autoScroll_ && *autoScroll_) {
        // The end of the range the bar had before this refresh.
        pw::ScrollInfo si;
        si.mask = pw::SIF_RANGE;
        pw::GetScrollInfo(record_.window, pw::SB_VERT, &si);
        if (si.max > 0) pw::SetScrollPos(record_.window, pw::SB_VERT, si.max, true);
    }
    SetBars();
}

void CLogViewerWindow::Render() {
    // Without a back buffer there is nothing to draw into.
    pw::Dc dc = back_.Dc();
    if (!dc) return;
    const int cw = back_.GetWidth(), ch = back_.GetHeight();
    back_.FillRect(0, 0, cw, ch, pw::Rgb(255, 255, 255));
    if (!lines_) return;
    pw::GdiObject old = font_ ? pw::SelectObject(dc, font_) : nullptr;
    pw::SetTextColor(dc, 0);
    pw::SetBkColor(dc, pw::Rgb(255, 255, 255));
    pw::SetBkMode(dc, pw::OPAQUE);
    const int vpos = pw::GetScrollPos(record_.window, pw::SB_VERT);
    const int hpos = pw::GetScrollPos(record_.window, pw::SB_HORZ);
    // The bound is included so that a row cut off at the bottom is drawn too: a height of 100
    // holds six full rows, and r = 6 draws the partly visible seventh.
    for (int r = 0; r <= ch / kRowHeight; ++r) {
        // Added in 64 bits, so a large scroll position cannot overflow the sum.
        const int64_t i = int64_t(vpos) + r;
        if (i < 0 || size_t(i) >= lines_->lines.size()) break;
        const std::string& line = lines_->lines[size_t(i)];
        // Scrolled by 3 columns a line starts at 4 - 24 = -20. Characters ending at or left of 0
        // are skipped, though x still advances over them; the one from -4 to 4 is the first drawn.
        int x = kMargin - hpos * kHalfCell;
        for (size_t k = 0; k < line.size() && x < cw;) {
            // Pairs must be told apart just as in Add, or a character would be drawn as two
            // halves.
            const bool two = IsLead(static_cast<unsigned char>(line[k])) && k + 1 < line.size();
            const size_t n = two ? 2 : 1;
            if (x + int(n) * kHalfCell > 0) pw::TextOut(dc, x, kRowHeight * r, std::string_view(line).substr(k, n));
            x += int(n) * kHalfCell;
            k += n;
        }
    }
    // Done after the text, to wipe whatever a scrolled line has drawn into the margin.
    back_.FillRect(0, 0, kMargin, ch, pw::Rgb(255, 255, 255));
    // The old font goes back in, so that font_ is not still selected when it is deleted.
    if (old) pw::SelectObject(dc, old);
}

void CLogViewerWindow::SaveAs() {
    if (!IsOpen()) return;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    platform::LocalTime(&y, &mo, &d, &h, &mi, &s);
    char name[512];
    // Fields are padded with zeros, so minute 7 reads 07.
    std::snprintf(name, sizeof name, "Log%04d年%02d月%02d日%02d時%02d分.txt", y, mo, d, h, mi);
    platform::SaveFileRequest req;
    req.filters = {{"ﾃｷｽﾄﾌｧｲﾙ (*.txt)", "*.txt"}, {"すべてのﾌｧｲﾙ (*.*)", "*.*"}};
    req.initialFolder = folder_.substr(0, 259);
    req.fileName = name;
    // A cancelled dialog ends here without a message.
    if (!platform::RunSaveFileDialog(pw::NativeWindowOf(record_.window), req) || !lines_) return;
    // Built after the dialog has returned, so the file holds the lines as they are at that moment.
    const std::string bytes = lines_->SaveBytes();
    const bool ok = base::WriteVectorToFile(std::vector<uint8_t>(bytes.begin(), bytes.end()), req.fileName);
    char text[1024];
    std::snprintf(text, sizeof text, ok ? "【 %s 】\n保存しました" : "【 %s 】\n保存に失敗しました", req.fileName.c_str());
    pw::MessageBox(record_.window, text, title_, pw::MB_OK);
}

pw::LResult CLogViewerWindow::WindowProc(pw::WindowHandle w, uint32_t msg, pw::WParam wp, pw::LParam lp) {
    switch (msg) {
    case pw::WM_CREATE:
        // Leftovers are dropped first, so opening again does not leak a font or a buffer. Without
        // a font the answer -1 makes the creation, and with it Open, fail.
        if (font_) pw::DeleteObject(font_);
        back_.Free();
        font_ = pw::CreateFont(16, false, false);
        if (!font_) return -1;
        if (lines_) {
            columnCount_ = lines_->longest;
            rowCount_ = static_cast<int>(std::min<size_t>(lines_->lines.size(), INT32_MAX));
        }
        SetBars();
        return 0;
    case pw::WM_SIZE: {
        const int cw = int(pw::LoWord(uintptr_t(lp))), ch = int(pw::HiWord(uintptr_t(lp)));
        // The buffer has exactly the client size and is replaced at each resize. A minimized
        // window has no area and gets none. A client area of 640 x 480 gives 80 columns and 30
        // rows.
        back_.Free();
        if (cw > 0 && ch > 0) back_.Create(w, cw, ch, 32);
        visibleColumns_ = cw / kHalfCell;
        visibleRows_ = ch / kRowHeight;
        SetBars();
        return 0;
    }
    case pw::WM_PAINT: {
        // Comes before Render, which reads the scroll positions that a pending refresh may change.
        ApplyPending();
        Render();
        pw::PaintStruct ps;
        // BeginPaint also marks the area as painted; without it the system would keep sending
        // WM_PAINT. EndPaint must follow it in either case.
        pw::Dc dc = pw::BeginPaint(w, &ps);
        if (dc) {
            if (lines_ && back_.Dc())
                pw::BitBlt(dc, 0, 0, back_.GetWidth(), back_.GetHeight(), back_.Dc(), 0, 0, pw::SRCCOPY);
            else
                pw::FillRect(dc, ps.paint, pw::GetStockObject(pw::WHITE_BRUSH));
        }
        pw::EndPaint(w, &ps);
        return 0;
    }
    case pw::WM_KEYDOWN: {
        pw::ScrollInfo si;
        si.mask = pw::SIF_PAGE;
        pw::GetScrollInfo(w, pw::SB_VERT, &si);
        switch (int(wp)) {
        case pw::VK_PRIOR: Move(pw::SB_VERT, -int(si.page)); break;
        case pw::VK_NEXT: Move(pw::SB_VERT, int(si.page)); break;
        case pw::VK_UP: Move(pw::SB_VERT, -1); break;
        case pw::VK_DOWN: Move(pw::SB_VERT, 1); break;
        case pw::VK_LEFT: Move(pw::SB_HORZ, -1); break;
        case pw::VK_RIGHT: Move(pw::SB_HORZ, 1); break;
        default: return 0;  // End and Home do nothing
        }
        RedrawNow();
        return 0;
    }
    case pw::WM_COMMAND:
        // Menu choices carry 0 in the high word; accelerators and control notifications do not and
        // are ignored.
        if (pw::HiWord(wp) != 0) return 0;
        switch (pw::LoWord(wp)) {
        case kCommandClose: pw::DestroyWindow(w); break;
        case kCommandSaveAs: SaveAs(); break;
        case kCommandAutoScroll:
            // The flag belongs to the viewer, so the choice outlives the window. It takes effect
            // at the next refresh.
            if (autoScroll_) *autoScroll_ = !*autoScroll_;
            break;
        default: break;
        }
        return 0;
    case pw::WM_HSCROLL:
    case pw::WM_VSCROLL: {
        const int bar = msg == pw::WM_HSCROLL ? pw::SB_HORZ : pw::SB_VERT;
        pw::ScrollInfo si;
        // The full query includes trackPos, the thumb's 32-bit position; the message itself
        // carries only 16 bits of it.
        si.mask = pw::SIF_ALL;
        pw::GetScrollInfo(w, bar, &si);
        switch (pw::LoWord(wp)) {
        case pw::SB_LINEUP: case pw::SB_TOP: Move(bar, -1); break;
        case pw::SB_LINEDOWN: case pw::SB_BOTTOM: Move(bar, 1); break;
        case pw::SB_PAGEUP: Move(bar, -int(si.page)); break;
        case pw::SB_PAGEDOWN: Move(bar, int(si.page)); break;
        case pw::SB_THUMBTRACK: Move(bar, si.trackPos, true); break;
        default: break;
        }
        RedrawNow();
        return 0;
    }
    case pw::WM_TIMER:
        if (wp == kRefreshTimer) {
            // Stopped at once, so the timer fires a single time per refresh. The repaint it asks
            // for applies the pending counts.
            pw::KillTimer(w, kRefreshTimer);
            pw::InvalidateRect(w, nullptr, false);
        }
        return 0;
    case pw::WM_MOUSEWHEEL:
        // One notch away from the user is 120 and gives 120 / 120 * -3 = -3, three lines up; -240
        // gives 6 lines down. Movements under a full notch divide to 0.
        Move(pw::SB_VERT, pw::SignedHi(wp) / 120 * -3);
        RedrawNow();
        return 0;
    case pw::WM_DESTROY: {
        pw::WindowPlacement p;
        const std::string path = PosPath();
        if (!path.empty() && pw::GetWindowPlacement(w, &p)) {
            // The normal rectangle is stored, so a window closed while maximized opens again at
            // its restored size.
            const WindowPos pos{p.normal.left, p.normal.top, p.normal.Width(), p.normal.Height()};
            base::WriteVectorToFile(EncodePos(pos), path);
        }
        pw::KillTimer(w, kRefreshTimer);
        if (font_) pw::DeleteObject(font_);
        font_ = nullptr;
        back_.Free();
        // The timer is gone, so a flag left set would make Refresh return early after the next
        // open.
        pending_ = false;
        // The bar is made anew at the next open.
        if (record_.menu && pm::IsMenu(record_.menu)) pm::DestroyMenu(record_.menu);
        record_.menu = nullptr;
        return 0;
    }
    default: return pw::DefWindowProc(w, msg, wp, lp);
    }
}

// --- the viewer ---

int CFinalizer::Release() {
    // Closes the window but does not delete the viewer. The target is dropped afterwards, so a
    // second call does nothing.
    if (target_) {
        target_->Window().Destroy();
        target_ = nullptr;
    }
    return 0;
}

bool CBriselLogViewer::OpenViewer() {
    if (!mainSystem_) mainSystem_ = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
    IMainSystem* sys = mainSystem_;
    if (!sys) return false;
    auto* callbacks = static_cast<ISetCallback*>(sys->GetInterface(IID_SetCallback));
    if (!callbacks) return false;
    callbacks->Add(&finalizer_);
    if (!sys->GetInterface(IID_Window)) return false;
    // Must come before Open, because WM_CREATE already reads the line counts through the attached
    // pointer.
    window_.Attach(&lines_, &autoScroll_);
    return window_.Open(instance_, title_, folder_);
}

bool CBriselLogViewer::CloseViewer() { return window_.Destroy(); }

bool CBriselLogViewer::AddText(const char* text) {
    // A null text counts as empty. The lines are kept even while the window is closed, and the
    // answer is true in either case.
    lines_.Add(text ? text : "");
    window_.Refresh();
    return true;
}

bool CBriselLogViewer::ClearText() {
    lines_.Clear();
    window_.Refresh();
    return true;
}

CBriselLogViewer* Current() { return g_viewer; }

bool CreateComponent(void* instance) {
    // The old viewer goes first, so a failed allocation leaves none at all.
    DestroyComponent();
    g_viewer = new (std::nothrow) CBriselLogViewer(instance);
    return g_viewer != nullptr;
}

void DestroyComponent() {
    // Deleting null is allowed, and clearing the pointer lets this be called again, as
    // CreateComponent does at each start.
    delete g_viewer;
    g_viewer = nullptr;
}

}  // namespace brisel
