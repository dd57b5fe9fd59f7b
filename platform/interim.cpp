/*
 * Carries the program's CP932 backslash paths and texts to the UTF-8, slash-separated world of the
 * OS and back. The file functions take program paths and pass them through ToNativePath first,
 * while the folder roots come from environment variables and go the other way through
 * FromNativePath. Failures come back as false or an empty string. Messages go to stderr, and
 * headless runs also keep them in a process-wide list that ShowMessage appends to under a mutex.
 */
#include "interim.h"

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "backend.h"
#include "sjis.h"

namespace platform::interim {

namespace {

std::string Convert(const char* to, const char* from, const std::string& s) {
    iconv_t cd = iconv_open(to, from);
    // Without a converter for the pair the text is returned unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1)) return s;
    std::string out;
    out.reserve(s.size() * 2);
    std::vector<char> in(s.begin(), s.end());
    char* ip = in.data();
    size_t il = in.size();
    char buf[256];
    while (il > 0) {
        char* op = buf;
        size_t ol = sizeof buf;
        size_t r = iconv(cd, &ip, &il, &op, &ol);
        out.append(buf, size_t(op - buf));
        // E2BIG only means the 256-byte buffer is full, so the loop goes round again with the
        // rest. Any other error marks a byte sequence that cannot be converted or is cut short:
        // one '?' replaces one input byte, which also guarantees that the loop ends.
        if (r == size_t(-1) && errno != E2BIG) {
            out.push_back('?');
            ++ip;
            --il;
        }
    }
    iconv_close(cd);
    return out;
}

bool IsAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

std::string Cp932ToUtf8(const std::string& s) { return IsAscii(s) ? s : Convert("UTF-8", "CP932", s); }
std::string Utf8ToCp932(const std::string& s) { return IsAscii(s) ? s : Convert("CP932", "UTF-8", s); }

std::string ToNativePath(const std::string& path) {
    std::string slashed;
    slashed.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        // The second byte of a Shift-JIS pair can be 0x5C, the code of '\'. In 0x95 0x5C, for
        // example, it belongs to the character, so the pair is copied whole; replacing it would
        // split the name in two.
        if (IsSjisLead(c) && i + 1 < path.size()) {
            slashed.push_back(c);
            slashed.push_back(path[++i]);
        } else {
            slashed.push_back(c == '\\' ? '/' : c);
        }
    }
    // This has to follow the slash pass, because IsSjisLead works on CP932 bytes and not on UTF-8.
    std::string utf8 = Cp932ToUtf8(slashed);
    // Resolve each component case-insensitively where the exact name is absent.
    std::string built;
    size_t pos = 0;
    if (!utf8.empty() && utf8[0] == '/') {
        built = "/";
        pos = 1;
    }
    // Each round appends one component to built, so later lookups search the folder as it is
    // really spelled. With "save" on disk, "SAVE/a.dat" first becomes "save/", and a.dat is then
    // looked up there.
    while (pos <= utf8.size()) {
        size_t next = utf8.find('/', pos);
        if (next == std::string::npos) next = utf8.size();
        std::string comp = utf8.substr(pos, next - pos);
        if (!comp.empty()) {
            std::string candidate = built + comp;
            struct stat st;
            // An exact name wins over one that differs in case. When neither exists the component
            // stays as given, so a path to a new file keeps the caller's spelling.
            if (comp != "." && comp != ".." && lstat(candidate.c_str(), &st) != 0) {
                DIR* d = opendir(built.empty() ? "." : built.c_str());
                if (d) {
                    while (dirent* e = readdir(d)) {
                        if (strcasecmp(e->d_name, comp.c_str()) == 0) {
                            // The name is copied before closedir, which ends the life of the
                            // entry.
                            comp = e->d_name;
                            break;
                        }
                    }
                    closedir(d);
                }
            }
            built += comp;
        }
        if (next < utf8.size()) built += '/';
        pos = next + 1;
    }
    return built;
}

std::string FromNativePath(const std::string& native) {
    std::string s = Utf8ToCp932(native);
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsSjisLead(s[i]) && i + 1 < s.size()) {
            ++i;
            continue;
        }
        if (s[i] == '/') s[i] = '\\';
    }
    return s;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out) {
    std::string native = ToNativePath(path);
    int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // A directory can be opened read-only too, so the type is checked on the open descriptor.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    out->clear();
    // A size too large to allocate becomes a false result, and the descriptor is still closed.
    try {
        out->resize(size_t(st.st_size));
    } catch (...) {
        close(fd);
        return false;
    }
    size_t got = 0;
    // One read may deliver less than asked for. If the file shrank after fstat, the loop stops at
    // its end and the resize below drops the unused tail.
    while (got < out->size()) {
        ssize_t n = read(fd, out->data() + got, out->size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    close(fd);
    out->resize(got);
    return true;
}

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(ToNativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(ToNativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the last level only; a folder that already exists gives false.
bool MakeDirectory(const std::string& path) { return mkdir(ToNativePath(path).c_str(), 0777) == 0; }

bool WriteFileAtomic(const std::string& path, const void* data, size_t size) {
    std::string native = ToNativePath(path);
    // The process id keeps two processes that write the same file off each other's temporary.
    // Staying in the target's folder keeps the rename within one file system, where it replaces
    // the old file in one step.
    std::string tmp = native + ".tmp" + std::to_string(getpid());
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    // The data is flushed before the rename, so that after a crash the final name does not stand
    // for contents that had not reached the disk.
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (ok && rename(tmp.c_str(), native.c_str()) != 0) ok = false;
    // On failure the temporary is removed, and the old file still has its contents.
    if (!ok) unlink(tmp.c_str());
    return ok;
}

namespace {
std::string EnvFolder(const char* var) {
    const char* v = std::getenv(var);
    // A variable that is set but empty counts as unset, so the callers go on to their next choice.
    return v && *v ? FromNativePath(v) : std::string();
}
std::string StripSlash(std::string s) {
    while (s.size() > 1 && s.back() == '\\') s.pop_back();
    return s;
}
}  // namespace

std::string DocumentsRoot() {
    std::string s = EnvFolder("MOORVALE_DOCUMENTS_DIR");
    if (s.empty()) s = EnvFolder("XDG_DOCUMENTS_DIR");
    if (s.empty()) s = EnvFolder("HOME");
    return StripSlash(s);
}

std::string AppDataRoot() {
    std::string s = EnvFolder("MOORVALE_APPDATA_DIR");
    if (s.empty()) s = EnvFolder("XDG_DATA_HOME");
    if (s.empty()) {
        std::string home = EnvFolder("HOME");
        // HOME=/home/me gives \home\me\.local\share.
        if (!home.empty()) s = StripSlash(home) + "\\.local\\share";
    }
    return StripSlash(s);
}

namespace {
std::mutex g_messagesLock;
}

std::vector<std::string>& RecordedMessages() {
    static std::vector<std::string> messages;
    return messages;
}

void ShowMessage(const std::string& caption, const std::string& text) {
    std::lock_guard<std::mutex> lock(g_messagesLock);
    if (IsHeadless()) {
        // Kept for tests, and written raw so a parent process can compare the bytes.
        RecordedMessages().push_back(text);
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return;
    }
    std::fprintf(stderr, "%s: %s\n", Cp932ToUtf8(caption).c_str(), Cp932ToUtf8(text).c_str());
}

}  // namespace platform::interim
