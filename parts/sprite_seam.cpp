/*
 * Keeps the operations behind Sprites(): the engine's own until others are set.
 */
#include "parts/sprite_seam.h"

namespace fenna {
dravel::ISpriteOps* g_spriteOps = dravel::EngineSpriteOps();

void SetSpriteOps(dravel::ISpriteOps* ops) { g_spriteOps = ops ? ops : dravel::EngineSpriteOps(); }

}  // namespace fenna
