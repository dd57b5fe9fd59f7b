#pragma once
// A growable byte block: the form in which files, entries and save data travel.
// Which of Alloc and Resize keeps the old bytes, and whether 0 is accepted,
// is fixed by each class that implements it.
#include <cstdint>
#include "include/interface.h"

class IMemory : public IInterface {
public:
    virtual bool Alloc(int32_t size) = 0;
    virtual bool Resize(int32_t size) = 0;
    virtual void Free() = 0;
    virtual int32_t GetSize() = 0;
    virtual uint8_t* GetBuffer() = 0;  // null while the block is empty
protected:
    ~IMemory() = default;
};
