/*
 * Finds separators with one forward scan, EachBackslash, and cuts or extends the path at the
 * offset found. The two Find functions differ only in what their visitor answers: false ends the
 * scan at the first hit, true lets later hits overwrite earlier ones. The other functions return
 * new strings and leave the input alone.
 */
#include "common/sjis_path.h"

#include "include/sjis.h"

namespace sjis_path {

namespace {

// Calls visit(offset) for every single-byte backslash; stops when it answers false.
template <class F>
void EachBackslash(std::string_view s, F visit) {
    // A scan from the end could not tell a trail byte from a backslash. In 95 5C 5C 62 the first
    // pair is skipped whole and the hit is at offset 2.
    for (size_t i = 0; i < s.size();) {
        if (IsSjisLead(s[i]) && i + 1 < s.size()) {
            i += 2;
            continue;
        }
        if (s[i] == '\\' && !visit(i)) return;
        ++i;
    }
}

}  // namespace

size_t FindFirstBackslash(std::string_view path) {
    size_t found = std::string_view::npos;
    EachBackslash(path, [&](size_t at) {
        found = at;
        return false;
    });
    return found;
}

size_t FindLastBackslash(std::string_view path) {
    size_t found = std::string_view::npos;
    EachBackslash(path, [&](size_t at) {
        found = at;
        return true;
    });
    return found;
}

std::string AddTrailingBackslash(std::string_view path) {
    std::string out(path);
    const size_t last = FindLastBackslash(path);
    // The empty test is needed: size() - 1 would wrap to npos, equal the not-found answer and
    // suppress the backslash.
    if (path.empty() || last != path.size() - 1) out += '\\';
    return out;
}

std::string RemoveTrailingBackslash(std::string_view path) {
    // Without the empty test npos would match npos here too, and remove_suffix would run on an
    // empty view.
    if (!path.empty() && FindLastBackslash(path) == path.size() - 1) path.remove_suffix(1);
    return std::string(path);
}

std::string GetDirectoryPart(std::string_view path) {
    const size_t p = FindLastBackslash(path);
    return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p + 1));
}

std::string GetFileNamePart(std::string_view path) {
    const size_t p = FindLastBackslash(path);
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string StripFirstPathComponent(std::string_view path) {
    const size_t p = FindFirstBackslash(path);
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string GetFirstPathComponent(std::string_view path) {
    const size_t p = FindFirstBackslash(path);
    return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p));
}

}  // namespace sjis_path
