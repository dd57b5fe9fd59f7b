/*
 * Slides the window's menu into view over the client area and takes it away again. Show puts the
 * bar just above the edge and starts a timer, the first OnTimer runs the whole slide, and Close
 * stops the timer and removes the bar. CheckCursorBelow closes it between ticks.
 */
#include "shell/window/fullscreen_menu.h"

#include "shell/window/clock.h"

namespace orvane {

namespace pw = platform::win;
namespace pm = platform::menu;

bool CFullScreenMenu::Show(pw::WindowHandle main, pm::MenuHandle menu) {
    if (!closed_ || !pw::IsWindow(main) || !pm::IsMenu(menu)) return false;
    closed_ = false;
    placed_ = false;
    main_ = main;
    menu_ = menu;
    MoveTo(-Height());
    if (!pw::SetTimer(main_, kTimer, 10)) {
        Close();
        return false;
    }
    start_ = MonotonicTime64();
    return true;
}

void CFullScreenMenu::MoveTo(int y) {
    y_ = y;
    pm::ShowOverlayBar(main_, menu_, y);
}

bool CFullScreenMenu::CursorBelow() const {
    const pw::Point c = pw::ScreenToClient(main_, pw::GetCursorScreenPos());
    return c.y > y_ + Height() + 1;
}

void CFullScreenMenu::OnTimer() {
    if (closed_) return;
    const int h = Height();
    for (;;) {
        const uint64_t elapsed = MonotonicTime64() - start_;
        // This exit comes before the division, so a slideMs_ of 0 never divides.
        if (elapsed >= slideMs_) break;
        // With a 20-pixel bar, 75 of 150 ms gives 75 * 20 / 150 - 20 = -10, half in view.
        MoveTo(static_cast<int>(static_cast<int64_t>(elapsed) * h / slideMs_) - h);
        if (CursorBelow()) {
            Close();
            return;
        }
        pw::Sleep(1);
    }
    if (!placed_) {
        MoveTo(0);
        placed_ = true;
    }
}

void CFullScreenMenu::CheckCursorBelow() {
    if (!closed_ && CursorBelow()) Close();
}

void CFullScreenMenu::Close() {
    if (closed_) return;
    closed_ = true;
    placed_ = false;
    if (pw::IsWindow(main_)) {
        pw::KillTimer(main_, kTimer);
        pm::ShowOverlayBar(main_, nullptr, 0);  // the menu itself lives on with the window
    }
}

}  // namespace orvane
