// A plug-in library for the start-up tests; built several times with different defines.
#include "include/component.h"
#include "include/native.h"

namespace {
#ifndef PLUGIN_NO_EXPORTS
// Statics of the loaded copy: they start afresh when the library is unloaded and loaded again.
IComponentSupplier* g_supplier = nullptr;
IMainSystem* g_system = nullptr;
int g_calls = 0;
#endif

int Plug_Add(int a, int b) { return a + b; }
// The row count is passed as a literal 1 in LookupNativeFunction, so another row needs that number
// changed too.
const NativeFunction kFunctions[] = {MOORVALE_NATIVE(Plug_Add)};
}  // namespace

// Outside the conditional, so a build without the other exports can still be told apart by folder.
extern "C" __attribute__((visibility("default"))) const char* PluginWhere() { return PLUGIN_WHERE; }

#ifndef PLUGIN_NO_EXPORTS
// A null supplier clears both pointers but still counts as a call.
extern "C" __attribute__((visibility("default"))) void SetComponentSupplier(IComponentSupplier* s) {
    g_supplier = s;
    g_system = s ? s->GetMainSystem() : nullptr;
    ++g_calls;
}
extern "C" __attribute__((visibility("default"))) IComponentSupplier* PluginSupplier() { return g_supplier; }
extern "C" __attribute__((visibility("default"))) IMainSystem* PluginMainSystem() { return g_system; }
extern "C" __attribute__((visibility("default"))) int PluginSupplierCalls() { return g_calls; }
extern "C" __attribute__((visibility("default"))) const NativeFunction* LookupNativeFunction(const char* name) {
    return FindNativeFunction(kFunctions, 1, name);
}
#endif
