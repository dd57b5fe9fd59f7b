/*
 * Answers requests for components by identifier from a table of rows, and deletes itself when its
 * last reference is released.
 */
#include "shell/startup/component_supplier.h"

#include "include/interface_map.h"

namespace startup {

CComponentSupplier::CComponentSupplier(const SupplierRow* rows, size_t count)
    : rows_(rows), rowCount_(rows ? count : 0) {}

int CComponentSupplier::Release() {
    int n = --count_;
    if (n <= 0) {
        delete this;
        return 0;
    }
    return n;
}

IMainSystem* CComponentSupplier::GetMainSystem() {
    return static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
}

void* CComponentSupplier::GetComponent(const InterfaceID& id) {
    // The first matching row decides: without a getter it answers null, and later rows are not
    // tried.
    for (size_t i = 0; i < rowCount_; ++i)
        if (IsEqualInterfaceID(rows_[i].id, id)) return rows_[i].get ? rows_[i].get(id) : nullptr;
    return nullptr;
}

}  // namespace startup
