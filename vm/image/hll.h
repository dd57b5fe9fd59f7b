#pragma once
// Native library declarations of the image and their binding through the
// script-library registry.
#include <cstdint>
#include <string>
#include <vector>

#include "include/bytereader.h"
#include "include/native.h"
#include "vm/image/vdbfile.h"

namespace orvanevm {

// Working record of one library while it is bound.
struct HLLBinding {
    std::string moduleName;
    void* moduleHandle = nullptr;  // null for a built-in library
};

// What binding asks of the registry. The program's composition root hands its
// registry over (UseLibraryRegistry, include/vm_factory.h).
class ILibraryRegistry {
public:
    // Copies the name into the binding and answers whether the library is
    // built in or a module already loaded (then its handle is stored).
    virtual bool IsBuiltInLibrary(const std::string& library, HLLBinding* binding) = 0;
    // The function's descriptor, null when the library has no such function.
    virtual const NativeFunction* GetBuiltInLibraryFunction(const HLLBinding& binding,
                                                            const std::string& function) = 0;

protected:
    ~ILibraryRegistry() = default;
};

inline constexpr int32_t kMaxHLLParameters = 26;

// The HLL0 chunk reader.
bool ReadHLLDeclarations(ByteReader* reader, CVdbFile* image);
// Puts an entry point into every declared function. Every library that is not
// found, every function not resolved and every function whose declared types
// differ from its native signature is listed in one error box.
bool BindLibraries(CVdbFile* image, ILibraryRegistry* registry);
// Declared return and parameter type codes equal the descriptor's.
bool DeclarationMatches(const HLLFunctionInfo& declared, const NativeFunction& native);

}  // namespace orvanevm
