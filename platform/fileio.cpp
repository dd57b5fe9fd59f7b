/*
 * Reads, writes, lists, matches, copies and deletes files for a program that names them by Windows
 * paths in CP932. Calls turn such a path into a native one with MapPath, and listings turn names
 * on disk back into CP932. Output goes to a temporary file beside the target and takes the
 * target's name only in Commit, so an unfinished or failed write leaves the old file as it was. An
 * OutputFile goes from Open through Write to Commit, with Seal and OpenWritten between them when
 * the data is to be read back first. Folder deletion works on open descriptors and not on paths,
 * so that links are removed and not entered.
 */
#include "platform/fileio.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/pathmap.h"
#include "include/sjis.h"
#include "platform/textcodec.h"

namespace platform {
namespace {

// How many of the coming renames in Commit are to fail, for tests.
std::atomic<int> g_failRenames{0};

// The mode a plainly created file would get: with a umask of 022 it is 0666 & ~022 = 0644. The
// umask can be read only by setting it, so it is changed and put back at once, and this is done a
// single time because it belongs to the whole process.
mode_t NewFileMode() {
    static const mode_t mode = [] {
        mode_t mask = umask(022);
        umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

// write may take fewer bytes than it was given, so the rest is offered again until nothing is
// left; an interrupted call is repeated.
bool WriteAll(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Splits a program path into its folder part (with separator) and last component.
void SplitLast(std::string_view path, std::string_view* folder, std::string_view* last) {
    size_t cut = 0;
    for (size_t i = 0; i < path.size();) {
        if (path[i] == '\\' || path[i] == '/') {
            cut = i + 1;
            ++i;
        } else {
            // Steps over a double-byte character whole, since its second byte may have the code of
            // a backslash.
            i += IsSjisLead(path[i]) && i + 1 < path.size() ? 2 : 1;
        }
    }
    *folder = path.substr(0, cut);
    *last = path.substr(cut);
}

// The entry's name must be filled in first, as hidden is read from it. What is neither a folder
// nor a regular file, such as a FIFO or a device, counts as system.
void FillKind(const struct stat& st, FolderEntry* e) {
    e->folder = S_ISDIR(st.st_mode);
    e->system = !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode);
    e->hidden = !e->name.empty() && e->name[0] == '.';
}

bool Passes(const FolderEntry& e, EntryFilter f) {
    // With Any everything passes; otherwise the two sides must agree, so a folder passes only for
    // FoldersOnly and anything else only for the other filter.
    return f == EntryFilter::Any || (f == EntryFilter::FoldersOnly) == e.folder;
}

char Fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The length in bytes of the character at i, which must lie inside s. A lead byte with nothing
// after it counts as one, so a walk by these steps never passes the end.
size_t UnitLen(std::string_view s, size_t i) { return IsSjisLead(s[i]) && i + 1 < s.size() ? 2 : 1; }

}  // namespace

bool InputFile::Open(std::string_view path) {
    if (!Close()) return false;
    std::string native;
    if (!MapPath(path, &native)) return false;
    // Without blocking: a FIFO or a device under a game file's name would wait in
    // open() for ever. Only regular files are read; O_NONBLOCK changes nothing for them.
    int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st;
    // The check is made on the open descriptor, so it holds for the very file that will be read,
    // whatever happens to the path meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    fd_ = fd;
    // The size at the time of opening; it does not follow a file that grows later.
    size_ = uint64_t(st.st_size);
    return true;
}

bool InputFile::Close() {
    if (fd_ < 0) return true;
    int r = close(fd_);
    // Forgotten even when close reports an error: Linux has released the number by then, and
    // closing it again could hit another file.
    fd_ = -1;
    size_ = 0;
    return r == 0;
}

bool InputFile::Read(void* dst, size_t n, size_t* got) {
    *got = 0;
    if (fd_ < 0) return false;
    char* p = static_cast<char*>(dst);
    // Goes on over short reads until n bytes are there or the file ends. True with *got below n
    // therefore means the end of the file, and after an error *got still tells how much arrived.
    while (*got < n) {
        ssize_t r = read(fd_, p + *got, n - *got);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) break;
        *got += size_t(r);
    }
    return true;
}

bool InputFile::Seek(uint64_t offset) {
    if (fd_ < 0) return false;
    return lseek(fd_, off_t(offset), SEEK_SET) == off_t(offset);
}

bool InputFile::GetWriteTime(int64_t* seconds, int32_t* nanoseconds) const {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return false;
    *seconds = st.st_mtim.tv_sec;
    *nanoseconds = int32_t(st.st_mtim.tv_nsec);
    return true;
}

bool OutputFile::Open(std::string_view path) {
    // An earlier output that was never committed is dropped, with its temporary file.
    Abort();
    std::string native;
    if (!MapPath(path, &native) || native.back() == '/') return false;
    size_t slash = native.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? native : native.substr(slash + 1);
    // A dot name: listings take it for hidden, so a half-written file never shows.
    std::string temp = folder + "." + base + ".XXXXXX";
    // File names are limited to 255 bytes and the pattern adds 8: a base of 247 bytes still fits,
    // one of 248 would make 256 and takes the fixed short name.
    if (temp.size() - folder.size() > 255) temp = folder + ".moorvale-write.XXXXXX";
    // mkostemp writes the chosen letters over the X's in place, so temp holds the real name
    // afterwards.
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // mkostemp makes the file with access for its owner alone. It is given the mode of the regular
    // file it will replace, or else that of a new file.
    mode_t mode = stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : NewFileMode();
    fchmod(fd, mode);
    fd_ = fd;
    failed_ = false;
    target_ = std::move(native);
    temp_ = std::move(temp);
    return true;
}

bool OutputFile::Write(const void* data, size_t n) {
    // A failed write sticks: later writes are refused and Seal and Commit fail, so a file with a
    // gap never reaches the target.
    if (fd_ < 0 || failed_) return false;
    if (n == 0) return true;
    if (!WriteAll(fd_, data, n)) {
        failed_ = true;
        return false;
    }
    return true;
}

// Leaves the access time alone. It needs the descriptor, so it must come before Seal, and after
// the last write, because a write sets the time anew.
bool OutputFile::SetWriteTime(int64_t seconds, int32_t nanoseconds) {
    if (fd_ < 0) return false;
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), long(nanoseconds)}};
    return futimens(fd_, times) == 0;
}

// Copies n bytes from where in stands now to the end of the output, moving both positions on.
bool OutputFile::CopyFrom(InputFile& in, uint64_t n) {
    if (fd_ < 0 || failed_ || in.fd_ < 0) return false;
    while (n > 0) {
        // At most 1 GiB is asked for in one call; the loop takes the rest, and also what a short
        // copy left over.
        const size_t part = n > (1u << 30) ? (1u << 30) : size_t(n);
        ssize_t got = copy_file_range(in.fd_, nullptr, fd_, nullptr, part, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            // No copy in the kernel between these two: through a buffer.
            std::vector<char> buf(part < (1u << 20) ? part : (1u << 20));
            size_t read = 0;
            if (!in.Read(buf.data(), buf.size(), &read) || read == 0) return false;
            if (!Write(buf.data(), read)) return false;
            n -= read;
            continue;
        }
        // 0 means that the source ended before n bytes. Only a real error marks the output as
        // failed.
        if (got <= 0) {
            failed_ = got < 0;
            return false;
        }
        n -= uint64_t(got);
    }
    return true;
}

bool OutputFile::Seal(Flush flush) {
    // With no descriptor open this repeats the outcome: true if already sealed, false if nothing
    // was opened.
    if (fd_ < 0) return sealed_;
    bool ok = !failed_;
    if (ok && flush == Flush::Durable) ok = fsync(fd_) == 0;
    // close stands first so that it runs even when ok is already false; the descriptor would leak
    // otherwise.
    ok = close(fd_) == 0 && ok;
    fd_ = -1;
    if (!ok) {
        unlink(temp_.c_str());
        temp_.clear();
        target_.clear();
        return false;
    }
    sealed_ = true;
    return true;
}

// Opens the sealed temporary file for reading before it gets its final name. A file that in had
// open is closed first.
bool OutputFile::OpenWritten(InputFile* in) const {
    if (!sealed_ || !in->Close()) return false;
    int fd = open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    in->fd_ = fd;
    in->size_ = uint64_t(st.st_size);
    return true;
}

bool OutputFile::Commit() {
    if (fd_ < 0 && !sealed_) return false;
    bool ok = true;
    if (fd_ >= 0) {
        // The data must be on the disk before the rename, or a crash could leave the target's name
        // on an incomplete file. A file that Seal has closed is not synced again here, so for that
        // one the flush chosen in Seal decides.
        ok = !failed_ && fsync(fd_) == 0;
        ok = close(fd_) == 0 && ok;
        fd_ = -1;
    }
    sealed_ = false;
    if (ok) {
        if (g_failRenames.load() > 0) {
            --g_failRenames;
            ok = false;
        } else {
            // rename replaces the target in one step: another reader finds either the old file or
            // the whole new one.
            ok = rename(temp_.c_str(), target_.c_str()) == 0;
        }
    }
    if (!ok) unlink(temp_.c_str());
    temp_.clear();
    target_.clear();
    return ok;
}

void OutputFile::Abort() {
    // Nothing is left to drop after a Commit, a failed Seal or an earlier Abort, so the call may
    // be repeated.
    if (fd_ < 0 && !sealed_) return;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    sealed_ = false;
    unlink(temp_.c_str());
    temp_.clear();
    target_.clear();
}

bool WriteFileAtomic(std::string_view path, const void* data, size_t size) {
    OutputFile f;
    return f.Open(path) && f.Write(data, size) && f.Commit();
}

bool ListFolder(std::string_view folder, std::vector<FolderEntry>* out) {
    out->clear();
    std::string native;
    if (!MapPath(folder, &native)) return false;
    if (native.back() != '/') native += '/';
    DIR* d = opendir(native.c_str());
    if (!d) return false;
    while (struct dirent* e = readdir(d)) {
        std::string_view n(e->d_name);
        if (n == "." || n == "..") continue;
        struct stat st;
        // stat follows links, so a link to a folder is listed as a folder.
        if (stat((native + e->d_name).c_str(), &st) != 0) continue;  // a dangling link names nothing
        FolderEntry entry;
        entry.name = Utf8ToCp932Name(n);
        FillKind(st, &entry);
        out->push_back(std::move(entry));
    }
    closedir(d);
    // readdir gives no fixed order, so entries are sorted by the bytes of their CP932 names. The
    // bytes are compared unsigned: a lead byte such as 0x83 would be negative as a signed char and
    // come before the letters.
    std::sort(out->begin(), out->end(), [](const FolderEntry& a, const FolderEntry& b) {
        return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                            [](char x, char y) { return uint8_t(x) < uint8_t(y); });
    });
    return true;
}

namespace {
bool MatchUnits(std::string_view pat, std::string_view name);
bool HasDot(std::string_view name) {
    for (size_t i = 0; i < name.size(); i += UnitLen(name, i))
        if (name[i] == '.') return true;
    return false;
}
}  // namespace

// For "*." the name "README" fails the first match, has no dot and then matches "*"; "a.txt" has a
// dot and is refused.
bool MatchPattern(std::string_view pat, std::string_view name) {
    if (pat == "*.*") pat = "*";  // Windows reads it as every name, dotted or not
    if (MatchUnits(pat, name)) return true;
    // A final dot also stands for the end of a name that has none: "*." is
    // every name without an extension.
    return pat.size() > 1 && pat.back() == '.' && !HasDot(name) && MatchUnits(pat.substr(0, pat.size() - 1), name);
}

namespace {
// Compares character by character and remembers only the last star. On a mismatch that star takes
// one more character and the match resumes behind it. "*ab" against "aab": the star first takes
// nothing, 'b' fails against the second 'a', the star then takes the first 'a' and "ab" fits.
bool MatchUnits(std::string_view pat, std::string_view name) {
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pat.size() && pat[p] == '*') {
            starP = ++p;
            starN = n;
            continue;
        }
        if (p < pat.size()) {
            // A double-byte character must match in both bytes, while single bytes match without
            // regard to ASCII case. '?' takes one whole character, be it one byte or two.
            size_t pl = UnitLen(pat, p), nl = UnitLen(name, n);
            bool same = pat[p] == '?' || (pl == nl && (pl == 2 ? pat.substr(p, 2) == name.substr(n, 2)
                                                                : Fold(pat[p]) == Fold(name[n])));
            if (same) {
                p += pat[p] == '?' ? 1 : pl;
                n += nl;
                continue;
            }
        }
        if (starP == std::string_view::npos) return false;
        p = starP;
        starN += UnitLen(name, starN);
        n = starN;
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    // The name is used up, so the pattern must be too, apart from stars, which may stand for
    // nothing.
    return p == pat.size();
}
}  // namespace

bool FindEntry(std::string_view path, EntryFilter filter, FolderEntry* out) {
    std::string_view folder, last;
    SplitLast(path, &folder, &last);
    // Only the last component may hold wildcards. Both signs lie below 0x40 and so cannot be the
    // second byte of a character, which makes a plain byte search enough.
    bool wild = last.find_first_of("*?") != std::string_view::npos;
    if (!wild) {
        std::string native;
        if (!MapPath(path, &native)) return false;
        while (native.size() > 1 && native.back() == '/') native.pop_back();
        struct stat st;
        if (stat(native.c_str(), &st) != 0) return false;
        FolderEntry e;
        size_t slash = native.rfind('/');
        // The name is taken from the mapped path and not from the caller's spelling.
        e.name = Utf8ToCp932Name(slash == std::string::npos ? native : native.substr(slash + 1));
        FillKind(st, &e);
        if (!Passes(e, filter)) return false;
        *out = std::move(e);
        return true;
    }
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder.empty() ? std::string_view(".") : folder, &entries)) return false;
    // The list is sorted, so of several matches the one with the lowest name is always taken.
    for (auto& e : entries) {
        if (Passes(e, filter) && MatchPattern(last, e.name)) {
            *out = std::move(e);
            return true;
        }
    }
    return false;
}

bool MakeFolder(std::string_view path) {
    std::string native;
    if (!MapPath(path, &native)) return false;
    // Fails when the name already exists, even as a folder; parent folders are not made.
    return mkdir(native.c_str(), 0777) == 0;
}

bool RemoveFile(std::string_view path) {
    std::string native;
    if (!MapPath(path, &native)) return false;
    // unlink asks for write access to the folder, not to the file, so a read-only file goes as
    // well.
    return unlink(native.c_str()) == 0;
}

bool RemoveFolder(std::string_view path) {
    std::string native;
    if (!MapPath(path, &native)) return false;
    return rmdir(native.c_str()) == 0;
}

bool IsReadOnly(std::string_view path) {
    std::string native;
    if (!MapPath(path, &native)) return false;
    struct stat st;
    // Looks at the owner's write bit alone, not at what this process may do. A missing file is not
    // read-only.
    return stat(native.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

bool CopyFileReplacing(std::string_view source, std::string_view destination) {
    InputFile in;
    if (!in.Open(source)) return false;
    std::string native;
    if (!MapPath(destination, &native)) return false;
    struct stat st;
    // The rename in Commit would replace a read-only file without complaint, so it is refused
    // here, as is a folder.
    if (stat(native.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR))) return false;
    OutputFile out;
    if (!out.Open(destination)) return false;
    std::vector<char> buf(1 << 16);
    // The source stays open while the copy goes to a separate temporary file, so copying a file
    // onto itself also works.
    for (;;) {
        size_t got = 0;
        if (!in.Read(buf.data(), buf.size(), &got)) return false;  // out's destructor drops the copy
        if (got == 0) break;
        if (!out.Write(buf.data(), got)) return false;
    }
    return out.Commit();
}

bool GetFileTimes(std::string_view path, FileTimes* out) {
    std::string native;
    if (!MapPath(path, &native)) return false;
    int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct statx sx{};
    // The empty path makes statx report on the open descriptor, so the type and the times belong
    // to the same file.
    bool ok = statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_ATIME | STATX_MTIME | STATX_BTIME,
                    &sx) == 0 &&
              S_ISREG(sx.stx_mode);
    ok = close(fd) == 0 && ok;
    if (!ok) return false;
    out->access = sx.stx_atime.tv_sec;
    out->write = sx.stx_mtime.tv_sec;
    // Not every file system records a creation time; the mask tells, and the write time stands in
    // when it is absent.
    out->creation = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
    return true;
}

bool ToLocalTime(int64_t seconds, LocalTime* out) {
    time_t t = time_t(seconds);
    struct tm tm {};
    // localtime_r need not read the time zone setting itself, so this is done first.
    tzset();
    if (!localtime_r(&t, &tm)) return false;
    // struct tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    out->year = tm.tm_year + 1900;
    out->month = tm.tm_mon + 1;
    out->day = tm.tm_mday;
    out->weekday = tm.tm_wday;
    out->hour = tm.tm_hour;
    out->minute = tm.tm_min;
    out->second = tm.tm_sec;
    return true;
}

namespace {

// What is learnt of an entry before anything is deleted. For a link, folder and readOnly describe
// its target, and a link whose target cannot be read counts as system.
struct TreeEntry {
    std::string native;  // the name on disk
    std::string name;    // CP932, for the order
    bool folder = false, link = false, hidden = false, system = false, readOnly = false;
};

// Deletes the folder `name` of the open folder `parent`, which is known not
// to be a link; every step below works on descriptors, so nothing that
// turns into a link on the way is followed.
bool DeleteTreeAt(int parent, const std::string& name) {
    // O_NOFOLLOW makes this fail if the name has become a link since it was looked at.
    int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<TreeEntry> entries;
    // fdopendir takes over its descriptor and closedir closes it, so it gets a duplicate; fd
    // itself is still needed for the deletions.
    int listFd = dup(fd);
    DIR* d = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (!d) {
        if (listFd >= 0) close(listFd);
        close(fd);
        return false;
    }
    while (struct dirent* e = readdir(d)) {
        std::string_view n(e->d_name);
        if (n == "." || n == "..") continue;
        struct stat lst, st;
        if (fstatat(fd, e->d_name, &lst, AT_SYMLINK_NOFOLLOW) != 0) continue;
        TreeEntry t;
        t.native = e->d_name;
        t.name = Utf8ToCp932Name(n);
        t.link = S_ISLNK(lst.st_mode);
        // The second look follows the link. st is filled only when named is true, and the lines
        // below test named before they read it.
        bool named = !t.link || fstatat(fd, e->d_name, &st, 0) == 0;
        if (!t.link) st = lst;
        t.folder = named && S_ISDIR(st.st_mode);
        t.system = !named || (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode));
        t.hidden = !t.name.empty() && t.name[0] == '.';
        t.readOnly = named && !(st.st_mode & S_IWUSR);
        entries.push_back(std::move(t));
    }
    closedir(d);
    std::sort(entries.begin(), entries.end(), [](const TreeEntry& a, const TreeEntry& b) {
        return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                            [](char x, char y) { return uint8_t(x) < uint8_t(y); });
    });
    bool ok = true;
    // Folders go first, hidden ones too, then files. The first failure ends the work, and what was
    // deleted before it stays deleted.
    for (const TreeEntry& e : entries) {
        if (!e.folder) continue;
        // A link to a folder is only unlinked; the contents of its target are not touched.
        ok = e.link ? unlinkat(fd, e.native.c_str(), 0) == 0 : DeleteTreeAt(fd, e.native);
        if (!ok) break;
    }
    for (const TreeEntry& e : entries) {
        if (!ok) break;
        // Hidden and system files are left in place, and the folder that holds them then cannot be
        // removed, so the call ends in false. A read-only file stops it at once.
        if (e.folder || e.hidden || e.system) continue;
        ok = !e.readOnly && unlinkat(fd, e.native.c_str(), 0) == 0;
    }
    close(fd);
    return ok && unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

// The path with "." and ".." taken away by the names alone, as Windows reads
// a path before it acts on it; false when nothing named is left to delete
// (the path comes to its own start, a root, or a climb above it).
bool ResolveDots(std::string_view path, std::string* out) {
    const bool rooted = !path.empty() && (path[0] == '\\' || path[0] == '/');
    std::vector<std::string_view> parts;
    for (size_t i = 0; i < path.size();) {
        const size_t start = i;
        while (i < path.size() && path[i] != '\\' && path[i] != '/') i += UnitLen(path, i);
        const std::string_view part = path.substr(start, i - start);
        if (i < path.size()) ++i;
        if (part.empty() || part == ".") continue;
        // "a\b\..\c" drops b and gives "a\c". A ".." with nothing before it is kept in a relative
        // path but dropped after a root, so "\..\x" gives "\x".
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
        } else if (part != ".." || !rooted) {
            parts.push_back(part);
        }
    }
    // "a\.." leaves no part and "..\.." ends in a climb; neither names a folder to delete.
    if (parts.empty() || parts.back() == "..") return false;
    out->assign(rooted ? "\\" : "");
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k) *out += '\\';
        out->append(parts[k]);
    }
    return true;
}

}  // namespace

bool DeleteFolderTree(std::string_view path) {
    std::string resolved, native;
    if (!ResolveDots(path, &resolved) || !MapPath(resolved, &native)) return false;
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    size_t slash = native.rfind('/');
    // The parent to open: "." for a bare name, "/" for a name right under the root, otherwise all
    // before the last slash.
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
    std::string last = slash == std::string::npos ? native : native.substr(slash + 1);
    if (last.empty()) return false;
    int parent = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return false;
    struct stat lst, st;
    bool ok;
    if (fstatat(parent, last.c_str(), &lst, AT_SYMLINK_NOFOLLOW) != 0) {
        ok = false;
    } else if (S_ISLNK(lst.st_mode)) {
        // A link to a folder is itself removed and its target kept; a link to a file or to nothing
        // is refused.
        ok = fstatat(parent, last.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode) && unlinkat(parent, last.c_str(), 0) == 0;
    } else {
        ok = S_ISDIR(lst.st_mode) && DeleteTreeAt(parent, last);
    }
    close(parent);
    return ok;
}

void FailNextRenamesForTest(int count) { g_failRenames = count; }

}  // namespace platform
