#pragma once
// The one way the parts engine reaches the sprite engine. Tests put a layer
// in between that records what the engine pushes.
#include "include/sprite_ops.h"

namespace fenna {

extern dravel::ISpriteOps* g_spriteOps;
inline dravel::ISpriteOps& Sprites() { return *g_spriteOps; }
// Null gives back the sprite engine's own.
void SetSpriteOps(dravel::ISpriteOps* ops);

}  // namespace fenna
