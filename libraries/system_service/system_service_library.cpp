// The script library "SystemService": the player-facing settings the main
// system holds (mixer channels, version and name, full screen, cursor,
// presentation options, window settings, game folder, screensaver).
#include <iterator>
#include <memory>

#include "include/component.h"
#include "include/interface_map.h"
#include "include/istring.h"
#include "include/main_window_services.h"
#include "include/service_libraries.h"
#include "include/shell_services.h"
#include "include/window_services.h"

namespace systemservice {
namespace {

struct State {
    bool bound = false;
    IVolumeValancer* volume = nullptr;
    IGameVersion* version = nullptr;
    IFullScreen* fullScreen = nullptr;
    IMouseCursorPos* cursorPos = nullptr;
    IUsePower2Texture* power2 = nullptr;
    IDXOption* dxOption = nullptr;
    IOrvaneIni* ini = nullptr;
    IOrvanePath* path = nullptr;
    IWindowSetting* windowSetting = nullptr;
    IMouseCursorConfig* cursorConfig = nullptr;
    IHideMouseCursorByGame* hideCursor = nullptr;
    IDisableScreensaver* screensaver = nullptr;
    IMainWindow* mainWindow = nullptr;
};

std::unique_ptr<State>& St() {
    static std::unique_ptr<State> s;
    return s;
}

template <class T>
bool Fetch(IMainSystem* sys, const InterfaceID& id, T*& slot) {
    slot = static_cast<T*>(sys->GetInterface(id));
    return slot != nullptr;
}

State* Bind() {
    State* s = St().get();
    if (!s) return nullptr;
    if (s->bound) return s;
    auto* sys = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
    if (!sys) return nullptr;
    // In this order; the first one missing fails, and the next call starts again.
    if (!Fetch(sys, IID_VolumeValancer, s->volume) || !Fetch(sys, IID_GameVersion, s->version) ||
        !Fetch(sys, IID_FullScreen, s->fullScreen) || !Fetch(sys, IID_MouseCursorPos, s->cursorPos) ||
        !Fetch(sys, IID_UsePower2Texture, s->power2) || !Fetch(sys, IID_DXOption, s->dxOption) ||
        !Fetch(sys, IID_OrvaneIni, s->ini) || !Fetch(sys, IID_OrvanePath, s->path) ||
        !Fetch(sys, IID_WindowSetting, s->windowSetting) || !Fetch(sys, IID_MouseCursorConfig, s->cursorConfig) ||
        !Fetch(sys, IID_HideMouseCursorByGame, s->hideCursor) ||
        !Fetch(sys, IID_DisableScreensaver, s->screensaver) || !Fetch(sys, IID_MainWindow, s->mainWindow))
        return nullptr;
    s->bound = true;
    return s;
}

bool ChannelInRange(State* s, int index) { return index >= 0 && index < s->volume->GetChannelCount(); }

int GetMixerNumof() {
    State* s = Bind();
    return s ? s->volume->GetChannelCount() : 0;
}

bool GetMixerName(int index, native::StringRef name) {
    State* s = Bind();
    if (!s || !ChannelInRange(s, index) || !name.value) return false;
    const char* n = s->volume->GetChannelName(index);
    if (!n) return false;
    name.value->Set(n);
    return true;
}

bool GetMixerVolume(int index, int* volume) {
    State* s = Bind();
    if (!s || !ChannelInRange(s, index)) return false;
    if (volume) *volume = s->volume->GetVolume(index);
    return true;
}

bool GetMixerMute(int index, native::BoolRef mute) {
    State* s = Bind();
    if (!s || !ChannelInRange(s, index)) return false;
    if (mute.value) *mute.value = s->volume->GetMute(index) ? 1 : 0;
    return true;
}

bool SetMixerName(int index, IString* name) {
    State* s = Bind();
    if (!s || !ChannelInRange(s, index)) return false;
    s->volume->SetChannelName(index, name ? name->Get() : "");
    return true;
}

bool SetMixerVolume(int index, int volume) {
    State* s = Bind();
    if (!s || !ChannelInRange(s, index)) return false;
    s->volume->SetVolume(index, volume);
    return true;
}

bool SetMixerMute(int index, bool mute) {
    State* s = Bind();
    if (!s || !ChannelInRange(s, index)) return false;
    s->volume->SetMute(index, mute);
    return true;
}

int GetGameVersion() {
    State* s = Bind();
    return s ? s->version->Get() : 0;
}

void GetGameName(native::StringRef name) {
    State* s = Bind();
    if (!name.value) return;
    const char* n = s ? s->ini->GetGameName() : nullptr;
    name.value->Set(n ? n : "");
}

bool IsFullScreen() {
    State* s = Bind();
    return s && s->fullScreen->IsFullScreen();
}

bool ChangeNormalScreen() {
    State* s = Bind();
    return s && s->fullScreen->LeaveFullScreen();
}

bool ChangeFullScreen() {
    State* s = Bind();
    return s && s->fullScreen->EnterFullScreen();
}

bool InitMainWindowPosAndSize() {
    State* s = Bind();
    return s && s->mainWindow->InitPosAndSize();
}

bool MoveMouseCursorPosImmediately(int x, int y) {
    State* s = Bind();
    return s && s->cursorPos->SetPos(x, y);
}

bool SetHideMouseCursorByGame(bool hide) {
    State* s = Bind();
    if (!s) return false;
    s->hideCursor->Set(hide);
    return true;
}

bool GetHideMouseCursorByGame() {
    State* s = Bind();
    return s && s->hideCursor->Get();
}

bool SetUsePower2Texture(bool on) {
    State* s = Bind();
    if (!s) return false;
    s->power2->Set(on);
    return true;
}

bool GetUsePower2Texture() {
    State* s = Bind();
    return s ? s->power2->Get() : true;
}

bool SetAntiAliasingMode(int mode) {
    State* s = Bind();
    return s && s->dxOption->SetOption(0, mode);
}

int GetOption(int which) {
    State* s = Bind();
    int v = 0;
    return s && s->dxOption->GetOption(which, &v) ? v : 0;
}

int GetAntiAliasingMode() { return GetOption(0); }

bool SetWaitVSyncMode(int mode) {
    State* s = Bind();
    return s && s->dxOption->SetOption(1, mode);
}

int GetWaitVSyncMode() { return GetOption(1); }

bool SetWindowSetting(int index, int value) {
    State* s = Bind();
    return s ? s->windowSetting->Set(index, value) : true;
}

bool GetWindowSetting(int index, int* value) {
    State* s = Bind();
    int v = 0;
    if (!s) return true;
    // A refused read leaves the script's variable as it was.
    const bool ok = s->windowSetting->Get(index, &v);
    if (ok && value) *value = v;
    return ok;
}

bool SetMouseCursorConfig(int index, int value) {
    State* s = Bind();
    return s ? s->cursorConfig->Set(index, value) : true;
}

bool GetMouseCursorConfig(int index, int* value) {
    State* s = Bind();
    int v = 0;
    if (!s) return true;
    // A refused read leaves the script's variable as it was.
    const bool ok = s->cursorConfig->Get(index, &v);
    if (ok && value) *value = v;
    return ok;
}

void GetGameFolderPath(native::StringRef path) {
    State* s = Bind();
    if (!path.value) return;
    const char* p = s ? s->path->GetGameFolder() : nullptr;
    path.value->Set(p ? p : "");
}

bool RestrainScreensaver() {
    State* s = Bind();
    if (!s) return false;
    s->screensaver->Set(true);
    return true;
}

const NativeFunction kFunctions[] = {
    MOORVALE_NATIVE(GetMixerNumof),
    MOORVALE_NATIVE(GetMixerName),
    MOORVALE_NATIVE(GetMixerVolume),
    MOORVALE_NATIVE(GetMixerMute),
    MOORVALE_NATIVE(SetMixerName),
    MOORVALE_NATIVE(SetMixerVolume),
    MOORVALE_NATIVE(SetMixerMute),
    MOORVALE_NATIVE(GetGameVersion),
    MOORVALE_NATIVE(GetGameName),
    MOORVALE_NATIVE(IsFullScreen),
    MOORVALE_NATIVE(ChangeNormalScreen),
    MOORVALE_NATIVE(ChangeFullScreen),
    MOORVALE_NATIVE(InitMainWindowPosAndSize),
    MOORVALE_NATIVE(MoveMouseCursorPosImmediately),
    MOORVALE_NATIVE(SetHideMouseCursorByGame),
    MOORVALE_NATIVE(GetHideMouseCursorByGame),
    MOORVALE_NATIVE(SetUsePower2Texture),
    MOORVALE_NATIVE(GetUsePower2Texture),
    MOORVALE_NATIVE(SetAntiAliasingMode),
    MOORVALE_NATIVE(GetAntiAliasingMode),
    MOORVALE_NATIVE(SetWaitVSyncMode),
    MOORVALE_NATIVE(GetWaitVSyncMode),
    MOORVALE_NATIVE(SetWindowSetting),
    MOORVALE_NATIVE(GetWindowSetting),
    MOORVALE_NATIVE(SetMouseCursorConfig),
    MOORVALE_NATIVE(GetMouseCursorConfig),
    MOORVALE_NATIVE(GetGameFolderPath),
    MOORVALE_NATIVE(RestrainScreensaver),
};
static_assert(std::size(kFunctions) == 28);

bool Create(void*) {
    St() = std::make_unique<State>();
    return true;
}

void Destroy() { St().reset(); }

}  // namespace
}  // namespace systemservice

const ComponentDescriptor kSystemServiceComponent{
    .name = "SystemService",
    .create = systemservice::Create,
    .release = systemservice::Destroy,
};

const NativeLibrary kSystemServiceLibrary{"SystemService", systemservice::kFunctions,
                                          std::size(systemservice::kFunctions)};
