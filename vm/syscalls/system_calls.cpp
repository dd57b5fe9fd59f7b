/*
 * Carries out the CALLSYS instruction and the two scenario jump instructions for the script
 * machine. CALLSYS reads a call number from the code and runs the function registered for it, or
 * else the built-in one; each function pops its own operands from the machine's stack and pushes
 * its result, if it has one. Texts travel as page numbers: some calls consume the page and release
 * it, others only read it and push the number back. The jump instructions work on the call frames
 * instead, one unwinding them to start a scenario function and the other entering a handler with
 * one argument. InstallSystemCallInstructions must have run before the machine can dispatch any of
 * this.
 */
#include "vm/syscalls/system_calls.h"

#include <thread>

#include "base/fileutil.h"
#include "include/ivmdebug.h"
#include "vm/machine/pellam_vm.h"
#include "vm/saves/save_calls.h"
#include "include/shell_services.h"
#include "include/sjis.h"
#include "base/usernotice.h"
#include "platform/window/win.h"
#include "include/window_services.h"

namespace orvanevm {

namespace {

// The index is the call number that scripts carry, so the order must match kBuiltIn entry by
// entry: 10 is system.ExistFile here and ExistFile there. Inserting an entry in the middle would
// renumber the calls after it.
const char* const kNames[kSystemCallCount] = {
    "system.Exit",           "system.GlobalSave",         "system.GlobalLoad",
    "system.LockPeek",       "system.UnlockPeek",         "system.Reset",
    "system.Output",         "system.MsgBox",             "system.ResumeSave",
    "system.ResumeLoad",     "system.ExistFile",          "system.OpenWeb",
    "system.GetSaveFolderName", "system.GetTime",         "system.GetGameName",
    "system.Error",          "system.ExistSaveFile",      "system.IsDebugMode",
    "system.MsgBoxOkCancel", "system.GetFuncStackName",   "system.Peek",
    "system.Sleep",          "system.ResumeWriteComment", "system.ResumeReadComment",
    "system.GroupSave",      "system.GroupLoad",          "system.DeleteSaveFile",
    "system.ExistFunc",      "system.CopySaveFile",
};

// Replacements set through SetSystemCall, shared by all machines in the process. A null entry
// means that the built-in call is used.
SystemCallFn g_calls[kSystemCallCount] = {};

bool Push(CPellamVM& vm, int32_t v) { return vm.PushValue(v); }

// A new temporary string page with the text, pushed; the error names the call.
void PushNewString(CPellamVM& vm, const std::string& text, const char* call) {
    const int32_t p = vm.Pages().CreateTemporaryString(text);
    // A negative number means that no page was made. Nothing is pushed then, and the script gets
    // the error instead of a result.
    if (p < 0) {
        vm.ReportMachineError("文字列フレームの生成に失敗：命令コード【 %s 】", call);
        return;
    }
    Push(vm, p);
}

// A page number that the call uses and pushes back; false (after the error) when no page has it.
bool PopKeptPage(CPellamVM& vm, const char* call, int32_t* p, std::string* text) {
    if (!vm.PopValue(p)) return false;
    // The page is only read, never released here: the caller pushes the same number back, so the
    // script keeps its reference. Releasing it would leave that number pointing at a page that may
    // be gone.
    const CMemoryFrame* page = vm.Pages().GetPage(*p);
    if (!page) return vm.ReportInstructionError(call, "関数ページフレームの取得に失敗%d", *p);
    *text = std::string(page->Text());
    return true;
}

// ---------------------------------------------------------------- the calls

void Exit(CPellamVM& vm) {
    // The argument has to come off the stack, but its value is not used.
    int32_t dropped;
    if (!vm.PopValue(&dropped)) return;
    // The shutdown service is optional; the script is stopped with or without it.
    if (IShutdown* s = vm.Shutdown()) s->Shutdown();
    vm.StopScript();
}

// The save family lives in the saves namespace; these wrappers only give its functions a place in
// the table, and operands and results are handled there.
void GlobalSave(CPellamVM& vm) { saves::GlobalSaveCall(vm); }
void GlobalLoad(CPellamVM& vm) { saves::GlobalLoadCall(vm); }
void ResumeSave(CPellamVM& vm) { saves::ResumeSaveCall(vm); }
void ResumeLoad(CPellamVM& vm) { saves::ResumeLoadCall(vm); }
void ResumeWriteComment(CPellamVM& vm) { saves::ResumeWriteCommentCall(vm); }
void ResumeReadComment(CPellamVM& vm) { saves::ResumeReadCommentCall(vm); }
void GroupSave(CPellamVM& vm) { saves::GroupSaveCall(vm); }
void GroupLoad(CPellamVM& vm) { saves::GroupLoadCall(vm); }

// Locks nest: each call adds one and pushes the new depth, so two locks need two unlocks to get
// back to 0.
void LockPeek(CPellamVM& vm) { Push(vm, ++vm.PeekLock()); }

void UnlockPeek(CPellamVM& vm) {
    int32_t& lock = vm.PeekLock();
    // Stops at 0, so a surplus unlock does not cancel a later lock: from 0 the count goes to -1
    // and is set back to 0.
    if (--lock < 0) lock = 0;
    Push(vm, lock);
}

// Takes no operand and pushes nothing. Clearing the lock count keeps locks of the ended run from
// carrying over into the next.
void Reset(CPellamVM& vm) {
    vm.SetRunFlag(false);
    vm.PeekLock() = 0;
    if (IReset* r = vm.ResetService()) r->Reset();
}

void Output(CPellamVM& vm) {
    int32_t p;
    // Without debug mode the number goes straight back without a look at its page, so a bad page
    // number is reported only in debug mode.
    if (!vm.IsDebugMode()) {
        if (vm.PopValue(&p)) Push(vm, p);
        return;
    }
    std::string text;
    if (!PopKeptPage(vm, "system.Output", &p, &text)) return;
    vm.OutputText(text.c_str());
    Push(vm, p);
}

void MsgBox(CPellamVM& vm) {
    int32_t p;
    std::string text;
    if (!PopKeptPage(vm, "system.MsgBox", &p, &text)) return;
    base::ShowErrorText(text);
    Push(vm, p);
}

void ExistFile(CPellamVM& vm) {
    std::string path;
    if (!PopStringOperand(vm, "system.ExistFile", &path)) return;
    Push(vm, base::IsFileExist(path) ? 1 : 0);
}

// Pushes no result. Without a main system, or when it offers no such interface, the operand is
// consumed and nothing else happens.
void OpenWeb(CPellamVM& vm) {
    std::string address;
    if (!PopStringOperand(vm, "system.OpenWeb", &address)) return;
    IMainSystem* system = vm.MainSystem();
    if (auto* web = system ? static_cast<IOpenWeb*>(system->GetInterface(IID_OpenWeb)) : nullptr)
        web->Open(address.c_str());
}

void GetSaveFolderName(CPellamVM& vm) {
    if (!RequireIni(vm)) return;
    // Asks for the folder to be created, so a script can use the path it receives at once.
    PushNewString(vm, SystemSaveFolder(vm, true), "system.GetSaveFolderName");
}

void GetTime(CPellamVM& vm) { Push(vm, static_cast<int32_t>(vm.Timer()->Get())); }

void GetGameName(CPellamVM& vm) {
    if (!RequireIni(vm)) return;
    const char* name = vm.Ini()->GetGameName();
    // A null name becomes an empty text, since std::string must not be built from a null pointer.
    PushNewString(vm, name ? name : "", "system.GetGameName");
}

void Error(CPellamVM& vm) {
    int32_t p;
    if (!vm.PopValue(&p)) return;
    const CMemoryFrame* page = vm.Pages().GetPage(p);
    if (!page) {
        vm.ReportMachineError("ページフレームの取得に失敗１:%d：命令コード【 system.Error 】", p);
        return;
    }
    // The text is shown first and the page number pushed back afterwards, so the page still
    // belongs to the script.
    vm.ShowScriptError(std::string(page->Text()));
    Push(vm, p);
}

void ExistSaveFile(CPellamVM& vm) {
    if (!RequireIni(vm)) return;
    std::string name;
    if (!PopStringOperand(vm, "system.ExistSaveFile", &name)) return;
    // Passes false because a mere question should not create the save folder; the calls that
    // delete and copy pass true.
    Push(vm, vm.SaveStore().Exists(name, SystemSaveFolder(vm, false)) ? 1 : 0);
}

void IsDebugMode(CPellamVM& vm) { Push(vm, vm.IsDebugMode() ? 1 : 0); }

void MsgBoxOkCancel(CPellamVM& vm) {
    std::string text;
    if (!PopStringOperand(vm, "system.MsgBoxOkCancel", &text)) return;
    // Only the answer 1 counts as OK; any other value gives the script 0.
    Push(vm, base::ShowConfirmText(text) == 1 ? 1 : 0);
}

void GetFuncStackName(CPellamVM& vm) {
    int32_t n;
    if (!vm.PopValue(&n)) return;
    auto* view = static_cast<IVMDebugPage2*>(vm.RequestDebugInterface(IID_VMDebugPage2, false));
    std::string name;
    // An n at or beyond the call depth, or no debug view, leaves the name empty. The script then
    // gets an empty text rather than an error, so it can walk up the stack until the name runs
    // out.
    if (view && n < view->GetCallDepth()) {
        // Goes from stack level to page to function number. A negative number or an unknown
        // function also ends in an empty name.
        const int32_t f = view->GetPageFunction(view->GetCallStack(n));
        if (const FunctionInfo* fn = f >= 0 ? vm.Image().GetFunction(f) : nullptr) name = fn->name;
    }
    PushNewString(vm, name, "system.GetFuncStackName");
}

void Peek(CPellamVM& vm) {
    IWinMsg2* pump = vm.WinMsg();
    // Leaves the run loop when there is no message pump or when the pump answers false. Nothing is
    // pushed in either case.
    if (!pump || !pump->Peek()) vm.SetRunState(kLeaveRun);
}

void Sleep(CPellamVM& vm) {
    int32_t ms;
    // A negative time is consumed and ignored. Without this check the cast to unsigned would turn
    // -1 into 4294967295 milliseconds.
    if (!vm.PopValue(&ms) || ms < 0) return;
    // Zero only gives up the rest of the time slice; a positive value blocks the thread that runs
    // the script.
    if (ms == 0)
        std::this_thread::yield();
    else
        platform::win::Sleep(static_cast<uint32_t>(ms));
}

void DeleteSaveFile(CPellamVM& vm) {
    if (!RequireIni(vm)) return;
    std::string name;
    if (!PopStringOperand(vm, "system.DeleteSaveFile", &name)) return;
    Push(vm, vm.SaveStore().Delete(name, SystemSaveFolder(vm, true)) ? 1 : 0);
}

void ExistFunc(CPellamVM& vm) {
    if (!RequireIni(vm)) return;
    std::string name;
    if (!PopStringOperand(vm, "system.ExistFunc", &name)) return;
    Push(vm, vm.Image().funcList.Find(name) >= 0 ? 1 : 0);
}

void CopySaveFile(CPellamVM& vm) {
    if (!RequireIni(vm)) return;
    std::string source, destination;
    // The source is on top of the stack, so the script pushes the destination first. If the second
    // pop fails, the source text has already been consumed.
    if (!PopStringOperand(vm, "system.CopySaveFile", &source)) return;
    if (!PopStringOperand(vm, "system.CopySaveFile", &destination)) return;
    Push(vm, vm.SaveStore().Copy(source, SystemSaveFolder(vm, true), destination) ? 1 : 0);
}

// Indexed by call number in the same order as kNames; an entry must be added to both at the same
// position.
const SystemCallFn kBuiltIn[kSystemCallCount] = {
    Exit,          GlobalSave,    GlobalLoad,         LockPeek,           UnlockPeek,        Reset,
    Output,        MsgBox,        ResumeSave,         ResumeLoad,         ExistFile,         OpenWeb,
    GetSaveFolderName, GetTime,   GetGameName,        Error,              ExistSaveFile,     IsDebugMode,
    MsgBoxOkCancel, GetFuncStackName, Peek,           Sleep,              ResumeWriteComment, ResumeReadComment,
    GroupSave,     GroupLoad,     DeleteSaveFile,     ExistFunc,          CopySaveFile,
};

// ---------------------------------------------------------------- instructions

void OpCallSys(CPellamVM& vm, uint16_t) {
    // The call number is part of the code, not a stack value. It is checked before either table is
    // indexed.
    const int32_t k = vm.ReadOperand();
    if (k < 0 || k >= kSystemCallCount) {
        vm.ReportMachineError("【 CALLSYS 】\n番号%dは実装されてません", k);
        return;
    }
    SystemCallFn fn = g_calls[k] ? g_calls[k] : kBuiltIn[k];
    fn(vm);
}

void OpScenarioJump(CPellamVM& vm, uint16_t) {
    int32_t p;
    if (!vm.PopValue(&p)) return;
    CMemoryFrameManager& pages = vm.Pages();
    const CMemoryFrame* page = pages.GetPage(p);
    if (!page) {
        vm.ReportMachineError("ページフレームの取得に失敗１：命令コード【 CMD_SJUMP 】");
        return;
    }
    if (page->kind != kStringPage) {
        vm.ReportMachineError("変数の取得に失敗１：命令コード【 CMD_SJUMP 】");
        return;
    }
    // Copied out before the page is released, because the text belongs to the page and the name is
    // still needed for the lookup and the messages.
    const std::string name(page->Text());
    if (!pages.ReleasePage(p)) {
        vm.ReportMachineError("存在しない文字列フレームを削除しようとしている：命令コード【 CMD_SJUMP 】");
        return;
    }
    // Unwinding would leave the frames of a run that its caller still waits
    // to finish: a jump from a constructor, destructor or comparison is refused.
    if (vm.NestedDepth() > 0) {
        vm.ReportMachineError("関数【 %s 】へのジャンプは入れ子の呼び出しの中ではできません：命令コード【 CMD_SJUMP 】",
                              name.c_str());
        return;
    }
    // Removes one frame per pass until ReturnFrame answers 1. An answer of 2 abandons the jump at
    // once, before the return stack is reset.
    for (;;) {
        const int r = vm.ReturnFrame(true);
        if (r == 1) break;
        if (r == 2) return;
    }
    vm.ResetReturnStack(kReturnToMain);
    int32_t f;
    // The lookup comes after the unwinding, so when the name is unknown the frames of the old
    // scenario are already gone and the jump cannot be taken back.
    if (!vm.Image().FindFunctionNumber(name, &f)) {
        vm.ReportMachineError("関数【 %s 】は存在しません", name.c_str());
        return;
    }
    const FunctionInfo* fn = vm.Image().GetFunction(f);
    if (!fn) {
        vm.ReportMachineError("関数【 %s 】の情報取得に失敗しました", name.c_str());
        return;
    }
    // Only functions marked as scenarios may be jumped to; an ordinary function is refused even
    // though it exists.
    if (!fn->scenario) {
        vm.ReportMachineError("関数【 %s 】はシナリオ関数ではないのでジャンプできません", name.c_str());
        return;
    }
    // Every frame the jump left is gone, so the scenario returns to nothing but
    // the end of the main function.
    vm.CallFunction(f, "CMD_SJUMP", kReturnToMain);
}

void OpOnJump(CPellamVM& vm, uint16_t) {
    const int32_t f = vm.Image().onJumpFunction;
    // Without a handler the value stays on the stack, because this test comes before the pop.
    if (f < 0) return;
    int32_t v;
    if (!vm.PopValue(&v)) return;
    const FunctionInfo* fn = vm.Image().GetFunction(f);
    if (!fn) {
        vm.ReportMachineError("存在しない関数番号%d：命令コード【 ONJUMP 】", f);
        return;
    }
    // A handler that does not take exactly one argument is skipped without an error, but the value
    // has already been popped.
    if (fn->argCount != 1) return;
    // Checked before the local page is created, so a call that is too deep fails without leaving a
    // page behind.
    if (!vm.HasFrameRoom()) {
        vm.ReportMachineError("関数呼び出しの階層が深すぎます（%d段）：命令コード【 ONJUMP 】", FixedStack::kCapacity);
        return;
    }
    int32_t number = -1;
    if (!vm.Pages().CreateLocalPage(f, &number)) {
        vm.ReportMachineError("ローカルページの作成に失敗：命令コード【 ONJUMP 】");
        return;
    }
    if (!vm.PushLocalPage(number)) return;
    if (!vm.Pages().GetPage(number)) {
        vm.ReportMachineError("生成した関数ページ取得に失敗：命令コード【 ONJUMP 】");
        return;
    }
    // Hands the popped value to the new page as the handler's single argument.
    if (!vm.Pages().CopyArguments(&v, number, 1)) {
        vm.ReportMachineError("関数内変数の値設定で失敗：命令コード【 ONJUMP 】");
        return;
    }
    vm.PushCallKind(kCallFunction);
    // The return position has to be saved before EnterFunction moves execution into the handler;
    // afterwards CodeOffset would no longer tell where to resume.
    vm.PushReturnOffset(vm.CodeOffset());
    vm.EnterFunction(fn, "ONJUMP");
}

}  // namespace

// Sets handlers for the whole process, not for one machine. Calling it again just stores the same
// three functions.
void InstallSystemCallInstructions() {
    CPellamVM::SetInstructionHandler(OP_CALLSYS, OpCallSys);
    CPellamVM::SetInstructionHandler(OP_CMD_SJUMP, OpScenarioJump);
    CPellamVM::SetInstructionHandler(OP_ONJUMP, OpOnJump);
}

void SetSystemCall(int32_t k, SystemCallFn fn) {
    // Passing null brings the built-in call back. A number outside the table is ignored.
    if (k >= 0 && k < kSystemCallCount) g_calls[k] = fn;
}

const char* SystemCallName(int32_t k) { return k >= 0 && k < kSystemCallCount ? kNames[k] : nullptr; }

// Calls that need the settings begin with this, before popping anything, so on failure their
// operands are still on the stack.
bool RequireIni(CPellamVM& vm) {
    if (vm.Ini()) return true;
    return vm.ReportMachineError("IOrvaneIni2インターフェイスがNULLです");
}

std::string SystemSaveFolder(CPellamVM& vm, bool create) {
    // An empty result means that the settings or the path service are not there, so callers get no
    // exception and no message.
    if (!vm.Ini() || !vm.Path()) return {};
    const char* root = vm.Path()->GetSaveFolder();
    const char* sub = vm.Ini()->GetSaveFolder();
    std::string folder = root ? root : "";
    // Joined without a separator, so one of the two parts has to bring it: "save\\" and "game"
    // give "save\\game", while "save" and "game" would give "savegame".
    folder += sub ? sub : "";
    if (create && !folder.empty() && !base::IsDirectoryExist(folder)) base::MakeDirectory(folder);
    return folder;
}

// Consumes a string argument: pops the number, checks that the page exists and holds a string,
// copies the text and releases the page. Unlike PopKeptPage it leaves nothing to push back, and a
// second release of the same number would be an error.
bool PopStringOperand(CPellamVM& vm, const char* call, std::string* text) {
    int32_t p;
    if (!vm.PopValue(&p)) return false;
    CMemoryFrameManager& pages = vm.Pages();
    const CMemoryFrame* page = pages.GetPage(p);
    if (!page) return vm.ReportInstructionError(call, "関数ページフレームの取得に失敗%d", p);
    if (page->kind != kStringPage) return vm.ReportInstructionError(call, "変数エラー");
    *text = std::string(page->Text());
    if (!pages.ReleasePage(p)) return vm.ReportInstructionError(call, "存在しない文字列フレームを削除しようとしている");
    return true;
}

bool PopIntReference(CPellamVM& vm, int32_t* page, int32_t* index) {
    // The index is on top and the page number below it, so the order of the two pops matters. If
    // the second one fails, the index is already off the stack.
    return vm.PopValue(index) && vm.PopValue(page);
}

}  // namespace orvanevm
