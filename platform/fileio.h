#pragma once
// Files, folders and attributes by program path (see pathmap.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A file open for reading; only regular files open.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() { Close(); }

    bool Open(std::string_view path);
    bool Close();  // true when closed or already closed
    bool IsOpen() const { return fd_ >= 0; }
    uint64_t Size() const { return size_; }
    // Reads up to n bytes; *got tells how many arrived. False on an error.
    bool Read(void* dst, size_t n, size_t* got);
    bool Seek(uint64_t offset);
    // The file's last write, to the nanosecond.
    bool GetWriteTime(int64_t* seconds, int32_t* nanoseconds) const;

private:
    friend class OutputFile;  // hands out its sealed temporary file
    int fd_ = -1;
    uint64_t size_ = 0;
};

// A file written whole and then put in place: the bytes go to a temporary
// file in the same folder, which Commit flushes and renames over the target.
// Until then the old file is untouched; a failure at any step leaves it so
// and removes the temporary file.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { Abort(); }

    bool Open(std::string_view path);
    bool IsOpen() const { return fd_ >= 0; }
    bool Write(const void* data, size_t n);  // a failure makes Commit fail
    // The next n bytes of an open input file, appended without passing through
    // the caller (the kernel copies them where it can); false unless all n came.
    bool CopyFrom(InputFile& in, uint64_t n);
    bool SetWriteTime(int64_t seconds, int32_t nanoseconds);
    // Closes the temporary file without putting it in place yet, so its bytes
    // can be read back (OpenWritten) before Commit renames them over the target
    // or Abort (or the destructor) drops them. Durable flushes the bytes to the
    // disk first, as Commit does; Deferred leaves that to the system's own
    // write-back (a crash of the program still never shows a half-written file).
    enum class Flush { Durable, Deferred };
    bool Seal(Flush flush = Flush::Durable);
    bool Sealed() const { return sealed_; }
    bool OpenWritten(InputFile* in) const;
    bool Commit();
    void Abort();

private:
    int fd_ = -1;
    bool sealed_ = false;
    bool failed_ = false;
    std::string target_;
    std::string temp_;
};

// One call: true only when the whole content is in place.
bool WriteFileAtomic(std::string_view path, const void* data, size_t size);

struct FolderEntry {
    std::string name;  // CP932
    bool folder = false;
    bool hidden = false;  // the name begins with '.'
    bool system = false;  // neither a regular file nor a folder (device, pipe, socket)
};

// The entries of a folder except "." and "..", sorted by the bytes of their names.
bool ListFolder(std::string_view folder, std::vector<FolderEntry>* out);

// The entry a path names; with '*' or '?' in its last component, the first
// entry of the folder (in byte order) that the pattern matches, ASCII case
// folded, optionally only among folders or only among non-folders.
enum class EntryFilter { Any, FilesOnly, FoldersOnly };
bool FindEntry(std::string_view path, EntryFilter filter, FolderEntry* out);

// Windows pattern match: '*' any run, '?' one character (a CP932 pair counts
// as one); a final '.' also matches the end of a name without a dot.
bool MatchPattern(std::string_view pattern, std::string_view name);

bool MakeFolder(std::string_view path);  // one level
bool RemoveFile(std::string_view path);
bool RemoveFolder(std::string_view path);  // one empty level

// The read-only attribute: a file whose owner may not write it.
bool IsReadOnly(std::string_view path);

// Copies a regular file over the destination (replacing it whole, as every
// write does); a read-only destination is refused.
bool CopyFileReplacing(std::string_view source, std::string_view destination);

// Seconds since 1970 (UTC) of a regular file that can be opened for reading.
// Creation is the birth time where the file system records it, else the
// last write.
struct FileTimes {
    int64_t creation = 0;
    int64_t access = 0;
    int64_t write = 0;
};
bool GetFileTimes(std::string_view path, FileTimes* out);

// A moment in the local time zone (TZ); false when it cannot be represented.
struct LocalTime {
    int year = 0, month = 0, day = 0, weekday = 0;  // month 1..12, weekday 0 Sunday
    int hour = 0, minute = 0, second = 0;
};
bool ToLocalTime(int64_t seconds, LocalTime* out);

// Deletes a folder with what is under it: each sub-folder first (hidden ones
// included, in byte order of their names), then its files that are neither
// hidden nor system, then the folder itself; the first failure stops. A
// read-only file refuses, so its folder stays. Symbolic links are never
// followed: a link to a folder is removed as the link, the folder it names
// is left alone, and a path that is itself such a link removes just the link.
// "." and ".." are resolved by name first ("x\y\.." is x); a path that
// comes to the current folder or a root deletes nothing.
bool DeleteFolderTree(std::string_view path);

// Test hook: the next `count` renames that put written files in place fail.
void FailNextRenamesForTest(int count);

}  // namespace platform
