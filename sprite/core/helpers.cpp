/*
 * Hands out sprite surfaces by number and does the clipping, colour and matrix arithmetic shared
 * by the sprite code. A number that yields no surface goes through Refuse to the shared
 * CErrorMessage, which shows the text, and the caller gets null. The rectangle, colour and matrix
 * functions keep no state.
 */
#include "sprite/core/helpers.h"

#include <algorithm>
#include <cmath>

#include "base/strutil.h"
#include "base/usernotice.h"
#include "include/vm_services.h"
#include "sprite/core/sprite_manager.h"

namespace dravel {

void CErrorMessage::Report(const char* text) {
    if (!text) return;
    // vm_ is null until SetVM is given a machine, so earlier messages, and those where the machine
    // has no dialog, reach the fallback box below.
    if (vm_) {
        if (auto* box = static_cast<IErrorMsgBox*>(vm_->GetInterface(IID_ErrorMsgBox))) {
            box->Show(text);
            return;
        }
    }
    // Passed as an argument, not as the format, so a percent sign in the text is shown as it
    // stands.
    base::ShowErrorMessage("%s", text);
}

CGetSurface::CGetSurface(CSpriteManager* manager, CErrorMessage* reporter) : manager_(manager), reporter_(reporter) {
    if (reporter_) reporter_->AddRef();
}

CGetSurface::~CGetSurface() { SafeRelease(reporter_); }

ISurface* CGetSurface::Refuse(int32_t number) {
    if (reporter_) {
        const std::string text =
            base::FormatString("無効なスプライト番号が使用された\nSP=%d\n(CGetSurface::Change)\n", number);
        reporter_->Report(text.c_str());
    }
    return nullptr;
}

ISurface* CGetSurface::Change(int32_t number) {
    ISurface* s = manager_ ? manager_->GetWritableSurface(number) : nullptr;
    return s ? s : Refuse(number);
}

ISurface* CGetSurface::ChangeForRead(int32_t number) {
    Sprite* sp = manager_ ? manager_->Current().Find(number) : nullptr;
    return sp && sp->surface ? sp->surface : Refuse(number);
}

void CIntArray::Sort() { std::sort(v_.begin(), v_.end()); }

// Script integers reach these; the sums are taken in 64 bits so that no
// position near the int range wraps into a different answer.
bool ClipToRect(const Rect& clip, int& dx, int& dy, int& sx, int& sy, int& w, int& h) {
    // Clips one axis. With c0 0, cw 100, d -10, s 5 and len 30 it leaves d 0, s 15 and len 20.
    auto axis = [](int64_t c0, int64_t cw, int& d, int& s, int& len) {
        if (int64_t(d) + len <= c0) return false;
        if (d < c0) {
            s = int(s + (c0 - d));
            len = int(len - (c0 - d));
            d = int(c0);
        }
        if (d >= c0 + cw) return false;
        if (int64_t(d) + len > c0 + cw) len = int(c0 + cw - d);
        return true;
    };
    // On false the arguments may already be partly clipped.
    if (!axis(clip.x, clip.w, dx, sx, w)) return false;
    if (!axis(clip.y, clip.h, dy, sy, h)) return false;
    return w > 0 && h > 0;
}

// The comparisons are strict, so rectangles that only touch do not overlap: x 0 with width 10
// misses x 10.
bool RectsOverlap(const Rect& a, const Rect& b) {
    return int64_t(b.x) < int64_t(a.x) + a.w && int64_t(b.x) + b.w > a.x && int64_t(b.y) < int64_t(a.y) + a.h &&
           int64_t(b.y) + b.h > a.y;
}

QuadColor ClampColor(int r, int g, int b, int a) {
    auto c = [](int v) { return v <= 0 ? 0 : v >= 256 ? 255 : v; };
    return {c(r), c(g), c(b), c(a)};
}

uint32_t PackColor(const QuadColor& c) {
    // The shift itself drops the bits of alpha above 255.
    return uint32_t(c.a) << 24 | uint32_t(c.r & 255) << 16 | uint32_t(c.g & 255) << 8 | uint32_t(c.b & 255);
}

void MatrixRotationZ(float out[16], float degrees) {
    const float a = float(double(degrees) * 3.1415927 / 180.0);
    const float c = float(std::cos(double(a))), s = float(std::sin(double(a)));
    const float m[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(m, m + 16, out);
}

}  // namespace dravel
