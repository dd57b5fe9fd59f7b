#pragma once
// Pure geometry of the main window: the aspect-keeping sizing rule and the
// size the picture is shown at.
#include <cstdint>

#include "platform/window/win.h"

namespace orvane {

struct FrameMetrics {
    int cxFrame = 0, cyFrame = 0;  // sizing frame, per side
    int cyMenu = 0, cyCaption = 0;
    int xVirtual = 0, yVirtual = 0;  // origin of the virtual screen
    int cxMaxTrack = 0, cyMaxTrack = 0;
};

// The dragged outer rectangle changed so that the client area keeps W : H and is
// never smaller than W x H. All divisions are 32-bit integer divisions.
platform::win::Rect ApplySizingRule(uint32_t edge, platform::win::Rect r, int W, int H, const FrameMetrics& m);

struct DisplaySize {
    int width = 0, height = 0;
};
// Source a x b shown in a client c x e: scaled up to touch the client with the
// ratio kept, never below 1:1.
DisplaySize ComputeDisplaySize(int a, int b, int c, int e);

}  // namespace orvane
