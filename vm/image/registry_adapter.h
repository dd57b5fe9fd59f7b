#pragma once
// Binding through a script-library registry that is reached only by its two
// functions: whoever starts the machine hands them over (UseLibraryRegistry,
// include/vm_factory.h), the program's composition root with its own list.
#include "vm/image/hll.h"
#include "include/library_registry.h"

namespace orvanevm {

class RegistryFunctions final : public ILibraryRegistry {
public:
    RegistryFunctions(IsBuiltInLibraryFn isBuiltIn, GetBuiltInLibraryFunctionFn getFunction)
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
    IsBuiltInLibraryFn isBuiltIn_;
    GetBuiltInLibraryFunctionFn getFunction_;
};

}  // namespace orvanevm
