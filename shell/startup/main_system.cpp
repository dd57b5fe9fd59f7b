/*
 * Brings the game up, runs its script machine and rebuilds the parts around it for a restart.
 * ProgramMain creates a CMainSystem, Init goes from the command line and configuration to the
 * window, components, plug-ins and machine, and Run repeats the machine's run while restart_ is
 * set. GetInterface hands the resulting services to callers. Teardown releases the supplier and
 * components before unloading plug-ins, whose code their objects may still need. Cleanup and the
 * destructor can both run on one object, so shared steps must tolerate repetition.
 */
#include "shell/startup/main_system.h"

#include <cstdio>

#include "base/usernotice.h"
#include "include/main_window_services.h"
#include "include/window_services.h"
#include "shell/startup/global_map.h"
#include "base/fileutil.h"
#include "platform/folders.h"
#include "base/pathutil.h"
#include "platform/textcodec.h"
#include "shell/startup/window_adapter.h"
#include "platform/pathmap.h"
#include "platform/process/process.h"

namespace startup {

CMainSystem::CMainSystem(const MainSystemParts& parts)
    : window_(parts.window ? parts.window : &nullWindow_),
      components_(parts.components, parts.componentCount),
      supplierRows_(parts.supplierRows),
      supplierRowCount_(parts.supplierRowCount),
      machineFactory_(parts.machineFactory),
      componentPlugins_(parts.components, parts.components ? parts.componentCount : 0),
      debugHost_(parts.debugPlugins ? parts.debugPlugins : &componentPlugins_),
      debugMode_(this),
      reset_(&restart_, [this] { window_->ClearAndPresent(); }) {}

// Often runs after Cleanup has done much of the work. The supplier and the timer period are
// therefore tested first, so neither is given back twice.
CMainSystem::~CMainSystem() {
    // Reverse of what start-up built; the components release their objects before the
    // plug-in libraries that may have made them are unmapped.
    if (supplier_) {
        supplier_->Release();
        supplier_ = nullptr;
    }
    debugHost_.DetachDebugPlugins();
    releaseList_.ReleaseAll();
    ReleaseMachine();
    components_.ReleaseComponents();
    window_->ReleaseDevices();
    d3dFactory_.Release();
    plugins_.Free();
    DestroyInterfaceMap();
    volume_.Save();
    dsound_.ReleaseDevice();
    if (timerBegun_) window_->EndTimerPeriod();
    timerBegun_ = false;
}

// Called while Init reads the command line, before the main window is created. The callback keeps
// messages moving during the wait.
void CMainSystem::WaitForProcess(int pid) {
    platform::WaitForProcessExit(pid, [this] { window_->PumpMessages(); });
}

bool CMainSystem::Init(const std::string& commandLine, void* instance) {
    instance_ = instance;

    std::vector<CommandLineEntry> entries;
    // When this returns false, cmd_ keeps the state it had and start-up goes on.
    if (ParseCommandLine(commandLine, &entries)) {
        struct Actions : CommandLineActions {
            CMainSystem* s;
            void ShowError(const std::string& t) override { base::ShowErrorMessage("%s", t.c_str()); }
            void WaitForProcess(int pid) override { s->WaitForProcess(pid); }
            bool ChangeFolder(const std::string& f) override { return platform::SetCurrentFolder(f); }
        } actions;
        actions.s = this;
        ReadCommandLine(entries, &cmd_, &actions);
    }
    pluginFolder_ = cmd_.pluginFolder;
    if (cmd_.hasDevWindow) ideWnd_.SetWindow(reinterpret_cast<void*>(uintptr_t(cmd_.devWindow)));

    // Must follow the command line, which may change the current folder that this path is built
    // from.
    if (!ini_.LoadIniFile(base::AddTrailingBackslash(platform::CurrentFolder()) + "VelqStart.ini")) return false;
    // The game name comes from the file just loaded, and the library folder below needs the path
    // set up here.
    path_.Init(ini_.GetGameName());
    pluginLibraryFolder_ = std::string(path_.GetGameFolder()) + ini_.GetDLL();
    gameName_ = ini_.GetGameName();
    base::SetMessageCaption(gameName_);
    msgBox_.SetCaption(gameName_);

    // Failure has two causes with different messages: another instance holds the lock, or the lock
    // file could not be made, in which case its path is shown.
    if (!lock_.Acquire(ini_.GetBootName())) {
        if (lock_.HeldElsewhere()) return base::ShowErrorMessage("『%s』は、\n既に起動しています", gameName_.c_str());
        const std::string where = platform::ToProgramPath(platform::InstanceLockPath(ini_.GetBootName()));
        return base::ShowErrorMessage("『%s』の起動確認用ファイル\n【 %s 】\nを作成できませんでした", gameName_.c_str(),
                                      where.c_str());
    }

    // The context carries pointers to members and lambdas that capture this, so the window must
    // not use them after this object is gone.
    MainWindowContext wc;
    wc.ini = &ini_;
    wc.instance = instance_;
    wc.settingsFolder = std::string(path_.GetSaveFolder()) + ini_.GetSaveFolder() + "\\";
    wc.restartFlag = &restart_;
    wc.releasePerRun = [this] { releaseList_.ReleaseAll(); };
    wc.openDebugPlugin = [this](int i) { debugHost_.OpenDebugPlugin(i); };
    wc.requestRestart = [this] { reset_.Reset(); };
    wc.gameVersion = [this] { return gameVersion_.Get(); };
    wc.gameFolder = path_.GetGameFolder();

    wc.d3dFactory = &d3dFactory_;
    wc.screenshotFolder = path_.ScreenshotFolder();
    wc.gameName = gameName_;
    if (!window_->CreateMainWindow(wc)) return false;
    // The handle exists from here on; messages shown earlier have no owner window.
    msgBox_.SetOwner(window_->NativeHandle());
    base::SetMessageOwner(window_->NativeHandle());
    openWeb_.SetOwner(window_->NativeHandle(), [this] { window_->ShowCursorForDialog(); });
    if (!window_->CreateBackBuffer(ini_.GetViewWidth(), ini_.GetViewHeight())) return false;
    window_->UpdateImeScale();

    if (!RebuildComponents()) return false;
    if (window_->LastRunEndedInFullScreen()) window_->EnterFullScreen();
    CheckTempDriveSpace();
    window_->BeginTimerPeriod();
    timerBegun_ = true;
    dsound_.SetWindow(window_->Handle());

    volume_.Attach(&path_, &ini_, "Volume.sav");

    if (!RecreateMachine()) return false;
    pellamDebug_.Set(window_->Handle(), this);
    // Without a machine factory machine_ is null and Init still succeeds; Run then cleans up and
    // returns -1. If the machine's own Init fails, ProgramMain calls Cleanup a second time.
    if (machine_ && !machine_->Init(this)) {
        Cleanup();
        return false;
    }
    // Debug mode is a question to the machine, so it is asked once the machine is initialised.
    if (machine_ && IsDebugMode()) {
        debugHost_.AttachDebugPlugins(&pellamDebug_);
        debugHost_.BuildDebugPluginMenu(window_->DebugMenu());
    }
    initialised_ = true;
    return true;
}

// One turn of the loop is one run of the machine. A normal end returns 0; a missing machine or a
// failed rebuild returns -1.
int CMainSystem::Run() {
    if (!machine_) {
        Cleanup();
        return -1;
    }
    for (;;) {
        window_->ClearBackBuffer();
        machine_->Run();
        releaseList_.ReleaseAll();
        debugHost_.DetachDebugPlugins();
        ReleaseMachine();
        // The flag is shared with reset_ and the window, which can set it while the machine runs.
        if (!restart_) {
            Cleanup();
            return 0;
        }
        window_->ShutdownDirect3DClients();
        // Cleared before the next run; left set, the game would restart again after it ended
        // normally.
        restart_ = false;
        reset_.Done();
        TearDownComponents();
        // Done before the rebuild, so that listeners the new components may register are not
        // dropped along with the old ones.
        volume_.ClearListeners();
        if (!RebuildComponents()) return -1;
        window_->BeginTimerPeriod();
        timerBegun_ = true;
        if (!RecreateMachine()) return -1;
        if (!machine_) break;
        window_->RestoreCursorAfterRestart();
        if (!machine_->Init(this)) {
            ReleaseMachine();
            break;
        }
        // Asked anew because the machine is a new object and may answer differently from the last
        // one.
        if (IsDebugMode())
            debugHost_.AttachDebugPlugins(&pellamDebug_);
        else
            window_->GreyDebugEntryAfterRestart();
    }
    Cleanup();
    return -1;
}

void CMainSystem::Cleanup() {
    window_->ReleasePresentation();
    dsound_.ReleaseDevice();
    if (window_->Exists()) {
        // The window stays open until the player closes it, without spinning meanwhile.
        while (window_->PumpMessages()) window_->WaitForMessage();
    }
    TearDownComponents();
    window_->ReleaseDevices();
    if (timerBegun_) {
        window_->EndTimerPeriod();
        timerBegun_ = false;
    }
}

// The order matters: the map must exist before this object is registered in it, and the
// registration comes before the components are created so they can look it up. The supplier is
// made before the plug-ins because Load passes it to them. A false return leaves a partial build,
// which TearDownComponents can undo.
bool CMainSystem::RebuildComponents() {
    TearDownComponents();
    CreateInterfaceMap();
    *RegisterGlobalInterface(IID_MainSystem) = static_cast<IMainSystem*>(this);
    if (!components_.CreateComponents(instance_)) return false;
    supplier_ = new CComponentSupplier(supplierRows_, supplierRowCount_);
    return plugins_.Load(pluginLibraryFolder_, supplier_, ini_.LoadDllList(), pluginFolder_);
}

// Can run on a partial or already cleared state; RebuildComponents relies on this by calling it
// first.
void CMainSystem::TearDownComponents() {
    if (supplier_) {
        supplier_->Release();
        supplier_ = nullptr;
    }
    components_.ReleaseComponents();
    // After the components: objects they took from a plug-in are gone before its code is.
    plugins_.Free();
    DestroyInterfaceMap();
}

void CMainSystem::ReleaseMachine() {
    // The cached pointer belongs to the machine about to go. Kept, it would be used for the next
    // machine although its object may no longer exist.
    debugModeCache_ = nullptr;
    SafeRelease(machine_);
    SafeRelease(programMachine_);
}

bool CMainSystem::RecreateMachine() {
    ReleaseMachine();
    // Returning true with machine_ still null is a valid outcome, so callers test the pointer as
    // well as the result.
    if (!machineFactory_) return true;  // a build without the script machine
    if (!machineFactory_(instance_, &programMachine_)) return false;
    if (!programMachine_) return base::ShowErrorMessage("VMの作成に失敗しました");
    machine_ = programMachine_;
    // Two members hold the same object and ReleaseMachine releases both, so the second needs its
    // own reference.
    machine_->AddRef();
    return true;
}

bool CMainSystem::IsDebugMode() {
    if (!machine_) return false;
    // A null answer is not remembered, so a machine without this interface is asked again on the
    // next call.
    if (!debugModeCache_) debugModeCache_ = static_cast<IVMDebugMode*>(machine_->GetInterface(IID_VMDebugMode));
    return debugModeCache_ && debugModeCache_->IsDebugMode();
}

void CMainSystem::CheckTempDriveSpace() {
    if (TempSpaceIsLow(platform::TempFolderFreeBytes()))
        base::ShowErrorMessage("一時ファイル用のHDD(%cドライブ)\nの空き容量が512MBを下回っています\nＯＳが不安定になる可能性がありますので、\n空き容量を増やして下さい",
                    '/');
}

// The result is an untyped pointer, so the rows cast to the exact interface first. With several
// base classes, the address of the object and that of one of its interfaces can differ, and a
// caller would use the wrong one.
void* CMainSystem::GetInterface(const InterfaceID& id) {
    // First match wins, in this order.
    struct Row {
        InterfaceID id;
        void* mine;  // null: the window layer answers
    };
    // Two rows are counted: the window layer adds the caller's reference.
    const Row rows[] = {
        {IID_MainSurface, nullptr},
        {IID_Window, nullptr},
        {IID_MainWindow, nullptr},
        {IID_MainWindow2, nullptr},
        {IID_WinMsg, nullptr},
        {IID_WinMsg2, nullptr},
        {IID_InputDevice, nullptr},
        {IID_InputDevice2, nullptr},
        {IID_MouseWheel, nullptr},
        {IID_Timer, nullptr},
        {IID_MsgBox, static_cast<IMsgBox*>(&msgBox_)},
        {IID_OrvaneIni, static_cast<IOrvaneIni*>(&ini_)},
        {IID_OrvaneIni2, static_cast<IOrvaneIni2*>(&ini_)},
        {IID_SetCallback, static_cast<ISetCallback*>(&releaseList_)},
        {IID_VolumeValancer, static_cast<IVolumeValancer*>(&volume_)},
        {IID_GameVersion, static_cast<IGameVersion*>(&gameVersion_)},
        {IID_Shutdown, nullptr},
        {IID_Reset, static_cast<IReset*>(&reset_)},
        {IID_Reset2, static_cast<IReset2*>(&reset_)},
        {IID_OpenWeb, static_cast<IOpenWeb*>(&openWeb_)},
        {IID_OrvanePath, static_cast<IOrvanePath*>(&path_)},
        {IID_VM, nullptr},
        {IID_DSPointer, static_cast<IDSPointer*>(&dsound_)},
        {IID_IDEWnd, static_cast<IIDEWnd*>(&ideWnd_)},
        {IID_Sleep, static_cast<ISleep*>(&sleep_)},
        {IID_FullScreen, nullptr},
        {IID_D3DFactory, static_cast<ID3DFactory*>(&d3dFactory_)},
        {IID_DXSystem, nullptr},
        {IID_DXOption, nullptr},
        {IID_UpdateResult, nullptr},
        {IID_DebugMode, static_cast<IDebugMode*>(&debugMode_)},
        {IID_KeyState, nullptr},  // counted
        {IID_Joystick, nullptr},  // counted
        {IID_MouseCursorPos, nullptr},
        {IID_UsePower2Texture, nullptr},
        {IID_WindowSetting, nullptr},
        {IID_MouseCursorConfig, nullptr},
        {IID_HideMouseCursorByGame, nullptr},
        {IID_DisableScreensaver, nullptr},
        {IID_VideoMemoryStatus, nullptr},
        {IID_InputString, nullptr},
    };
    // Catches a row added or lost by accident.
    static_assert(sizeof rows / sizeof rows[0] == 41);
    for (const Row& r : rows) {
        if (!IsEqualInterfaceID(r.id, id)) continue;
        // Handled before the general rule: its row holds null, which would otherwise send the
        // request to the window layer. The result is null while no machine exists.
        if (IsEqualInterfaceID(id, IID_VM)) return machine_;
        return r.mine ? r.mine : window_->GetService(id);
    }
    return nullptr;
}

int ProgramMain(int argc, const char* const* argv, const MainSystemParts& parts) {
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i) words.push_back(platform::Utf8ToCp932Name(argv[i]));
    // Filled only after words is complete. Growing that vector moves its strings, which can
    // invalidate pointers taken from them earlier.
    std::vector<const char*> ptrs;
    for (const auto& w : words) ptrs.push_back(w.c_str());
    std::string line = JoinArguments(argc, ptrs.data());

    if (!parts.machineFactory)
        std::fprintf(stderr, "moorvale: this build has no script machine; start-up runs, then cleans up\n");
    // Declared before the system so that it is destroyed after it; the destructor of CMainSystem
    // still calls the window. A window supplied in parts takes precedence.
    MainWindowAdapter window;
    MainSystemParts mine = parts;
    if (!mine.window) mine.window = &window;
    auto system = std::make_unique<CMainSystem>(mine);
    // Init can fail halfway, so whatever it did build is taken down before returning.
    if (!system->Init(line, nullptr)) {
        system->Cleanup();
        return -1;
    }
    return system->Run();
}

}  // namespace startup
