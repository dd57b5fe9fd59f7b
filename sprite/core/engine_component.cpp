// The component "DravelSpriteEngine": the one engine object, made at start-up
// and released at restart and shutdown.
#include "include/component_descriptor.h"
#include "include/sprite_engine.h"

namespace {
bool Create(void*) { return dravel::CreateComponent(); }
}  // namespace

const ComponentDescriptor kDravelSpriteEngineComponent{
    .name = "DravelSpriteEngine",
    .create = Create,
    .release = dravel::DestroyComponent,
};
