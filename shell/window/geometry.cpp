/*
 * Corrects a window rectangle while it is being dragged and works out the size of the shown
 * picture. ApplySizingRule first moves the rectangle onto the virtual screen, then enforces the
 * minimum client, then the ratio, then the maximum track size. Each step reads the sides left by
 * the one before, so their order matters.
 */
#include "shell/window/geometry.h"

namespace orvane {

using platform::win::Rect;
namespace pw = platform::win;

namespace {

bool IsLeftSide(uint32_t e) { return e == pw::WMSZ_LEFT || e == pw::WMSZ_TOPLEFT || e == pw::WMSZ_BOTTOMLEFT; }
bool IsTopSide(uint32_t e) { return e == pw::WMSZ_TOP || e == pw::WMSZ_TOPLEFT || e == pw::WMSZ_TOPRIGHT; }
bool IsCorner(uint32_t e) { return e >= pw::WMSZ_TOPLEFT && e <= pw::WMSZ_TOPRIGHT ? true : e >= pw::WMSZ_BOTTOMLEFT; }

// Shifts the whole rectangle and keeps its size; only the top and left limits are checked.
void KeepInsideVirtualScreen(Rect& r, const FrameMetrics& m, bool top, bool left) {
    if (top && r.top < m.yVirtual) {
        const int h = r.Height();
        r.top = m.yVirtual;
        r.bottom = r.top + h;
    }
    if (left && r.left < m.xVirtual) {
        const int w = r.Width();
        r.left = m.xVirtual;
        r.right = r.left + w;
    }
}

}  // namespace

Rect ApplySizingRule(uint32_t edge, Rect r, int W, int H, const FrameMetrics& m) {
    if (W <= 0 || H <= 0) return r;
    const int extraW = 2 * m.cxFrame;
    const int extraH = 2 * m.cyFrame + m.cyMenu + m.cyCaption;
    KeepInsideVirtualScreen(r, m, true, true);

    int w = r.Width() - extraW;
    int h = r.Height() - extraH;
    if (w < W) {
        if (IsLeftSide(edge)) r.left -= W - w;
        else r.right += W - w;
        w = W;
    }
    if (h < H) {
        if (IsTopSide(edge)) r.top -= H - h;
        else r.bottom += H - h;
        h = H;
    }

    // Taken after the minimum was enforced, so the last step shifts only for a side that the ratio
    // step moved.
    const int oldLeft = r.left, oldTop = r.top;
    bool heightFollowsWidth;
    if (edge == pw::WMSZ_LEFT || edge == pw::WMSZ_RIGHT) {
        heightFollowsWidth = true;
    } else if (edge == pw::WMSZ_TOP || edge == pw::WMSZ_BOTTOM) {
        heightFollowsWidth = false;
    } else if (IsCorner(edge)) {
        // A corner drag grows the smaller side: a 900 x 900 client at 800:600 would need height
        // 675, less than 900, so the width becomes 1200 instead.
        heightFollowsWidth = !(w * H / W < h);
    } else {
        return r;
    }

    if (heightFollowsWidth) {
        const int h2 = w * H / W;
        if (IsCorner(edge) && IsTopSide(edge)) r.top -= h2 - h;
        else r.bottom += h2 - h;
        h = h2;
        if (r.Height() > m.cyMaxTrack && m.cyMaxTrack > 0) {
            if (IsCorner(edge) && IsTopSide(edge)) r.top = r.bottom - m.cyMaxTrack;
            else r.bottom = r.top + m.cyMaxTrack;
            // The width is derived again from the capped height: 800 * (1092 - 51) / 600 = 1388,
            // and w2 - w is then negative and pulls the side in.
            const int w2 = W * (m.cyMaxTrack - extraH) / H;
            if (IsLeftSide(edge)) r.left -= w2 - w;
            else r.right += w2 - w;
        }
    } else {
        const int w2 = h * W / H;
        if (IsLeftSide(edge)) r.left -= w2 - w;
        else r.right += w2 - w;
        w = w2;
        if (r.Width() > m.cxMaxTrack && m.cxMaxTrack > 0) {
            if (IsCorner(edge) && IsLeftSide(edge)) r.left = r.right - m.cxMaxTrack;
            else r.right = r.left + m.cxMaxTrack;
            const int h2 = H * (m.cxMaxTrack - extraW) / W;
            if (IsTopSide(edge)) r.top -= h2 - h;
            else r.bottom += h2 - h;
        }
    }

    const bool topCorner = edge == pw::WMSZ_TOPLEFT || edge == pw::WMSZ_TOPRIGHT;
    const bool leftCorner = edge == pw::WMSZ_TOPLEFT || edge == pw::WMSZ_BOTTOMLEFT;
    KeepInsideVirtualScreen(r, m, topCorner && r.top != oldTop, leftCorner && r.left != oldLeft);
    return r;
}

// For 800 x 600 in 1280 x 800 the full width would need height 960, so the height decides: 800 *
// 800 / 600 = 1066 wide.
DisplaySize ComputeDisplaySize(int a, int b, int c, int e) {
    if (a <= 0 || b <= 0) return {a, b};
    const int d = b * c / a;
    if (e < d) {
        if (a * e / b >= a) return {a * e / b, e};
        return {a, b};
    }
    if (d >= b) return {c, d};
    return {a, b};
}

}  // namespace orvane
