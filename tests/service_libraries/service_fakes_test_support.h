#pragma once
// A main system with every service the script service libraries ask for,
// each recording what it was told, registered where the libraries find it.
#include <map>
#include <string>
#include <vector>

#include "base/interface_map.h"
#include "include/component.h"
#include "include/ivm.h"
#include "include/ivmlibrary.h"
#include "include/main_window_services.h"
#include "include/ref.h"
#include "include/shell_services.h"
#include "include/vm_services.h"
#include "include/window_services.h"

namespace servicefakes {

struct InputDevice : IInputDevice2 {
    void ClearAll() override {}
    bool IsKeyDown(int vk) override { return keys[vk]; }
    bool GetCursorPos(int* x, int* y) override {
        *x = cx;
        *y = cy;
        return hasCursor;
    }
    bool SetCursorPos(int, int) override { return true; }
    void ClearKey(int) override {}
    std::map<int, bool> keys;
    int cx = 0, cy = 0;
    bool hasCursor = true;
};

struct KeyState : RefCounted<IKeyState> {
    bool IsKeyDown(int vk) override { return down[vk]; }
    std::map<int, bool> down;
};

struct Joystick : RefCounted<IJoystick> {
    bool Update() override {
        ++updates;
        return updateOk;
    }
    int GetDeviceCount() override { return 2; }
    bool IsButtonDown(int d, int v) override { return d == 0 && v == 7; }
    float GetAxis(int d, int a) override { return d == 1 && a == 5 ? -0.5f : 0.0f; }
    int updates = 0;
    bool updateOk = true;
};

struct Wheel : IMouseWheel {
    int Reset() override {
        forward = back = 0;
        ++resets;
        return 0;
    }
    int GetForward() override { return forward; }
    int GetBack() override { return back; }
    int forward = 0, back = 0, resets = 0;
};

struct CursorPos : IMouseCursorPos {
    bool SetPos(int x, int y) override {
        moves.push_back({x, y});
        return true;
    }
    std::vector<std::pair<int, int>> moves;
};

struct HideCursor : IHideMouseCursorByGame {
    void Set(bool h) override { hidden = h; }
    bool Get() override { return hidden; }
    bool hidden = false;
};

struct Volume : IVolumeValancer {
    void SetChannelCount(int c) override { names.resize(c), volumes.resize(c, 100), mutes.resize(c, false); }
    void SetChannelName(int c, const char* n) override { names[c] = n ? n : ""; }
    void SetVolume(int c, int v) override {
        volumes[c] = v < 0 ? 0 : v > 100 ? 100 : v;
        told.push_back({c, v});
    }
    void SetMute(int c, bool m) override { mutes[c] = m; }
    void SetReserved(int, int) override {}
    int GetChannelCount() override { return static_cast<int>(names.size()); }
    const char* GetChannelName(int c) override { return names[c].empty() ? nullptr : names[c].c_str(); }
    int GetVolume(int c) override { return volumes[c]; }
    bool GetMute(int c) override { return mutes[c]; }
    bool GetReserved(int) override { return false; }
    void AddListener(IChangeVolumeCallback*) override {}
    void RemoveListener(IChangeVolumeCallback*) override {}
    std::vector<std::string> names;
    std::vector<int> volumes;
    std::vector<bool> mutes;
    std::vector<std::pair<int, int>> told;  // what listeners would hear
};

struct GameVersion : IGameVersion {
    void Set(int v) override { version = v; }
    int Get() override { return version; }
    int version = 102;
};

struct FullScreen : IFullScreen {
    bool IsFullScreen() override { return on; }
    bool EnterFullScreen() override { return on = true; }
    bool LeaveFullScreen() override {
        on = false;
        return true;
    }
    bool on = false;
};

struct Power2 : IUsePower2Texture {
    void Set(bool v) override { on = v; }
    bool Get() override { return on; }
    bool on = false;
};

struct DXOption : IDXOption {
    bool SetOption(int w, int v) override {
        if (w < 0 || w > 1) return false;
        values[w] = v;
        return true;
    }
    bool GetOption(int w, int* v) override {
        if (w < 0 || w > 1) return false;
        *v = values[w];
        return true;
    }
    int values[2] = {4, 1};
};

struct Ini : IOrvaneIni2 {
    int GetIniFileVersion() override { return 1; }
    int GetViewWidth() override { return 800; }
    int GetViewHeight() override { return 600; }
    const char* GetGameName() override { return "試験"; }
    const char* GetRegName() override { return ""; }
    const char* GetCodeName() override { return "code.vdb"; }
    const char* GetMainVM() override { return ""; }
    const char* GetDLL() override { return ""; }
    const char* GetLoadDll(int) override { return nullptr; }
    const char* GetSaveFolder() override { return saveFolder.c_str(); }
    std::string saveFolder = "SaveData";
};

struct Path : IOrvanePath {
    const char* GetGameFolder() override { return "C:\\game\\"; }
    const char* GetModuleFolder() override { return "C:\\game\\"; }
    const char* GetSaveFolder() override { return save.c_str(); }
    std::string save = "C:\\save\\";
};

// The script machine as far as libraries ask it: the game messages.
struct GameMsg : IVMGameMsg {
    int GetNumof() override { return count; }
    const char* Get(int) override { return nullptr; }
    int count = 0;
};

struct Machine : IVM {
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    bool Init(IMainSystem*) override { return true; }
    bool Run() override { return true; }
    void* GetInterface(const InterfaceID& id) override {
        return id == IID_VMGameMsg && answersMessages ? static_cast<IVMGameMsg*>(&messages) : nullptr;
    }
    int Reserved() override { return 0; }
    GameMsg messages;
    bool answersMessages = true;
};

struct WindowSetting : IWindowSetting {
    bool Set(int i, int v) override {
        if (i < 0 || i > 3) return false;
        values[i] = v;
        return true;
    }
    bool Get(int i, int* v) override {
        if (i < 0 || i > 3) return false;
        *v = values[i];
        return true;
    }
    int values[4] = {};
};

struct CursorConfig : IMouseCursorConfig {
    bool Set(int i, int v) override { return i == 0 && (value = v, true); }
    bool Get(int i, int* v) override { return i == 0 && (*v = value, true); }
    int value = 0;
};

struct Screensaver : IDisableScreensaver {
    void Set(bool on) override { sets += on; }
    bool IsSet() override { return sets > 0; }
    int sets = 0;
};

struct MainWindow : IMainWindow {
    void* GetHandle() override { return nullptr; }
    IRect* GetRect() override { return nullptr; }
    bool InitPosAndSize() override { return ++inits > 0; }
    int inits = 0;
};

struct InputString : IInputString {
    void SetFont(int s, const char* f, int w) override { font = std::to_string(s) + f + std::to_string(w); }
    void SetPos(int x, int y) override { pos = {x, y}; }
    void Begin() override {
        collecting = true;
        result.clear();
    }
    void End() override { collecting = false; }
    void OpenIME() override { open = true; }
    void CloseIME() override { open = false; }
    const char* GetResultString() override { return result.c_str(); }
    void ClearResultString() override { result.clear(); }
    bool IsComposing() override { return composing; }
    bool ReadCandidateList() override { return candidates; }
    int GetCandidateCount() override { return candidates; }
    const char* GetCandidate(int) override { return nullptr; }
    std::string font, result;
    std::pair<int, int> pos{};
    bool collecting = false, open = false, composing = false, candidates = false;
};

// Every service answers unless it is named in `missing`.
class MainSystem : public IMainSystem {
public:
    MainSystem() {
        base::CreateInterfaceMap();
        *base::RegisterGlobalInterface(IID_MainSystem) = static_cast<IMainSystem*>(this);
        joystick.AddRef();  // the test's own reference; the libraries release theirs
        keyState.AddRef();
    }
    ~MainSystem() { base::DestroyInterfaceMap(); }
    void* GetInterface(const InterfaceID& id) override {
        for (const InterfaceID& m : missing)
            if (IsEqualInterfaceID(m, id)) return nullptr;
        ++asked[Key(id)];
        if (id == IID_InputDevice) return static_cast<IInputDevice*>(&input);
        if (id == IID_KeyState) {
            keyState.AddRef();
            return static_cast<IKeyState*>(&keyState);
        }
        if (id == IID_Joystick) {
            joystick.AddRef();
            return static_cast<IJoystick*>(&joystick);
        }
        if (id == IID_MouseWheel) return static_cast<IMouseWheel*>(&wheel);
        if (id == IID_MouseCursorPos) return static_cast<IMouseCursorPos*>(&cursorPos);
        if (id == IID_HideMouseCursorByGame) return static_cast<IHideMouseCursorByGame*>(&hide);
        if (id == IID_VolumeValancer) return static_cast<IVolumeValancer*>(&volume);
        if (id == IID_GameVersion) return static_cast<IGameVersion*>(&version);
        if (id == IID_FullScreen) return static_cast<IFullScreen*>(&fullScreen);
        if (id == IID_UsePower2Texture) return static_cast<IUsePower2Texture*>(&power2);
        if (id == IID_DXOption) return static_cast<IDXOption*>(&dxOption);
        if (id == IID_OrvaneIni) return static_cast<IOrvaneIni*>(&ini);
        if (id == IID_OrvaneIni2) return static_cast<IOrvaneIni2*>(&ini);
        if (id == IID_VM) return hasMachine ? static_cast<IVM*>(&machine) : nullptr;
        if (id == IID_OrvanePath) return static_cast<IOrvanePath*>(&path);
        if (id == IID_WindowSetting) return static_cast<IWindowSetting*>(&windowSetting);
        if (id == IID_MouseCursorConfig) return static_cast<IMouseCursorConfig*>(&cursorConfig);
        if (id == IID_DisableScreensaver) return static_cast<IDisableScreensaver*>(&screensaver);
        if (id == IID_MainWindow) return static_cast<IMainWindow*>(&mainWindow);
        if (id == IID_InputString) return static_cast<IInputString*>(&inputString);
        return nullptr;
    }
    static std::string Key(const InterfaceID& id) { return std::string(reinterpret_cast<const char*>(&id), sizeof id); }
    int Asked(const InterfaceID& id) { return asked[Key(id)]; }

    std::vector<InterfaceID> missing;
    std::map<std::string, int> asked;
    InputDevice input;
    KeyState keyState;
    Joystick joystick;
    Wheel wheel;
    CursorPos cursorPos;
    HideCursor hide;
    Volume volume;
    GameVersion version;
    FullScreen fullScreen;
    Power2 power2;
    DXOption dxOption;
    Ini ini;
    Path path;
    WindowSetting windowSetting;
    CursorConfig cursorConfig;
    Screensaver screensaver;
    MainWindow mainWindow;
    InputString inputString;
    Machine machine;
    bool hasMachine = true;
};

}  // namespace servicefakes
