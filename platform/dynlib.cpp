/*
 * Loads plug-in libraries by their Windows names and finds those already loaded, on top of the
 * dlopen family. A ".dll" name is turned into the two shared object names, and loading and lookup
 * derive them in the same way so that one finds what the other loaded. Program paths are CP932 and
 * are split before conversion, while the loader is given native names. Each handle from a load or
 * a lookup holds a reference that FreeLibraryHandle gives back.
 */
#include "platform/dynlib.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <vector>

#include "platform/pathmap.h"
#include "include/sjis.h"
#include "platform/textcodec.h"

namespace platform {

namespace {

// The last '\\' or '/' that is not the second byte of a character, or npos.
size_t LastSeparator(const std::string& s) {
    size_t at = std::string::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        // The second byte of a CP932 character can be 0x5C, the code of the backslash, so both
        // bytes are stepped over together. A lead byte at the very end counts as a single byte.
        if (IsSjisLead(s[i]) && i + 1 < s.size()) {
            ++i;
            continue;
        }
        if (s[i] == '\\' || s[i] == '/') at = i;
    }
    return at;
}

// A path with a folder goes through the path mapper; a bare name is left to the loader's search.
LibraryHandle Open(const std::string& path) {
    bool hasFolder = LastSeparator(path) != std::string::npos;
    std::string native;
    if (hasFolder) {
        if (!MapPath(path, &native)) return nullptr;
    } else {
        native = Cp932ToUtf8Name(path);
    }
    // RTLD_NOW makes unresolved symbols fail here and not at a later call; RTLD_LOCAL keeps one
    // plug-in's symbols from serving another.
    return dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
}

bool EndsWithDll(const std::string& s) {
    if (s.size() < 4) return false;
    // Setting bit 0x20 lowers an ASCII letter: 'D' is 0x44 and becomes 0x64. The point cannot be
    // half of a CP932 character, whose second byte is at least 0x40.
    const char* e = s.c_str() + s.size() - 4;
    return e[0] == '.' && (e[1] | 0x20) == 'd' && (e[2] | 0x20) == 'l' && (e[3] | 0x20) == 'l';
}

}  // namespace

// For "plug\mix.DLL" this tries "plug\mix.so" and then "plug\libmix.so"; the prefix goes on the
// file name, not on the folder.
LibraryHandle LoadLibraryPath(const std::string& path) {
    if (!EndsWithDll(path)) return Open(path);
    std::string stem = path.substr(0, path.size() - 4);
    if (LibraryHandle h = Open(stem + ".so")) return h;
    size_t slash = LastSeparator(stem);
    std::string dir = slash == std::string::npos ? std::string() : stem.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? stem : stem.substr(slash + 1);
    return Open(dir + "lib" + base + ".so");
}

namespace {

bool SameFileName(const char* path, const std::string& want) {
    const char* slash = std::strrchr(path, '/');
    const char* base = slash ? slash + 1 : path;
    if (std::strlen(base) != want.size()) return false;
    for (size_t i = 0; i < want.size(); ++i) {
        char a = base[i], b = want[i];
        if (a >= 'A' && a <= 'Z') a = char(a + 32);
        if (b >= 'A' && b <= 'Z') b = char(b + 32);
        if (a != b) return false;
    }
    return true;
}

struct LoadedSearch {
    std::vector<std::string> names;
    std::string found;
};

int VisitLoaded(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<LoadedSearch*>(data);
    // The main program is listed with an empty name and is passed over. Returning 0 goes on to the
    // next library; any other value ends the walk.
    if (!info->dlpi_name || !*info->dlpi_name) return 0;
    for (const std::string& n : search->names)
        if (SameFileName(info->dlpi_name, n)) {
            search->found = info->dlpi_name;
            return 1;
        }
    return 0;
}

}  // namespace

LibraryHandle FindLoadedLibrary(const std::string& name) {
    size_t slash = LastSeparator(name);
    std::string base = Cp932ToUtf8Name(slash == std::string::npos ? name : name.substr(slash + 1));
    if (base.empty()) return nullptr;
    LoadedSearch search;
    // As the system's module lookup does, a name without any extension means
    // the ".dll" one; a name ending in a point means none.
    if (base.find('.') == std::string::npos) base += ".dll";
    else if (base.back() == '.') base.pop_back();
    // "mix" has become "mix.dll" by now and looks for mix.so or libmix.so; "mix." has become "mix"
    // and looks for just that.
    if (EndsWithDll(base)) {
        std::string stem = base.substr(0, base.size() - 4);
        search.names = {stem + ".so", "lib" + stem + ".so"};
    } else {
        search.names = {base};
    }
    dl_iterate_phdr(VisitLoaded, &search);
    if (search.found.empty()) return nullptr;
    // RTLD_NOLOAD only adds a reference to a library that is still loaded; if it was unloaded
    // since the walk, the result is null.
    return dlopen(search.found.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

void* FindLibrarySymbol(LibraryHandle lib, const char* name) {
    if (!lib || !name) return nullptr;
    return dlsym(lib, name);
}

void FreeLibraryHandle(LibraryHandle lib) {
    if (lib) dlclose(lib);
}

}  // namespace platform
