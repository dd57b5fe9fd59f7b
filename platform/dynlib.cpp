#include "dynlib.h"

#include <dlfcn.h>

#include <cstring>

#include "interim.h"

namespace platform {

namespace {

LibraryHandle OpenNative(const std::string& utf8) {
    return dlopen(utf8.c_str(), RTLD_NOW | RTLD_LOCAL);
}

bool EndsWithDll(const std::string& s) {
    if (s.size() < 4) return false;
    const char* e = s.c_str() + s.size() - 4;
    return e[0] == '.' && (e[1] | 0x20) == 'd' && (e[2] | 0x20) == 'l' && (e[3] | 0x20) == 'l';
}

}  // namespace

LibraryHandle LoadLibraryPath(const std::string& path) {
    std::string native = interim::ToNativePath(path);
    if (!EndsWithDll(native)) {
        // A bare name must not be taken for a file in the current folder by dlopen's rules
        // unless it has a slash: that is the loader's search, as intended.
        return OpenNative(native);
    }
    std::string stem = native.substr(0, native.size() - 4);
    if (LibraryHandle h = OpenNative(stem + ".so")) return h;
    size_t slash = stem.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : stem.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? stem : stem.substr(slash + 1);
    return OpenNative(dir + "lib" + base + ".so");
}

void* FindLibrarySymbol(LibraryHandle lib, const char* name) {
    if (!lib || !name) return nullptr;
    return dlsym(lib, name);
}

void FreeLibraryHandle(LibraryHandle lib) {
    if (lib) dlclose(lib);
}

}  // namespace platform
