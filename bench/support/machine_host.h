#pragma once
// The main system a benchmark hands the script machine: the window, timer,
// start-up file and folder services it asks for, answering as an idle
// program does. Peek can be replaced to end a run.
#include "include/component.h"
#include "include/main_window_services.h"
#include "include/shell_services.h"
#include "include/window_services.h"

namespace bench {

struct MachineHost : IMainSystem, IWinMsg2, IWindow, ITimer, IOrvaneIni2, IOrvanePath {
    void* GetInterface(const InterfaceID& id) override {
        if (IsEqualInterfaceID(id, IID_WinMsg2)) return static_cast<IWinMsg2*>(this);
        if (IsEqualInterfaceID(id, IID_Window)) return static_cast<IWindow*>(this);
        if (IsEqualInterfaceID(id, IID_Timer)) return static_cast<ITimer*>(this);
        if (IsEqualInterfaceID(id, IID_OrvaneIni)) return static_cast<IOrvaneIni*>(this);
        if (IsEqualInterfaceID(id, IID_OrvaneIni2)) return static_cast<IOrvaneIni2*>(this);
        if (IsEqualInterfaceID(id, IID_OrvanePath)) return static_cast<IOrvanePath*>(this);
        return nullptr;
    }
    bool Peek() override { return false; }
    bool IsAlive() override { return true; }
    void* GetHandle() override { return nullptr; }
    IRect* GetRect() override { return nullptr; }
    void Reset() override {}
    uint32_t Get() override { return 0; }
    int GetIniFileVersion() override { return 1; }
    int GetViewWidth() override { return 640; }
    int GetViewHeight() override { return 480; }
    const char* GetGameName() override { return "bench"; }
    const char* GetRegName() override { return "bench"; }
    const char* GetCodeName() override { return "bench.vdb"; }
    const char* GetMainVM() override { return ""; }
    const char* GetDLL() override { return ""; }
    const char* GetLoadDll(int) override { return nullptr; }
    const char* GetSaveFolder() override { return "save"; }
    const char* GetGameFolder() override { return ".\\"; }
    const char* GetModuleFolder() override { return ".\\"; }
};

}  // namespace bench
