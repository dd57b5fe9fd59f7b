// The component "DravelSpriteEngine": the one engine object, made at start-up
// and released at restart and shutdown.
#include "include/component_descriptor.h"
#include "include/sprite_engine.h"
#include "sprite/d3d/d3d_view.h"

namespace {
bool Create(void*) {
    dravel::SetDirect3DParts(&dravel::SpriteDirect3DParts());
    return dravel::CreateComponent();
}
}  // namespace

const ComponentDescriptor kDravelSpriteEngineComponent{
    .name = "DravelSpriteEngine",
    .create = Create,
    .release = dravel::DestroyComponent,
};
