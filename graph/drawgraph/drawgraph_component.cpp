// The component "DrawGraph": the one draw-plug-in object. The draw plug-in
// manager asks it by module name, not through the component supplier.
#include "include/drawgraph.h"

namespace {
bool Create(void*) { return drawgraph::CreateComponent(); }
}  // namespace

const ComponentDescriptor kDrawGraphComponent{
    .name = "DrawGraph",
    .create = Create,
    .release = drawgraph::DestroyComponent,
};
