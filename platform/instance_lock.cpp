#include "platform/instance_lock.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

// Two independent 64-bit FNV-1a sums: the digest only has to keep two game
// names apart, not resist an attacker.
std::string Digest(const std::string& s) {
    uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
    for (unsigned char c : s) {
        a = (a ^ c) * 0x100000001b3ull;
        b = (b ^ c ^ 0x5a) * 0x100000001b3ull;
    }
    char out[40];
    std::snprintf(out, sizeof out, "%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    return out;
}

// Descriptors of the locks this process holds. A child made by fork() without
// exec (a native message box is shown from one) would share the lock and keep
// it after we end, so every child closes them first thing.
constexpr int kMaxHeldLocks = 8;
std::atomic<int> g_heldFds[kMaxHeldLocks] = {-1, -1, -1, -1, -1, -1, -1, -1};

void CloseLocksInChild() {
    for (auto& fd : g_heldFds) {
        const int f = fd.load(std::memory_order_relaxed);
        if (f >= 0) close(f);  // the parent's copy keeps the lock
        fd.store(-1, std::memory_order_relaxed);
    }
}

void Remember(int fd) {
    static std::once_flag once;
    std::call_once(once, [] { pthread_atfork(nullptr, nullptr, CloseLocksInChild); });
    for (auto& slot : g_heldFds) {
        int none = -1;
        if (slot.compare_exchange_strong(none, fd)) return;
    }
}

void Forget(int fd) {
    for (auto& slot : g_heldFds) {
        int f = fd;
        if (slot.compare_exchange_strong(f, -1)) return;
    }
}

}  // namespace

std::string InstanceLockPath(const std::string& bootName) {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    std::string path = dir && *dir ? dir : "/tmp";
    path += "/moorvale-";
    const bool longName = bootName.size() > kMaxHexLockName;
    const size_t shown = longName ? kMaxHexLockName / 2 : bootName.size();
    char hex[3];
    for (size_t i = 0; i < shown; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(bootName[i]));
        path += hex;
    }
    if (longName) path += "-" + Digest(bootName);
    return path + ".lock";
}

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::Acquire(const std::string& bootName) {
    Release();
    heldElsewhere_ = false;
    int fd = open(InstanceLockPath(bootName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    int r;
    do {
        r = flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        heldElsewhere_ = errno == EWOULDBLOCK;
        close(fd);
        return false;
    }
    Remember(fd);
    fd_ = fd;
    return true;
}

void InstanceLock::Release() {
    if (fd_ >= 0) {
        // The file stays: removing it would let a third process lock a new inode
        // while a second one still holds the old.
        Forget(fd_);
        close(fd_);
        fd_ = -1;
    }
}

bool IsInstanceRunning(const std::string& bootName) {
    int fd = open(InstanceLockPath(bootName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

}  // namespace platform
