/*
 * Turns a Windows-style CP932 path into a Linux path one component at a time, and turns native
 * paths back. MapPath splits the bytes, converts each component to UTF-8 and asks the file system
 * how the name is spelled on disk, so its result depends on what exists at the time of the call.
 * The output built so far is the folder for the next lookup, so a corrected spelling carries on
 * into the components below it.
 */
#include "platform/pathmap.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "include/sjis.h"
#include "platform/textcodec.h"

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool Exists(const std::string& native) {
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link still counts as an existing name.
    return lstat(native.c_str(), &st) == 0;
}

// The folder's name that equals `name` when ASCII letters are folded; the
// smallest in byte order when several do, so the choice never varies.
bool FindFolded(const std::string& folder, const std::string& name, std::string* found) {
    // The folder is empty for the first component of a relative path, which is looked up in the
    // current directory.
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return false;
    bool any = false;
    while (struct dirent* e = readdir(d)) {
        std::string_view entry(e->d_name);
        if (entry == "." || entry == "..") continue;
        if (EqualsIgnoreAsciiCase(entry, name) && (!any || entry < *found)) {
            found->assign(entry);
            any = true;
        }
    }
    closedir(d);
    return any;
}

}  // namespace

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

bool MapPath(std::string_view path, std::string* native) {
    // The lookups take C strings, so a NUL inside would make them test a shorter name than the one
    // returned.
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') return false;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return false;

    std::string out;
    size_t i = 0;
    if (IsSeparator(path[0])) {
        out = "/";
        i = 1;
    }
    bool resolving = true;
    bool trailing = false;
    while (i < path.size()) {
        // A lead byte takes its trail byte along, so a trail 5C never ends a component; a lead
        // byte that is the last byte counts as one, which keeps i within the path.
        size_t start = i;
        while (i < path.size() && !IsSeparator(path[i])) i += IsSjisLead(path[i]) && i + 1 < path.size() ? 2 : 1;
        std::string_view comp = path.substr(start, i - start);
        trailing = i < path.size();
        if (trailing) ++i;
        if (comp.empty()) continue;  // doubled separators read as one, as Windows does
        std::string name = Cp932ToUtf8Name(comp);
        if (resolving && comp != "." && comp != "..") {
            std::string folder = out;
            if (!Exists(out + name)) {
                std::string found;
                if (FindFolded(folder, name, &found))
                    name = found;
                else
                    resolving = false;  // nothing below a missing folder exists either
            }
        }
        out += name;
        if (i < path.size()) out += '/';
    }
    // For "dir\" the loop adds no slash, because i is already at the end; for "dir\\" it has added
    // one, hence the look at the last byte.
    if (trailing && (out.empty() || out.back() != '/')) out += '/';
    if (out.empty()) return false;
    *native = std::move(out);
    return true;
}

std::string ToProgramPath(std::string_view native) {
    std::string cp = Utf8ToCp932Name(native);
    std::string out;
    out.reserve(cp.size());
    for (size_t i = 0; i < cp.size(); ++i) {
        if (IsSjisLead(cp[i]) && i + 1 < cp.size()) {
            out += cp[i];
            out += cp[++i];
        } else {
            out += cp[i] == '/' ? '\\' : cp[i];
        }
    }
    return out;
}

}  // namespace platform
