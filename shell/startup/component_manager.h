#pragma once
// The built-in components: created in a fixed order, released in reverse.
#include <cstddef>
#include <vector>

namespace startup {

struct ComponentSlot {
    const char* name;
    bool takesInstance;            // the factory receives the module instance handle
    bool (*create)(void* instance);  // null while the component is not part of the build
    void (*release)();
};

// The 27 components in creation order.
const ComponentSlot* BuiltInComponents(size_t* count);

class CComponentManager {
public:
    CComponentManager();  // the built-in table
    CComponentManager(const ComponentSlot* slots, size_t count);
    ~CComponentManager();

    // Releases first, then calls the factories in order; the first false ends with false.
    bool CreateComponents(void* instance);
    // Reverse creation order; slots never created are skipped, so it may run any time.
    void ReleaseComponents();

    bool IsCreated(size_t index) const { return index < created_.size() && created_[index]; }

private:
    const ComponentSlot* slots_;
    size_t count_;
    std::vector<bool> created_;
};

}  // namespace startup
