/*
 * Turns a program path into an open descriptor and reads from it by position. NativePath converts
 * the text, Resolve walks the disk for the real spelling, and OpenFileForReading opens the result;
 * CanOpenForReading and FileReader::Open both go through it, so they follow the same path rules.
 * FileReader keeps its own position and the size seen at opening. Its bounds checks rely on pos_
 * never exceeding size_.
 */
#include "native_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "sjis.h"

namespace zarloader {
namespace {

bool Cp932ToUtf8(const std::string& in, std::string& out) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == iconv_t(-1)) return false;
    out.clear();
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[256];
    bool ok = true;
    // Whatever iconv wrote before stopping is kept, and src and srcLeft have already moved past
    // the input it consumed, so a full buffer (E2BIG) just needs another pass.
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, size_t(dst - buf));
        if (rc != size_t(-1)) continue;
        if (errno == E2BIG) continue;
        if (errno != EILSEQ && errno != EINVAL) {
            ok = false;
            break;
        }
        // Replace the whole character that failed, never just drop it.
        size_t skip = (IsSjisLead(*src) && srcLeft >= 2) ? 2 : 1;
        src += skip;
        srcLeft -= skip;
        out += "\xEF\xBF\xBD";
    }
    iconv_close(cd);
    return ok;
}

// Bytes of 0x80 and above pass unchanged, so the parts of a multi-byte UTF-8 character are
// compared exactly.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualsFoldingAscii(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (n != a.size()) return false;
    for (size_t i = 0; i < n; ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// The name inside folder dir that equals name ignoring ASCII case, the
// smallest in byte order when several do; empty when none.
std::string FindFolded(const std::string& dir, const std::string& name) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::vector<std::string> hits;
    while (dirent* e = readdir(d))
        if (EqualsFoldingAscii(name, e->d_name)) hits.emplace_back(e->d_name);
    closedir(d);
    if (hits.empty()) return {};
    // readdir promises no order, so taking the minimum makes the choice repeatable.
    return *std::min_element(hits.begin(), hits.end());
}

// Resolves each component of a native path case-insensitively.
bool Resolve(const std::string& native, std::string& resolved) {
    resolved.clear();
    size_t i = 0;
    if (!native.empty() && native[0] == '/') {
        resolved = "/";
        i = 1;
    }
    // With "save/a.dat" on disk, "Save//A.dat" resolves to it: each name is looked up in the
    // folder found so far and the empty piece is skipped. A choice is final: no other spelling of
    // a folder is tried when a later component is missing.
    while (i <= native.size()) {
        size_t end = native.find('/', i);
        if (end == std::string::npos) end = native.size();
        std::string comp = native.substr(i, end - i);
        i = end + 1;
        if (comp.empty()) continue;
        std::string base = resolved;
        std::string joined = base.empty() ? comp : (base.back() == '/' ? base + comp : base + "/" + comp);
        struct stat st;
        if (comp == "." || comp == ".." || lstat(joined.c_str(), &st) == 0) {
            resolved = joined;
            continue;
        }
        std::string found = FindFolded(base, comp);
        if (found.empty()) return false;
        resolved = base.empty() ? found : (base.back() == '/' ? base + found : base + "/" + found);
    }
    return !resolved.empty();
}

}  // namespace

bool NativePath(const std::string& path, std::string& native) {
    if (path.empty()) return false;
    auto isSep = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() >= 2 && isSep(path[0]) && isSep(path[1])) return false;
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        return false;
    std::string mapped = path;
    for (size_t i = 0; i < mapped.size(); ++i) {
        // The bytes 83 5C are one character, so i steps over the 5C, which would otherwise become
        // a separator.
        if (IsSjisLead(mapped[i]))
            ++i;
        else if (mapped[i] == '\\')
            mapped[i] = '/';
    }
    return Cp932ToUtf8(mapped, native);
}

int OpenFileForReading(const std::string& path) {
    std::string native, resolved;
    if (!NativePath(path, native) || !Resolve(native, resolved)) return -1;
    int fd;
    do {
        fd = open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    // A read-only open also succeeds on a folder, hence the type check; asking the descriptor, not
    // the path, makes it concern the very file opened.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool CanOpenForReading(const std::string& path) {
    int fd = OpenFileForReading(path);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool FileReader::Open(const std::string& path) {
    Close();
    int fd = OpenFileForReading(path);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    size_ = uint64_t(st.st_size);
    pos_ = 0;
    return true;
}

bool FileReader::Seek(uint64_t offset) {
    if (fd_ < 0 || offset > size_) return false;
    pos_ = offset;
    return true;
}

bool FileReader::Read(void* dst, uint64_t n) {
    // As pos_ is at most size_, this subtraction cannot wrap, whereas pos_ + n could.
    if (fd_ < 0 || n > size_ - pos_) return false;
    auto* out = static_cast<uint8_t*>(dst);
    uint64_t done = 0;
    while (done < n) {
        ssize_t got = pread(fd_, out + done, size_t(n - done), off_t(pos_ + done));
        if (got < 0 && errno == EINTR) continue;
        // Zero means the file has shrunk since Open. On failure pos_ stays put, but dst may be
        // partly filled.
        if (got <= 0) return false;
        done += uint64_t(got);
    }
    pos_ += n;
    return true;
}

bool FileReader::ReadU32(uint32_t& value) {
    uint8_t b[4];
    if (!Read(b, 4)) return false;
    // Lowest byte first on any host: 01 02 00 00 gives 1 + 2 * 256 = 513.
    value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

bool FileReader::ReadI32(int32_t& value) {
    uint32_t u;
    if (!ReadU32(u)) return false;
    value = int32_t(u);
    return true;
}

bool FileReader::Close() {
    if (fd_ < 0) return true;
    int rc = close(fd_);
    // Forgotten even when close fails, so the destructor cannot close the same number again after
    // it was reused.
    fd_ = -1;
    size_ = pos_ = 0;
    return rc == 0;
}

}  // namespace zarloader
