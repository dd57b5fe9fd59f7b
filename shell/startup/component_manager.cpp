/*
 * Runs the component table's factories in order and undoes them in reverse. created_ marks the
 * slots whose factory was called, so a release after a partial start touches only those.
 */
#include "shell/startup/component_manager.h"

namespace startup {

// A null table counts as empty, whatever count says.
CComponentManager::CComponentManager(const ComponentDescriptor* const* order, size_t count)
    : order_(order), count_(order ? count : 0) {
    created_.assign(count_, false);
}

CComponentManager::~CComponentManager() { ReleaseComponents(); }

bool CComponentManager::CreateComponents(void* instance) {
    ReleaseComponents();
    for (size_t i = 0; i < count_; ++i) {
        const ComponentDescriptor& c = *order_[i];
        if (!c.create) continue;
        bool ok = c.create(c.takesInstance ? instance : nullptr);
        // A factory that failed may still have left its object: release it with the rest.
        created_[i] = true;
        if (!ok) return false;
    }
    return true;
}

void CComponentManager::ReleaseComponents() {
    for (size_t i = count_; i-- > 0;) {
        if (!created_[i]) continue;
        // Cleared before the call, so a nested or repeated release skips this slot.
        created_[i] = false;
        if (order_[i]->release) order_[i]->release();
    }
}

}  // namespace startup
