/*
 * Resolves library names to bindings, and bindings to functions. IsBuiltInLibrary records the name
 * and, for a loaded plug-in, its module; GetBuiltInLibraryFunction then searches the program's own
 * tables by name before it asks that module. GetPluginLibraryExport skips the bindings and reads
 * an export straight from a plug-in.
 */
#include "include/library_registry.h"

#include <cstring>

#include "include/drawgraph.h"
#include "resources/cgmanager/cg_library.h"
#include "platform/dynlib.h"
#include "resources/zcx/zcx_library.h"
#include "shell/startup/plugin_libraries.h"

namespace {

// The program's own libraries in the order they are tried; those without a table are
// component names that bind but offer no function.
const char* const kBuiltInNames[] = {
    "MainSystem",        "SurfaceFactory",   "Math",           "TorvikModelEngine", "ZLDLoader",
    "FileOperation",     "Graph",            "DecodeCG",       "DecodeOGG",         "EncodeCG",
    "XXILoader",         "QuenorInputEngine", "DrawPluginManager", "DrawGraph",      "ViewTransition",
    "VSFile",            "SystemService",    "PassRegister",   "CommonSystemData",  "InputString",
    "OutputLog",         "MsgSkip",          "PelkoSoundEngine", "BriselLogViewer", "ZCXLoader",
    "ZFALoader",         "SulvanADVEngine",  "DecodeZFF",      "DravelSpriteEngine", "FennaGUIEngine",
    "CGManager",         "InstallInfo",
};
// Pins the number of names, so a row added or lost by accident stops the build.
static_assert(sizeof kBuiltInNames / sizeof kBuiltInNames[0] == 32);

// A null lookup means the library binds by name while a request for one of its functions returns
// null.
struct LibraryTable {
    const char* name;
    LookupNativeFunctionFn lookup;  // each library's own lookup routine, once it is built
};

const LibraryTable kTables[] = {
    {"Math", nullptr},           {"TorvikModelEngine", nullptr}, {"FileOperation", nullptr},
    {"QuenorInputEngine", nullptr}, {"DrawPluginManager", nullptr}, {"DrawGraph", drawgraph::LookupNativeFunction},
    {"SulvanADVEngine", nullptr}, {"VSFile", nullptr},          {"SystemService", nullptr},
    {"PassRegister", nullptr},   {"CommonSystemData", nullptr},  {"InputString", nullptr},
    {"OutputLog", nullptr},      {"MsgSkip", nullptr},           {"PelkoSoundEngine", nullptr},
    {"BriselLogViewer", nullptr}, {"ZCXLoader", zcxloader::LookupNativeFunction},        {"DravelSpriteEngine", nullptr},
    {"FennaGUIEngine", nullptr}, {"CGManager", cgmanager_library::LookupNativeFunction},         {"InstallInfo", nullptr},
};
static_assert(sizeof kTables / sizeof kTables[0] == 21);

}  // namespace

bool IsBuiltInLibrary(const char* name, LibraryBinding* binding) {
    // Both fields are set before the search, so a failed call leaves an empty or unknown name and
    // a null module, never old contents.
    binding->name = name ? name : "";
    binding->module = nullptr;
    for (const char* n : kBuiltInNames)
        if (binding->name == n) return true;
    // Only the game's own plug-in libraries: never an arbitrary module of the process.
    binding->module = startup::FindLoadedPlugin(binding->name);
    // Built-in names returned earlier, so a plug-in with the same name cannot replace one.
    return binding->module != nullptr;
}

const NativeFunction* GetBuiltInLibraryFunction(const LibraryBinding& binding, const char* function) {
    // A matching row decides the answer even when its lookup is null; the module is not tried.
    for (const auto& t : kTables)
        if (binding.name == t.name) return t.lookup ? t.lookup(function) : nullptr;
    // Built-in names without a row, such as "Graph", end here.
    if (!binding.module) return nullptr;
    // The cast cannot be checked: the export must have exactly this function type. A plug-in
    // lacking the export yields null.
    auto lookup = reinterpret_cast<LookupNativeFunctionFn>(
        platform::FindLibrarySymbol(binding.module, kLookupNativeFunctionExport));
    return lookup ? lookup(function) : nullptr;
}

// The built-in names are not consulted, so one of them gives null unless a plug-in is loaded under
// it.
void* GetPluginLibraryExport(const char* library, const char* exportName) {
    if (!library || !exportName) return nullptr;
    void* module = startup::FindLoadedPlugin(library);
    return module ? platform::FindLibrarySymbol(module, exportName) : nullptr;
}
