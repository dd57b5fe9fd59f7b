#pragma once
// Picking and setting the display mode for full screen, and giving the desktop
// its mode back. Three methods: 0 enumerate the display's modes and set the
// smallest that holds the view at the desktop's depth or more; 1 the smallest
// listed size that holds the view, at the desktop's depth; 2 no change.
#include <vector>

#include "platform/display/display.h"

namespace orvane {

using DisplayMode = platform::display::Mode;

// The enumeration's list as method 0 keeps it: nothing under 640 x 480, no exact twins.
std::vector<DisplayMode> FilterModeList(const std::vector<DisplayMode>& modes);
// Method 0's choice: false when no listed mode holds the view at that depth.
bool ChooseListedMode(const std::vector<DisplayMode>& modes, int viewW, int viewH, int desktopDepth, DisplayMode* out);
// Method 1's choice (sizes only, strictly smaller wins): false when none holds the view.
bool ChooseDisplaySettingsMode(const std::vector<DisplayMode>& modes, int viewW, int viewH, int* outW, int* outH);

class DisplayModeSwitcher {
public:
    void SetMethod(int method) { method_ = method; }
    int Method() const { return method_; }
    bool Changed() const { return changed_; }

    // The size the full-screen window gets; false (with the messages shown) when no mode can be set.
    bool ChooseFullScreenMode(int viewW, int viewH, int* outW, int* outH);
    bool RestoreDisplayMode();
    // At destruction: a mode still set goes back, the mode list is forgotten.
    void Release();

private:
    bool CreateModeList();
    bool SwitchWithModeList(int w, int h, int* outW, int* outH);
    bool SwitchWithDisplaySettings(int w, int h, int* outW, int* outH);

    bool initialised_ = false;
    int method_ = 0;
    bool changed_ = false;
    int methodUsed_ = 0;
    // The method-0 holder: the listed modes and whether one is set.
    bool haveList_ = false;
    std::vector<DisplayMode> modes_;
    bool modeSet_ = false;
};

}  // namespace orvane
