#pragma once
// One running copy per game: an exclusive lock on a file named from the game's "BootName".
// The updater takes the same lock to see whether the game is running.
#include <string>

namespace platform {

// $XDG_RUNTIME_DIR (else /tmp) + "/moorvale-" + the hex bytes of the name + ".lock".
// A name longer than kMaxHexLockName bytes keeps the hex of its first bytes and
// adds a digest of the whole name, so the file name stays within NAME_MAX.
constexpr size_t kMaxHexLockName = 120;
std::string InstanceLockPath(const std::string& bootName);

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another process holds the lock, or the lock file cannot be
    // made or locked; HeldElsewhere() then tells the two apart.
    bool Acquire(const std::string& bootName);
    void Release();
    bool Held() const { return fd_ >= 0; }
    bool HeldElsewhere() const { return heldElsewhere_; }

private:
    int fd_ = -1;
    bool heldElsewhere_ = false;
};

// True while some process holds the lock of that name.
bool IsInstanceRunning(const std::string& bootName);

}  // namespace platform
