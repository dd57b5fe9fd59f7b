// The component "SurfaceFactory": its factories for the component supplier.
#include <iterator>

#include "include/component_descriptor.h"
#include "include/surface.h"

namespace {

bool Create(void*) { return surfacefactory::CreateComponent(); }
// No reference is added: the component owns both factories.
void* Shared(const InterfaceID& id) { return surfacefactory::GetInterface(id); }

const SupplierRow kRows[] = {{IID_SurfaceFactoryShared, Shared}};

}  // namespace

const ComponentDescriptor kSurfaceFactoryComponent{
    .name = "SurfaceFactory",
    .create = Create,
    .release = surfacefactory::DestroyComponent,
    .supplierRows = kRows,
    .supplierRowCount = std::size(kRows),
};
