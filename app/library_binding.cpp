// Binding of a script image's library declarations: the program's own
// libraries by exact name, then the game's "LoadDLL" plug-in libraries.
#include <cstring>

#include "app/program.h"
#include "include/vm_factory.h"
#include "platform/dynlib.h"
#include "shell/startup/plugin_libraries.h"

namespace app {

bool IsBuiltInLibrary(const char* name, LibraryBinding* binding) {
    binding->name = name ? name : "";
    binding->module = nullptr;
    for (const char* n : LibraryNames())
        if (binding->name == n) return true;
    // Only the game's own plug-in libraries: never an arbitrary module of the process.
    binding->module = startup::FindLoadedPlugin(binding->name);
    return binding->module != nullptr;
}

const NativeFunction* GetBuiltInLibraryFunction(const LibraryBinding& binding, const char* function) {
    for (const NativeLibrary* l : Libraries())
        if (binding.name == l->name) return FindNativeFunction(*l, function);
    if (!binding.module) return nullptr;
    auto lookup = reinterpret_cast<LookupNativeFunctionFn>(
        platform::FindLibrarySymbol(binding.module, kLookupNativeFunctionExport));
    return lookup ? lookup(function) : nullptr;
}

void UseProgramLibraryRegistry() { orvanevm::UseLibraryRegistry(&IsBuiltInLibrary, &GetBuiltInLibraryFunction); }

}  // namespace app
