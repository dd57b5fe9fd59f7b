/*
 * Holds the view's pixels in memory and brings them to the window. Drawing code writes through
 * GetPixelAddress and then calls UpdateRect, which passes the rectangle and the current mode to
 * the presenter. The presenter either copies that rectangle or, with a Direct3D device, redraws
 * the whole picture. Unscaled copies and the mapping between client and surface points use the
 * same centring offsets, so the two have to change together.
 */
#include "shell/window/main_surface.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace orvane {

namespace pw = platform::win;

bool DIBBackBuffer::Create(pw::WindowHandle w, int wd, int ht) {
    // A second call keeps the first buffer even if the size differs; Free has to come first to
    // change it.
    if (created) return true;
    // A view without pixels would divide by zero further on; refuse it here.
    if (wd <= 0 || ht <= 0 || wd > 16384 || ht > 16384) return false;
    // Rounds the row up to 16 bytes: 101 pixels are 404 bytes and give a pitch of 416. The cap of
    // 16384 keeps this at 65536 at most, far from overflow.
    const int p = (wd * 4 + 15) & ~15;
    const size_t size = static_cast<size_t>(p) * (static_cast<size_t>(ht) + 1);
    // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding.
    void* mem = std::aligned_alloc(16, (size + 15) & ~static_cast<size_t>(15));
    if (!mem) return false;
    std::memset(mem, 0, size);
    pixels = static_cast<uint8_t*>(mem);
    width = wd;
    height = ht;
    pitch = p;
    window = w;
    created = true;
    return true;
}

void DIBBackBuffer::Clear() {
    if (!created) return;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = pixels + static_cast<size_t>(y) * pitch;
        if (bitsPerPixel == 32) {
            for (int x = 0; x < width; ++x) {
                row[x * 4 + 0] = 0;
                row[x * 4 + 1] = 0;
                row[x * 4 + 2] = 0;
                // Opaque alpha, which a plain zero fill would not give.
                row[x * 4 + 3] = 255;
            }
        } else {
            std::memset(row, 0, static_cast<size_t>(width) * bytesPerPixel);
        }
    }
}

void DIBBackBuffer::Free() {
    std::free(pixels);
    pixels = nullptr;
    width = height = pitch = 0;
    created = false;
}

// Coordinates are not checked here, so the caller keeps them within the buffer. The signed 64-bit
// style arithmetic matters for large offsets.
uint8_t* CMainSurface::GetPixelAddress(int x, int y) {
    if (!dib_.pixels) return nullptr;
    return dib_.pixels + static_cast<ptrdiff_t>(y) * dib_.pitch + static_cast<ptrdiff_t>(x) * 4;
}

bool CMainSurface::UpdateRect(int x, int y, int width, int height) {
    // Nothing to show counts as success, so LastResult reports no error before the buffer exists.
    if (!dib_.created || !presenter_) {
        lastResult_ = true;
        return true;
    }
    lastResult_ = presenter_->PresentRect(x, y, width, height, mode_ ? *mode_ : 0);
    return lastResult_;
}

void ScreenPresenter::SetUp(pw::WindowHandle w, CMainSurface* surface, int shaderMode, void* instance) {
    window_ = w;
    surface_ = surface;
    shaderMode_ = shaderMode;
    instance_ = instance;
}

// Centres a smaller picture: 640 wide in an 800-wide client area starts at 80. A larger one is
// pinned at 0 instead of going negative.
int ScreenPresenter::OffsetX() const {
    return surface_ ? std::max(0, (clientW_ - surface_->GetWidth()) / 2) : 0;
}
int ScreenPresenter::OffsetY() const {
    return surface_ ? std::max(0, (clientH_ - surface_->GetHeight()) / 2) : 0;
}

bool ScreenPresenter::IsSurfaceSmallerThanClient() const {
    return surface_ && (surface_->GetWidth() < clientW_ || surface_->GetHeight() < clientH_);
}

bool ScreenPresenter::PresentRect(int x, int y, int width, int height, int shaderMode) {
    const bool ok = PresentOnce(x, y, width, height, shaderMode);
    // The listener hears only of changes. toldLayout_ is stored before the call, so a listener
    // that presents again with the same layout does not call itself without end.
    if (layoutListener_ && !rebuilding_) {
        const PictureLayout now = Layout();
        if (!(now == toldLayout_)) {
            toldLayout_ = now;
            layoutListener_();
        }
    }
    return ok;
}

PictureLayout ScreenPresenter::Layout() const {
    PictureLayout l;
    if (!SurfaceToClient(0, 0, &l.x, &l.y)) l.x = l.y = 0;
    // A copied picture is shown 1:1; a scaling presentation knows its display size.
    if (!gdiOnly_ && state_.setUp && state_.sourceWidth > 0 && state_.sourceHeight > 0 && state_.displayWidth > 0 &&
        state_.displayHeight > 0) {
        l.scaleX = static_cast<float>(state_.displayWidth) / static_cast<float>(state_.sourceWidth);
        l.scaleY = static_cast<float>(state_.displayHeight) / static_cast<float>(state_.sourceHeight);
    }
    return l;
}

bool ScreenPresenter::PresentOnce(int x, int y, int width, int height, int shaderMode) {
    // An empty rectangle, a missing buffer or a rebuild in progress is success with nothing drawn,
    // so callers need not hold back their updates.
    if (rebuilding_ || !surface_ || !surface_->HasPixel() || width < 1 || height < 1) return true;
    if (!gdiOnly_ && holder_ && !HandleLoss()) return false;
    PreparePresentation(shaderMode);
    if (gdiOnly_ || !holder_ || !holder_->HasDevice()) return PresentGDI(x, y, width, height);
    if (!state_.setUp) return false;
    // The Direct3D paths redraw the whole picture, whatever the rectangle.
    const bool smaller = IsSurfaceSmallerThanClient();
    if (holder_->AnyClientDraws()) return smaller ? PresentClientsScaled() : PresentClients();
    return smaller ? PresentUploadScaled() : PresentUploadDirect();
}

bool ScreenPresenter::PresentGDI(int x, int y, int w, int h) {
    // The copy never reads outside the surface, whatever rectangle the caller names.
    const int sw = surface_->GetWidth(), sh = surface_->GetHeight();
    // Clips to the surface: x = -10 with w = 50 gives x0 = 0 and x1 = 40. The 64-bit sums keep x +
    // w from overflowing before the cut.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = static_cast<int>(std::min<int64_t>(int64_t{x} + w, sw));
    const int y1 = static_cast<int>(std::min<int64_t>(int64_t{y} + h, sh));
    if (x1 <= x0 || y1 <= y0) return true;
    return pw::BlitToWindow(window_, surface_->GetPixelAddress(0, 0), surface_->GetPitch(), x0, y0, x1 - x0,
                            y1 - y0, x0 + OffsetX(), y0 + OffsetY());
}

void ScreenPresenter::PaintWindow(pw::WindowHandle w) {
    // Marks the window as painted; a paint request left pending would come again and again.
    pw::ValidateWindow(w);
    if (!gdiOnly_ && holder_ && holder_->HasDevice() && surface_) {
        // Goes through the surface so that the current mode is used and the result recorded.
        surface_->UpdateRect(0, 0, surface_->GetWidth(), surface_->GetHeight());
        return;
    }
    const pw::Rect client{0, 0, clientW_, clientH_};
    if (!surface_ || !surface_->HasPixel()) {
        pw::FillClientRect(w, client, 0xFF000000u);
        pw::ShowFrame(w);
        return;
    }
    const int sw = surface_->GetWidth(), sh = surface_->GetHeight();
    if (sw != clientW_ || sh != clientH_) {
        // Four black bars around the picture; the side bars span only its own rows. For 640 by 480
        // in 800 by 600 the offsets are 80 and 60.
        const int ox = OffsetX(), oy = OffsetY();
        pw::FillClientRect(w, {0, 0, clientW_, oy}, 0xFF000000u);
        pw::FillClientRect(w, {0, oy + sh, clientW_, clientH_}, 0xFF000000u);
        pw::FillClientRect(w, {0, oy, ox, oy + sh}, 0xFF000000u);
        pw::FillClientRect(w, {ox + sw, oy, clientW_, oy + sh}, 0xFF000000u);
    }
    pw::BlitToWindow(w, surface_->GetPixelAddress(0, 0), surface_->GetPitch(), 0, 0, sw, sh, OffsetX(), OffsetY());
}

bool ScreenPresenter::ClientToSurface(int x, int y, int* sx, int* sy) const {
    if (!surface_ || !sx || !sy) return false;
    // A scaled picture: the centring offset comes off first, then the point is scaled back. With a
    // 640-wide source shown 1280 wide, 100 becomes 50. Points on the bars give false and leave the
    // outputs alone.
    if (state_.setUp && state_.displayWidth > 0 && state_.displayHeight > 0) {
        const int ux = x - std::max(0, (state_.clientWidth - state_.displayWidth) / 2);
        const int uy = y - std::max(0, (state_.clientHeight - state_.displayHeight) / 2);
        if (ux < 0 || uy < 0 || ux >= state_.displayWidth || uy >= state_.displayHeight) return false;
        *sx = static_cast<int>(int64_t{ux} * state_.sourceWidth / state_.displayWidth);
        *sy = static_cast<int>(int64_t{uy} * state_.sourceHeight / state_.displayHeight);
        return true;
    }
    const int ux = x - OffsetX(), uy = y - OffsetY();
    if (ux < 0 || uy < 0 || ux >= surface_->GetWidth() || uy >= surface_->GetHeight()) return false;
    *sx = ux;
    *sy = uy;
    return true;
}

bool ScreenPresenter::SurfaceToClient(int x, int y, int* cx, int* cy) const {
    if (!cx || !cy) return false;
    if (!gdiOnly_ && state_.setUp && state_.sourceWidth > 0 && state_.sourceHeight > 0) {
        *cx = static_cast<int>(int64_t{x} * state_.displayWidth / state_.sourceWidth) +
              std::max(0, (state_.clientWidth - state_.displayWidth) / 2);
        *cy = static_cast<int>(int64_t{y} * state_.displayHeight / state_.sourceHeight) +
              std::max(0, (state_.clientHeight - state_.displayHeight) / 2);
        // The outputs are written even when the point lies outside the client area and the result
        // is false.
        return *cx >= 0 && *cy >= 0 && *cx < clientW_ && *cy < clientH_;
    }
    *cx = x + OffsetX();
    *cy = y + OffsetY();
    return true;
}

}  // namespace orvane
