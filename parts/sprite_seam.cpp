#include "parts/sprite_seam.h"

namespace fenna {
namespace {
dravel::ISpriteOps* g_ops = nullptr;
}

dravel::ISpriteOps& Sprites() { return g_ops ? *g_ops : *dravel::EngineSpriteOps(); }
void SetSpriteOps(dravel::ISpriteOps* ops) { g_ops = ops; }

}  // namespace fenna
