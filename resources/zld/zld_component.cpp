// The component "ZLDLoader": the global archive-set manager.
#include "include/component_descriptor.h"
#include "include/zld.h"

namespace {
bool Create(void*) { return zldloader::CreateComponent(); }
}  // namespace

const ComponentDescriptor kZLDLoaderComponent{
    .name = "ZLDLoader",
    .create = Create,
    .release = zldloader::DestroyComponent,
};
