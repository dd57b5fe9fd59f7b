#pragma once
// What a built-in component tells the program: its name in the fixed creation
// order, how it is made and released, and which identifiers of the component
// supplier it answers. Each component defines its descriptor in its own folder
// and declares it in its header here (e.g. kCGManagerComponent in
// include/cgmanager.h); the program's composition root (app/components.cpp)
// lists them in order.
#include <cstddef>

#include "include/guid.h"

class IPellamDebugPlugin;

// One identifier of the component supplier and the getter that answers it.
struct SupplierRow {
    InterfaceID id;
    // The object for the identifier, or null; whether the caller receives a reference
    // is the getter's contract (added, a new object, or none), as listed in the table.
    void* (*get)(const InterfaceID& id) = nullptr;
};

struct ComponentDescriptor {
    const char* name;
    bool takesInstance = false;                 // the factory receives the module instance handle
    bool (*create)(void* instance) = nullptr;   // null: not part of the build yet (a named slot)
    void (*release)() = nullptr;
    const SupplierRow* supplierRows = nullptr;  // the supplier identifiers it answers
    size_t supplierRowCount = 0;
    // A debugger plug-in component: its current plug-in object with a reference
    // for the caller, or null when it has none (the debug host asks by name).
    IPellamDebugPlugin* (*debugPlugin)() = nullptr;
};

// A slot of the fixed order whose component is not built yet: named, created
// and released as nothing, answering no supplier identifier.
namespace descriptor_detail {
template <size_t N>
struct Name {
    char text[N];
    constexpr Name(const char (&s)[N]) {
        for (size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};
}  // namespace descriptor_detail
template <descriptor_detail::Name N, bool TakesInstance = false>
inline constexpr ComponentDescriptor kNotBuiltComponent{N.text, TakesInstance};
