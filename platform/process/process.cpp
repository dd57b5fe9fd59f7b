/*
 * Implements the start-up services on Linux calls, except SpawnDetached, which goes to the back
 * end that Process() returns. WaitForProcessExit sleeps on a pidfd where the kernel has them and
 * otherwise probes with signal 0; either way pump runs on the calling thread.
 */
#include "platform/process/process.h"

#include <poll.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "platform/pathmap.h"
#include "platform/services.h"

namespace platform {

std::string GetModulePath() {
    std::vector<char> buf(PATH_MAX + 1);
    // readlink writes no terminating NUL, so the string is built from the count it returns.
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return std::string();
    return ToProgramPath(std::string(buf.data(), size_t(n)));
}

void WaitForProcessExit(int pid, const std::function<void()>& pump, int pumpIntervalMs) {
    if (pid <= 0) return;
    int fd = int(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
        if (errno != ENOSYS) return;  // no such process
        // Kernels without pidfd: look again at each pump interval.
        while (kill(pid, 0) == 0 || errno == EPERM) {
            // EPERM also leads here: the process exists, though this user may not signal it.
            if (pump) pump();
            usleep(useconds_t(pumpIntervalMs) * 1000);
        }
        return;
    }
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, pumpIntervalMs);
        // The pidfd becomes readable when the process ends; a timeout (0) or an interrupting
        // signal only leads to another pump and wait.
        if (r > 0 || (r < 0 && errno != EINTR)) break;
        if (pump) pump();
    }
    close(fd);
}

int64_t TempFolderFreeBytes() {
    const char* dir = std::getenv("TMPDIR");
    struct statvfs st;
    if (statvfs(dir && *dir ? dir : "/tmp", &st) != 0) return -1;
    return int64_t(st.f_bavail) * int64_t(st.f_frsize);
}

bool SpawnDetached(const std::string& program, const std::vector<std::string>& args) {
    return Process().SpawnDetached(program, args);
}

void SleepMilliseconds(int ms) {
    if (ms <= 0) return;
    timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    // nanosleep stores the time left in ts, so an interrupted sleep resumes with the remainder.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace platform
