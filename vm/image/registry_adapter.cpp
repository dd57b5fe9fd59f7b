/*
 * Wraps two caller-supplied functions in one static registry object and makes it the one that
 * library binding asks.
 */
#include "vm/image/registry_adapter.h"

#include "include/vm_factory.h"

namespace orvanevm {
namespace {
RegistryFunctions g_programRegistry(nullptr, nullptr);
}  // namespace

void UseLibraryRegistry(IsBuiltInLibraryFn isBuiltIn, GetBuiltInLibraryFunctionFn getFunction) {
    g_programRegistry = RegistryFunctions(isBuiltIn, getFunction);
    SetScriptLibraryRegistry(&g_programRegistry);
}

}  // namespace orvanevm
