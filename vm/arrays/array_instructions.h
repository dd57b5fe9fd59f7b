#pragma once
// Struct and array instructions, plugged into the machine's dispatcher.
namespace orvanevm {

// Installs the handlers of SR_*, OBJSWAP, SH_LOCALCREATE/DELETE and A_*.
void InstallStructArrayInstructions();

}  // namespace orvanevm
