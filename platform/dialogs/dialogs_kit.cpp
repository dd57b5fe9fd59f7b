/*
 * Builds a message box as a window-kit dialog and runs it modally. ShowKitBox measures the text
 * and buttons, lays them out in a template and passes a BoxState from its own stack to BoxProc,
 * which turns clicks and keys into the caller's button ids. Negative results are outcomes rather
 * than buttons: -1 for a box that went without a press, -2 for one that could not be shown, so
 * callers must not use those as ids.
 */
#include "platform/dialogs/dialogs_kit.h"

#include <SDL.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/controls/controls.h"
#include "platform/controls/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/kit.h"

namespace platform {
namespace {

namespace w = platform::win;

// Text lines are numbered from 100 and buttons from 4000, so a button with id 1 becomes control
// 4001. BoxProc reads the control id from a low word, so a button id has to stay below 61536 to
// come back whole.
constexpr int kTextIdBase = 100, kButtonIdBase = 4000;
constexpr int kButtonW = 84, kButtonH = 24, kGap = 8, kMargin = 14, kLineH = 18;

// Lives on ShowKitBox's stack for the length of the modal call. `shown` is set on WM_INITDIALOG
// and tells a box that really opened from one that never did.
struct BoxState {
    const std::vector<KitBoxButton>* buttons = nullptr;
    bool shown = false;
};

// Control ids: the caller's button ids sit above the kit's own IDOK and IDCANCEL.
uintptr_t ButtonControl(int id) { return static_cast<uintptr_t>(kButtonIdBase + id); }

// The state arrives in lp with WM_INITDIALOG and is kept as the window's user data; until then a
// WM_COMMAND is ignored.
intptr_t BoxProc(w::WindowHandle dlg, uint32_t msg, w::WParam wp, w::LParam lp) {
    auto* s = static_cast<BoxState*>(w::GetUserData(dlg));
    switch (msg) {
    case w::WM_INITDIALOG: {
        s = reinterpret_cast<BoxState*>(lp);
        w::SetUserData(dlg, s);
        s->shown = true;
        for (const KitBoxButton& b : *s->buttons)
            if (b.isDefault) {
                // By the Win32 convention, returning 0 says the focus has been set here, while 1
                // leaves the choice to the dialog code.
                w::SetFocusWindow(w::GetDlgItem(dlg, ButtonControl(b.id)));
                return 0;
            }
        return 1;
    }
    case w::WM_COMMAND: {
        if (!s || w::HiWord(wp) != w::BN_CLICKED) return 0;
        const int id = static_cast<int>(w::LoWord(wp));
        const std::vector<KitBoxButton>& bs = *s->buttons;
        // IDOK names no button of the caller, so it is mapped to the default one, else the first,
        // else -1.
        if (id == w::IDOK) {
            auto it = std::find_if(bs.begin(), bs.end(), [](const KitBoxButton& b) { return b.isDefault; });
            if (it == bs.end()) it = bs.begin();
            w::EndDialog(dlg, it == bs.end() ? -1 : it->id);
            return 1;
        }
        // Without an escape button the box still closes, with -1.
        if (id == w::IDCANCEL) {
            auto it = std::find_if(bs.begin(), bs.end(), [](const KitBoxButton& b) { return b.isEscape; });
            w::EndDialog(dlg, it == bs.end() ? -1 : it->id);
            return 1;
        }
        for (const KitBoxButton& b : bs)
            if (static_cast<uintptr_t>(id) == ButtonControl(b.id)) {
                w::EndDialog(dlg, b.id);
                return 1;
            }
        return 1;
    }
    default: return 0;
    }
}

}  // namespace

bool KitCanShow() {
    // On Linux the main thread's id equals the process id.
    if (syscall(SYS_gettid) != getpid()) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // A null driver means SDL video has not been started yet, which does not rule the kit out.
    return !driver || (std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0);
}

int ShowKitBox(void* ownerNative, const std::string& caption, const std::string& text,
               const std::vector<KitBoxButton>& buttons) {
    if (!KitCanShow()) return -2;
    std::vector<std::string> lines;
    // Splits at '\n' and drops a '\r' before it, so "a\r\nb" gives two lines. An empty text still
    // gives one empty line, which keeps the layout from collapsing.
    for (size_t at = 0;;) {
        size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    const w::GdiObject font = w::GetStockObject(w::DEFAULT_GUI_FONT);
    int textW = 0;
    for (const std::string& l : lines) textW = std::max(textW, w::TextWidth(font, l));
    const int n = static_cast<int>(buttons.size());
    int buttonsW = 0;
    for (const KitBoxButton& b : buttons)
        buttonsW += std::max(kButtonW, w::TextWidth(font, b.label) + 16) + kGap;
    // The loop adds a gap after each button, so the last one is taken off; with no buttons that
    // would leave -8, hence the floor at 0.
    buttonsW = std::max(0, buttonsW - kGap);
    // Two buttons of the minimum width take 84 + 8 + 84 = 176. With a text no wider than that, the
    // box is 176 + 28 = 204 wide and the row starts at x 14.
    const int width = std::clamp(std::max(textW, buttonsW) + 2 * kMargin, 200, 1200);
    const int textH = kLineH * static_cast<int>(lines.size());
    // Two text lines give 14 + 36 + 14 + 24 + 14 = 102. The buttons are placed from the bottom
    // edge, so they stay inside when the height is capped.
    const int height = std::min(kMargin + textH + kMargin + kButtonH + kMargin, w::kMaxClientSide);

    w::DialogTemplate t;
    t.id = 0;
    t.caption = caption;
    t.width = width;
    t.height = height;
    for (size_t i = 0; i < lines.size(); ++i)
        t.items.push_back({w::kStaticClass, lines[i], static_cast<uintptr_t>(kTextIdBase + int(i)), 0, kMargin,
                           kMargin + kLineH * int(i), width - 2 * kMargin, kLineH});
    int x = (width - buttonsW) / 2;
    for (int i = 0; i < n; ++i) {
        const KitBoxButton& b = buttons[size_t(i)];
        // Must match the width used for buttonsW above, or the row would no longer be centred.
        const int bw = std::max(kButtonW, w::TextWidth(font, b.label) + 16);
        uint32_t style = w::WS_TABSTOP | (b.isDefault ? w::BS_DEFPUSHBUTTON : 0u);
        t.items.push_back({w::kButtonClass, b.label, ButtonControl(b.id), style, x,
                           height - kMargin - kButtonH, bw, kButtonH});
        x += bw + kGap;
    }
    BoxState s;
    s.buttons = &buttons;
    w::WindowHandle owner = w::WindowOfNative(ownerNative);
    const intptr_t r = w::DialogBoxIndirectParam(owner, t, &BoxProc, reinterpret_cast<w::LParam>(&s));
    // Checked before the result, because a box that never opened has no meaningful one. SdlBox
    // falls back to SDL's own box on -2.
    if (!s.shown) return -2;
    // BoxProc ends the dialog with the caller's ids, so IDCANCEL is a real press only if a button
    // has that id, as the cancel button of an OK/Cancel box does.
    if (r == w::IDCANCEL) {
        // The loop ended without a press of ours (the program is ending): cancelled.
        bool ours = false;
        for (const KitBoxButton& b : buttons) ours |= b.id == w::IDCANCEL;
        if (!ours) return -1;
    }
    return static_cast<int>(r);
}

}  // namespace platform
