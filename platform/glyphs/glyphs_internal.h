#pragma once
// The FreeType renderer both back ends use: the window system adds nothing
// to glyph drawing, and headless tests need the real faces.
#include <memory>

#include "platform/glyphs/glyphs.h"

namespace platform {

std::unique_ptr<GlyphService> MakeFreeTypeGlyphs();

}  // namespace platform
