#pragma once
// The script machine's factory, in the main system's form (MachineFactoryFn).
#include "include/ivm.h"

namespace orvanevm {
// Releases the machine in *machine, stores a new one (count 1) there and answers true;
// *machine is null when the machine could not be made.
bool MakePellamVM(void* moduleInstance, IVM** machine);
// Image loading binds declared native functions through the program's
// script-library registry (the program calls this once at entry).
void UseProgramLibraryRegistry();
}  // namespace orvanevm
