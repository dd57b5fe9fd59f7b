// Feeds arbitrary bytes to the variable watch as its ".DebugV" group file; a
// file it takes gives System and the root group first, a name for every
// index, and names that demangle and filter without reading past their ends.
#include <cstddef>
#include <cstdint>
#include <string>

#include "debugger/varwatch/var_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dpvariable::CVarModel model;
    if (!model.LoadGroupFile(data, size)) {
        if (model.loaded() || model.GetGroupCount() != 0) __builtin_trap();
        return 0;
    }
    if (model.GetGroupCount() < 2 || model.GetGroupName(0) != "System") __builtin_trap();
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int g = 0; g < model.GetGroupCount() && g < 64; ++g) {
        const std::string name = model.GetGroupName(g);
        (void)dpvariable::ContainsAtCharacter(text, name);
        (void)dpvariable::CVarModel::DemangleFunctionName(name.c_str());
    }
    return 0;
}
