#pragma once
// The game controllers as the script polls them: every controller attached
// when the window opens, four directions and 32 buttons each, and four axes.
#include <memory>
#include <vector>

#include "include/ref.h"
#include "include/window_services.h"
#include "platform/joystick/joystick.h"

namespace orvane {

class CJoystick final : public RefCounted<IJoystick> {
public:
    static constexpr int kValues = 37;

    explicit CJoystick(IDisableScreensaver* observer) : observer_(observer) {}

    bool Update() override;
    int GetDeviceCount() override { return static_cast<int>(devices_.size()); }
    bool IsButtonDown(int device, int value) override;
    float GetAxis(int device, int axis) override;

    void SetEnabled(bool on) { enabled_ = on; }
    bool Enabled() const { return enabled_; }
    // Builds the controller list; true also when disabled (then no controllers).
    bool SetUpJoysticks();
    void Acquire();
    void Unacquire();
    void ReleaseDevices() { devices_.clear(); }

    struct Device {
        std::unique_ptr<platform::joystick::Device> device;
        int values[kValues] = {};
        float x = 0, y = 0, z = 0, rz = 0;
    };
    // Maps one polled state into the device's values and axes; true on activity.
    static bool MapState(const platform::joystick::State& s, Device& d);

private:
    bool Poll(Device& d, bool* activity);

    IDisableScreensaver* observer_;
    bool enabled_ = true;
    std::vector<Device> devices_;
};

}  // namespace orvane
