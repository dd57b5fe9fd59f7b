// SDL joysticks. A device SDL knows as a game controller reads through its
// mapping (left stick X/Y, right stick Z/Rz, the face, shoulder, menu and
// stick buttons in the usual order); any other joystick gives its first four
// axes and its buttons by number.
#include <SDL.h>

#include "platform/joystick/joystick.h"

namespace platform::joystick {

namespace {

// Shifts SDL's signed axis into the unsigned device range: -32768 gives 0, 0 gives 32768 and 32767
// gives 65535.
int32_t ToDeviceRange(int16_t v) { return static_cast<int32_t>(v) + 32768; }

// Owns one open SDL handle. When pad_ is set, stick_ is the joystick inside that controller and
// goes with it, so the destructor closes one of the two and not both.
class SdlDevice final : public Device {
public:
    SdlDevice(SDL_GameController* pad, SDL_Joystick* stick) : pad_(pad), stick_(stick) {}
    ~SdlDevice() override {
        if (pad_) SDL_GameControllerClose(pad_);
        else if (stick_) SDL_JoystickClose(stick_);
    }
    // Nothing is claimed here; the call only asks whether the device is still attached, which is
    // why Unacquire has nothing to undo.
    bool Acquire() override { return stick_ && SDL_JoystickGetAttached(stick_); }
    void Unacquire() override {}
    bool Poll(State* out) override {
        if (!Acquire()) return false;
        // Refreshes SDL's stored values, so polling does not depend on an event loop having run.
        SDL_JoystickUpdate();
        State s;
        if (pad_) {
            s.x = ToDeviceRange(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX));
            s.y = ToDeviceRange(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY));
            s.z = ToDeviceRange(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_RIGHTX));
            s.rz = ToDeviceRange(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_RIGHTY));
            // The position in this table is the button number reported: A is 0 and the guide
            // button is 10. Numbers 11 to 31 stay 0 for a mapped controller.
            static const SDL_GameControllerButton kOrder[] = {
                SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
                SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_LEFTSTICK,
                SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_GUIDE,
            };
            int i = 0;
            for (SDL_GameControllerButton b : kOrder) s.buttons[i++] = SDL_GameControllerGetButton(pad_, b) ? 0x80 : 0;
        } else {
            const int axes = SDL_JoystickNumAxes(stick_);
            int32_t* dst[4] = {&s.x, &s.y, &s.z, &s.rz};
            // A stick with two axes sets x and y, and z and rz keep their centre value of 32768.
            for (int a = 0; a < 4 && a < axes; ++a) *dst[a] = ToDeviceRange(SDL_JoystickGetAxis(stick_, a));
            const int buttons = SDL_JoystickNumButtons(stick_);
            for (int b = 0; b < 32 && b < buttons; ++b) s.buttons[b] = SDL_JoystickGetButton(stick_, b) ? 0x80 : 0;
        }
        *out = s;
        return true;
    }

private:
    SDL_GameController* pad_;
    SDL_Joystick* stick_;
};

class SdlService final : public Service {
public:
    std::vector<std::unique_ptr<Device>> OpenAttached() override {
        std::vector<std::unique_ptr<Device>> out;
        // The flag is set only after success, so a failed start is tried again on the next call,
        // and a successful one is not repeated.
        if (!started_) {
            if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return out;
            started_ = true;
        }
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            // A known controller that fails to open falls through to the plain joystick path
            // below. In that case pad is null and Poll reads it by axis and button number.
            SDL_GameController* pad = SDL_IsGameController(i) ? SDL_GameControllerOpen(i) : nullptr;
            SDL_Joystick* stick = pad ? SDL_GameControllerGetJoystick(pad) : SDL_JoystickOpen(i);
            if (!stick) continue;  // a controller that cannot be opened is skipped
            out.push_back(std::make_unique<SdlDevice>(pad, stick));
        }
        return out;
    }

private:
    bool started_ = false;
};

}  // namespace

std::unique_ptr<Service> MakeSdlService() { return std::make_unique<SdlService>(); }

}  // namespace platform::joystick
