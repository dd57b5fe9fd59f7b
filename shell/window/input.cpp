/*
 * Tracks the mouse wheel, the cursor's visibility and the screen saver setting for the main
 * window. The cursor position calls are passed on to CMainWindow and fail without one. CursorState
 * decides when the cursor is hidden: TrackCursor polls it, while the two setters change it at
 * once. Both ways go through Show and Hide, which keep the shown flag in step with the system.
 */
#include "shell/window/input.h"

#include "shell/window/clock.h"
#include "shell/window/main_window.h"
#include "shell/window/settings_record.h"

namespace orvane {

namespace pw = platform::win;

bool CInputDevice::GetCursorPos(int* x, int* y) { return window_ && window_->CursorPosInView(x, y); }

bool CInputDevice::SetCursorPos(int x, int y) {
    if (!window_ || !window_->IsActive()) return false;
    window_->GlideCursorTo(x, y);
    return true;
}

// A remainder of 100 plus a delta of 150 gives 250: two notches forward and 10 kept for the next
// call.
void CMouseWheel::Add(int delta, int& remainder) {
    remainder += delta;
    while (remainder >= 120) {
        remainder -= 120;
        ++forward_;
    }
    while (remainder <= -120) {
        remainder += 120;
        ++back_;
    }
}

bool CMouseCursorPos::SetPos(int x, int y) { return window_ && window_->MoveCursorTo(x, y); }

// Windows counts ShowCursor calls, so a repeated show or hide must not reach it; otherwise one
// opposite call would no longer undo it.
void CursorState::Show() {
    if (shown) return;
    pw::ShowCursor(true);
    shown = true;
}

void CursorState::Hide() {
    if (!shown) return;
    pw::ShowCursor(false);
    shown = false;
}

// Restarts the idle wait without touching visibility, so a caller that may have a hidden cursor
// calls Show first.
void CursorState::ResetCursorIdle() {
    lastX = lastY = -1;
    hiddenWhileIdle = false;
    idleStart = MonotonicTime64();
    hasIdleStart = true;
}

void CursorState::IdleHide(int x, int y) {
    const uint64_t now = MonotonicTime64();
    if (hasIdleStart && x == lastX && y == lastY) {
        // A cursor last moved at 1000 with a delay of 3000 is hidden by the first call at 4000 or
        // later.
        if (!hiddenWhileIdle && now - idleStart >= idleDelay) {
            hiddenWhileIdle = true;
            Hide();
        }
        return;
    }
    if (hiddenWhileIdle) {
        hiddenWhileIdle = false;
        Show();
    }
    lastX = x;
    lastY = y;
    idleStart = now;
    hasIdleStart = true;
}

void CursorState::TrackCursor(pw::WindowHandle w) {
    const pw::Point p = pw::GetCursorScreenPos();
    pw::Rect r;
    const bool inside = pw::GetClientScreenRect(w, r) && p.x >= r.left && p.x < r.right && p.y >= r.top &&
                        p.y < r.bottom;
    // This test comes first, so an open menu, a lost foreground or a cursor outside the client
    // overrides hiding by the game as well.
    if (pw::GetForegroundWindow() != w || !inside || menuOpen) {
        Show();
        ResetCursorIdle();
    } else if (hiddenByGame) {
        Hide();
    } else if (autoHide) {
        IdleHide(p.x, p.y);
    }
}

void CursorState::SetAutoHide(bool on) {
    if (on == autoHide) return;
    if (!on) {
        // While the game hides the cursor, switching idle hiding off must not bring it back.
        if (!hiddenByGame) {
            Show();
            ResetCursorIdle();
        }
        autoHide = false;
        return;
    }
    ResetCursorIdle();
    autoHide = true;
}

void CursorState::SetHiddenByGame(bool on) {
    if (on == hiddenByGame) return;
    if (!on) {
        Show();
        ResetCursorIdle();
        hiddenByGame = false;
        return;
    }
    Hide();
    hiddenByGame = true;
}

bool CursorState::Decode(const std::vector<uint8_t>& bytes) {
    RecordReader r(bytes);
    std::string tag;
    int32_t version = 0, value = 0;
    // autoHide is assigned only after every read has succeeded, so a bad record leaves it as it
    // was.
    if (!r.ReadString(tag) || tag != "ZMC" || !r.ReadInt(version) || version != 0 || !r.ReadInt(value)) return false;
    autoHide = (value & 0xFF) != 0;
    return true;
}

std::vector<uint8_t> CursorState::Encode() const {
    RecordWriter w;
    w.WriteString("ZMC");
    w.WriteInt(0);
    w.WriteInt(autoHide ? 1 : 0);
    return w.Bytes();
}

bool CursorState::Read(const std::string& folder) {
    // No file yet is a success and keeps the current settings.
    if (!SettingsExists(folder, fileName)) return true;
    std::vector<uint8_t> bytes;
    return ReadSettings(folder, fileName, bytes) && Decode(bytes);
}

bool CursorState::Write(const std::string& folder) const { return WriteSettings(folder, fileName, Encode()); }

bool CMouseCursorConfigProxy::Set(int which, int value) {
    if (!s_ || which != 0) return false;
    s_->SetAutoHide(value != 0);
    return true;
}

bool CMouseCursorConfigProxy::Get(int which, int* value) {
    if (!s_ || which != 0 || !value) return false;
    *value = s_->autoHide ? 1 : 0;
    return true;
}

CDisableScreensaver::CDisableScreensaver() : lastSet_(MonotonicTime64()) {}

void CDisableScreensaver::Set(bool on) {
    set_ = on;
    if (on) lastSet_ = MonotonicTime64();
}

// Stays true until 30 s after the last Set(true) or the construction: on at 10000 and off at 20000
// answers true until 40000.
bool CDisableScreensaver::IsSet() { return set_ || MonotonicTime64() - lastSet_ < 30000; }

}  // namespace orvane
