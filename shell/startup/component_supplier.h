#pragma once
// What plug-in libraries receive: the main system and a few components by identifier.
#include <cstddef>

#include "include/component.h"

namespace startup {

struct SupplierRow {
    InterfaceID id;
    // The object for the identifier, or null; whether the caller receives a reference
    // is the getter's contract (added, a new object, or none), as listed in the table.
    void* (*get)(const InterfaceID& id);
};

// The thirteen identifiers in order.
const SupplierRow* BuiltInSupplierRows(size_t* count);

class CComponentSupplier : public IComponentSupplier {
public:
    CComponentSupplier();  // the built-in rows
    CComponentSupplier(const SupplierRow* rows, size_t count);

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
