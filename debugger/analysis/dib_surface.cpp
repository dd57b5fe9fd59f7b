/*
 * Guards the kit surface with a created flag and a size check, and makes a font record only when
 * the face gives metrics at that size.
 */
#include "debugger/analysis/dib_surface.h"

#include "platform/glyphs/glyphs.h"

namespace dpanalysis {

bool CDIBSurface::Create(void* window, int width, int height) {
    if (created_) return true;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    if (!impl_.Create(static_cast<platform::win::WindowHandle>(window), width, height, 24)) return false;
    // Set after the pixels exist, so a failed Create leaves the object uncreated and open to
    // another try.
    window_ = window;
    created_ = true;
    return true;
}

void CDIBSurface::Free() {
    impl_.Free();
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
