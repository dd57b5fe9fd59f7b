#pragma once
// The native-call instruction as the machine runs it.
namespace orvanevm {

// Plugs the instruction into the machine's table (process-wide, idempotent).
void InstallNativeCallInstruction();

}  // namespace orvanevm
