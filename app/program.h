#pragma once
// The composition root: the program's components and script libraries, and
// the parts the main system is started with. Only the program (and tests of
// the whole) link this; no engine and not the shell include it.
#include <span>

#include "include/component_descriptor.h"
#include "include/library_registry.h"
#include "include/native.h"
#include "shell/startup/main_system.h"

namespace app {

// The components in the fixed creation order; slots not built yet are named placeholders.
std::span<const ComponentDescriptor* const> Components();
// The component supplier's rows in the order they are tried, each answered by
// the component that serves its identifier (null where none does yet).
std::span<const SupplierRow> SupplierRows();

// The program's own library names in the order they are tried.
std::span<const char* const> LibraryNames();
// The libraries with a function table, in the order they are dispatched;
// those not built yet are named and empty.
std::span<const NativeLibrary* const> Libraries();

// The registry that binding asks (include/library_registry.h).
bool IsBuiltInLibrary(const char* name, LibraryBinding* binding);
const NativeFunction* GetBuiltInLibraryFunction(const LibraryBinding& binding, const char* function);
// Hands the registry above to the script machine's binder.
void UseProgramLibraryRegistry();

// The program's components, supplier rows and machine factory.
startup::MainSystemParts ProgramParts();

}  // namespace app
