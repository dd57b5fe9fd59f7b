#pragma once
// The stepping script the debugger's tests run: one statement per line, as a
// compiled source has them; every line but the comments and labels has code.

namespace debugger_testing {

inline constexpr const char* kSteppingScript = R"(KEYC 0x58
GLOB { int g  string name }
FUNC {
  main
  f ret=int { int a }
  leaf ret=int
}
MAIN main
CODE {
main:
  PUSH 1  POP
  CALLFUNC f  POP
  PUSH 3  POP
  PUSH 0  CALLSYS 0
f:
  PUSH 7  POP
  CALLFUNC leaf  POP
  PUSH 1  RETURN
leaf:
  PUSH 2
  RETURN
}
)";

}  // namespace debugger_testing
