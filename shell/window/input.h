/*
 * Holds the small service objects through which input and cursor state are read and changed.
 * CInputDevice keeps its own key table, while CKeyState asks the system each time. CursorState is
 * the one shared record of cursor visibility, and two proxies give access to it. The window, flag
 * and state pointers are borrowed, so their targets must outlive these objects or be detached.
 */
#pragma once
// Keyboard, mouse and cursor state of the main window.
#include <bitset>
#include <cstdint>
#include <string>

#include "platform/window/win.h"
#include "include/window_services.h"

namespace orvane {

class CMainWindow;

class CInputDevice final : public IInputDevice2 {
public:
    explicit CInputDevice(CMainWindow* w) : window_(w) {}
    void ClearAll() override { keys_.reset(); }
    // The cast turns a negative code into a large number, so one comparison rejects both ends of
    // the range.
    bool IsKeyDown(int vk) override { return static_cast<unsigned>(vk) < 256 && keys_[static_cast<unsigned>(vk)]; }
    bool GetCursorPos(int* x, int* y) override;
    bool SetCursorPos(int x, int y) override;
    void ClearKey(int vk) override {
        if (vk >= 0 && vk < 256) keys_[static_cast<unsigned>(vk)] = false;
    }
    // Ignored while disabled, key releases included: a key held when Enable(false) comes stays
    // down until ClearKey or ClearAll.
    void SetKey(int vk, bool down) {
        if (enabled_ && vk >= 0 && vk < 256) keys_[static_cast<unsigned>(vk)] = down;
    }
    void Enable(bool on) { enabled_ = on; }

private:
    bool enabled_ = false;
    CMainWindow* window_;
    std::bitset<256> keys_;
};

// Counted by reference, starting with one reference for its creator, and deletes itself when the
// last is released.
class CKeyState final : public IKeyState {
public:
    explicit CKeyState(const bool* active) : active_(active) {}
    int AddRef() override { return ++count_; }
    int Release() override {
        const int n = --count_;
        if (n == 0) delete this;
        return n;
    }
    // A negative state has its high bit set, which means the key is down; an inactive window
    // answers false.
    bool IsKeyDown(int vk) override { return active_ && *active_ && platform::win::GetKeyState(vk) < 0; }
    // The window is going: a reference still held elsewhere then answers false.
    void Detach() { active_ = nullptr; }

private:
    // Private, so that the object can only live on the heap and end through Release.
    ~CKeyState() = default;
    int count_ = 1;
    const bool* active_;
};

class CMouseWheel final : public IMouseWheel {
public:
    int Reset() override {
        forward_ = back_ = 0;
        return 0;
    }
    int GetForward() override { return forward_; }
    int GetBack() override { return back_; }
    // Adds a signed delta to the remainder and counts whole notches of 120.
    void Add(int delta, int& remainder);

private:
    int forward_ = 0, back_ = 0;
};

class CMouseCursorPos final : public IMouseCursorPos {
public:
    explicit CMouseCursorPos(CMainWindow* w) : window_(w) {}
    bool SetPos(int x, int y) override;

private:
    CMainWindow* window_;
};

// Idle hiding, hiding by the game and the menu, with every hide paired with one show.
class CursorState {
public:
    bool autoHide = false;
    std::string fileName = "MouseCursorSetting.sav";
    // True only when the idle timer did the hiding, so that the next movement knows to show the
    // cursor again.
    bool hiddenWhileIdle = false;
    int lastX = -1, lastY = -1;
    uint64_t idleStart = 0;
    bool hasIdleStart = false;
    // Milliseconds without movement before the cursor is hidden.
    uint32_t idleDelay = 3000;
    bool hiddenByGame = false;
    // While set, TrackCursor keeps the cursor visible.
    bool menuOpen = false;
    // Mirrors what the system was last told; changing it outside Show and Hide would break their
    // pairing.
    bool shown = true;

    void Show();
    void Hide();
    void ResetCursorIdle();
    void IdleHide(int x, int y);
    void TrackCursor(platform::win::WindowHandle w);
    void SetAutoHide(bool on);
    void SetHiddenByGame(bool on);

    bool Decode(const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> Encode() const;
    bool Read(const std::string& folder);
    bool Write(const std::string& folder) const;
};

// Setting 0, idle hiding, is the only one; any other number or a null state makes both calls fail.
class CMouseCursorConfigProxy final : public IMouseCursorConfig {
public:
    explicit CMouseCursorConfigProxy(CursorState* s) : s_(s) {}
    bool Set(int which, int value) override;
    bool Get(int which, int* value) override;

private:
    CursorState* s_;
};

// Without a state, Set does nothing and Get answers false.
class CHideMouseCursorByGameProxy final : public IHideMouseCursorByGame {
public:
    explicit CHideMouseCursorByGameProxy(CursorState* s) : s_(s) {}
    void Set(bool hide) override {
        if (s_) s_->SetHiddenByGame(hide);
    }
    bool Get() override { return s_ && s_->hiddenByGame; }

private:
    CursorState* s_;
};

class CDisableScreensaver final : public IDisableScreensaver {
public:
    CDisableScreensaver();
    void Set(bool on) override;
    bool IsSet() override;

private:
    bool set_ = false;
    // Time of construction or of the last Set(true); Set(false) leaves it, which gives IsSet its
    // delay.
    uint64_t lastSet_ = 0;
};

}  // namespace orvane
