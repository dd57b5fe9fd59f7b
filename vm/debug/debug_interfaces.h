#pragma once
// The debugger's three objects over the live machine: every answer reads the
// machine at the moment of the call. Made with the machine, destroyed with it.
#include "include/ivmdebug.h"
#include "vm/pages/memory_frame.h"

namespace orvanevm {

class CPellamVM;
class CMemoryFrameManager;

class CVMDebug final : public IVMDebug {
public:
    explicit CVMDebug(CPellamVM* vm) : vm_(vm) {}
    int GetIP() override;
    void Pause() override;
    void Resume() override;
    void Step() override;

private:
    CPellamVM* vm_;
};

class CVMDebugVdbFile final : public IVMDebugVdbFile {
public:
    explicit CVMDebugVdbFile(CPellamVM* vm) : vm_(vm) {}
    const char* GetFunctionName(int function) override;
    const char* GetStructName(int structNumber) override;
    int GetNumofLocalVariable(int function) override;
    int GetLocalVariableType(int function, int index) override;
    const char* GetLocalVariableName(int function, int index) override;
    int GetNumofGlobal() override;
    int GetGlobalType(int index) override;
    const char* GetGlobalName(int index) override;
    int GetNumofStructMember(int structNumber) override;
    int GetStructMemberType(int structNumber, int index) override;
    const char* GetStructMemberName(int structNumber, int index) override;

private:
    CPellamVM* vm_;
};

class CVMDebugPage final : public IVMDebugPage3 {
public:
    explicit CVMDebugPage(CPellamVM* vm) : vm_(vm) {}
    int GetNumofPage() override;
    IMemory* GetPage(int number) override;
    int GetCurrentLocalPage() override;
    int GetCurrentPage() override { return GetCurrentLocalPage(); }
    int GetCurrentStructPage() override;
    int GetPageKind(int number) override;
    int GetPageFunction(int number) override;
    int GetPageStructType(int number) override;
    int GetGlobalPage() override;
    int GetArrayRank(int number) override;
    int GetPageType(int number) override;
    int GetCallDepth() override;
    int GetCallStack(int depth) override;
    int GetArrayStructType(int number) override;
    int GetPageRefCount(int number) override;
    int GetPageAttribute(int number) override;

private:
    CMemoryFrame* Page(int number) const;
    CPellamVM* vm_;
};

// The IMemory view of one page's slot block; made on first request and kept
// in the page, which owns it: Release never deletes.
class CRecycleMemoryWrapper final : public IMemory, public PageWrapper {
public:
    explicit CRecycleMemoryWrapper(CMemoryFrame* page) : page_(page) {}
    int AddRef() override { return ++count_; }
    int Release() override {
        if (--count_ < 0) count_ = 0;
        return count_;
    }
    bool Alloc(int32_t size) override;
    bool Resize(int32_t size) override;
    void Free() override;
    int32_t GetSize() override { return int32_t(page_->block.size); }
    uint8_t* GetBuffer() override { return page_->block.data; }

private:
    CMemoryFrame* page_;
    int count_ = 1;
};

class DebugInterfaces {
public:
    explicit DebugInterfaces(CPellamVM* vm) : page(vm), debug(vm), file(vm) {}
    // The object for one of the five debugger ids, else null.
    void* Query(const InterfaceID& id);

    CVMDebugPage page;
    CVMDebug debug;
    CVMDebugVdbFile file;
};

}  // namespace orvanevm
