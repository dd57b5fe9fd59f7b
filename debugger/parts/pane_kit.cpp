/*
 * Moves a bar by wheel or position: a turn of -240 is two notches, six lines down.
 */
#include "debugger/parts/pane_kit.h"

namespace dpparts {

void CGuiScrollBar::Wheel(WParam wp) const {
    const int notches = pw::SignedHi(uintptr_t(wp)) / 120;
    SetPosition(Position() - notches * 3);
}

void CGuiScrollBar::SetPosition(int pos) const {
    if (window) pw::SetScrollPos(window, bar, pos, true);
}

}  // namespace dpparts
