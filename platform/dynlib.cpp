#include "platform/dynlib.h"

#include <dlfcn.h>

#include <cstring>

#include "platform/pathmap.h"
#include "include/sjis.h"
#include "platform/textcodec.h"

namespace platform {

namespace {

// The last '\\' or '/' that is not the second byte of a character, or npos.
size_t LastSeparator(const std::string& s) {
    size_t at = std::string::npos;
    for (size_t i = 0; i < s.size(); ++i) {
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
    return dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
}

bool EndsWithDll(const std::string& s) {
    if (s.size() < 4) return false;
    const char* e = s.c_str() + s.size() - 4;
    return e[0] == '.' && (e[1] | 0x20) == 'd' && (e[2] | 0x20) == 'l' && (e[3] | 0x20) == 'l';
}

}  // namespace

LibraryHandle LoadLibraryPath(const std::string& path) {
    if (!EndsWithDll(path)) return Open(path);
    std::string stem = path.substr(0, path.size() - 4);
    if (LibraryHandle h = Open(stem + ".so")) return h;
    size_t slash = LastSeparator(stem);
    std::string dir = slash == std::string::npos ? std::string() : stem.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? stem : stem.substr(slash + 1);
    return Open(dir + "lib" + base + ".so");
}

void* FindLibrarySymbol(LibraryHandle lib, const char* name) {
    if (!lib || !name) return nullptr;
    return dlsym(lib, name);
}

void FreeLibraryHandle(LibraryHandle lib) {
    if (lib) dlclose(lib);
}

}  // namespace platform
