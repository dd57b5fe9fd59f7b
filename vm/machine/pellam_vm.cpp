/*
 * Runs script bytecode on a stack of 32-bit words, with variables kept in numbered pages. Init
 * takes the host's services, loads the image and builds the global page and main's frame; Run must
 * follow it and switches between free interpretation and the step loop until the message pump
 * ends. A call is spread over parallel stacks of local pages, kinds, return offsets and this
 * pages, which calls and returns must keep in step, and cached page registers mirror their tops.
 * Machine errors meet in ReportMachineText, which turns executing_ off and sets stopped_, so that
 * later nested calls refuse to start.
 */
#include "vm/machine/pellam_vm.h"

#include "vm/machine/fused_forms.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "vm/debug/debug_interfaces.h"
#include "base/fileutil.h"
#include "include/main_window_services.h"
#include "vm/arrays/array_instructions.h"
#include "vm/native/native_instruction.h"
#include "vm/shortcuts/shortcut_instructions.h"
#include "include/vm_factory.h"
#include "vm/pages/page_message.h"
#include "include/sjis.h"
#include "vm/syscalls/system_calls.h"
#include "include/shell_services.h"
#include "vm/strings/string_instructions.h"
#include "base/usernotice.h"
#include "platform/window/win.h"
#include "include/window_services.h"

namespace orvanevm {

namespace {

CPellamVM* g_machine = nullptr;   // the machine made last, no reference
IVM* g_programMachine = nullptr;  // CreatePellamVM's own program-wide pointer

// Bytes of undefined opcodes after the code: the widest instruction (2 + 12
// bytes) that starts inside the code reads its operands from here at worst.
constexpr size_t kCodeTail = 16;

// Longest wait for a message while the script is paused or stopped.
constexpr uint32_t kIdleWaitMs = 16;

}  // namespace

// ---------------------------------------------------------------- factory

bool CreatePellamVM(void* moduleInstance) {
    // MakePellamVM returns true even when the allocation failed, so success is judged by the
    // pointer it stored.
    MakePellamVM(moduleInstance, &g_programMachine);
    return g_programMachine != nullptr;
}

// Borrowed: callers get no reference, and the pointer turns null when this newest machine is
// destroyed.
CPellamVM* GetPellamVM() { return g_machine; }

// The slot is the program-wide pointer and holds the one reference.
bool MakePellamVM(void* moduleInstance, IVM** machine) {
    if (*machine) {
        // The caller's pointer is cleared before Release, so that code reached from the destructor
        // cannot find the dying machine through it.
        IVM* old = *machine;
        *machine = nullptr;
        old->Release();
    }
    CPellamVM* vm = new (std::nothrow) CPellamVM;
    if (vm) vm->SetModuleInstance(moduleInstance);
    g_machine = vm;
    *machine = vm;
    return true;
}

// ---------------------------------------------------------------- life

CPellamVM::CPellamVM() : pages_(&program_, this) {
    InstallNativeCallInstruction();
    nativeCallHandler_ = GetInstructionHandler(OP_CALLHLL);
    InstallStringInstructions();
    InstallStructArrayInstructions();
    InstallShortcutInstructions();
    // sp_ points at the next free word: the stack is empty at stack_ and full kStackWords further
    // on. args_ is scratch space in which a call holds its popped arguments until they are in the
    // new page.
    stack_ = new int32_t[kStackWords]();
    args_ = new int32_t[kStackWords]();
    sp_ = stack_;
    // A -1 under the first frame. ReturnFrame skips the page lookup for it and, when unwinding,
    // takes it as the sign that no caller is left; an empty localStack_ therefore means one return
    // too many.
    localStack_.Push(-1);
    InstallSystemCallInstructions();
    debug_ = new DebugInterfaces(this);
}

CPellamVM::~CPellamVM() {
    // An older machine may be destroyed after a newer one was made, and must then leave the
    // pointer alone.
    if (g_machine == this) g_machine = nullptr;
    ignoredTexts_.clear();
    ignoredOffsets_.clear();
    delete[] stack_;
    delete[] args_;
    saveFolder_.Clear();
    delete debug_;
    debug_ = nullptr;
    // Pages go before the image their owners describe; nothing runs script code now.
    pages_.SetRunner(nullptr);
    pages_.DestroyAllPages();
    SafeRelease(compressor_);
    SafeRelease(decompressor_);
}

int CPellamVM::Release() {
    if (--refCount_ > 0) return refCount_;
    delete this;
    return 0;
}

// ---------------------------------------------------------------- interfaces

bool CPellamVM::KeysMatch() const { return orvanevm::KeysMatch(debugKey_, image_.keyCode); }

bool CPellamVM::IsDebugMode() { return orvanevm::IsDebugMode(debugKey_, image_.keyCode); }

void* CPellamVM::GetInterface(const InterfaceID& id) {
    // The debugger's objects, only for an image whose key matches its debug file.
    if (void* d = debug_->Query(id)) return KeysMatch() ? d : nullptr;
    // The result travels as void*, so it is cast to the exact interface first: with several bases
    // the addresses differ, and callers must cast back to that same interface.
    if (IsEqualInterfaceID(id, IID_VMDebugMode)) return static_cast<IVMDebugMode*>(this);
    if (IsEqualInterfaceID(id, IID_ErrorMsgBox)) return static_cast<IErrorMsgBox*>(&errorMsgBox_);
    if (IsEqualInterfaceID(id, IID_OutputIDE)) return static_cast<IOutputIDE*>(&outputIDE_);
    if (IsEqualInterfaceID(id, IID_VMGameMsg)) return static_cast<IVMGameMsg*>(&gameMsg_);
    if (IsEqualInterfaceID(id, IID_VMGlobal)) return NativeValues(&pages_, &image_).Global();
    if (IsEqualInterfaceID(id, IID_VMPeekLock)) return static_cast<IVMPeekLock*>(&peekLockInterface_);
    if (IsEqualInterfaceID(id, IID_VMSetTraceCallback)) return static_cast<IVMSetTraceCallback*>(&traceSetter_);
    if (IsEqualInterfaceID(id, IID_VMSetTraceWatch)) return static_cast<IVMSetTraceWatch*>(&watchSetter_);
    if (IsEqualInterfaceID(id, IID_VMFuncList)) return static_cast<IVMFuncList*>(&image_.funcList);
    return nullptr;
}

// With testKeys false the debugger's objects are handed out even when the keys do not match, which
// GetInterface refuses. The trace callback setter is the one other interface given here.
void* CPellamVM::RequestDebugInterface(const InterfaceID& id, bool testKeys) {
    if (testKeys && !KeysMatch()) return nullptr;
    if (void* d = debug_->Query(id)) return d;
    if (IsEqualInterfaceID(id, IID_VMSetTraceCallback)) return GetInterface(id);
    return nullptr;
}

// Innermost frame first and the bottom -1 last, the reverse of the order in which RestoreFrames
// takes its lists.
std::vector<int32_t> CPellamVM::LocalPageStackCopy() const {
    std::vector<int32_t> out;
    out.reserve(size_t(localStack_.Count()));
    for (int32_t d = 0; d < localStack_.Count(); ++d) out.push_back(localStack_.FromTop(d));
    return out;
}

void CPellamVM::OutputText(const char* text) {
    if (!IsDebugMode() || !text) return;
    if (!ideWnd_) {
        base::DebugText(text);
        return;
    }
    base::OutputVMText(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ideWnd_->GetWindow())), text);
}

// ---------------------------------------------------------------- errors

void CPellamVM::ShowMachineDialog(const std::string& text, bool continueAllowed, bool* skip, int* result) {
    base::usernotice::CVMErrorDialog dialog;
    dialog.moduleInstance = moduleInstance_;
    dialog.message = text;
    // Taken before the dialog opens; the list is empty unless the debug keys match.
    dialog.callStack = CollectCallStackNames();
    dialog.continueAllowed = continueAllowed;
    *result = dialog.DoModal(mainWindow_);
    *skip = dialog.skip;
}

// vsnprintf cuts a longer text at kMessageLimit - 1 characters and ends it. The answer is false
// whatever the text, which lets callers fail with one return statement.
bool CPellamVM::VReport(const char* format, va_list ap) {
    char buffer[kMessageLimit];
    std::vsnprintf(buffer, sizeof buffer, format, ap);
    return ReportMachineText(buffer);
}

bool CPellamVM::ReportMachineText(std::string_view text) {
    // Once the run is being left, errors neither show a dialog nor change the state.
    if (runState_ == kLeaveRun) return false;
    // One failure inside a nested run would otherwise be followed by the
    // failures of every operation that started it.
    if (!(stopped_ && nestedDepth_ > 0)) {
        bool skip = false;
        int result = 0;
        ShowMachineDialog(std::string(text), false, &skip, &result);
    }
    // stopped_ is what makes the stop final: nested calls turn executing_ back on only while
    // stopped_ is false. Dropping the peek lock and going to the step loop keeps the window
    // answering afterwards.
    executing_ = false;
    stopped_ = true;
    peekLock_ = 0;
    if (runState_ == kFreeRun) runState_ = kStepLoop;
    return false;
}

bool CPellamVM::ReportMachineError(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    bool r = VReport(format, ap);
    va_end(ap);
    return r;
}

bool CPellamVM::ReportInstructionError(const char* tag, const char* format, ...) {
    char body[kMessageLimit];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(body, sizeof body, format, ap);
    va_end(ap);
    std::string text = "【 ";
    text += tag;
    text += " 】命令\n";
    text += body;
    // The body alone may already fill its buffer, so with the tag the text can pass the limit; it
    // is cut to the length VReport would leave.
    if (text.size() >= kMessageLimit) text.resize(kMessageLimit - 1);
    return ReportMachineText(text);
}

// Offset and text must both match, so a different error at the same instruction still shows its
// dialog.
bool CPellamVM::IsErrorIgnored(int32_t offset, std::string_view text) const {
    if (!ignoredOffsets_.count(offset)) return false;
    auto it = ignoredTexts_.find(offset);
    if (it == ignoredTexts_.end()) return false;
    for (const std::string& t : it->second)
        if (t == text) return true;
    return false;
}

void CPellamVM::IgnoreError(int32_t offset, std::string_view text) {
    ignoredOffsets_.insert(offset);
    ignoredTexts_[offset].emplace_back(text);
}

// A dialog result of 0 stops the script. Any other lets it go on, and only then is the skip choice
// remembered, for this offset and this exact text.
CPellamVM::ScriptErrorAnswer CPellamVM::ShowScriptError(const std::string& text) {
    const int32_t offset = CodeOffset();
    if (IsErrorIgnored(offset, text)) return ScriptErrorAnswer::kQuiet;
    bool skip = false;
    int result = 0;
    ShowMachineDialog(text, true, &skip, &result);
    if (result == 0) {
        StopScript();
        return ScriptErrorAnswer::kStopped;
    }
    if (skip) IgnoreError(offset, text);
    return ScriptErrorAnswer::kContinued;
}

bool CPellamVM::ReportLibraryError(const char* text) {
    std::string message(text ? text : "");
    if (message.size() >= kMessageLimit) message.resize(kMessageLimit - 1);
    // A stopped script shows nothing more. Otherwise true means a dialog was shown, even if the
    // answer stopped the script; ReportScriptError instead gives true only when the answer was to
    // continue, so an ignored error is false in both.
    if (!executing_) return false;
    return ShowScriptError(message) != ScriptErrorAnswer::kQuiet;
}

bool CPellamVM::ReportScriptError(const char* format, ...) {
    char buffer[kMessageLimit];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);
    if (!executing_) return false;
    return ShowScriptError(buffer) == ScriptErrorAnswer::kContinued;
}

// The same state change as after a machine error, without a dialog. A run that is being left stays
// so, since only the free run is moved to the step loop.
void CPellamVM::StopScript() {
    executing_ = false;
    stopped_ = true;
    peekLock_ = 0;
    if (runState_ == kFreeRun) runState_ = kStepLoop;
}

// "P@Set" becomes "P::Set". A digit after the @ marks special members: "P@0" becomes "P::P", "P@1"
// becomes "P::~P" and "P@2" becomes "P::!P", and what follows the digit is dropped.
std::string CPellamVM::DecorateFunctionName(std::string_view name) {
    std::string out;
    for (size_t k = 0; k < name.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(name[k]);
        // In Shift-JIS the second byte of a character can be 0x40, the code of '@', so both bytes
        // are copied together and the second is not examined.
        if (IsSjisLead(c) && k + 1 < name.size()) {
            out += name[k];
            out += name[++k];
            continue;
        }
        if (c != '@') {
            out += name[k];
            continue;
        }
        const char next = k + 1 < name.size() ? name[k + 1] : '\0';
        if (next == '0' || next == '1' || next == '2') {
            std::string base = out;
            out += "::";
            if (next == '1') out += '~';
            if (next == '2') out += '!';
            out += base;
            return out;
        }
        out += "::";
    }
    return out;
}

std::vector<std::string> CPellamVM::CollectCallStackNames() const {
    std::vector<std::string> names;
    if (!KeysMatch()) return names;
    // Innermost function first. Entries without a page, an owner or a function in the image are
    // left out, so the list can be shorter than the stack.
    for (int32_t depth = 0; depth < localStack_.Count(); ++depth) {
        const CMemoryFrame* page = pages_.GetPage(localStack_.FromTop(depth));
        if (!page || page->owner < 0) continue;
        const FunctionInfo* fn = image_.GetFunction(page->owner);
        if (!fn) continue;
        names.push_back(DecorateFunctionName(fn->name));
    }
    return names;
}

// ---------------------------------------------------------------- stack

bool CPellamVM::StackError(uint16_t opcode, bool overflow) {
    const OpcodeInfo* info = FindOpcode(opcode);
    const char* name = info ? info->name : "?";
    if (overflow)
        return ReportMachineError("VMスタックが溢れました（%d語）：命令コード【 %s 】", kStackWords, name);
    return ReportMachineError("VMスタックに取り出す値がありません：命令コード【 %s 】", name);
}

bool CPellamVM::PushValue(int32_t v) {
    if (sp_ - stack_ >= kStackWords) return StackError(currentOp_, true);
    *sp_++ = v;
    return true;
}

bool CPellamVM::PopValue(int32_t* v) {
    if (sp_ == stack_) return StackError(currentOp_, false);
    *v = *--sp_;
    return true;
}

// The top of the stack lands in dst[0], so arguments pushed as 10, 20, 30 arrive as 30, 20, 10.
// The count is checked as a whole first, and a failure takes nothing off.
bool CPellamVM::PopValues(int32_t* dst, int32_t n) {
    if (n < 0 || sp_ - stack_ < n) return StackError(currentOp_, false);
    for (int32_t k = 0; k < n; ++k) dst[k] = *--sp_;
    return true;
}

int32_t CPellamVM::ReadOperand() {
    int32_t v;
    std::memcpy(&v, ip_, 4);
    ip_ += 4;
    return v;
}

bool CPellamVM::JumpTo(int32_t offset, const char* instruction) {
    // The unsigned comparison also catches negative offsets: -1 becomes 4294967295 and is past any
    // code length.
    if (static_cast<uint32_t>(offset) >= static_cast<uint32_t>(codeLength_))
        return ReportMachineError("コードの範囲外へのジャンプです（オフセット %d）：命令コード【 %s 】", offset,
                                  instruction);
    ip_ = codeBase_ + offset;
    return true;
}

// ---------------------------------------------------------------- page registers

bool CPellamVM::PushLocalPage(int32_t number) {
    if (!localStack_.Push(number)) return FrameOverflow("PushLocalPage");
    return SelectLocalPage();
}

bool CPellamVM::LocalPageMissing() {
    return ReportMachineError("ローカルページ【 %d 】のフレーム取得に失敗しました", localNumber_);
}

// thisNumber_ and thisPage_ only mirror the top of thisStack_, so this must follow each push or
// pop of it.
void CPellamVM::SelectThisPage() {
    if (thisStack_.Empty()) {
        thisNumber_ = -1;
        thisPage_ = nullptr;
        return;
    }
    thisNumber_ = thisStack_.Top();
    thisPage_ = pages_.GetPage(thisNumber_);
}

void CPellamVM::SelectGlobalPage() {
    pages_.NoteLayoutChange();
    const int32_t g = pages_.GlobalPageNumber();
    globalNumber_ = g >= 0 ? g : -1;
    globalPage_ = globalNumber_ >= 0 ? pages_.GetPage(globalNumber_) : nullptr;
}

bool CPellamVM::RestoreFrames(int32_t offset, std::span<const int32_t> values, std::span<const int32_t> returns,
                              std::span<const int32_t> locals, std::span<const int32_t> kinds,
                              std::span<const int32_t> thisPages) {
    // All the checks come before the first change, so a false answer leaves the machine as it was.
    // Each list runs from the bottom of its stack to the top.
    if (static_cast<uint32_t>(offset) >= static_cast<uint32_t>(codeLength_)) return false;
    if (values.size() > static_cast<size_t>(kStackWords)) return false;
    for (std::span<const int32_t> list : {returns, locals, kinds, thisPages})
        if (list.size() > static_cast<size_t>(FixedStack::kCapacity)) return false;
    ip_ = codeBase_ + offset;
    std::copy(values.begin(), values.end(), stack_);
    sp_ = stack_ + values.size();
    auto fill = [](FixedStack& stack, std::span<const int32_t> list) {
        stack.Clear();
        for (int32_t v : list) stack.Push(v);
    };
    fill(returnStack_, returns);
    fill(localStack_, locals);
    fill(kindStack_, kinds);
    fill(thisStack_, thisPages);
    // The page registers are looked up again from the new stacks, so the pages they name must
    // already be in the page table.
    SelectGlobalPage();
    SelectThisPage();
    localNumber_ = localStack_.Empty() ? -1 : localStack_.Top();
    localPage_ = localNumber_ >= 0 ? pages_.GetPage(localNumber_) : nullptr;
    pages_.NoteLayoutChange();
    return true;
}

// ---------------------------------------------------------------- initialisation

bool CPellamVM::TakeServices() {
    // A missing service does not end the search; the rest are still asked for and one error closes
    // the method. The message pump, window, paths and timer are required, while the shutdown,
    // reset, IDE window and ini services may be null.
    bool ok = true;
    winMsg_ = static_cast<IWinMsg2*>(system_->GetInterface(IID_WinMsg2));
    if (!winMsg_) ok = base::ShowErrorMessage("IWinMsg2インターフェイスの取得に失敗しました");
    window_ = static_cast<IWindow*>(system_->GetInterface(IID_Window));
    if (!window_) ok = false;
    shutdown_ = static_cast<IShutdown*>(system_->GetInterface(IID_Shutdown));
    reset_ = static_cast<IReset*>(system_->GetInterface(IID_Reset));
    ideWnd_ = static_cast<IIDEWnd*>(system_->GetInterface(IID_IDEWnd));
    path_ = static_cast<IOrvanePath*>(system_->GetInterface(IID_OrvanePath));
    if (!path_) ok = base::ShowErrorMessage("IOrvanePathインターフェイスの取得に失敗しました");
    ini_ = static_cast<IOrvaneIni2*>(system_->GetInterface(IID_OrvaneIni2));
    timer_ = static_cast<ITimer*>(system_->GetInterface(IID_Timer));
    if (!timer_) ok = false;
    if (!ok) return ReportMachineError("MainSystemからインターフェイスの取得に失敗しました");
    return true;
}

bool CPellamVM::LoadCode() {
    std::string name = "code.vdb";
    if (auto* ini = static_cast<IOrvaneIni*>(system_->GetInterface(IID_OrvaneIni))) {
        const char* n = ini->GetCodeName();
        name = n ? n : "";
    }
    if (!image_.Load(name)) return base::ShowErrorMessage("VDBファイルの解析に失敗しました");
    if (!ReadDebugHeader(DebugInfoFileName(name), &debugKey_))
        return base::ShowErrorMessage("デバッグファイルの解析に失敗しました");
    if (auto* version = static_cast<IGameVersion*>(system_->GetInterface(IID_GameVersion)))
        version->Set(image_.gameVersion);
    code_.assign(image_.code.begin(), image_.code.end());
    // The tail lies behind codeLength_, so jump and entry checks reject it while operand reads may
    // still run into it. codeBase_ and ip_ point into code_, which must not grow after this.
    code_.insert(code_.end(), kCodeTail, 0xFF);
    routes_ = BuildRoutes(code_.data(), image_.code.size(), code_.size());
    codeBase_ = code_.data();
    codeLength_ = static_cast<int32_t>(image_.code.size());
    codeEnd_ = codeBase_ + codeLength_;
    ip_ = codeBase_;
    // Constructors of global structs run nested in CreateGlobalObjects, and CallMethodNested does
    // not turn executing_ on before it runs, so it has to be on by now.
    executing_ = true;
    BuildPageProgram();
    BuildPlainNatives();
    return true;
}

void CPellamVM::BuildPageProgram() {
    program_ = PageProgram();
    auto vars = [](const std::vector<VariableInfo>& list) {
        std::vector<PageVariable> out;
        out.reserve(list.size());
        for (const VariableInfo& v : list) out.push_back({v.type, v.structType});
        return out;
    };
    valueOnly_.clear();
    plainCalls_.assign(image_.functions.size(), PlainCall{});
    plainTypes_.clear();
    for (const FunctionInfo& f : image_.functions) {
        program_.AddFunction(vars(f.vars));
        bool plain = true;
        for (const VariableInfo& v : f.vars) plain = plain && IsValueType(v.type);
        valueOnly_.push_back(plain);
        for (const VariableInfo& v : f.vars) plainTypes_.push_back(v.type);
    }
    // A second pass, because plainTypes_ may move while it grows and the pointers into it must
    // stay valid. Functions with 2, 0 and 3 variables start at 0, 2 and 2.
    size_t at = 0;
    for (size_t k = 0; k < image_.functions.size(); ++k) {
        const FunctionInfo& f = image_.functions[k];
        PlainCall& c = plainCalls_[k];
        c.entry = f.entry;
        c.types = plainTypes_.data() + at;
        // The short path needs value types only, an argument count that fits the variables, at
        // most 65535 variables and an entry inside the code. If one of these fails, args becomes
        // kNoShortPath.
        const bool plain = valueOnly_[k] && f.argCount >= 0 && static_cast<size_t>(f.argCount) <= f.vars.size() &&
                           f.vars.size() <= 0xFFFF && static_cast<uint32_t>(f.entry) < static_cast<uint32_t>(codeLength_);
        c.vars = plain ? static_cast<uint32_t>(f.vars.size()) : 0;
        c.args = plain ? static_cast<uint32_t>(f.argCount) : kNoShortPath;
        at += f.vars.size();
    }
    pages_.ForgetPlainPages();
    for (const StructInfo& s : image_.structs) program_.AddStruct(s.constructor, s.destructor, vars(s.members));
    program_.SetGlobals(vars(image_.globals));
    for (const GlobalInitInfo& g : image_.initialValues) {
        PageInitialValue v;
        v.slot = g.global;
        v.type = g.type;
        v.intValue = g.intValue;
        v.floatValue = g.floatValue;
        v.text = g.text;
        program_.AddInitialValue(std::move(v));
    }
}

bool CPellamVM::CreateGlobalObjects() {
    if (!pages_.CreateGlobalPage())
        return ReportMachineError("グローバルフレームの作成に失敗：命令コード【 CreateGlobalObjects 】");
    SelectGlobalPage();
    if (!pages_.BuildGlobals(globalNumber_) || !pages_.ApplyInitialValues()) {
        // A constructor that failed has shown its error and stopped the script;
        // the machine then stays, stopped, like after any machine error.
        if (!stopped_) return ReportMachineError("グローバル変数の初期化に失敗：命令コード【 CreateGlobalObjects 】");
    }
    // Constructors of global structs may have grown the page table; the page object stays.
    SelectGlobalPage();
    // The floor of the kind stack: ReturnFrame answers 1 on meeting it and does not pop it.
    if (!kindStack_.Push(kCallBase)) return FrameOverflow("CreateGlobalObjects");
    return true;
}

void CPellamVM::RunGlobalConstructor() {
    int32_t f;
    if (!image_.FindFunctionNumber("0", &f)) return;
    const FunctionInfo* fn = image_.GetFunction(f);
    if (!fn) {
        ReportMachineError("存在しない関数番号【 %d 】を取得しようとしました", f);
        return;
    }
    // Room is checked on all three stacks before the page exists, so the pushes below cannot fail
    // and leave the stacks out of step.
    if (!localStack_.HasRoom() || !kindStack_.HasRoom() || !returnStack_.HasRoom()) {
        FrameOverflow("CreateGlobalConstructor");
        return;
    }
    int32_t number = -1;
    if (!pages_.CreateLocalPage(f, &number)) {
        ReportInstructionError("CreateGlobalConstructor", "関数ページの作成に失敗しました");
        return;
    }
    if (!PushLocalPage(number)) return;
    kindStack_.Push(kCallEntry);
    // On this value RETURN clears executing_, which ends RunNested; Init turns it on again unless
    // an error stopped the script.
    returnStack_.Push(kReturnToCaller);
    if (!CheckedEntry(fn, "CreateGlobalConstructor")) return;
    RunNested();
}

bool CPellamVM::CreateMainFunc() {
    const int32_t f = image_.mainFunction;
    const FunctionInfo* fn = image_.GetFunction(f);
    if (!fn) return ReportMachineError("存在しない関数番号%d：命令コード【 CreateMainFunc 】", f);
    if (fn->argCount > 0) {
        // Words for main's arguments are discarded, not stored, and no more than the stack holds:
        // two arguments over an empty stack discard 0.
        const int32_t n = std::min<int32_t>(fn->argCount, StackDepth());
        sp_ -= n;
    }
    if (!localStack_.HasRoom() || !kindStack_.HasRoom() || !returnStack_.HasRoom())
        return FrameOverflow("CreateMainFunc");
    int32_t number = -1;
    if (!pages_.CreateLocalPage(f, &number))
        return ReportMachineError("関数ページの作成に失敗：命令コード【 CreateMainFunc 】");
    if (!PushLocalPage(number)) return false;
    kindStack_.Push(kCallEntry);
    // A RETURN that pops this value ends the script: it releases the global page and reports the
    // end of main.
    returnStack_.Push(kReturnToMain);
    return CheckedEntry(fn, "CreateMainFunc");
}

bool CPellamVM::Init(IMainSystem* system) {
    system_ = system;
    if (!system_ || !TakeServices()) return false;

    SafeRelease(decompressor_);
    SafeRelease(compressor_);
    decompressor_ = static_cast<IDecompressor*>(lomba::CreateInterface(IID_Decompressor));
    compressor_ = static_cast<ICompressor*>(lomba::CreateInterface(IID_CompressorLevel1));
    saveCompressors_.decompressor = decompressor_;
    saveCompressors_.compressor = compressor_;
    if (!decompressor_ || !compressor_) return base::ShowErrorMessage("メモリ圧縮ライブラリの初期化に失敗しました");

    mainWindow_ = window_->GetHandle();
    if (!LoadCode()) return base::ShowErrorMessage("VMの初期化に失敗しました");
    if (!CreateGlobalObjects()) return false;
    RunGlobalConstructor();
    // A constructor that stopped with an error leaves the script stopped.
    if (!stopped_) executing_ = true;
    if (!CreateMainFunc()) return ReportMachineError("メインフレームの生成に失敗");
    if (base::IsFileExist("Break.Inf") && !base::IsDirectoryExist("Break.Inf")) {
        runFlag_ = false;
        peekLock_ = 0;
    }
    return true;
}

// ---------------------------------------------------------------- running

bool CPellamVM::FrameOverflow(const char* instruction) {
    return ReportMachineError("関数呼び出しの階層が深すぎます（%d段）：命令コード【 %s 】", FixedStack::kCapacity,
                              instruction);
}

bool CPellamVM::EntryInside(const FunctionInfo* fn, const char* instruction) {
    if (static_cast<uint32_t>(fn->entry) >= static_cast<uint32_t>(codeLength_))
        return ReportMachineError("関数【 %s 】の開始位置【 %d 】がコードの範囲外です：命令コード【 %s 】",
                                  fn->name.c_str(), fn->entry, instruction);
    return true;
}

// ip_ moves only after the entry proved to lie inside the code, so on failure CodeOffset() still
// belongs to the caller.
bool CPellamVM::CheckedEntry(const FunctionInfo* fn, const char* instruction) {
    if (!EntryInside(fn, instruction)) return false;
    ip_ = codeBase_ + fn->entry;
    return true;
}

void CPellamVM::RunNested() {
    // The count lets ReportMachineText tell follow-up errors inside a nested run from the first
    // one, and show a dialog only for the first.
    ++nestedDepth_;
    Interpret<kModeNested>();
    --nestedDepth_;
}

bool CPellamVM::Run() {
    // An ended script does not end Run: the error that closes it moves the free run to the step
    // loop, which goes on pumping messages until Peek answers false and sets kLeaveRun.
    for (;;) {
        switch (runState_) {
            case kFreeRun:
                Interpret<kModeFree>();
                // Nothing runs outside the executing state, whatever stopped it.
                if (runState_ == kFreeRun && !executing_) runState_ = kStepLoop;
                break;
            case kStepLoop:
                StepLoop();
                break;
            default:
                executing_ = false;
                runState_ = kLeaveRun;
                return true;
        }
    }
}

bool CPellamVM::WatchAllowsFastRun() {
    // Anything that wants to see or hold single instructions rules the fast run out, and the watch
    // counts only while the callback in watchFor_ is the current one.
    if (!watch_ || watchFor_ != traceSetter_.Current() || trace_ || singleStep_ || !runFlag_) return false;
    watchEvery_ = watch_->GetEveryDepth();
    // At this depth or shallower the step mode traces each instruction. The bottom -1 counts too:
    // with watchEvery_ at 3, four entries, three of them frames, are enough for the fast run.
    if (localStack_.Count() <= watchEvery_) return false;
    watchVersion_ = watch_->GetVersion();
    // Built for this version of the watch and for the code loaded now.
    if (watchVersion_ != watchRoutesVersion_ || watchRoutesOf_ != routes_.data()) BuildWatchRoutes();
    return true;
}

void CPellamVM::BuildWatchRoutes() {
    watchRoutesVersion_ = watchVersion_;
    watchRoutesOf_ = routes_.data();
    int count = 0;
    const uint32_t* offsets = watch_->GetOffsets(&count);
    watchRoutes_.clear();
    if (!offsets || count <= 0) return;
    watchRoutes_ = routes_;
    const uint32_t length = static_cast<uint32_t>(codeLength_);
    for (int i = 0; i < count; ++i) {
        const uint32_t w = offsets[i];
        if (w >= length) continue;
        watchRoutes_[w] = kRouteWatch;
        // A fused form that starts before w and runs over it becomes its plain first instruction.
        for (uint32_t p = w > 64 ? w - 64 : 0; p < w; ++p) {
            // With w at 100, a form at 96 covering 10 bytes would run over the watch and is
            // replaced; one of 4 bytes ends just before it and stays.
            if (uint32_t(FusedFormBytes(watchRoutes_[p])) > w - p) {
                const uint32_t op = uint32_t(code_[p] | code_[p + 1] << 8);
                watchRoutes_[p] = op > 0xFF ? kRouteUndefined : uint16_t(op);
            }
        }
    }
}

void CPellamVM::StepLoop() {
    int turns = 0;
    while (runState_ == kStepLoop) {
        // Paused: the window keeps answering, also under a peek lock, which
        // would otherwise freeze it.
        while (!runFlag_) {
            if (!winMsg_ || !winMsg_->Peek()) {
                runState_ = kLeaveRun;
                return;
            }
            if (!runFlag_) platform::win::WaitMessage(kIdleWaitMs);
        }
        // Messages are pumped on each 32nd turn, unless a peek lock is held. A null winMsg_ or a
        // false Peek leaves the run.
        if (++turns >= 32) {
            turns = 0;
            if (peekLock_ <= 0) {
                if (!winMsg_ || !winMsg_->Peek()) {
                    runState_ = kLeaveRun;
                    return;
                }
            }
            // A stopped script has nothing to do between messages: wait for them
            // instead of turning at full speed.
            if (!executing_) platform::win::WaitMessage(kIdleWaitMs);
        }
        if (executing_ && WatchAllowsFastRun()) {
            // The fast run starts with an instruction traced already and ends
            // before one that is owed its trace (or, at its budget, one that
            // may be): that one is traced here, so none is traced twice in a row.
            watchExit_ = kWatchOwed;
            Interpret<kModeWatch>();
            if (watchExit_ == kWatchBudget) turns = 31;  // pump before going on
            traceSetter_.Current()->OnTrace(CodeOffset());
            continue;
        }
        if (executing_) Interpret<kModeStep>();
        // The offset is that of the next instruction, since ip_ has moved on. Traces go out for a
        // stopped script too and then repeat one offset.
        if (trace_) trace_->OnTrace(CodeOffset());
        traceSetter_.Current()->OnTrace(CodeOffset());
        if (singleStep_) runFlag_ = false;
    }
}

// ---------------------------------------------------------------- calls

bool CPellamVM::StoreArguments(int32_t page, int32_t n, const char* failure) {
    if (n <= 0) return true;
    if (!pages_.CopyArguments(args_, page, n)) return ReportMachineError("%s", failure);
    return true;
}

bool CPellamVM::CallFunction(int32_t f, const char* instruction) { return CallFunction(f, instruction, CodeOffset()); }

bool CPellamVM::CallFunction(int32_t f, const char* instruction, int32_t returnEntry) {
    const FunctionInfo* fn = image_.GetFunction(f);
    if (!fn) return ReportMachineError("存在しない関数番号%d：命令コード【 %s 】", f, instruction);
    const int32_t n = fn->argCount;
    // A negative argument count turns the call into nothing, reported as success.
    if (n < 0) return true;
    if (!EntryInside(fn, instruction)) return false;
    // Checked before the arguments leave the stack; the three pushes further down can then ignore
    // their results.
    if (!localStack_.HasRoom() || !kindStack_.HasRoom() || !returnStack_.HasRoom())
        return FrameOverflow(instruction);
    if (!PopValues(args_, n)) return false;
    int32_t number = -1;
    CMemoryFrame* page = pages_.CreateLocalPage(f, &number);
    if (!page) return ReportMachineError("ローカルページの作成に失敗：命令コード【 %s 】", instruction);
    localStack_.Push(number);
    if (!SelectLocalPage()) return false;
    // args_ starts with the last argument, so the slots are filled backwards: with n = 3, the
    // words 30, 20, 10 go to slots 2, 1, 0. A page with fewer slots than arguments takes the
    // StoreArguments path.
    if (IsValueOnly(f) && static_cast<uint32_t>(n) <= page->SlotCount()) {
        // Plain words only: the argument store would copy them and nothing else.
        for (int32_t k = 0; k < n; ++k) page->Slots()[n - 1 - k] = args_[k];
    } else if (!StoreArguments(number, n, "関数内変数の値設定で失敗：命令コード【 CALLFUNC 】")) {
        return false;
    }
    kindStack_.Push(kCallFunction);
    returnStack_.Push(returnEntry);
    return CheckedEntry(fn, instruction);
}

bool CPellamVM::CallMethod(int32_t f, const char* instruction) {
    const FunctionInfo* fn = image_.GetFunction(f);
    if (!fn) return ReportMachineError("存在しない関数番号%d：命令コード【 CALLFUNC 】", f);
    const int32_t n = fn->argCount;
    if (n < 0) return true;
    if (!EntryInside(fn, instruction)) return false;
    if (!PopValues(args_, n)) return false;
    // The object lies under the arguments, so it comes off after them; -1 stands for null.
    int32_t s;
    if (!PopValue(&s)) return false;
    if (s == -1) return ReportInstructionError("CALLMETHOD", "NULLオブジェクトからメソッドが呼び出されました");
    if (!localStack_.HasRoom() || !kindStack_.HasRoom() || !returnStack_.HasRoom() || !thisStack_.HasRoom())
        return FrameOverflow(instruction);
    kindStack_.Push(kCallMethod);
    thisStack_.Push(s);
    SelectThisPage();
    int32_t number = -1;
    CMemoryFrame* page = pages_.CreateLocalPage(f, &number);
    if (!page) return ReportMachineError("ローカルページの作成に失敗：命令コード【 %s 】", instruction);
    page->thisPage = s;
    localStack_.Push(number);
    if (!SelectLocalPage()) return false;
    if (!StoreArguments(number, n, "関数内変数の値設定で失敗：命令コード【 CALLFUNC 】")) return false;
    returnStack_.Push(CodeOffset());
    return CheckedEntry(fn, instruction);
}

// The caller passes the page of the object, so nothing is popped and no arguments are stored; the
// frame is otherwise built as in CallMethod.
bool CPellamVM::CallMethodNoArgs(int32_t s, int32_t f, const char* instruction) {
    if (s == -1) return ReportInstructionError("CALLMETHOD", "NULLオブジェクトからメソッドが呼び出されました");
    const FunctionInfo* fn = image_.GetFunction(f);
    if (!fn) return ReportMachineError("存在しない関数番号%d：命令コード【 CALLFUNC 】", f);
    if (!EntryInside(fn, instruction)) return false;
    if (!localStack_.HasRoom() || !kindStack_.HasRoom() || !returnStack_.HasRoom() || !thisStack_.HasRoom())
        return FrameOverflow(instruction);
    kindStack_.Push(kCallMethod);
    thisStack_.Push(s);
    SelectThisPage();
    int32_t number = -1;
    CMemoryFrame* page = pages_.CreateLocalPage(f, &number);
    if (!page) return ReportMachineError("ローカルページの作成に失敗：命令コード【 CALLMETHOD 】");
    page->thisPage = s;
    localStack_.Push(number);
    if (!SelectLocalPage()) return false;
    returnStack_.Push(CodeOffset());
    return CheckedEntry(fn, instruction);
}


// Answers 0 when the frame is closed, 1 when there is no frame left to return to, and 2 after a
// reported error. With unwind, the bottom -1 counts as the end and no jump follows.
int CPellamVM::ReturnFrame(bool unwind) {
    if (kindStack_.Empty()) {
        ReportMachineError("状態が枯渇：命令コード【 RETURN 】");
        return 2;
    }
    const int32_t k = kindStack_.Top();
    if (k == kCallBase) return 1;
    // Only kCallMethod gives up its this page here. A nested method's is popped by
    // CallMethodNested, because kCallNested also serves CallCompare, which pushes none.
    if (k == kCallMethod) {
        int32_t dropped;
        thisStack_.Pop(&dropped);
        SelectThisPage();
    }
    int32_t dropped, b;
    kindStack_.Pop(&dropped);
    if (!localStack_.Pop(&b)) {
        ReportMachineError("関数呼び出しよりリターンの数が多い：命令コード【 RETURN 】");
        return 2;
    }
    if (!localStack_.Empty() && localStack_.Top() != -1 && !pages_.GetPage(localStack_.Top())) {
        ReportMachineError("関数呼び出しよりリターンの数が多い：命令コード【 RETURN 】");
        return 2;
    }
    SelectLocalPage();
    CMemoryFrame* page = pages_.GetPage(b);
    if (page && page->kind == kLocalPage && page->refCount == 1 && CMemoryFrameManager::HoldsOnlyPlainWords(*page)) {
        // Nothing to release inside and nobody else holding it: the release
        // would come down to freeing the page.
        page->refCount = 0;
        pages_.FreePage(b);
    } else {
        if (!pages_.ReleaseMembers(b)) {
            ReportInstructionError("RETURN", "関数ページの要素解放に失敗しました");
            return 2;
        }
        if (!pages_.ReleasePage(b)) {
            ReportMachineError("ローカルページの削除に失敗：命令コード【 RETURN 】");
            return 2;
        }
        // Destructors run by the release may have created pages; the registers follow the table.
        SelectLocalPage();
        SelectThisPage();
    }
    if (localStack_.Empty()) {
        ReportMachineError("ローカルページの取得に失敗：命令コード【 RETURN 】");
        return 2;
    }
    if (localStack_.Top() < 0 && unwind) return 1;
    // Nested calls push no return offset, so this has to leave before returnStack_ is popped.
    // Clearing executing_ ends the inner run only; the nested caller sets it again.
    if (k == kCallNested) {
        executing_ = false;
        return 0;
    }
    int32_t r;
    if (!returnStack_.Pop(&r)) {
        ReportMachineError("命令コード【 RETURN 】でIP_Popを実行できません");
        return 2;
    }
    if (r == kReturnToCaller) {
        executing_ = false;
    } else if (r == kReturnToMain) {
        // One word is dropped if present, and the global page is released before the report, which
        // therefore counts what is left over: a main that leaves 3 words is reported with 2.
        if (sp_ > stack_) --sp_;
        pages_.ReleaseGlobalPage();
        SelectGlobalPage();
        // The normal end also goes through the error path, which is what turns executing_ off and
        // sets stopped_.
        ReportMachineError("main関数の処理が終わりました。\nVMスタック残り = %d\n実在ページ数 = %d", StackDepth(),
                           pages_.CountLivePages());
    } else if (!JumpTo(r, "RETURN")) {
        return 2;
    }
    return 0;
}

bool CPellamVM::CallMethodNested(int32_t s, int32_t f) {
    const FunctionInfo* fn = image_.GetFunction(f);
    if (!fn || stopped_) return false;
    if (!EntryInside(fn, "CALLMETHOD")) return false;
    if (!localStack_.HasRoom() || !kindStack_.HasRoom() || !thisStack_.HasRoom()) return FrameOverflow("CALLMETHOD");
    // The nested run overwrites both: ip_ is where the outer code goes on, and currentOp_ names
    // the outer instruction in stack errors.
    const uint8_t* saved = ip_;
    const uint16_t savedOp = currentOp_;
    ip_ = codeBase_ + fn->entry;
    kindStack_.Push(kCallNested);
    thisStack_.Push(s);
    SelectThisPage();
    int32_t number = -1;
    CMemoryFrame* page = pages_.CreateLocalPage(f, &number);
    if (!page) {
        // The stacks are left as they were found.
        ip_ = saved;
        int32_t dropped;
        kindStack_.Pop(&dropped);
        thisStack_.Pop(&dropped);
        SelectThisPage();
        return false;
    }
    page->thisPage = s;
    localStack_.Push(number);
    if (!SelectLocalPage()) return false;
    RunNested();
    ip_ = saved;
    currentOp_ = savedOp;
    int32_t dropped;
    thisStack_.Pop(&dropped);
    SelectThisPage();
    if (stopped_) return false;
    // The inner RETURN turned this off to end the nested run, and the outer instruction needs it
    // back; after an error it stays off.
    executing_ = true;
    return true;
}

bool CPellamVM::CallCompare(int32_t f, int32_t x, int32_t y, int32_t* result) {
    const FunctionInfo* fn = image_.GetFunction(f);
    if (!fn || stopped_) return false;
    if (!EntryInside(fn, "A_SORT")) return false;
    if (!localStack_.HasRoom() || !kindStack_.HasRoom()) return FrameOverflow("A_SORT");
    const uint8_t* saved = ip_;
    const uint16_t savedOp = currentOp_;
    // Kept to check for the result afterwards: at depth 4 the function must leave at least 5
    // words, and the top one is taken. *result is written only then.
    const int32_t depth = StackDepth();
    ip_ = codeBase_ + fn->entry;
    kindStack_.Push(kCallNested);
    int32_t number = -1;
    if (!pages_.CreateLocalPage(f, &number)) {
        ip_ = saved;
        int32_t dropped;
        kindStack_.Pop(&dropped);
        return false;
    }
    int32_t words[2] = {y, x};  // the last argument first
    if (!pages_.CopyArguments(words, number, 2)) {
        ip_ = saved;
        return ReportMachineError("関数内変数の値設定で失敗：命令コード【 %s 】", "A_SORT");
    }
    localStack_.Push(number);
    if (!SelectLocalPage()) return false;
    RunNested();
    ip_ = saved;
    currentOp_ = savedOp;
    if (stopped_) return false;
    executing_ = true;
    if (StackDepth() <= depth) return StackError(OP_RETURN, false);
    *result = *--sp_;
    return true;
}

bool CPellamVM::CallCompareStrings(int32_t f, std::string_view x, std::string_view y, int32_t* result) {
    // Scripts see strings as page numbers, so both texts become temporary pages first and go to
    // CallCompare as its two arguments.
    const int32_t a = pages_.CreateTemporaryString(x);
    const int32_t b = pages_.CreateTemporaryString(y);
    if (a < 0 || b < 0) return false;
    return CallCompare(f, a, b, result);
}

}  // namespace orvanevm
