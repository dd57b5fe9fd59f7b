#include "debugger/kit/surface.h"

#include <algorithm>

namespace dbgkit {

namespace pw = platform::win;

bool CDIBSurface::Create(pw::WindowHandle owner, int width, int height, int bits) {
    Free();
    if ((bits != 24 && bits != 32) || !pw::ClientSideFits(width) || !pw::ClientSideFits(height)) return false;
    const int bytes = bits / 8;
    const int pitch = (width * bytes + 15) & ~15;
    uint8_t* px = nullptr;
    // The section's own width makes its stride the pitch.
    pw::GdiObject bm = pw::CreateDIBSection(pitch / bytes, -height, bits, &px);
    if (!bm) return false;
    pw::Dc dc = pw::CreateCompatibleDC(nullptr);
    if (!dc) {
        pw::DeleteObject(bm);
        return false;
    }
    pw::BitmapInfo info;
    pw::GetBitmapInfo(bm, &info);
    oldBitmap_ = pw::SelectObject(dc, bm);
    owner_ = owner;
    dc_ = dc;
    bitmap_ = bm;
    bits_ = info.bits ? info.bits : px;
    width_ = width;
    height_ = height;
    bpp_ = bits;
    pitch_ = info.pitch ? info.pitch : pitch;
    return true;
}

void CDIBSurface::Free() {
    if (dc_) {
        if (oldBitmap_) pw::SelectObject(dc_, oldBitmap_);
        pw::DeleteDC(dc_);
    }
    if (bitmap_) pw::DeleteObject(bitmap_);
    dc_ = nullptr;
    bitmap_ = oldBitmap_ = nullptr;
    bits_ = nullptr;
    width_ = height_ = bpp_ = pitch_ = 0;
}

bool CDIBSurface::UpdateRect(int x, int y, int width, int height) {
    if (!dc_ || width <= 0 || height <= 0 || !pw::IsWindow(owner_)) return false;
    pw::Dc to = pw::GetDC(owner_);
    if (!to) return false;
    const bool ok = pw::BitBlt(to, x + offsetX, y + offsetY, width, height, dc_, x, y, pw::SRCCOPY);
    pw::ReleaseDC(owner_, to);
    return ok;
}

void CDIBSurface::FillRect(int x, int y, int width, int height, pw::ColorRef colour) {
    if (!bits_) return;
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(width_, x + width), y1 = std::min(height_, y + height);
    const int bytes = bpp_ / 8;
    for (int yy = y0; yy < y1; ++yy) {
        uint8_t* p = bits_ + ptrdiff_t(yy) * pitch_ + ptrdiff_t(x0) * bytes;
        for (int xx = x0; xx < x1; ++xx, p += bytes) {
            p[0] = uint8_t(pw::BValue(colour));
            p[1] = uint8_t(pw::GValue(colour));
            p[2] = uint8_t(pw::RValue(colour));
        }
    }
}

}  // namespace dbgkit
