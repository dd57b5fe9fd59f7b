/*
 * Picks and sets a display mode large enough for the game's view, and puts the desktop's mode back
 * afterwards. ChooseFullScreenMode settles on a method at its first call: the filtered mode list,
 * or the plain display settings when the modes cannot be listed. changed_ and methodUsed_ tell
 * RestoreDisplayMode what to undo, while modeSet_ follows the mode set through the list.
 */
#include "shell/window/display_modes.h"

#include <climits>

#include "base/usernotice.h"
#include "platform/window/win.h"

namespace orvane {

namespace pd = platform::display;

std::vector<DisplayMode> FilterModeList(const std::vector<DisplayMode>& modes) {
    std::vector<DisplayMode> out;
    for (const DisplayMode& m : modes) {
        if (m.width < 640 || m.height < 480) continue;
        bool twin = false;
        // Drops repeated entries while keeping the order of first appearance, which decides ties
        // in ChooseListedMode.
        for (const DisplayMode& k : out) twin = twin || k == m;
        if (!twin) out.push_back(m);
    }
    return out;
}

bool ChooseListedMode(const std::vector<DisplayMode>& modes, int w, int h, int depth, DisplayMode* out) {
    // The huge start values let the first mode that is large enough pass the comparison below.
    DisplayMode best{INT_MAX, INT_MAX, INT_MAX};
    bool found = false;
    for (const DisplayMode& m : modes) {
        if (m.width < w || m.height < h || m.bitsPerPixel < depth) continue;
        // A mode replaces the best only if it is no larger in width, height and depth. For
        // 1000x600, 1024x768 followed by 1280x720 at the same depth keeps 1024x768, since 1280 is
        // wider although 720 is lower.
        if (m.width <= best.width && m.height <= best.height && m.bitsPerPixel <= best.bitsPerPixel) {
            best = m;
            found = true;
        }
    }
    if (found && out) *out = best;
    return found;
}

bool ChooseDisplaySettingsMode(const std::vector<DisplayMode>& modes, int w, int h, int* outW, int* outH) {
    int bw = 9999, bh = 9999;
    bool found = false;
    for (const DisplayMode& m : modes) {
        // Both sides must be strictly smaller to replace the earlier pick: for 800x600, a 1024x600
        // after 1024x768 is passed over. Depth plays no part here, and a side of 9999 or more is
        // never chosen.
        if (m.width >= w && m.height >= h && m.width < bw && m.height < bh) {
            bw = m.width;
            bh = m.height;
            found = true;
        }
    }
    if (found) {
        *outW = bw;
        *outH = bh;
    }
    return found;
}

bool DisplayModeSwitcher::CreateModeList() {
    std::vector<DisplayMode> all;
    if (!pd::ListModes(&all)) return base::ShowErrorText("ディスプレイモードの列挙に失敗しました");
    modes_ = FilterModeList(all);
    haveList_ = true;
    return true;
}

bool DisplayModeSwitcher::ChooseFullScreenMode(int viewW, int viewH, int* outW, int* outH) {
    if (!initialised_) {
        // A display whose modes cannot be listed moves to the second method for the run.
        if (method_ == 0 && !haveList_ && !CreateModeList()) method_ = 1;
        initialised_ = true;
    }
    switch (method_) {
    case 0:
        if (!SwitchWithModeList(viewW, viewH, outW, outH)) return false;
        changed_ = true;
        methodUsed_ = 0;
        return true;
    case 1: return SwitchWithDisplaySettings(viewW, viewH, outW, outH);
    // No mode is switched; the view is given the screen's present size.
    default: platform::win::GetScreenSize(*outW, *outH); return true;
    }
}

bool DisplayModeSwitcher::SwitchWithModeList(int w, int h, int* outW, int* outH) {
    // A mode set earlier is undone first, so each switch starts from the desktop's own mode.
    if (modeSet_) {
        if (!pd::RestoreMode()) return base::ShowErrorText("DirectDrawによる画面モード復帰に失敗しました");
        modeSet_ = false;
    }
    // Release empties the list without clearing initialised_, so a switch after it has to build
    // the list again here.
    if (!haveList_ && !CreateModeList()) return false;
    const int depth = pd::DesktopMode().bitsPerPixel;
    DisplayMode m;
    if (!ChooseListedMode(modes_, w, h, depth, &m))
        return base::ShowErrorMessage("画面モード(%d, %d, %d bpp)への切り替えに失敗しました", w, h, depth);
    if (!pd::SetMode(m))
        return base::ShowErrorMessage("DirectDrawによる画面モード(%d, %d, %d bpp)切り替えに失敗しました", m.width,
                                      m.height, m.bitsPerPixel);
    *outW = m.width;
    *outH = m.height;
    modeSet_ = true;
    return true;
}

bool DisplayModeSwitcher::SwitchWithDisplaySettings(int w, int h, int* outW, int* outH) {
    std::vector<DisplayMode> all;
    if (!pd::ListModes(&all)) return false;
    int bw = 0, bh = 0;
    if (!ChooseDisplaySettingsMode(all, w, h, &bw, &bh)) return false;
    int sw = 0, sh = 0;
    platform::win::GetScreenSize(sw, sh);
    // When the screen already has the chosen size nothing is set and changed_ stays as it was, so
    // this call adds nothing to restore.
    if (bw != sw || bh != sh) {
        // The size changes, the depth stays the desktop's (else the first listed depth of that size).
        const int depth = pd::DesktopMode().bitsPerPixel;
        // Depth 0 means none picked yet. With a 32-bit desktop and depths 16, 24 and 32 listed for
        // the size, 16 is taken first, 24 is passed over and 32 replaces it.
        DisplayMode m{bw, bh, 0};
        for (const DisplayMode& k : all)
            if (k.width == bw && k.height == bh && (m.bitsPerPixel == 0 || k.bitsPerPixel == depth)) m = k;
        for (int i = 0; i < 3; ++i) {
            if (pd::SetMode(m)) {
                changed_ = true;
                methodUsed_ = 1;
                break;
            }
        }
    }
    *outW = bw;
    *outH = bh;
    return true;
}

bool DisplayModeSwitcher::RestoreDisplayMode() {
    if (!changed_) return true;
    if (methodUsed_ == 0) {
        // On failure changed_ stays true, so a later call tries again.
        if (!pd::RestoreMode()) return base::ShowErrorText("DirectDrawによる画面モード復帰に失敗しました");
        modeSet_ = false;
    } else {
        pd::RestoreMode();
    }
    changed_ = false;
    return true;
}

void DisplayModeSwitcher::Release() {
    if (changed_) RestoreDisplayMode();
    // Still set if the restore above failed; this second attempt shows no error box.
    if (modeSet_ && pd::RestoreMode()) modeSet_ = false;
    haveList_ = false;
    modes_.clear();
}

}  // namespace orvane
