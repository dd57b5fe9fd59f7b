// Binding of the image's library declarations through the program's
// script-library registry. Only the program links this (the registry is the
// shell's); tests give the loader registries of their own.
#include "vm/image/registry_adapter.h"
#include "include/library_registry.h"
#include "include/vm_factory.h"

namespace orvanevm {
namespace {
RegistryFunctions g_shellRegistry(&::IsBuiltInLibrary, &::GetBuiltInLibraryFunction);
}  // namespace

void UseProgramLibraryRegistry() { SetScriptLibraryRegistry(&g_shellRegistry); }

}  // namespace orvanevm
