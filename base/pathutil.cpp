/*
 * Answers questions about CP932 paths by scanning whole characters, since the second byte of a
 * two-byte character can have the code of '\'. Three of the splitters pass straight to sjis_path.
 * The others rest on LastSingle, except StaysInsideFolder, which walks the name itself. The
 * functions keep no state.
 */
#include "base/pathutil.h"

#include "common/sjis_path.h"
#include "include/sjis.h"

namespace base {

namespace {

// Offset of the last single-byte `c`, or npos; `lastEnds` tells whether the
// final character is that byte.
size_t LastSingle(std::string_view s, char c, bool* lastIs = nullptr) {
    size_t found = std::string_view::npos;
    bool last = false;
    for (size_t i = 0; i < s.size();) {
        if (IsSjisLead(s[i])) {
            // Stepping over both bytes hides the trail byte: in 83 5C the 5C never matches. A lead
            // byte at the very end moves i past the size, which just ends the loop.
            i += 2;
            last = false;
        } else {
            last = s[i] == c;
            if (last) found = i;
            ++i;
        }
    }
    if (lastIs) *lastIs = last;
    return found;
}

}  // namespace

std::string GetDirectoryPart(std::string_view path) { return sjis_path::GetDirectoryPart(path); }

std::string AddTrailingBackslash(std::string_view path) { return sjis_path::AddTrailingBackslash(path); }

std::string RemoveExtension(std::string_view name) {
    // The dot may lie in a folder part too: "dir.d\file" gives "dir".
    size_t p = LastSingle(name, '.');
    return std::string(p == std::string_view::npos ? name : name.substr(0, p));
}

std::string GetFileNamePart(std::string_view path) { return sjis_path::GetFileNamePart(path); }

std::string StripTrailingBackslash(std::string_view path) {
    bool ends;
    LastSingle(path, '\\', &ends);
    return std::string(ends ? path.substr(0, path.size() - 1) : path);
}

std::string GetFolderNoBackslash(std::string_view path) { return StripTrailingBackslash(GetDirectoryPart(path)); }

bool StaysInsideFolder(std::string_view name) {
    if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    // Components split at separators that are not Shift-JIS trail bytes.
    size_t start = 0;
    // k also takes the value name.size(), so the last component is compared as well: "a\.." is
    // refused at k = 4. Whole components are compared, so "..a" passes.
    for (size_t k = 0; k <= name.size(); ++k) {
        const bool end = k == name.size();
        if (!end && IsSjisLead(static_cast<unsigned char>(name[k])) && k + 1 < name.size()) {
            ++k;
            continue;
        }
        if (end || name[k] == '\\' || name[k] == '/') {
            std::string_view part = name.substr(start, k - start);
            if (part == "..") return false;
            start = k + 1;
        }
    }
    return true;
}

}  // namespace base
