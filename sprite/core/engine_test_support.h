/*
 * Stands in for the shell around the sprite engine. The engine asks FakeEngineSystem for its
 * services by identifier; the system answers with itself, with one of its small member objects, or
 * with the FakeMachine, which hands out its own interfaces in the same way. Tests set the public
 * fields to choose the answers before or between engine calls, and read the recorded requests,
 * callbacks, dialogs and counts afterwards. The fakes belong to the test and are not deleted
 * through Release, so a FakeEngineSystem has to outlive the engine's use of it.
 */
#pragma once
// A main system and a script machine for the sprite engine's tests: every
// service the engine asks for, each one removable, with records of what the
// engine did with them.
#include <set>
#include <string>
#include <vector>

#include "include/component.h"
#include "include/ivm.h"
#include "include/ivmdebug.h"
#include "include/ivmlibrary.h"
#include "include/main_window_services.h"
#include "include/shell_services.h"
#include "include/sprite_engine.h"
#include "include/vm_services.h"
#include "include/window_services.h"
#include "sprite/sprite_test_support.h"

namespace dravel::testing {

// Gives interface identifiers the ordering that std::set needs to hold them.
struct IdKey {
    bool operator()(const InterfaceID& a, const InterfaceID& b) const { return InterfaceIDLess(a, b); }
};

// The script machine behind IID_VM. It answers the debug calls from a call stack that the test
// writes into stackPages, and most other queries with fixed empty values.
class FakeMachine final : public IVM, public IErrorMsgBox, public IVMGameMsg, public IVMDebugPage3,
                          public IVMDebugVdbFile, public IVMDebug {
public:
    // An identifier put in here is answered with null although the machine implements the
    // interface, which lets a test take away a single service.
    std::set<InterfaceID, IdKey> missing;
    std::vector<std::string> dialogs;  // texts of the error dialog
    std::vector<int> stackPages;       // page of each call level
    // Answered by GetCallDepth and not tied to the size of stackPages, so a test that needs the
    // two to agree must set both.
    int realDepth = 0;

    // Fixed answers: the machine is a plain member of the main system, so its lifetime does not
    // follow a count.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    bool Init(IMainSystem*) override { return true; }
    bool Run() override { return true; }
    int Reserved() override { return 0; }
    void* GetInterface(const InterfaceID& id) override {
        if (missing.count(id)) return nullptr;
        // The result travels as void*, so each branch must cast to the exact interface asked for.
        // With several bases these sit at different addresses, and returning plain this would give
        // the caller the wrong one.
        if (id == IID_ErrorMsgBox) return static_cast<IErrorMsgBox*>(this);
        if (id == IID_VMGameMsg) return static_cast<IVMGameMsg*>(this);
        if (id == IID_VMDebugPage) return static_cast<IVMDebugPage*>(this);
        if (id == IID_VMDebugVdbFile) return static_cast<IVMDebugVdbFile*>(this);
        if (id == IID_VMDebug) return static_cast<IVMDebug*>(this);
        return nullptr;
    }
    void Show(const char* text) override { dialogs.push_back(text); }
    int GetNumof() override { return 0; }
    const char* Get(int) override { return nullptr; }
    // Debug pages: page p of function p - 100; level i holds stackPages[i].
    int GetNumofPage() override { return 0; }
    IMemory* GetPage(int) override { return nullptr; }
    int GetCurrentLocalPage() override { return 0; }
    int GetCurrentPage() override { return 0; }
    int GetCurrentStructPage() override { return 0; }
    int GetPageKind(int) override { return 1; }
    // Page 105 belongs to function 5, which GetFunctionName calls "f5". Pages below 100 belong to
    // no function and give -1.
    int GetPageFunction(int page) override { return page >= 100 ? page - 100 : -1; }
    int GetPageStructType(int) override { return -1; }
    int GetGlobalPage() override { return 0; }
    int GetArrayRank(int) override { return 0; }
    int GetPageType(int) override { return 0; }
    int GetCallDepth() override { return realDepth; }
    int GetCallStack(int level) override {
        // Counted before the range check, so requests for levels outside the stack are in
        // stackCalls too.
        ++stackCalls;
        // With stackPages {103, 101}, level 0 gives page 103 and so function 3, level 1 gives
        // function 1, and level 2 gives -1.
        return level >= 0 && level < int(stackPages.size()) ? stackPages[size_t(level)] : -1;
    }
    int GetArrayStructType(int) override { return -1; }
    int GetPageRefCount(int) override { return 0; }
    int GetPageAttribute(int) override { return -1; }
    const char* GetFunctionName(int f) override {
        names.push_back("f" + std::to_string(f));
        return names.back().c_str();
    }
    const char* GetStructName(int) override { return nullptr; }
    int GetNumofLocalVariable(int) override { return 0; }
    int GetLocalVariableType(int, int) override { return -1; }
    const char* GetLocalVariableName(int, int) override { return nullptr; }
    int GetNumofGlobal() override { return 0; }
    int GetGlobalType(int) override { return -1; }
    const char* GetGlobalName(int) override { return nullptr; }
    int GetNumofStructMember(int) override { return 0; }
    int GetStructMemberType(int, int) override { return -1; }
    const char* GetStructMemberName(int, int) override { return nullptr; }
    int GetIP() override { return 0; }
    void Pause() override {}
    void Resume() override {}
    void Step() override {}
    long stackCalls = 0;
    std::vector<std::string> names;
};

// A clock that stands still until something writes to now, so elapsed time in a test is exact.
// Reset leaves the value alone.
class FakeTimer final : public ITimer {
public:
    void Reset() override {}
    uint32_t Get() override { return now; }
    uint32_t now = 1000;
};
// A wheel that never reports a turn in either direction.
class FakeWheel final : public IMouseWheel {
public:
    int Reset() override { return 0; }
    int GetForward() override { return 0; }
    int GetBack() override { return 0; }
};
class FakeReset final : public IReset2 {
public:
    void Reset() override {}
    bool IsResetting() override { return false; }
};

// The main system and, through its many bases, most of the services it hands out. What a test
// needs to vary is a public field; the remaining calls do nothing or give a constant.
class FakeEngineSystem final : public IMainSystem, public IInputDevice2, public IWinMsg, public IMsgBox,
                               public IShutdown, public IMainWindow2, public IKeyState, public IOrvaneIni2,
                               public IVideoMemoryStatus, public IOrvanePath, public IDebugMode,
                               public ISetCallback, public IUpdateResult {
public:
    FakeTimer timer;
    FakeWheel wheel;
    FakeReset reset;
    // The size goes to the surface alone. GetViewWidth and GetViewHeight read it back from there,
    // so the view size and the main surface agree.
    explicit FakeEngineSystem(int w = 64, int h = 48, int bpp = 32) : surface(w, h, false, 0, bpp) {}

    // Identifiers refused by this object. The machine has a set of its own, so a debug interface
    // is taken away there and the whole machine here, through IID_VM.
    std::set<InterfaceID, IdKey> missing;
    std::vector<IInterface*> callbacks;  // what ISetCallback::Add received
    std::vector<InterfaceID> asked;      // every identifier asked, in order
    TestMainSurface surface;
    FakeMachine machine;
    std::set<int> keysDown;
    bool cursorReadable = true;
    int cursorX = 0, cursorY = 0;  // what a cursor read gives
    std::string codeName = "code.vdb", gameFolder = "C:\\game\\", saveFolder;
    int keyStateRefs = 0;
    bool active = true, debugMode = false, updateResult = true;
    uint32_t videoFree = 0, videoTotal = 0;
    int resultsAsked = 0;

    void* GetInterface(const InterfaceID& id) override {
        // Recorded before the missing test, so refused requests show up in the list as well.
        asked.push_back(id);
        if (missing.count(id)) return nullptr;
        if (id == IID_MainSurface) return static_cast<IMainSurface*>(&surface);
        if (id == IID_InputDevice2 || id == IID_InputDevice) return static_cast<IInputDevice2*>(this);
        if (id == IID_Timer) return static_cast<ITimer*>(&timer);
        if (id == IID_MouseWheel) return static_cast<IMouseWheel*>(&wheel);
        if (id == IID_WinMsg) return static_cast<IWinMsg*>(this);
        if (id == IID_MsgBox) return static_cast<IMsgBox*>(this);
        if (id == IID_Shutdown) return static_cast<IShutdown*>(this);
        if (id == IID_VM) return static_cast<IVM*>(&machine);
        if (id == IID_MainWindow2) return static_cast<IMainWindow2*>(this);
        if (id == IID_KeyState) {
            // Handing out the key state counts as a reference that the caller must release, while
            // the other branches leave the count alone. Starting from 0, one request and one
            // Release bring it back to 0.
            ++keyStateRefs;
            return static_cast<IKeyState*>(this);
        }
        if (id == IID_Reset2) return static_cast<IReset2*>(&reset);
        if (id == IID_OrvaneIni2) return static_cast<IOrvaneIni2*>(this);
        if (id == IID_VideoMemoryStatus) return static_cast<IVideoMemoryStatus*>(this);
        if (id == IID_OrvanePath) return static_cast<IOrvanePath*>(this);
        if (id == IID_DebugMode) return static_cast<IDebugMode*>(this);
        if (id == IID_SetCallback) return static_cast<ISetCallback*>(this);
        if (id == IID_UpdateResult) return static_cast<IUpdateResult*>(this);
        return nullptr;
    }
    // Both counted services share one count; tests read it.
    int AddRef() override { return ++keyStateRefs; }
    // Only counts. Reaching 0 deletes nothing, because the test owns the object.
    int Release() override { return --keyStateRefs; }

    void ClearAll() override {}
    // Looks the key up in keysDown, so a key stays down until the test removes it.
    bool IsKeyDown(int vk) override { return keysDown.count(vk) > 0; }
    // The position is written even when cursorReadable is false, so only the return value tells a
    // caller that the read failed.
    bool GetCursorPos(int* x, int* y) override {
        *x = cursorX, *y = cursorY;
        return cursorReadable;
    }
    bool SetCursorPos(int, int) override { return true; }
    void ClearKey(int) override {}
    bool Peek() override { return true; }
    // Answers 1 at once and keeps no record. Texts shown through the machine's error dialog are
    // the ones a test can read, in its dialogs list.
    int Show(const char*) override { return 1; }
    int ShowOkCancel(const char*) override { return 1; }
    void Shutdown() override {}
    void* GetHandle() override { return nullptr; }
    IRect* GetRect() override { return nullptr; }
    bool InitPosAndSize() override { return true; }
    bool IsActive() override { return active; }
    uint32_t GetFree() override { return videoFree; }
    uint32_t GetTotal() override { return videoTotal; }
    const char* GetGameFolder() override { return gameFolder.c_str(); }
    const char* GetModuleFolder() override { return gameFolder.c_str(); }
    const char* GetSaveFolder() override { return saveFolder.c_str(); }
    bool IsDebugMode() override { return debugMode; }
    // Keeps the bare pointer and takes no reference, so an entry shows that an object was
    // registered but does not keep it alive.
    void Add(IInterface* object) override { callbacks.push_back(object); }
    const char* GetCodeName() override { return codeName.c_str(); }
    int GetIniFileVersion() override { return 1; }
    int GetViewWidth() override { return surface.GetWidth(); }
    int GetViewHeight() override { return surface.GetHeight(); }
    const char* GetGameName() override { return "game"; }
    const char* GetRegName() override { return "game"; }
    const char* GetMainVM() override { return ""; }
    const char* GetDLL() override { return ""; }
    const char* GetLoadDll(int) override { return nullptr; }
    // The answer of IUpdateResult. Each request is counted, so a test can tell whether the engine
    // asked at all as well as how it reacted to updateResult.
    bool Get() override {
        ++resultsAsked;
        return updateResult;
    }
};

}  // namespace dravel::testing
