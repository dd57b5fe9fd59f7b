#pragma once
// Small interfaces of the script machine for libraries and debuggers, from
// IVM::GetInterface. None is reference-counted; all live as long as the machine.
#include <cstdint>

// The game message texts of the script image.
class IVMGameMsg {
public:
    virtual int GetNumof() = 0;
    virtual const char* Get(int index) = 0;  // null outside
protected:
    ~IVMGameMsg() = default;
};

// The global variables.
class IVMGlobal {
public:
    virtual const char* GetName(int index) = 0;
    virtual int GetNumof() = 0;
    virtual int GetType(int index) = 0;  // -1 outside, without a message
    virtual void* Get(int index) = 0;
    virtual bool Set(int index, const void* value) = 0;
protected:
    ~IVMGlobal() = default;
};

// While above 0, the machine's step loop pumps no window messages.
class IVMPeekLock {
public:
    virtual int Lock() = 0;    // the new count
    virtual int Unlock() = 0;  // the new count, never below 0
protected:
    ~IVMPeekLock() = default;
};

class IVMTraceCallback {
public:
    // Called in the step loop with the next instruction's offset from the code start.
    virtual bool OnTrace(int offset) = 0;
protected:
    ~IVMTraceCallback() = default;
};

// What a trace callback needs to be called for, so that the machine may run
// its fast loop in between: before every instruction while the call depth
// (IVMDebugPage2::GetCallDepth) is at most GetEveryDepth(), otherwise only
// before the instructions at the offsets GetOffsets() lists (sorted). The
// machine may call more often than that. GetVersion changes whenever either
// answer does; the machine asks again then, and at every pump.
class IVMTraceWatch {
public:
    virtual int GetEveryDepth() = 0;  // INT_MAX: every instruction; below 1: none by depth
    virtual const uint32_t* GetOffsets(int* count) = 0;
    virtual uint32_t GetVersion() = 0;
protected:
    ~IVMTraceWatch() = default;
};

// The watch holds only while `callback` is the one set; null removes it.
class IVMSetTraceWatch {
public:
    virtual void SetTraceWatch(IVMTraceCallback* callback, IVMTraceWatch* watch) = 0;
protected:
    ~IVMSetTraceWatch() = default;
};

class IVMSetTraceCallback {
public:
    // Null restores the machine's own do-nothing callback. The answer is the
    // machine's debug mode: only then does the callback run.
    virtual bool SetTraceCallback(IVMTraceCallback* callback) = 0;
protected:
    ~IVMSetTraceCallback() = default;
};

// Script function names by function number.
class IVMFuncList {
public:
    virtual int GetNumof() = 0;
    virtual const char* GetName(int index) = 0;  // null outside
    virtual int Find(const char* name) = 0;      // -1 when absent
protected:
    ~IVMFuncList() = default;
};
