// The script library "QuenorInputEngine": mouse, wheel, keys and game
// controllers, forwarded to the main window's input services.
#include <iterator>
#include <memory>

#include "include/component.h"
#include "include/interface_map.h"
#include "include/ref.h"
#include "include/service_libraries.h"
#include "include/shell_services.h"
#include "include/window_services.h"

namespace quenor {
namespace {

struct State {
    bool acquired = false;
    Ref<IJoystick> joystick;
    IInputDevice* input = nullptr;
    IMouseWheel* wheel = nullptr;
    Ref<IKeyState> keyState;
    IMouseCursorPos* cursorPos = nullptr;
    IHideMouseCursorByGame* hideCursor = nullptr;
    bool joystickCaptured = false;
};

std::unique_ptr<State>& St() {
    static std::unique_ptr<State> s;
    return s;
}

State* Acquire() {
    State* s = St().get();
    if (!s) return nullptr;
    if (s->acquired) return s;
    auto* sys = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
    if (!sys) return nullptr;
    s->input = static_cast<IInputDevice*>(sys->GetInterface(IID_InputDevice));
    if (!s->input) return nullptr;
    s->joystick = Ref<IJoystick>::Adopt(static_cast<IJoystick*>(sys->GetInterface(IID_Joystick)));
    s->wheel = static_cast<IMouseWheel*>(sys->GetInterface(IID_MouseWheel));
    s->keyState = Ref<IKeyState>::Adopt(static_cast<IKeyState*>(sys->GetInterface(IID_KeyState)));
    if (!s->keyState) return nullptr;
    s->cursorPos = static_cast<IMouseCursorPos*>(sys->GetInterface(IID_MouseCursorPos));
    s->hideCursor = static_cast<IHideMouseCursorByGame*>(sys->GetInterface(IID_HideMouseCursorByGame));
    s->joystickCaptured = false;
    s->acquired = true;
    return s;
}

bool Mouse_GetPos(int* x, int* y) {
    State* s = Acquire();
    int px = 0, py = 0;
    if (!s) return false;
    const bool ok = s->input->GetCursorPos(&px, &py);
    if (x) *x = px;
    if (y) *y = py;
    return ok;
}

bool Mouse_MovePosImmediately(int x, int y) {
    State* s = Acquire();
    return s && s->cursorPos && s->cursorPos->SetPos(x, y);
}

bool Mouse_HideCursorByGame(bool hide) {
    State* s = Acquire();
    if (!s || !s->hideCursor) return false;
    s->hideCursor->Set(hide);
    return true;
}

bool Mouse_IsHideCursorByGame() {
    State* s = Acquire();
    return s && s->hideCursor && s->hideCursor->Get();
}

bool MouseWheel_ClearCount() {
    State* s = Acquire();
    if (!s) return false;
    if (!s->wheel) return true;
    return s->wheel->Reset() != 0;
}

native::BoolWord MouseWheel_GetCount(int* forward, int* back) {
    State* s = Acquire();
    if (!s || !s->wheel) {
        if (forward) *forward = 0;
        if (back) *back = 0;
        return {s ? 1 : 0};
    }
    const int f = s->wheel->GetForward();
    const int b = s->wheel->GetBack();
    if (forward) *forward = f;
    if (back) *back = b;
    return {b};
}

bool Key_IsDown(int key) {
    State* s = Acquire();
    if (!s || !s->keyState->IsKeyDown(key)) return false;
    if (key == 1 || key == 2 || key == 4) {
        // A mouse button counts only while the cursor has a position in the view.
        int x = 0, y = 0;
        return s->input->GetCursorPos(&x, &y);
    }
    return true;
}

void Joystick_ClearCaptureFlag() {
    if (St()) St()->joystickCaptured = false;
}

int Joystick_GetNumofDevice() {
    State* s = Acquire();
    return s && s->joystick ? s->joystick->GetDeviceCount() : 0;
}

// Polls once until the script clears the flag again.
bool Capture(State* s) {
    if (s->joystickCaptured) return true;
    if (!s->joystick->Update()) return false;
    s->joystickCaptured = true;
    return true;
}

bool Joystick_IsKeyDown(int device, int button) {
    State* s = Acquire();
    if (!s || !s->joystick || !Capture(s)) return false;
    return s->joystick->IsButtonDown(device, button);
}

float Joystick_GetAxis(int device, int axis) {
    State* s = Acquire();
    if (!s || !s->joystick || !Capture(s)) return 0.0f;
    return s->joystick->GetAxis(device, axis);
}

const NativeFunction kFunctions[] = {
    MOORVALE_NATIVE(Mouse_GetPos),
    MOORVALE_NATIVE(Mouse_MovePosImmediately),
    MOORVALE_NATIVE(Mouse_HideCursorByGame),
    MOORVALE_NATIVE(Mouse_IsHideCursorByGame),
    MOORVALE_NATIVE(MouseWheel_ClearCount),
    MOORVALE_NATIVE(MouseWheel_GetCount),
    MOORVALE_NATIVE(Key_IsDown),
    MOORVALE_NATIVE(Joystick_ClearCaptureFlag),
    MOORVALE_NATIVE(Joystick_GetNumofDevice),
    MOORVALE_NATIVE(Joystick_IsKeyDown),
    MOORVALE_NATIVE(Joystick_GetAxis),
};

bool Create(void*) {
    St() = std::make_unique<State>();
    return true;
}

void Destroy() { St().reset(); }

}  // namespace
}  // namespace quenor

const ComponentDescriptor kQuenorInputEngineComponent{
    .name = "QuenorInputEngine",
    .create = quenor::Create,
    .release = quenor::Destroy,
};

const NativeLibrary kQuenorInputEngineLibrary{"QuenorInputEngine", quenor::kFunctions,
                                              std::size(quenor::kFunctions)};
