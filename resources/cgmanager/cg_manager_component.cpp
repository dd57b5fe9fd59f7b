// The component "CGManager": the one CG store.
#include "include/cgmanager.h"
#include "include/component_descriptor.h"

namespace {
bool Create(void*) { return cgmanager::CreateComponent(); }
}  // namespace

const ComponentDescriptor kCGManagerComponent{
    .name = "CGManager",
    .create = Create,
    .release = cgmanager::DestroyComponent,
};
