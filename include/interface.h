#pragma once
// Base of every reference-counted object that crosses a component border.
#include "include/guid.h"

class IInterface {
public:
    virtual int AddRef() = 0;   // the new count
    virtual int Release() = 0;  // the new count; 0 when the object was freed
protected:
    ~IInterface() = default;
};

// Releases and nulls a pointer when it holds an object.
template <class T>
inline void SafeRelease(T*& p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}
