#pragma once
// What plug-in libraries receive: the main system and a few components by identifier.
#include <cstddef>

#include "include/component.h"
#include "include/component_descriptor.h"

namespace startup {

class CComponentSupplier : public IComponentSupplier {
public:
    // The rows in the order they are tried, as the program's composition root gathers
    // them from its components; none: every identifier answers null.
    CComponentSupplier(const SupplierRow* rows = nullptr, size_t count = 0);

    int AddRef() override { return ++count_; }
    int Release() override;
    IMainSystem* GetMainSystem() override;
    void* GetComponent(const InterfaceID& id) override;

private:
    ~CComponentSupplier() override = default;
    int count_ = 1;
    const SupplierRow* rows_;
    size_t rowCount_;
};

}  // namespace startup
