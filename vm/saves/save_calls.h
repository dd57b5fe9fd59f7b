#pragma once
// The save system calls: global and group saves and loads, resume save and
// load, and the resume files' comments. The system-call table runs them as
// calls 1, 2, 8, 9 and 22 to 25; each pops its operands, pushes its result
// and reports its own failures.
namespace orvanevm {
class CPellamVM;
}

namespace orvanevm::saves {

void GlobalSaveCall(CPellamVM& vm);
void GlobalLoadCall(CPellamVM& vm);
void ResumeSaveCall(CPellamVM& vm);
void ResumeLoadCall(CPellamVM& vm);
void ResumeWriteCommentCall(CPellamVM& vm);
void ResumeReadCommentCall(CPellamVM& vm);
void GroupSaveCall(CPellamVM& vm);
void GroupLoadCall(CPellamVM& vm);

}  // namespace orvanevm::saves
