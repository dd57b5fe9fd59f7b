#pragma once
// The script machine as debuggers see it, from IVM::GetInterface (only when
// the image's key matches its debug-information file). None is
// reference-counted; each stays valid until the machine is destroyed.
#include "include/imemory.h"

// Where the machine stands, pause, resume, single step. They only set flags:
// they take effect in the machine's step loop, not in free run.
class IVMDebug {
public:
    virtual int GetIP() = 0;  // offset of the next instruction from the code start
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Step() = 0;  // exactly one instruction, then paused again
    virtual ~IVMDebug() = default;
};

// Names and types of the program image; texts live as long as the image.
// -1 and null mean that the thing asked for does not exist.
class IVMDebugVdbFile {
public:
    virtual const char* GetFunctionName(int function) = 0;
    virtual const char* GetStructName(int structNumber) = 0;
    virtual int GetNumofLocalVariable(int function) = 0;
    virtual int GetLocalVariableType(int function, int index) = 0;
    virtual const char* GetLocalVariableName(int function, int index) = 0;
    virtual int GetNumofGlobal() = 0;
    virtual int GetGlobalType(int index) = 0;
    virtual const char* GetGlobalName(int index) = 0;
    virtual int GetNumofStructMember(int structNumber) = 0;  // 0 when there is no such struct
    virtual int GetStructMemberType(int structNumber, int index) = 0;
    virtual const char* GetStructMemberName(int structNumber, int index) = 0;
    virtual ~IVMDebugVdbFile() = default;
};

// The page table, the current pages and the call stack. A page number that
// is negative, beyond the table or names an empty slot gives -1 (null for GetPage).
class IVMDebugPage {
public:
    virtual int GetNumofPage() = 0;           // table size, empty slots included
    virtual IMemory* GetPage(int number) = 0;  // the page's slot block, owned by the page
    virtual int GetCurrentLocalPage() = 0;
    virtual int GetCurrentPage() = 0;          // the same answer
    virtual int GetCurrentStructPage() = 0;
    virtual int GetPageKind(int number) = 0;   // 0 global, 1 local, 2 string, 3 array, 4 struct
    virtual int GetPageFunction(int number) = 0;
    virtual int GetPageStructType(int number) = 0;
    virtual int GetGlobalPage() = 0;
    virtual int GetArrayRank(int number) = 0;
protected:
    ~IVMDebugPage() = default;
};

class IVMDebugPage2 : public IVMDebugPage {
public:
    virtual int GetPageType(int number) = 0;
    // Entries of the local-page stack, its bottom marker included (2 while
    // only the main function runs).
    virtual int GetCallDepth() = 0;
    virtual int GetCallStack(int depth) = 0;  // 0 = the current function's page
protected:
    ~IVMDebugPage2() = default;
};

class IVMDebugPage3 : public IVMDebugPage2 {
public:
    virtual int GetArrayStructType(int number) = 0;
    virtual int GetPageRefCount(int number) = 0;
    virtual int GetPageAttribute(int number) = 0;  // the page a method's local page runs on, else -1
    virtual ~IVMDebugPage3() = default;
};
