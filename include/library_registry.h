#pragma once
// The script-library registry that the binder asks, once per declared library and function.
#include <string>

#include "include/native.h"

struct LibraryBinding {
    std::string name;
    void* module = nullptr;  // a loaded plug-in library; null for the built-in ones
};

// True for the program's own library names (exact) and for "LoadDLL" plug-in libraries
// by base name (any case, with or without extension). Fills the record.
using IsBuiltInLibraryFn = bool (*)(const char* name, LibraryBinding* binding);
// The function of that exact name in the record's library, or null.
using GetBuiltInLibraryFunctionFn = const NativeFunction* (*)(const LibraryBinding& binding, const char* function);
