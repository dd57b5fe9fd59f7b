#pragma once
// The script machine's factory, in the main system's form (MachineFactoryFn).
#include "include/ivm.h"
#include "include/library_registry.h"

namespace orvanevm {
// Releases the machine in *machine, stores a new one (count 1) there and answers true;
// *machine is null when the machine could not be made.
bool MakePellamVM(void* moduleInstance, IVM** machine);
// Image loading binds declared native functions through these two functions from
// now on (the program's composition root hands over its registry once at entry).
void UseLibraryRegistry(IsBuiltInLibraryFn isBuiltIn, GetBuiltInLibraryFunctionFn getFunction);
}  // namespace orvanevm
