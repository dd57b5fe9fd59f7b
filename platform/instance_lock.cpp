#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace platform {

std::string InstanceLockPath(const std::string& bootName) {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    std::string path = dir && *dir ? dir : "/tmp";
    path += "/moorvale-";
    char hex[3];
    for (unsigned char c : bootName) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        path += hex;
    }
    return path + ".lock";
}

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::Acquire(const std::string& bootName) {
    Release();
    int fd = open(InstanceLockPath(bootName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    int r;
    do {
        r = flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void InstanceLock::Release() {
    if (fd_ >= 0) {
        // The file stays: removing it would let a third process lock a new inode
        // while a second one still holds the old.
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
