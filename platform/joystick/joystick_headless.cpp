// Controllers driven by the headless input script.
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/joystick/joystick.h"

namespace platform::joystick {

namespace {

// One scripted controller. Detaching clears only the flag, so the axes, buttons and poll count
// remain.
struct Slot {
    bool attached = false;
    State state;
    int polls = 0;
};

std::mutex g_lock;
// Callers hold g_lock. Indexing creates an unknown slot as detached and centred, and the map's
// order makes enumeration run by ascending slot number.
std::map<int, Slot>& Slots() {
    static std::map<int, Slot> s;
    return s;
}

class HeadlessDevice final : public Device {
public:
    // The device keeps a number, not a pointer into the map, so it outlives Reset; its polls then
    // fail until the slot is attached again.
    explicit HeadlessDevice(int slot) : slot_(slot) {}
    bool Acquire() override {
        std::lock_guard<std::mutex> g(g_lock);
        return Slots()[slot_].attached;
    }
    void Unacquire() override {}
    bool Poll(State* out) override {
        std::lock_guard<std::mutex> g(g_lock);
        Slot& s = Slots()[slot_];
        // Counted before the attached check, so failed polls count too.
        ++s.polls;
        if (!s.attached) return false;
        *out = s.state;
        return true;
    }

private:
    int slot_;
};

class HeadlessService final : public Service {
public:
    std::vector<std::unique_ptr<Device>> OpenAttached() override {
        std::vector<std::unique_ptr<Device>> out;
        std::lock_guard<std::mutex> g(g_lock);
        for (auto& [n, s] : Slots())
            if (s.attached) out.push_back(std::make_unique<HeadlessDevice>(n));
        return out;
    }
};

}  // namespace

std::unique_ptr<Service> MakeHeadlessService() { return std::make_unique<HeadlessService>(); }

namespace headless {

void Attach(int slot) {
    std::lock_guard<std::mutex> g(g_lock);
    Slot& s = Slots()[slot];
    s.attached = true;
    // Attaching starts from centred axes and released buttons, so values scripted before it are
    // lost.
    s.state = State{};
}

void Detach(int slot) {
    std::lock_guard<std::mutex> g(g_lock);
    Slots()[slot].attached = false;
}

void SetAxis(int slot, int axis, int32_t value) {
    std::lock_guard<std::mutex> g(g_lock);
    State& st = Slots()[slot].state;
    // 70000 becomes 65535 and -5 becomes 0.
    value = std::clamp<int32_t>(value, 0, 65535);
    switch (axis) {
    case 0: st.x = value; break;
    case 1: st.y = value; break;
    case 2: st.z = value; break;
    case 3: st.rz = value; break;
    default: break;
    }
}

void SetButton(int slot, int button, bool down) {
    if (button < 0 || button >= 32) return;
    std::lock_guard<std::mutex> g(g_lock);
    Slots()[slot].state.buttons[button] = down ? 0x80 : 0;
}

int PollCount(int slot) {
    std::lock_guard<std::mutex> g(g_lock);
    // find, unlike indexing, leaves an unknown slot out of the map.
    auto it = Slots().find(slot);
    return it == Slots().end() ? 0 : it->second.polls;
}

void Reset() {
    std::lock_guard<std::mutex> g(g_lock);
    Slots().clear();
}

}  // namespace headless

}  // namespace platform::joystick
