#pragma once
// The script machine: owns the program image, the pages, the value stack and
// the frame stacks, takes the main system's services, and runs the bytecode.
//
// Instruction families that live elsewhere (strings, structs and arrays,
// native calls, system calls, ...) plug in through SetInstructionHandler and
// work on the machine through the public operations below. A handler runs
// with the instruction pointer just past the opcode: it reads its operands
// with ReadOperand, pops and pushes through PopValue/PushValue and reports
// failures with ReportMachineError/ReportInstructionError, after which it
// returns at once.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "include/component.h"
#include "include/compress.h"
#include "vm/image/debuginfo.h"
#include "include/ivm.h"
#include "include/ivmlibrary.h"
#include "vm/savestore/save_store.h"
#include "vm/image/opcodes.h"
#include "vm/pages/page_manager.h"
#include "vm/pages/page_program.h"
#include "vm/image/vdbfile.h"
#include "vm/native/native_values.h"
#include "include/vm_services.h"

class IWinMsg2;
class IWindow;
class IShutdown;
class IReset;
class IIDEWnd;
class IOrvanePath;
class IOrvaneIni2;
class ITimer;

namespace orvanevm {

class CPellamVM;
class DebugInterfaces;

// One instruction of a family built outside the interpreter.
using InstructionHandler = void (*)(CPellamVM& vm, uint16_t opcode);

// Called in the step loop with the offset of the next instruction.
using IVMTraceCallbackSeam = IVMTraceCallback;

// A stack of 256 signed words; overflow and underflow are refused.
class FixedStack {
public:
    static constexpr int32_t kCapacity = 256;
    bool Push(int32_t v) {
        if (count_ >= kCapacity) return false;
        data_[count_++] = v;
        return true;
    }
    bool Pop(int32_t* v) {
        if (count_ <= 0) return false;
        *v = data_[--count_];
        return true;
    }
    bool Empty() const { return count_ == 0; }
    int32_t Count() const { return count_; }
    bool HasRoom(int32_t n = 1) const { return kCapacity - count_ >= n; }
    int32_t Top() const { return data_[count_ - 1]; }  // callers test Empty first
    // Entry at a depth counted from the top (0 = top), -1 outside.
    int32_t FromTop(int32_t depth) const {
        return depth >= 0 && depth < count_ ? data_[count_ - 1 - depth] : -1;
    }
    void Clear() { count_ = 0; }
    // The dispatcher's forms, for callers that have tested Count and HasRoom.
    void PushUnchecked(int32_t v) { data_[count_++] = v; }
    void DropUnchecked() { --count_; }
    int32_t AtUnchecked(int32_t depth) const { return data_[count_ - 1 - depth]; }

private:
    int32_t data_[kCapacity] = {};
    int32_t count_ = 0;
};

enum CallKind : int32_t {
    kCallEntry = 0,
    kCallFunction = 1,
    kCallMethod = 2,
    kCallBase = 4,
    kCallNested = 5,
};

inline constexpr int32_t kReturnToMain = -1;    // leaving the main function ends the script
inline constexpr int32_t kReturnToCaller = -2;  // a frame the machine runs to completion

enum RunState : int32_t { kFreeRun = 0, kStepLoop = 1, kLeaveRun = 2 };

class CPellamVM final : public IVM, public IVMDebugMode, public IPageRunner {
public:
    static constexpr int32_t kStackWords = 16384;
    static constexpr size_t kMessageLimit = 16384;

    CPellamVM();
    ~CPellamVM();
    CPellamVM(const CPellamVM&) = delete;
    CPellamVM& operator=(const CPellamVM&) = delete;

    // ---- IVM
    int AddRef() override { return ++refCount_; }
    int Release() override;
    bool Init(IMainSystem* system) override;
    bool Run() override;
    void* GetInterface(const InterfaceID& id) override;
    int Reserved() override { return 0; }
    // ---- IVMDebugMode
    bool IsDebugMode() override;
    // ---- IPageRunner: constructors and destructors
    bool RunMethod(int32_t structPage, int32_t function) override { return CallMethodNested(structPage, function); }

    void SetModuleInstance(void* instance) { moduleInstance_ = instance; }

    // ---- error reports (all answer false unless said otherwise)
    bool ReportMachineError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool ReportInstructionError(const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool ReportMachineText(std::string_view text);
    // The library's text as it stands; true when the script goes on or was stopped by the dialog.
    bool ReportLibraryError(const char* text);
    bool ReportScriptError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool IsErrorIgnored(int32_t offset, std::string_view text) const;
    // The skip-from-now-on choice of the error dialog: this text at this offset stays quiet.
    void IgnoreError(int32_t offset, std::string_view text);
    // The one path of a script error that may be continued: quiet when the
    // user chose to skip this text at this offset, else the error dialog with
    // continue allowed; stop ends the script, skip keeps the text quiet here.
    enum class ScriptErrorAnswer { kQuiet, kStopped, kContinued };
    ScriptErrorAnswer ShowScriptError(const std::string& text);
    void StopScript();
    // The machine's text output (debug mode only), never used as a format.
    void OutputText(const char* text);

    // ---- instruction stream
    int32_t ReadOperand();
    int32_t CodeOffset() const { return static_cast<int32_t>(ip_ - codeBase_); }
    int32_t CodeLength() const { return codeLength_; }
    // Moves the instruction pointer; a target outside the code is a machine
    // error naming `instruction`.
    bool JumpTo(int32_t offset, const char* instruction);

    // ---- value stack (overflow and underflow are machine errors naming the instruction)
    bool PushValue(int32_t v);
    bool PopValue(int32_t* v);
    // Pops n words: the topmost goes to dst[0].
    bool PopValues(int32_t* dst, int32_t n);
    int32_t StackDepth() const { return static_cast<int32_t>(sp_ - stack_); }
    const int32_t* StackBase() const { return stack_; }

    // ---- frames and calls
    // The frame of a call of function f with its arguments already popped
    // (args[0] is the last argument); false after reporting.
    bool CallFunction(int32_t f, const char* instruction);
    // The same call with the given return entry in place of the current offset.
    bool CallFunction(int32_t f, const char* instruction, int32_t returnEntry);
    bool CallMethod(int32_t f, const char* instruction);
    bool CallMethodNoArgs(int32_t structPage, int32_t f, const char* instruction);
    // 0 a frame was left, 1 nothing to leave, 2 after a machine error.
    int ReturnFrame(bool unwind);
    // Runs method f on struct page s to completion; false when it could not
    // be made or the script stopped inside it.
    bool CallMethodNested(int32_t structPage, int32_t function);
    // Runs f(x, y) to completion and gives its result word.
    bool CallCompare(int32_t function, int32_t x, int32_t y, int32_t* result);
    // The same for strings: the two texts are passed as new temporary pages.
    bool CallCompareStrings(int32_t function, std::string_view x, std::string_view y, int32_t* result);
    bool PushLocalPage(int32_t number);
    bool SelectLocalPage() {
        pages_.NoteLayoutChange();
        if (localStack_.Empty() || localStack_.Top() == -1) {
            localNumber_ = localStack_.Empty() ? -1 : localStack_.Top();
            localPage_ = nullptr;
            return true;
        }
        localNumber_ = localStack_.Top();
        localPage_ = pages_.GetPage(localNumber_);
        return localPage_ ? true : LocalPageMissing();
    }
    void SelectThisPage();
    void SelectGlobalPage();
    int32_t CallDepth() const { return localStack_.Count(); }
    int32_t CallStackPage(int32_t depth) const { return localStack_.FromTop(depth); }
    const FixedStack& LocalPageStack() const { return localStack_; }
    const FixedStack& CallKindStack() const { return kindStack_; }
    const FixedStack& ReturnStack() const { return returnStack_; }
    const FixedStack& ThisPageStack() const { return thisStack_; }
    // Puts back a recorded state (resume loads), every list bottom first; the
    // pages must already be in place. False, with nothing changed, when the
    // offset lies outside the code or a list does not fit its stack.
    bool RestoreFrames(int32_t offset, std::span<const int32_t> values, std::span<const int32_t> returns,
                       std::span<const int32_t> locals, std::span<const int32_t> kinds,
                       std::span<const int32_t> thisPages);

    // ---- page registers
    int32_t LocalPageNumber() const { return localNumber_; }
    int32_t ThisPageNumber() const { return thisNumber_; }
    int32_t GlobalPageNumber() const { return globalNumber_; }
    CMemoryFrame* LocalPage() const { return localPage_; }
    CMemoryFrame* ThisPage() const { return thisPage_; }
    CMemoryFrame* GlobalPage() const { return globalPage_; }

    // ---- parts
    CMemoryFrameManager& Pages() { return pages_; }
    const CVdbFile& Image() const { return image_; }
    const PageProgram& Program() const { return program_; }
    IMainSystem* MainSystem() const { return system_; }
    IWinMsg2* WinMsg() const { return winMsg_; }
    IShutdown* Shutdown() const { return shutdown_; }
    IReset* ResetService() const { return reset_; }
    IIDEWnd* IdeWnd() const { return ideWnd_; }
    IOrvanePath* Path() const { return path_; }
    IOrvaneIni2* Ini() const { return ini_; }
    ITimer* Timer() const { return timer_; }
    ICompressor* Compressor() const { return compressor_; }
    const SaveCompressors& Compressors() const { return saveCompressors_; }
    SaveFolder& SaveStore() { return saveFolder_; }
    IDecompressor* Decompressor() const { return decompressor_; }
    void* MainWindowHandle() const { return mainWindow_; }

    // ---- run state
    bool IsExecuting() const { return executing_; }
    int32_t GetRunState() const { return runState_; }
    // Above 0 while a constructor, destructor or comparison runs to completion.
    int32_t NestedDepth() const { return nestedDepth_; }
    void SetRunState(int32_t s) { runState_ = s; }
    bool RunFlag() const { return runFlag_; }
    void SetRunFlag(bool on) { runFlag_ = on; }
    void SetSingleStep(bool on) { singleStep_ = on; }
    int32_t& PeekLock() { return peekLock_; }
    void SetTraceCallback(IVMTraceCallbackSeam* cb) { trace_ = cb; }
    // A freely running machine moves to its step loop; otherwise nothing.
    void EnterStepLoop() {
        if (runState_ == kFreeRun) runState_ = kStepLoop;
    }
    // Replaces the whole frame state: the call-stack unwinding of a scenario jump.
    void ResetReturnStack(int32_t entry) {
        pages_.NoteLayoutChange();
        returnStack_.Clear();
        returnStack_.Push(entry);
    }
    // Frames pushed out of line count as layout changes (each push site also
    // makes or selects a page), so that a native call that made none leaves
    // the dispatcher's frame room as it was.
    bool PushCallKind(int32_t kind) {
        pages_.NoteLayoutChange();
        return kindStack_.Push(kind);
    }
    bool PushReturnOffset(int32_t offset) {
        pages_.NoteLayoutChange();
        return returnStack_.Push(offset);
    }
    bool HasFrameRoom() const { return localStack_.HasRoom() && kindStack_.HasRoom() && returnStack_.HasRoom(); }
    // Continues at a function's entry; false after a machine error.
    bool EnterFunction(const FunctionInfo* fn, const char* instruction) { return CheckedEntry(fn, instruction); }
    // Copies the local-page stack from the top (entry 0 = current function).
    std::vector<int32_t> LocalPageStackCopy() const;
    // The debugger's objects (pause, resume, step, pages, names) or the trace
    // callback installer; null for any other id, and when testKeys is set and
    // the image's key does not match the debug-information file's.
    void* RequestDebugInterface(const InterfaceID& id, bool testKeys);
    DebugInterfaces& Debug() { return *debug_; }
    bool KeysMatch() const;

    std::vector<std::string> CollectCallStackNames() const;
    static std::string DecorateFunctionName(std::string_view name);

    // Installs the handler of an opcode that the interpreter does not build
    // itself (null restores the "not built yet" error). Process-wide.
    static void SetInstructionHandler(uint16_t opcode, InstructionHandler handler);
    static InstructionHandler GetInstructionHandler(uint16_t opcode);

private:
    // kModeWatch: the free loop under a trace watch, run from the step loop.
    enum Mode { kModeFree, kModeNested, kModeStep, kModeWatch };
    enum WatchExit { kWatchOwed, kWatchOffset, kWatchBudget };
    // Runs the fast loop while the trace watch lets it; answers why it stopped.
    bool WatchAllowsFastRun();
    void BuildWatchRoutes();
    template <int kMode>
    void Interpret();
    void RunNested();
    void StepLoop();
    void ShowMachineDialog(const std::string& text, bool continueAllowed, bool* skip, int* result);
    bool VReport(const char* format, va_list ap);

    bool TakeServices();
    bool LoadCode();
    void BuildPageProgram();
    bool LocalPageMissing();
    bool IsValueOnly(int32_t f) const { return static_cast<uint32_t>(f) < valueOnly_.size() && valueOnly_[f]; }
    bool CreateGlobalObjects();
    void RunGlobalConstructor();
    bool CreateMainFunc();
    bool StackError(uint16_t opcode, bool overflow);
    bool FrameOverflow(const char* instruction);
    bool EntryInside(const FunctionInfo* fn, const char* instruction);
    bool CheckedEntry(const FunctionInfo* fn, const char* instruction);
    bool StoreArguments(int32_t page, int32_t n, const char* failure);

    // Out-of-line instructions of the interpreter.
    void OpCallFunc(int32_t f);
    void OpCallFunc2();
    void OpCallMethod(int32_t f);
    void OpSwitch(int32_t n);
    void OpStrSwitch(int32_t n);
    void OpCallMessage(int32_t n);
    void OpFtAssigns();
    void OpFuncMark(uint16_t opcode, int32_t n);
    void OpHandler(uint16_t opcode);

    int32_t refCount_ = 1;
    void* mainWindow_ = nullptr;
    void* moduleInstance_ = nullptr;

    class ErrorMsgBox : public IErrorMsgBox {
    public:
        explicit ErrorMsgBox(CPellamVM* vm) : vm_(vm) {}
        void Show(const char* text) override { vm_->ReportLibraryError(text); }
    private:
        CPellamVM* vm_;
    } errorMsgBox_{this};
    class OutputIDE : public IOutputIDE {
    public:
        explicit OutputIDE(CPellamVM* vm) : vm_(vm) {}
        void Output(const char* text) override { vm_->OutputText(text); }
    private:
        CPellamVM* vm_;
    } outputIDE_{this};

    IWinMsg2* winMsg_ = nullptr;
    IWindow* window_ = nullptr;
    IMainSystem* system_ = nullptr;
    IShutdown* shutdown_ = nullptr;
    IReset* reset_ = nullptr;
    IIDEWnd* ideWnd_ = nullptr;
    IOrvanePath* path_ = nullptr;
    IOrvaneIni2* ini_ = nullptr;
    ITimer* timer_ = nullptr;
    IDecompressor* decompressor_ = nullptr;
    ICompressor* compressor_ = nullptr;
    SaveCompressors saveCompressors_;
    SaveFolder saveFolder_{&saveCompressors_};
    DebugInterfaces* debug_ = nullptr;

    CVdbFile image_;
    PageProgram program_;
    CMemoryFrameManager pages_;
    IVMTraceCallbackSeam* trace_ = nullptr;
    int32_t peekLock_ = 0;
    // The library interfaces.
    CVMGameMsg gameMsg_{&image_};
    CVMPeekLock peekLockInterface_{&peekLock_};
    class TraceHost : public ITraceHost {
    public:
        explicit TraceHost(CPellamVM* vm) : vm_(vm) {}
        bool IsDebugMode() override { return vm_->IsDebugMode(); }
        void EnterStepLoop() override {
            if (vm_->runState_ == kFreeRun) vm_->runState_ = kStepLoop;
        }
    private:
        CPellamVM* vm_;
    } traceHost_{this};
    CVMSetTraceCallBack traceSetter_{&traceHost_};
    class TraceWatchSetter final : public IVMSetTraceWatch {
    public:
        explicit TraceWatchSetter(CPellamVM* vm) : vm_(vm) {}
        void SetTraceWatch(IVMTraceCallback* callback, IVMTraceWatch* watch) override {
            vm_->watchFor_ = watch ? callback : nullptr;
            vm_->watch_ = watch;
            vm_->watchRoutesVersion_ = ~uint64_t(0);
        }
    private:
        CPellamVM* vm_;
    } watchSetter_{this};
    // The trace callback's watch: while the callback it belongs to is set and
    // the call depth is above its every-instruction depth, the step loop runs
    // the fast loop, which leaves at the watched offsets (their route is
    // kRouteWatch in watchRoutes_, and no fused form spans one), when a return
    // brings the depth down to that depth, after out-of-line work that changed
    // the run, and after a budget of dispatches, so that the step loop pumps.
    IVMTraceWatch* watch_ = nullptr;
    IVMTraceCallback* watchFor_ = nullptr;
    uint64_t watchRoutesVersion_ = ~uint64_t(0);  // the watch version the routes were built for
    const uint16_t* watchRoutesOf_ = nullptr;     // and the image routes they were built from
    uint32_t watchVersion_ = 0;
    int32_t watchEvery_ = 0;
    int32_t watchExit_ = kWatchOwed;
    std::vector<uint16_t> watchRoutes_;  // empty: no watched offset, routes_ serves
    DebugKeyRecord debugKey_;

    // The code with a tail of undefined opcodes, so that an instruction at
    // the end can never read past the block.
    std::vector<uint8_t> code_;
    std::vector<uint16_t> routes_;  // the dispatcher's route for each byte of code_
    const uint8_t* ip_ = nullptr;
    const uint8_t* codeBase_ = nullptr;
    const uint8_t* codeEnd_ = nullptr;
    int32_t codeLength_ = 0;

    bool executing_ = false;
    int32_t runState_ = kFreeRun;
    bool runFlag_ = true;
    bool singleStep_ = false;
    // Set by the first machine error or stop: nested runs then never resume
    // the script, and later errors of the same cascade stay quiet.
    bool stopped_ = false;
    int32_t nestedDepth_ = 0;
    uint16_t currentOp_ = 0;

    int32_t* stack_ = nullptr;
    int32_t* sp_ = nullptr;
    int32_t* args_ = nullptr;  // scratch for popped arguments, as large as the stack

    FixedStack returnStack_;
    FixedStack localStack_;
    FixedStack kindStack_;
    FixedStack thisStack_;

    CMemoryFrame* localPage_ = nullptr;
    CMemoryFrame* thisPage_ = nullptr;
    CMemoryFrame* globalPage_ = nullptr;
    int32_t localNumber_ = -1;
    int32_t thisNumber_ = -1;
    int32_t globalNumber_ = -1;

    // The dispatcher's frames: the calls of plain words it made since the
    // last out-of-line work, above the frame stacks, bottom first. Their
    // count lives in the run; before anything else runs (out-of-line work,
    // native calls, leaving the run) they go onto the frame stacks as the
    // general path would have pushed them, so that no one else ever sees
    // one. Each is the caller's page and number and the return entry; the
    // frame's own number and page are the page registers, or the caller's
    // of the frame above. Nothing but slot values changes while one is
    // pending: its page is a fresh plain local page held once.
    // A record above the pending ones may hold the page of the frame
    // returned from its depth last, freed lazily (see Interpret).
    struct PendingFrame {
        CMemoryFrame* callerPage;
        int32_t caller;
        int32_t returnEntry;
        CMemoryFrame* heldPage;
        int32_t heldNumber;
    };
    PendingFrame pendingFrames_[FixedStack::kCapacity];
    // Frees the held pages of records from up to to (highest first) into the page manager.
    void SettleHeldPages(uint32_t from, uint32_t to);
    // The same for the records from n up to heldTop, then pushes the first n
    // pending frames (kind kCallFunction) on the frame stacks.
    void SettleFrames(uint32_t n, uint32_t heldTop);
    // The page table as the dispatcher writes it: only its lazy frees and
    // the takes back of their pages, which leave the manager's state alone.
    static CMemoryFrame** MutableTable(CMemoryFrame* const* table) { return const_cast<CMemoryFrame**>(table); }
    // How many frames the frame stacks have room for, each of the three.
    uint32_t FrameRoom() const {
        const int32_t top = std::max({localStack_.Count(), kindStack_.Count(), returnStack_.Count()});
        return static_cast<uint32_t>(FixedStack::kCapacity - top);
    }
    // Per function: every variable a plain word (no pages to own or release).
    std::vector<uint8_t> valueOnly_;
    // Per function, for the dispatcher's short call path: set only for a
    // function of plain words whose arguments fit its variables and whose
    // entry lies inside the code.
    struct PlainCall {
        const int32_t* types = nullptr;  // into plainTypes_
        int32_t entry = -1;
        uint32_t args = kNoShortPath;    // kNoShortPath: the general path only
        uint32_t vars = 0;
    };
    static constexpr uint32_t kNoShortPath = 0xFFFFFFFFu;  // more words than the stack ever holds
    std::vector<PlainCall> plainCalls_;
    // The native-call handler the machine installed; while it is the one in
    // place, calls with plain words in and out go through the dispatcher.
    InstructionHandler nativeCallHandler_ = nullptr;
    // The declared native functions of plain words in and out, found once at
    // load (the image's bindings never change after it): by library, a run of
    // entries, each with its thunk (null for any other function or an unbound one).
    struct PlainNativeLibrary {
        uint32_t first = 0;
        uint32_t count = 0;
    };
    struct PlainNative {
        NativeThunk thunk = nullptr;
        uint32_t params = 0;
        int32_t returnType = 0;
    };
    std::vector<PlainNativeLibrary> plainNativeLibraries_;
    std::vector<PlainNative> plainNatives_;
    // The plain entries the native-call instructions found last, by the
    // offset of their operands (a few per slot, direct-mapped), so that a
    // call site in a loop finds its entry with one comparison. Only entries
    // with a thunk are kept; emptied with the entries they point into.
    struct NativeSite {
        uint32_t offset = ~0u;
        uint32_t params = 0;
        NativeThunk thunk = nullptr;
        int32_t returnType = 0;
    };
    static constexpr uint32_t kNativeSites = 64;
    NativeSite nativeSites_[kNativeSites];
    // Fills the site's slot for the call at offset `at` from the library
    // lookup; false when the call is not one of plain words with a thunk.
    [[gnu::noinline]] bool FindNativeSite(NativeSite* site, uint32_t at, const uint8_t* operands);
    void BuildPlainNatives();
    std::vector<int32_t> plainTypes_;
    std::set<int32_t> ignoredOffsets_;
    std::map<int32_t, std::vector<std::string>> ignoredTexts_;
};

// Replaces the program-wide machine with a new one; false when it cannot be made.
// The main system's form of the same is MakePellamVM (vm_factory.h).
bool CreatePellamVM(void* moduleInstance);
// The machine made last, while it lives (no reference).
CPellamVM* GetPellamVM();

}  // namespace orvanevm
