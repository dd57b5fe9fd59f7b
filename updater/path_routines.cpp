/*
 * Cuts Shift-JIS paths into folder, name and first component, and adds or removes the trailing
 * backslash. Each routine takes its cut points from the same forward scan, so they agree on which
 * backslashes separate.
 */
#include "updater/path_routines.h"

namespace updater {
namespace {

// Byte offsets of the first and last separators, npos when there is none. A
// lead byte at the very end stands alone.
void FindSeparators(std::string_view p, size_t* first, size_t* last) {
    *first = *last = std::string_view::npos;
    // Has to run forward: whether a 0x5C is a separator or a trail byte shows only from the bytes
    // before it.
    for (size_t i = 0; i < p.size(); ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (IsLeadByte(c)) {
            ++i;
        } else if (c == '\\') {
            if (*first == std::string_view::npos) *first = i;
            *last = i;
        }
    }
}

}  // namespace

std::string AddTrailingBackslash(std::string_view path) {
    std::string out(path);
    if (out.empty()) return out;
    size_t first, last;
    FindSeparators(path, &first, &last);
    if (last != path.size() - 1) out += '\\';
    return out;
}

std::string RemoveTrailingBackslash(std::string_view path) {
    size_t first, last;
    FindSeparators(path, &first, &last);
    // The test for empty is needed: size() - 1 would wrap to npos and equal the npos of "no
    // separator".
    if (!path.empty() && last == path.size() - 1) path.remove_suffix(1);
    return std::string(path);
}

std::string GetDirectoryPart(std::string_view path) {
    size_t first, last;
    FindSeparators(path, &first, &last);
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

std::string GetFileNamePart(std::string_view path) {
    size_t first, last;
    FindSeparators(path, &first, &last);
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

std::string GetFirstPathComponent(std::string_view path) {
    size_t first, last;
    FindSeparators(path, &first, &last);
    // Without a separator there is no first component: "a.dat" gives "" here, while
    // StripFirstPathComponent returns it whole.
    return first == std::string_view::npos ? std::string() : std::string(path.substr(0, first));
}

std::string StripFirstPathComponent(std::string_view path) {
    size_t first, last;
    FindSeparators(path, &first, &last);
    return std::string(first == std::string_view::npos ? path : path.substr(first + 1));
}

}  // namespace updater
