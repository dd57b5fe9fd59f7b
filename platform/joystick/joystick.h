#pragma once
// Game controllers: what the shell's controller object reads in place of the
// platform's joystick devices. Axes come in that device's default range
// (0..65535, centre 32768) and buttons as 0 or 0x80, so the shell maps them
// exactly as it would the platform's raw state.
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::joystick {

struct State {
    int32_t x = 32768, y = 32768, z = 32768, rz = 32768;
    uint8_t buttons[32] = {};
};

class Device {
public:
    virtual ~Device() = default;
    // False when the controller has gone (unplugged) or cannot be read.
    virtual bool Acquire() = 0;
    virtual void Unacquire() = 0;
    virtual bool Poll(State* out) = 0;
};

class Service {
public:
    virtual ~Service() = default;
    // The controllers attached now, in enumeration order; an empty list when
    // the subsystem cannot start.
    virtual std::vector<std::unique_ptr<Device>> OpenAttached() = 0;
};

// The process's controller service, on the back end chosen at start.
Service& Controllers();

std::unique_ptr<Service> MakeSdlService();
std::unique_ptr<Service> MakeHeadlessService();

namespace headless {
// Scripted controllers of the headless back end, by slot number: a slot
// attached before the window opens is enumerated; detaching makes its polls fail.
void Attach(int slot);
void Detach(int slot);
void SetAxis(int slot, int axis, int32_t value);  // axis 0 X, 1 Y, 2 Z, 3 Rz; 0..65535
void SetButton(int slot, int button, bool down);   // button 0..31
int PollCount(int slot);                            // polls that reached the slot
void Reset();
}  // namespace headless

}  // namespace platform::joystick
