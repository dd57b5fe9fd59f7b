#pragma once
// Plug-in libraries: "X.dll" names of the game's configuration map to X.so, then libX.so.
#include <string>

namespace platform {

using LibraryHandle = void*;

// Loads a library by a program path (Windows form, CP932). A name ending in ".dll"
// (any case) is tried as X.so, then libX.so in the same folder; other names as written.
// A path without a folder is left to the loader's own search. Null when nothing loads.
LibraryHandle LoadLibraryPath(const std::string& path);
// A library already in the process under one of the names LoadLibraryPath tries
// (file name compared without regard to ASCII case), never loading one. A name
// without an extension is taken as X.dll. The handle holds one more reference
// on it, given back by FreeLibraryHandle.
LibraryHandle FindLoadedLibrary(const std::string& name);
// Null when the library has no such export.
void* FindLibrarySymbol(LibraryHandle lib, const char* name);
void FreeLibraryHandle(LibraryHandle lib);

}  // namespace platform
