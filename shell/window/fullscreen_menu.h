#pragma once
// The full-screen menu bar: the main window's menu, slid in from above the top
// edge over 150 ms once the cursor has rested on the top row; it goes away
// after any command or when the cursor moves below it.
#include <cstdint>

#include "platform/menu/menu.h"
#include "platform/window/win.h"

namespace orvane {

class CFullScreenMenu {
public:
    explicit CFullScreenMenu(uint32_t slideMs = 150) : slideMs_(slideMs) {}
    static constexpr uintptr_t kTimer = 2;

    // False when a bar is open already (or there is nothing to show).
    bool Show(platform::win::WindowHandle main, platform::menu::MenuHandle menu);
    // The bar's 10 ms timer on the main window; the slide runs inside the first tick.
    void OnTimer();
    // After each pump pass: a cursor more than a pixel below the bar closes it.
    void CheckCursorBelow();
    void Close();
    bool IsOpen() const { return !closed_; }
    bool IsPlaced() const { return placed_; }
    int Y() const { return y_; }
    int Height() const { return platform::menu::OverlayBarHeight(); }

private:
    bool CursorBelow() const;
    void MoveTo(int y);

    platform::win::WindowHandle main_ = nullptr;
    platform::menu::MenuHandle menu_ = nullptr;
    uint64_t start_ = 0;
    bool placed_ = false;
    bool closed_ = true;
    int y_ = 0;
    uint32_t slideMs_;
};

}  // namespace orvane
