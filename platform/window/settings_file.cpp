#include "settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "win_internal.h"

namespace platform::win {

std::string NativePath(const std::string& p) {
    // A trail byte of a two-byte character is never a separator.
    std::string s;
    s.reserve(p.size());
    for (size_t i = 0; i < p.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (((c >= 0x81 && c <= 0x9F) || c >= 0xE0) && i + 1 < p.size()) {
            s += p[i];
            s += p[++i];
        } else {
            s += c == '\\' ? '/' : p[i];
        }
    }
    return Cp932ToUtf8(s);
}

bool SettingsFileExists(const std::string& programPath) {
    struct stat st{};
    return stat(NativePath(programPath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadSettingsFile(const std::string& programPath, std::vector<uint8_t>& out) {
    out.clear();
    const int fd = open(NativePath(programPath).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    uint8_t buf[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
        if (out.size() > (1u << 20)) {  // a settings file is a few bytes; refuse a huge one
            ok = false;
            break;
        }
    }
    close(fd);
    return ok;
}

bool DeleteSettingsFile(const std::string& programPath) {
    return unlink(NativePath(programPath).c_str()) == 0 || errno == ENOENT;
}

bool WriteSettingsFileAtomic(const std::string& programPath, const std::vector<uint8_t>& bytes) {
    const std::string path = NativePath(programPath);
    std::string tmp = path + ".tmpXXXXXX";
    const int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (ok) ok = fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    if (ok) ok = rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(tmp.c_str());
    return ok;
}

}  // namespace platform::win
