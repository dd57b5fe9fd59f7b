#pragma once
// Script values as native code sees them: arrays and structs of the script
// machine (strings travel as IString). The machine owns these objects: they
// are not reference-counted, one per page, the same pointer for the same page
// on every call, valid while the page lives.
#include <cstdint>

#include "include/imemory.h"
#include "include/istring.h"

class IVMArray {
public:
    // The element type code; for an array of arrays its own array type code.
    virtual int GetType() = 0;
    // Element struct name of a struct array, else null.
    virtual const char* GetStructName() = 0;
    virtual int GetNumof() = 0;  // elements of the top level, 0 unallocated
    virtual int GetRank() = 0;   // rank of the last allocation, -1 before any
    // Address of a value element's 32-bit slot, or the IString, IVMStruct3 or
    // IVMArray2 of a string, struct or inner-array element; null outside.
    virtual void* GetElement(int index) = 0;
    // Stores the 32-bit word (or, for string arrays, the text) at value.
    virtual bool Set(int index, const void* value) = 0;
    // dims[0] is the top level (first index); count is the rank, at most 4.
    virtual bool Alloc(const int* dims, int count) = 0;
    // One-dimensional arrays: new element count dims[0].
    virtual bool Realloc(const int* dims, int count) = 0;
    virtual bool Free() = 0;
protected:
    ~IVMArray() = default;
};

class IVMArray2 : public IVMArray {
public:
    // A new block holding the "ARY" record (count 1, the caller releases it), or null.
    virtual IMemory* Save() = 0;
    virtual bool Load(const void* data, int size) = 0;
protected:
    ~IVMArray2() = default;
};

class IVMStruct {
public:
    virtual const char* GetName() = 0;  // one text object per struct definition
    virtual int GetNumof() = 0;
    virtual int GetMemberType(int index) = 0;
    // Address of a value member's slot, or the wrapper of a string, struct or array member.
    virtual void* Get(int index) = 0;
    virtual bool Set(int index, const void* value) = 0;
protected:
    ~IVMStruct() = default;
};

class IVMStruct2 : public IVMStruct {
public:
    virtual void* GetByName(const char* name) = 0;
    virtual bool SetByName(const char* name, const void* value) = 0;
    virtual int GetMemberIndex(const char* name) = 0;  // -1 when absent
protected:
    ~IVMStruct2() = default;
};

class IVMStruct3 : public IVMStruct2 {
public:
    virtual bool Copy(IVMStruct* source) = 0;
    // A new block holding the "SCT" record (count 1, the caller releases it), or null.
    virtual IMemory* Save() = 0;
    virtual bool Load(const void* data, int size) = 0;
protected:
    ~IVMStruct3() = default;
};
