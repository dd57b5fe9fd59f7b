#include "debugger/analysis/dib_surface.h"

#include <new>

#include "platform/glyphs/glyphs.h"

namespace dpanalysis {

bool CDIBSurface::Create(void* window, int width, int height) {
    if (created_) return true;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    const int pitch = (width * 3 + 15) & ~15;
    try {
        pixels_.assign(size_t(pitch) * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    width_ = width;
    height_ = height;
    bits_ = 24;
    pitch_ = pitch;
    window_ = window;
    created_ = true;
    return true;
}

void CDIBSurface::Free() {
    pixels_.clear();
    pixels_.shrink_to_fit();
    width_ = height_ = bits_ = pitch_ = 0;
    created_ = false;
    window_ = nullptr;
}

bool FontHolder::Create() {
    font.reset();
    int ascent, descent;
    if (!platform::GetFaceMetrics(platform::kGothicFace, size, &ascent, &descent)) return false;
    font.reset(new Font{platform::kGothicFace, size, weight, underline, strikeOut});
    return true;
}

}  // namespace dpanalysis
