// The component "DravelSpriteEngine": the one engine object, made at start-up
// and released at restart and shutdown; it answers the component supplier for
// the per-sprite Direct3D plug-in manager.
#include "include/component_descriptor.h"
#include "include/sprite_engine.h"
#include "sprite/d3d/d3d_view.h"

namespace {
bool Create(void*) {
    dravel::SetDirect3DParts(&dravel::SpriteDirect3DParts());
    return dravel::CreateComponent();
}
void* GetPluginManager(const InterfaceID& id) { return dravel::GetD3DPluginManager(&id); }
const SupplierRow kRows[] = {{IID_DrawD3DPluginManager, GetPluginManager}};
}  // namespace

const ComponentDescriptor kDravelSpriteEngineComponent{
    .name = "DravelSpriteEngine",
    .create = Create,
    .release = dravel::DestroyComponent,
    .supplierRows = kRows,
    .supplierRowCount = 1,
};
