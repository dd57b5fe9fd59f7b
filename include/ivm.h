#pragma once
// The script machine as the main system drives it.
#include "include/component.h"

class IVM : public IInterface {
public:
    virtual bool Init(IMainSystem* system) = 0;
    virtual bool Run() = 0;  // returns when the script has stopped for good
    virtual void* GetInterface(const InterfaceID& id) = 0;  // never counted
    virtual int Reserved() = 0;
protected:
    ~IVM() = default;
};

class IVMDebugMode {
public:
    virtual bool IsDebugMode() = 0;
protected:
    ~IVMDebugMode() = default;
};

inline constexpr InterfaceID IID_VM = MakeID("{F40C5955-DB84-4024-8A98-DFC301D75C89}");
inline constexpr InterfaceID IID_VMDebugMode = MakeID("{6A481193-2EDF-4468-AF9F-DDFBEB3A1976}");

// The machine's factory: replaces the machine in *machine (releasing the old one) with a
// new one of count 1 and answers true, or answers false after reporting why.
using MachineFactoryFn = bool (*)(void* instance, IVM** machine);
