#pragma once
// The built-in components: created in a fixed order, released in reverse.
#include <cstddef>
#include <vector>

#include "include/component_descriptor.h"

namespace startup {

class CComponentManager {
public:
    // The components in creation order, as the program's composition root lists them.
    CComponentManager(const ComponentDescriptor* const* order = nullptr, size_t count = 0);
    ~CComponentManager();

    // Releases first, then calls the factories in order; the first false ends with false.
    bool CreateComponents(void* instance);
    // Reverse creation order; slots never created are skipped, so it may run any time.
    void ReleaseComponents();

    bool IsCreated(size_t index) const { return index < created_.size() && created_[index]; }

private:
    const ComponentDescriptor* const* order_;
    size_t count_;
    std::vector<bool> created_;
};

}  // namespace startup
