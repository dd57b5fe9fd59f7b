// Binding of the image's library declarations through the program's
// script-library registry. Only the program links this (the registry is the
// shell's); tests give the loader registries of their own.
#include "library_registry.h"
#include "image/hll.h"
#include "vm_factory.h"

namespace orvanevm {
namespace {

class ShellLibraryRegistry final : public ILibraryRegistry {
public:
    bool IsBuiltInLibrary(const std::string& library, HLLBinding* binding) override {
        LibraryBinding b;
        const bool found = ::IsBuiltInLibrary(library.c_str(), &b);
        binding->moduleName = found ? b.name : library;
        binding->moduleHandle = b.module;
        return found;
    }
    const void* GetBuiltInLibraryFunction(const HLLBinding& binding, const std::string& function,
                                          NativeSignature* signature) override {
        LibraryBinding b;
        b.name = binding.moduleName;
        b.module = binding.moduleHandle;
        const NativeFunction* fn = ::GetBuiltInLibraryFunction(b, function.c_str());
        if (!fn) return nullptr;
        signature->returnType = fn->returnType;
        signature->paramTypes.assign(fn->paramTypes, fn->paramTypes + (fn->paramCount > 0 ? fn->paramCount : 0));
        return fn;  // the native-call layer takes the entry as a NativeFunction
    }
};

ShellLibraryRegistry g_shellRegistry;

}  // namespace

void UseProgramLibraryRegistry() { SetScriptLibraryRegistry(&g_shellRegistry); }

}  // namespace orvanevm
