#pragma once
// The machine's numbered system calls (CALLSYS), the scenario jump
// (CMD_SJUMP) and the jump handler call (ONJUMP).
#include <cstdint>
#include <string>

namespace orvanevm {

class CPellamVM;

inline constexpr int32_t kSystemCallCount = 29;

// One system call, run with its number's operand already read. It pops its
// operands, pushes its result and reports its own failures.
using SystemCallFn = void (*)(CPellamVM& vm);

// Installs the three instructions in the machine's table. Idempotent.
void InstallSystemCallInstructions();

// Replaces call k (0 to 28); null restores the built-in one. Process-wide.
void SetSystemCall(int32_t k, SystemCallFn fn);

// The name a call's errors carry ("system.Exit"), or null outside 0..28.
const char* SystemCallName(int32_t k);

// The save folder: the save root followed by the start-up file's
// "SaveFolder", with no separator added; `create` makes that one folder when
// it is missing. Empty without the INI service.
std::string SystemSaveFolder(CPellamVM& vm, bool create);

// Operands as the calls take them; each reports its failure under the call's
// name and answers false (popped words stay popped).
// A string page's text; the page loses one reference, so a temporary goes.
bool PopStringOperand(CPellamVM& vm, const char* call, std::string* text);
// Two words naming an int variable: the slot index on top, the page below.
bool PopIntReference(CPellamVM& vm, int32_t* page, int32_t* index);
// False, after the machine error, when the machine holds no IOrvaneIni2.
bool RequireIni(CPellamVM& vm);

}  // namespace orvanevm
