#pragma once
// Binding through the script-library registry of the start-up code, which
// is reached only by its two functions: whoever starts the machine hands
// them over, e.g.
//     static RegistryFunctions registry(&IsBuiltInLibrary, &GetBuiltInLibraryFunction);
//     SetScriptLibraryRegistry(&registry);
#include "vm/image/hll.h"
#include "include/library_registry.h"

namespace orvanevm {

class RegistryFunctions final : public ILibraryRegistry {
public:
    using IsBuiltInFn = bool (*)(const char* name, LibraryBinding* binding);
    using GetFunctionFn = const NativeFunction* (*)(const LibraryBinding& binding, const char* function);

    RegistryFunctions(IsBuiltInFn isBuiltIn, GetFunctionFn getFunction)
        : isBuiltIn_(isBuiltIn), getFunction_(getFunction) {}

    bool IsBuiltInLibrary(const std::string& library, HLLBinding* binding) override {
        LibraryBinding b;
        const bool found = isBuiltIn_ && isBuiltIn_(library.c_str(), &b);
        binding->moduleName = b.name;
        binding->moduleHandle = b.module;
        return found;
    }
    const NativeFunction* GetBuiltInLibraryFunction(const HLLBinding& binding, const std::string& function) override {
        if (!getFunction_) return nullptr;
        LibraryBinding b;
        b.name = binding.moduleName;
        b.module = binding.moduleHandle;
        return getFunction_(b, function.c_str());
    }

private:
    IsBuiltInFn isBuiltIn_;
    GetFunctionFn getFunction_;
};

}  // namespace orvanevm
