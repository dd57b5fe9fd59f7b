#pragma once
// The string instructions, the format operator, and the page, long-integer
// and assertion instructions, plugged into the machine's dispatch; and the
// operand operations they share with the system calls.
#include <cstdint>
#include <string>

namespace orvanevm {

class CPellamVM;

// Installs every instruction of these families (process-wide, idempotent).
// The machine calls it whenever one is made.
void InstallStringInstructions();
// The page, long-integer and assertion part of the above.
void InstallPageInstructions();

// Pops a string value: its text is copied out and its page released. On
// failure the tagged machine error has been reported and false is answered.
bool PopTextArgument(CPellamVM& vm, std::string* text, const char* tag);

// Stores v in slot (p, i), reporting a missing page or an index out of range
// as the resume-save system call's machine errors.
bool WriteSlotChecked(CPellamVM& vm, int32_t p, int32_t i, int32_t v);

}  // namespace orvanevm
