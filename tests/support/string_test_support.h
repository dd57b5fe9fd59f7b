#pragma once
// Programs for the string and long-integer instructions: a global string r
// (slot 0) and ints n, m (slots 1, 2), program strings, and a body that
// ends on CMP so that the pages stay for the test to read.
#include <string>

#include "tests/support/machine_test_support.h"

namespace orvanevm::testing {

inline constexpr const char* kStopped = "謎命令が実行されました：命令コード【 CMP 】";

class StringProgram {
public:
    // `strings`: the STR0 texts as source ("\"abc\" \"b\""); `body`: code.
    StringProgram(const std::string& strings, const std::string& body, const std::string& extra = "")
        : run_("encoding cp932\nVERS 6\nGLOB { string r  int n  int m }\nSTR0 { " + strings + " }\n" +
               (extra.empty() ? std::string("FUNC { main }\n") : extra) + "MAIN main\nCODE {\nmain:\n" + body +
               "  CMP\n}\n") {}

    bool Run() { return run_.InitAndRun(); }
    MachineRun& machine() { return run_; }

    std::string R() const { return run_.vm->Pages().GetText(run_.Slot(0, 0)); }
    int32_t N() const { return run_.Slot(0, 1); }
    int32_t M() const { return run_.Slot(0, 2); }
    // Live pages beyond the global page, r's page and main's local page: temporaries left over.
    int32_t LeftOver() const { return run_.vm->Pages().CountLivePages() - 3; }
    int32_t StackDepth() const { return run_.vm->StackDepth(); }
    std::vector<std::string> Errors() const { return run_.Errors(); }

private:
    MachineRun run_;
};

// Code that leaves a string value on the stack, stored into r.
inline std::string IntoR(const std::string& value) {
    return "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  REF\n" + value + "  S_ASSIGN\n  S_POP\n";
}
// Code that leaves a word on the stack, stored into n.
inline std::string IntoN(const std::string& value) { return "  PUSH_GLOBAL_PAGE\n  PUSH 1\n" + value + "  ASSIGN\n  POP\n"; }
// r's page number on the stack.
inline const char* kPageOfR = "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  REF\n";

}  // namespace orvanevm::testing
