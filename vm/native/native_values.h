#pragma once
// The wrappers through which native code sees pages: IString for string
// pages, IVMArray2 for array pages, IVMStruct3 for struct pages, IVMGlobal
// for the global page; and the memory block in which array and struct
// records are handed out.
//
// A wrapper is made the first time a page object is asked for it and lives
// in that object (kept across recycling, deleted with it). It remembers its
// page number as of the last hand-out and checks that the number still names
// its own page object before every operation, so a wrapper kept past its
// page's end fails cleanly instead of touching another page.
#include <cstdint>

#include "include/imemory.h"
#include "include/istring.h"
#include "include/ivmlibrary.h"
#include "include/ivmvalue.h"
#include "vm/pages/page_manager.h"
#include "vm/pages/vm_buffer.h"

namespace orvanevm {

class CVdbFile;

// What the wrappers of one machine reach: its pages and its image (for
// struct, member and global names). A small value: each wrapper keeps a copy,
// so a caller may make one whenever it needs it; both must outlive the pages.
class NativeValues {
public:
    NativeValues(CMemoryFrameManager* pages, const CVdbFile* image) : pages_(pages), image_(image) {}

    CMemoryFrameManager* Pages() const { return pages_; }
    const CVdbFile* Image() const { return image_; }
    void SetImage(const CVdbFile* image) { image_ = image; }

    // The page's cached wrapper; null when p names no page of that kind
    // (or memory runs out for a first wrapper).
    IString* StringOf(int32_t p) const;
    IVMArray2* ArrayOf(int32_t p) const;
    IVMStruct3* StructOf(int32_t p) const;
    // The global page's wrapper; null while there is no global page.
    IVMGlobal* Global() const;

    // Names from the image: null when unknown.
    const char* StructNameOfOwner(int32_t owner) const;
    const char* StructName(int32_t structNumber) const;

private:
    CMemoryFrameManager* pages_;
    const CVdbFile* image_;
};

// IMemory on the machine's heap. Alloc and Resize both set the size, keeping
// the contents, growing the capacity by the request when it is reached.
class CIMemory final : public IMemory {
public:
    CIMemory() = default;
    int AddRef() override { return ++refCount_; }
    int Release() override;
    bool Alloc(int32_t size) override { return SetSize(size); }
    bool Resize(int32_t size) override { return SetSize(size); }
    void Free() override { block_.size = 0; }
    int32_t GetSize() override { return int32_t(block_.size); }
    uint8_t* GetBuffer() override { return block_.data; }

private:
    ~CIMemory() { block_.Free(); }
    bool SetSize(int32_t size) { return size >= 0 && block_.SetLength(uint64_t(size)); }
    VMByteBuffer block_;
    int refCount_ = 1;
};

// The machine's small interfaces for libraries.
class CVMGameMsg final : public IVMGameMsg {
public:
    explicit CVMGameMsg(const CVdbFile* image = nullptr) : image_(image) {}
    void SetImage(const CVdbFile* image) { image_ = image; }
    int GetNumof() override;
    const char* Get(int index) override;

private:
    const CVdbFile* image_;
};

class CVMPeekLock final : public IVMPeekLock {
public:
    // The counter is the machine's own when it gives one.
    explicit CVMPeekLock(int32_t* counter = nullptr) : counter_(counter ? counter : &own_) {}
    int Lock() override { return ++*counter_; }
    int Unlock() override {
        if (--*counter_ < 0) *counter_ = 0;
        return *counter_;
    }
    // The machine reads it in its step loop and clears it on errors.
    int32_t& Counter() { return *counter_; }

private:
    int32_t own_ = 0;
    int32_t* counter_;
};

// What the trace-callback installer asks of the machine.
class ITraceHost {
public:
    virtual bool IsDebugMode() = 0;
    // Switches a freely running machine to its step loop; otherwise nothing.
    virtual void EnterStepLoop() = 0;
protected:
    ~ITraceHost() = default;
};

class CVMSetTraceCallBack final : public IVMSetTraceCallback {
public:
    explicit CVMSetTraceCallBack(ITraceHost* machine = nullptr) : machine_(machine) {}
    void SetMachine(ITraceHost* machine) { machine_ = machine; }
    bool SetTraceCallback(IVMTraceCallback* callback) override;
    // What the step loop calls: never null.
    IVMTraceCallback* Current() const { return current_; }

private:
    class Dummy final : public IVMTraceCallback {
    public:
        bool OnTrace(int) override { return true; }
    };
    Dummy dummy_;
    IVMTraceCallback* current_ = &dummy_;
    ITraceHost* machine_;
};

}  // namespace orvanevm
