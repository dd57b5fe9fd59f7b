#include "platform/glyphs/glyphs_internal.h"

namespace platform {

// The same faces as on screen, so a headless frame shows what a window would.
std::unique_ptr<GlyphService> MakeHeadlessGlyphs() { return MakeFreeTypeGlyphs(); }

}  // namespace platform
