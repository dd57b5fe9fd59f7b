#pragma once
// The root object and the supplier that plug-in libraries receive.
#include "include/interface.h"

class IMainSystem {
public:
    // Service objects of the main system, or the machine; not reference-counted
    // except where the service's own contract says so.
    virtual void* GetInterface(const InterfaceID& id) = 0;
protected:
    ~IMainSystem() = default;
};

class IComponentSupplier {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    virtual IMainSystem* GetMainSystem() = 0;
    virtual void* GetComponent(const InterfaceID& id) = 0;
    virtual ~IComponentSupplier() = default;
};

inline constexpr InterfaceID IID_MainSystem = MakeID("{B995A758-BFB0-4F7A-9F17-D23A0FB48A08}");

// Export of a plug-in library, looked up by this exact name and called once after loading.
extern "C" typedef void (*SetComponentSupplierFn)(IComponentSupplier* supplier);
