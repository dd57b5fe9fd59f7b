#pragma once
// What start-up asks of the main window and its devices. The window layer implements
// it; without one, start-up runs windowless (no pump, nothing presented).
#include <functional>
#include <string>

#include "shell/startup/debug_host.h"
#include "include/guid.h"

class ID3DFactory;

namespace startup {

class CIniFile;

// What the window needs of the main system when it is made.
struct MainWindowContext {
    CIniFile* ini = nullptr;
    void* instance = nullptr;
    std::string settingsFolder;           // save root + "SaveFolder" + "\"
    const bool* restartFlag = nullptr;    // the pump answers false while it is set
    std::function<void()> releasePerRun;  // the per-run release list, at the orderly end
    std::function<void(int)> openDebugPlugin;  // menu commands 40010 + index
    std::function<void()> requestRestart;      // the restart service (a Yes to the restart question)
    std::function<int()> gameVersion;          // for the version box without "Version.txt"
    std::string gameFolder;                    // "Version.txt" and the manual
    std::function<void()> saveScreenshotAs;    // menu item 40001 and Alt+S; empty: nothing happens
    ID3DFactory* d3dFactory = nullptr;         // the main system's Direct3D object
    std::string screenshotFolder;              // save root + "Screenshot\"
    std::string gameName;                      // CP932
};

class MainWindowSeam {
public:
    virtual ~MainWindowSeam() = default;

    virtual bool CreateMainWindow(const MainWindowContext& context) = 0;  // shows its own errors
    virtual bool Exists() = 0;
    virtual void* Handle() = 0;
    virtual void* NativeHandle() { return Handle(); }  // the owner of boxes
    virtual bool CreateBackBuffer(int width, int height) = 0;
    virtual void UpdateImeScale() = 0;
    virtual bool LastRunEndedInFullScreen() = 0;
    virtual void EnterFullScreen() = 0;
    virtual void BeginTimerPeriod() = 0;
    virtual void EndTimerPeriod() = 0;
    virtual void ClearBackBuffer() = 0;
    virtual void ClearAndPresent() = 0;
    virtual void ShutdownDirect3DClients() = 0;
    // Back buffer, presentation and the Direct3D device with its clients.
    virtual void ReleasePresentation() = 0;
    virtual void ReleaseDevices() = 0;  // DirectSound, the Direct3D object
    // Drains the queue without waiting; false once quit or restart is pending.
    virtual bool PumpMessages() = 0;
    // Blocks until a message may be there (or a short time has passed).
    virtual void WaitForMessage() = 0;
    virtual void RestoreCursorAfterRestart() = 0;
    virtual void ShowCursorForDialog() = 0;
    virtual void GreyDebugEntryAfterRestart() = 0;
    virtual DebugMenuTarget* DebugMenu() = 0;
    // The window-owned services of IMainSystem::GetInterface (counted ones with a reference).
    virtual void* GetService(const InterfaceID& id) = 0;
};

// No window: every step succeeds and does nothing.
class NullMainWindow : public MainWindowSeam {
public:
    bool CreateMainWindow(const MainWindowContext&) override { return true; }
    bool Exists() override { return false; }
    void* Handle() override { return nullptr; }
    bool CreateBackBuffer(int, int) override { return true; }
    void UpdateImeScale() override {}
    bool LastRunEndedInFullScreen() override { return false; }
    void EnterFullScreen() override {}
    void BeginTimerPeriod() override {}
    void EndTimerPeriod() override {}
    void ClearBackBuffer() override {}
    void ClearAndPresent() override {}
    void ShutdownDirect3DClients() override {}
    void ReleasePresentation() override {}
    void ReleaseDevices() override {}
    bool PumpMessages() override { return false; }
    void WaitForMessage() override {}
    void RestoreCursorAfterRestart() override {}
    void ShowCursorForDialog() override {}
    void GreyDebugEntryAfterRestart() override {}
    DebugMenuTarget* DebugMenu() override { return nullptr; }
    void* GetService(const InterfaceID&) override { return nullptr; }
};

}  // namespace startup
