/*
 * Gives the SDL back end the FreeType renderer unchanged, as a new instance.
 */
#include "platform/glyphs/glyphs_internal.h"

namespace platform {

std::unique_ptr<GlyphService> MakeSdlGlyphs() { return MakeFreeTypeGlyphs(); }

}  // namespace platform
