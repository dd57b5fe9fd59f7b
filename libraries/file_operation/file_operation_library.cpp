// The script library "FileOperation": files and folders of the local file
// system by the script's own paths (relative ones from the current folder).
// No function shows a message; a failure is the false result.
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/fileutil.h"
#include "include/istring.h"
#include "include/ivmvalue.h"
#include "include/service_libraries.h"
#include "include/sjis.h"
#include "platform/fileio.h"

namespace fileoperation {
namespace {

// A null object and a null text both become an empty path, so the functions below need no null
// check of their own.
std::string Text(IString* s) {
    const char* t = s ? s->Get() : nullptr;
    return t ? t : "";
}

// The kind of the entry found decides, so the path of a folder gives false here and true in
// ExistFolder.
bool ExistFile(IString* path) {
    platform::FolderEntry e;
    return platform::FindEntry(Text(path), platform::EntryFilter::Any, &e) && !e.folder;
}

bool ExistFolder(IString* path) {
    platform::FolderEntry e;
    return platform::FindEntry(Text(path), platform::EntryFilter::Any, &e) && e.folder;
}

// A read-only file refuses, as the attribute does.
bool DeleteFile(IString* path) {
    const std::string p = Text(path);
    return !platform::IsReadOnly(p) && platform::RemoveFile(p);
}

// The script names the destination first, while the platform call takes the source first.
bool CopyFile(IString* destination, IString* source) {
    return platform::CopyFileReplacing(Text(source), Text(destination));
}

enum class Which { Creation, Access, Write };

// Common part of the three time functions. The pointers in out stand for year, month, day,
// weekday, hour, minute and second, in that order, and a null one means that the script does not
// want that part.
bool GetTime(IString* path, Which which, std::initializer_list<int*> out) {
    // Cleared before anything can fail, so a false result leaves zeros and not the script's old
    // values.
    for (int* p : out)
        if (p) *p = 0;
    platform::FileTimes times;
    if (!platform::GetFileTimes(Text(path), &times)) return false;
    const int64_t t = which == Which::Creation ? times.creation : which == Which::Access ? times.access : times.write;
    platform::LocalTime lt;
    if (!platform::ToLocalTime(t, &lt)) return false;
    const int values[] = {lt.year, lt.month, lt.day, lt.weekday, lt.hour, lt.minute, lt.second};
    const int* v = values;
    // v moves on for a null pointer too, which keeps the later parts in their places. The list may
    // not be longer than the seven values.
    for (int* p : out) {
        if (p) *p = *v;
        ++v;
    }
    return true;
}

bool GetFileCreationTime(IString* path, int* y, int* mo, int* d, int* wd, int* h, int* mi, int* s) {
    return GetTime(path, Which::Creation, {y, mo, d, wd, h, mi, s});
}
bool GetFileLastAccessTime(IString* path, int* y, int* mo, int* d, int* wd, int* h, int* mi, int* s) {
    return GetTime(path, Which::Access, {y, mo, d, wd, h, mi, s});
}
bool GetFileLastWriteTime(IString* path, int* y, int* mo, int* d, int* wd, int* h, int* mi, int* s) {
    return GetTime(path, Which::Write, {y, mo, d, wd, h, mi, s});
}

// The low 32 bits of the size; 0xFFFFFFFF cannot be told from a failure.
bool GetFileSize(IString* path, int* size) {
    if (size) *size = 0;
    platform::InputFile f;
    if (!f.Open(Text(path))) return false;
    // Only the low half is kept: a file of 4 GiB and 5 bytes reports 5, and one of 3 GiB reaches
    // the script as -1073741824.
    const uint32_t low = uint32_t(f.Size());
    // The size is handed over only after Close has succeeded, so *size is still 0 on each false
    // result.
    if (!f.Close() || low == 0xFFFFFFFFu) return false;
    if (size) *size = int32_t(low);
    return true;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Prefixes that name no folder to make: nothing, a root, a drive, a network share.
bool SkipPrefix(std::string_view p) {
    // CreateFolder cuts the path before each backslash, so a path that starts with one yields an
    // empty prefix first, and one that starts with two yields a single backslash next.
    if (p.empty() || p == "\\" || p == "\\\\") return true;
    if (p.size() == 2 && IsAsciiLetter(p[0]) && p[1] == ':') return true;
    // Counts the backslashes after the leading two: "\\srv" has none and "\\srv\share" has one, so
    // both are skipped, while "\\srv\share\x" has two and is a folder to make.
    if (p.size() > 1 && p.substr(0, 2) == "\\\\") {
        size_t more = 0;
        // A two-byte character is stepped over whole, because its second byte can be 0x5C, the
        // backslash. A lead byte at the very end counts as one byte, so i does not run past the
        // text.
        for (size_t i = 2; i < p.size(); i += IsSjisLead(p[i]) && i + 1 < p.size() ? 2 : 1)
            if (p[i] == '\\') ++more;
        return more <= 1;
    }
    return false;
}

// The order matters: a folder that is already there passes without an attempt to make it, so
// CreateFolder can walk through existing parents.
bool MakeLevel(std::string_view prefix) {
    return SkipPrefix(prefix) || base::IsDirectoryExist(prefix) || platform::MakeFolder(prefix);
}

// Makes the missing folders from left to right, as a parent has to exist before its child. For
// "C:\a\b" MakeLevel gets "C:", "C:\a" and at the end the whole path. An empty path succeeds with
// nothing made; after a failure the levels already made stay.
bool CreateFolder(IString* path) {
    const std::string p = Text(path);
    for (size_t i = 0; i < p.size();) {
        if (p[i] == '\\') {
            if (!MakeLevel(std::string_view(p).substr(0, i))) return false;
            ++i;
        } else {
            i += IsSjisLead(p[i]) && i + 1 < p.size() ? 2 : 1;
        }
    }
    return MakeLevel(p);
}

bool DeleteFolder(IString* path) { return platform::DeleteFolderTree(Text(path)); }

// No names means that the array is freed and not allocated with zero elements. If an element is
// missing part-way, the ones before it keep their new texts.
bool FillArray(IVMArray2* array, const std::vector<std::string>& names) {
    if (!array) return false;
    if (names.empty()) return array->Free();
    const int dims[] = {int(names.size())};
    if (!array->Alloc(dims, 1)) return false;
    for (size_t i = 0; i < names.size(); ++i) {
        // The cast relies on an array whose elements are strings.
        auto* element = static_cast<IString*>(array->GetElement(int(i)));
        if (!element) return false;
        element->Set(names[i].c_str());
    }
    return true;
}

bool GetFileList(IString* folder, native::StringArrayRef names) {
    std::vector<std::string> list;
    base::ListFilesInFolder(Text(folder), &list);
    return FillArray(names.value, list);
}

bool GetFolderList(IString* folder, native::StringArrayRef names) {
    std::vector<std::string> list;
    base::ListFoldersInFolder(Text(folder), &list);
    return FillArray(names.value, list);
}

// The functions the script library offers; the helpers above, such as Text and MakeLevel, stay
// internal.
const NativeFunction kFunctions[] = {
    MOORVALE_NATIVE(ExistFile),
    MOORVALE_NATIVE(DeleteFile),
    MOORVALE_NATIVE(CopyFile),
    MOORVALE_NATIVE(GetFileCreationTime),
    MOORVALE_NATIVE(GetFileLastAccessTime),
    MOORVALE_NATIVE(GetFileLastWriteTime),
    MOORVALE_NATIVE(GetFileSize),
    MOORVALE_NATIVE(ExistFolder),
    MOORVALE_NATIVE(CreateFolder),
    MOORVALE_NATIVE(DeleteFolder),
    MOORVALE_NATIVE(GetFileList),
    MOORVALE_NATIVE(GetFolderList),
};

}  // namespace
}  // namespace fileoperation

const NativeLibrary kFileOperationLibrary{"FileOperation", fileoperation::kFunctions,
                                          std::size(fileoperation::kFunctions)};
