#pragma once
// The root object: start-up, the run loop with restart, clean-up and the services.
#include <memory>
#include <string>

#include "shell/startup/commandline.h"
#include "include/component.h"
#include "shell/startup/component_manager.h"
#include "shell/startup/component_supplier.h"
#include "shell/startup/debug_host.h"
#include "shell/startup/dsound_device.h"
#include "shell/startup/orvane_path.h"
#include "shell/startup/ini_file.h"
#include "platform/instance_lock.h"
#include "include/ivm.h"
#include "shell/startup/main_window_seam.h"
#include "shell/startup/plugin_libraries.h"
#include "shell/startup/services.h"
#include "shell/startup/volume.h"
#include "shell/window/dx_system.h"

namespace startup {

// What the program is assembled from: the composition root (app/) hands in its
// components and the supplier rows gathered from them; tests hand in their own.
struct MainSystemParts {
    const ComponentDescriptor* const* components = nullptr;  // the fixed creation order; null: none
    size_t componentCount = 0;
    const SupplierRow* supplierRows = nullptr;  // in the order they are tried; null: none
    size_t supplierRowCount = 0;
    MachineFactoryFn machineFactory = nullptr;  // null: no script machine in this build
    MainWindowSeam* window = nullptr;           // null: windowless
    DebugPluginSource* debugPlugins = nullptr;  // null: the built-in plug-ins
};

class CMainSystem : public IMainSystem {
public:
    explicit CMainSystem(const MainSystemParts& parts = MainSystemParts());
    virtual ~CMainSystem();

    bool Init(const std::string& commandLine, void* instance);
    int Run();
    void Cleanup();

    void* GetInterface(const InterfaceID& id) override;

    // Exposed for tests and the window layer.
    CIniFile& Ini() { return ini_; }
    COrvanePath& Path() { return path_; }
    CVolumeDlg& Volume() { return volume_; }
    orvane::CDirectSound& DirectSound() { return dsound_; }
    CSetCallback& ReleaseList() { return releaseList_; }
    IVM* Machine() { return machine_; }
    bool IsDebugMode();
    const CommandLineEffects& CommandLine() const { return cmd_; }
    const std::string& PluginLibraryFolder() const { return pluginLibraryFolder_; }
    PluginLibraries& Plugins() { return plugins_; }
    void OpenDebugPlugin(int index) { debugHost_.OpenDebugPlugin(index); }

private:
    class DebugModeService : public IDebugMode {
    public:
        explicit DebugModeService(CMainSystem* s) : s_(s) {}
        bool IsDebugMode() override { return s_->IsDebugMode(); }
    private:
        CMainSystem* s_;
    };

    bool RebuildComponents();
    void TearDownComponents();
    bool RecreateMachine();
    void ReleaseMachine();
    void CheckTempDriveSpace();
    void WaitForProcess(int pid);

    bool initialised_ = false;
    void* instance_ = nullptr;
    platform::InstanceLock lock_;
    CIniFile ini_;
    NullMainWindow nullWindow_;
    MainWindowSeam* window_;
    CMsgBox msgBox_;
    COrvanePath path_;
    orvane::CD3DFactory d3dFactory_;
    CIDEWnd ideWnd_;
    CSleep sleep_;
    CVolumeDlg volume_;
    orvane::CDirectSound dsound_;
    PluginLibraries plugins_;
    std::string pluginFolder_;
    std::string pluginLibraryFolder_;
    CComponentManager components_;
    CComponentSupplier* supplier_ = nullptr;
    const SupplierRow* supplierRows_;
    size_t supplierRowCount_;
    MachineFactoryFn machineFactory_;
    IVM* machine_ = nullptr;       // the held machine
    IVM* programMachine_ = nullptr;  // the factory's program-wide pointer
    IVMDebugMode* debugModeCache_ = nullptr;
    CSetCallback releaseList_;
    CGameVersion gameVersion_;
    std::string gameName_;
    CPellamDebug pellamDebug_;
    ComponentDebugPlugins componentPlugins_;
    DebugPluginHost debugHost_;
    DebugModeService debugMode_;
    bool restart_ = false;
    CReset reset_;
    LOpenWeb openWeb_;
    CommandLineEffects cmd_;
    bool timerBegun_ = false;
};

// The program: argv to a command line, start-up, the runs, the exit code.
int ProgramMain(int argc, const char* const* argv, const MainSystemParts& parts = MainSystemParts());

}  // namespace startup
