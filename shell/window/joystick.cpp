/*
 * Keeps a list of opened controllers and answers button and axis queries from copies of their
 * state. SetUpJoysticks fills the list; Update then runs each device through Poll and MapState, so
 * a query reports what the last Update saw and not the live hardware.
 */
#include "shell/window/joystick.h"

namespace orvane {

bool CJoystick::SetUpJoysticks() {
    if (!enabled_) return true;
    ReleaseDevices();
    for (auto& d : platform::joystick::Controllers().OpenAttached()) {
        Device dev;
        dev.device = std::move(d);
        devices_.push_back(std::move(dev));
    }
    return true;
}

void CJoystick::Acquire() {
    for (Device& d : devices_) d.device->Acquire();
}

void CJoystick::Unacquire() {
    for (Device& d : devices_) d.device->Unacquire();
}

bool CJoystick::MapState(const platform::joystick::State& s, Device& d) {
    // Splits 0..65535 into thirds: 21844 sets low, 21845 to 43690 set neither, 43691 sets high.
    auto axisPair = [](int32_t v, int& low, int& high) {
        low = v < 21845;
        high = v > 43690;
    };
    axisPair(s.x, d.values[1], d.values[2]);
    axisPair(s.y, d.values[3], d.values[4]);
    for (int i = 0; i < 32; ++i) d.values[5 + i] = s.buttons[i] >> 7;
    bool activity = false;
    for (int v : d.values)
        if (v) activity = true;
    // Centres on 32768: raw 0 gives -1.0, 32768 gives 0.0 and 65535 gives just under 1.0.
    auto norm = [](int32_t v) { return static_cast<float>(v - 32768) / 32768.0f; };
    d.x = norm(s.x);
    d.y = norm(s.y);
    d.z = norm(s.z);
    d.rz = norm(s.rz);
    for (float a : {d.x, d.y, d.z, d.rz})
        if (a < -0.1f || a > 0.1f) activity = true;
    return activity;
}

bool CJoystick::Poll(Device& d, bool* activity) {
    platform::joystick::State s;
    if (!d.device || !d.device->Acquire() || !d.device->Poll(&s)) {
        // A controller that cannot be read reports nothing held; its axes keep their last values.
        for (int& v : d.values) v = 0;
        return false;
    }
    if (MapState(s, d)) *activity = true;
    return true;
}

bool CJoystick::Update() {
    bool activity = false;
    for (Device& d : devices_) Poll(d, &activity);
    if (observer_) observer_->Set(activity);
    return true;
}

bool CJoystick::IsButtonDown(int device, int value) {
    // Range checks come first, so a script asking for an unlisted device gets false.
    if (device < 0 || device >= GetDeviceCount() || value < 0 || value >= kValues) return false;
    return devices_[static_cast<size_t>(device)].values[value] != 0;
}

float CJoystick::GetAxis(int device, int axis) {
    if (device < 0 || device >= GetDeviceCount()) return 0;
    const Device& d = devices_[static_cast<size_t>(device)];
    // Axis 5 is rz; 3 and 4 fall to the default and read 0.
    switch (axis) {
    case 0: return d.x;
    case 1: return d.y;
    case 2: return d.z;
    case 5: return d.rz;
    default: return 0;
    }
}

}  // namespace orvane
