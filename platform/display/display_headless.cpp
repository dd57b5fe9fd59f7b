// A fake display for tests: modes from the script (or the defaults below); a
// mode in force changes the screen size the window layer reports.
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/display/display.h"
#include "platform/window/headless.h"

namespace platform::display {
namespace {

// Everything the script can set and everything the fake records, in one object, so that Reset can
// replace it whole.
struct Fake {
    std::vector<Mode> modes{{640, 480, 32}, {800, 600, 32}, {1024, 768, 32}, {1280, 720, 32}, {1920, 1080, 32}};
    Mode desktop{1920, 1080, 32};
    bool failList = false, failSet = false, failRestore = false;
    bool changed = false;
    // Holds a mode in force only while changed is true; a restore leaves the old value here.
    Mode current;
    std::vector<std::string> log;
};

// The one shared instance, made on first use; the service object has no state of its own.
Fake& F() {
    static Fake f;
    return f;
}

std::string Text(const Mode& m) {
    char b[64];
    std::snprintf(b, sizeof b, "%dx%dx%d", m.width, m.height, m.bitsPerPixel);
    return b;
}

class HeadlessDisplay final : public DisplayService {
public:
    bool ListModes(std::vector<Mode>* out) override {
        if (F().failList) return false;
        *out = F().modes;
        return true;
    }
    Mode DesktopMode() override { return F().desktop; }
    bool SetMode(const Mode& m) override {
        Fake& f = F();
        bool known = false;
        // A mode must match in width, height and depth: 800x600x16 is refused when the list has
        // only 800x600x32.
        for (const Mode& k : f.modes) known = known || k == m;
        if (!known || f.failSet) {
            // Refused attempts are logged as well, with "failed" after them, so a test sees every
            // call in order.
            f.log.push_back("set " + Text(m) + " failed");
            return false;
        }
        f.log.push_back("set " + Text(m));
        f.changed = true;
        f.current = m;
        win::headless::SetScreenSize(m.width, m.height);
        return true;
    }
    // Logs and sets the desktop size even when no mode was in force. A failed restore leaves the
    // mode in force.
    bool RestoreMode() override {
        Fake& f = F();
        if (f.failRestore) {
            f.log.push_back("restore failed");
            return false;
        }
        f.log.push_back("restore");
        f.changed = false;
        win::headless::SetScreenSize(f.desktop.width, f.desktop.height);
        return true;
    }
    bool ChangedMode(Mode* m) override {
        if (F().changed && m) *m = F().current;
        return F().changed;
    }
};

}  // namespace

std::unique_ptr<DisplayService> MakeHeadlessDisplay() { return std::make_unique<HeadlessDisplay>(); }

namespace headless {
void SetModes(const std::vector<Mode>& modes, const Mode& desktop) {
    F().modes = modes;
    F().desktop = desktop;
    // While a mode is in force the screen keeps that mode's size; the new desktop size shows after
    // the next restore.
    if (!F().changed) win::headless::SetScreenSize(desktop.width, desktop.height);
}
// This switch and the two below stay on until turned off; a failing call does not use them up.
void FailListing(bool on) { F().failList = on; }
void FailSetMode(bool on) { F().failSet = on; }
void FailRestore(bool on) { F().failRestore = on; }
std::vector<std::string> Log() { return F().log; }
void Reset() { F() = Fake{}; }
}  // namespace headless

}  // namespace platform::display
