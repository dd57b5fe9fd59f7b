// The component "ZCXLoader": the tables that the script library loads.
#include "include/component_descriptor.h"
#include "include/zcx.h"

namespace {
bool Create(void*) { return zcxloader::CreateComponent(); }
}  // namespace

const ComponentDescriptor kZCXLoaderComponent{
    .name = "ZCXLoader",
    .create = Create,
    .release = zcxloader::DestroyComponent,
};
