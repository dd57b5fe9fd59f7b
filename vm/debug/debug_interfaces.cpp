#include "vm/debug/debug_interfaces.h"

#include "vm/machine/pellam_vm.h"

namespace orvanevm {

// ---------------------------------------------------------------- IVMDebug

int CVMDebug::GetIP() { return vm_->CodeOffset(); }

void CVMDebug::Pause() {
    vm_->SetRunFlag(false);
    vm_->PeekLock() = 0;
}

void CVMDebug::Resume() {
    vm_->SetRunFlag(true);
    vm_->SetSingleStep(false);
}

void CVMDebug::Step() {
    vm_->SetRunFlag(true);
    vm_->SetSingleStep(true);
}

// ---------------------------------------------------------------- IVMDebugVdbFile

namespace {

const VariableInfo* VarAt(const std::vector<VariableInfo>& list, int index) {
    return index >= 0 && size_t(index) < list.size() ? &list[size_t(index)] : nullptr;
}

}  // namespace

const char* CVMDebugVdbFile::GetFunctionName(int f) {
    const FunctionInfo* fn = vm_->Image().GetFunction(f);
    return fn ? fn->name.c_str() : nullptr;
}

const char* CVMDebugVdbFile::GetStructName(int s) {
    const StructInfo* st = vm_->Image().GetStruct(s);
    return st ? st->name.c_str() : nullptr;
}

int CVMDebugVdbFile::GetNumofLocalVariable(int f) {
    const FunctionInfo* fn = vm_->Image().GetFunction(f);
    return fn ? int(fn->vars.size()) : -1;
}

int CVMDebugVdbFile::GetLocalVariableType(int f, int index) {
    const FunctionInfo* fn = vm_->Image().GetFunction(f);
    const VariableInfo* v = fn ? VarAt(fn->vars, index) : nullptr;
    return v ? v->type : -1;
}

const char* CVMDebugVdbFile::GetLocalVariableName(int f, int index) {
    const FunctionInfo* fn = vm_->Image().GetFunction(f);
    const VariableInfo* v = fn ? VarAt(fn->vars, index) : nullptr;
    return v ? v->name.c_str() : nullptr;
}

int CVMDebugVdbFile::GetNumofGlobal() { return int(vm_->Image().globals.size()); }

int CVMDebugVdbFile::GetGlobalType(int index) {
    const VariableInfo* v = VarAt(vm_->Image().globals, index);
    return v ? v->type : -1;
}

const char* CVMDebugVdbFile::GetGlobalName(int index) {
    const VariableInfo* v = VarAt(vm_->Image().globals, index);
    return v ? v->name.c_str() : nullptr;
}

int CVMDebugVdbFile::GetNumofStructMember(int s) {
    const StructInfo* st = vm_->Image().GetStruct(s);
    return st ? int(st->members.size()) : 0;
}

int CVMDebugVdbFile::GetStructMemberType(int s, int index) {
    const StructInfo* st = vm_->Image().GetStruct(s);
    const VariableInfo* v = st ? VarAt(st->members, index) : nullptr;
    return v ? v->type : -1;
}

const char* CVMDebugVdbFile::GetStructMemberName(int s, int index) {
    const StructInfo* st = vm_->Image().GetStruct(s);
    const VariableInfo* v = st ? VarAt(st->members, index) : nullptr;
    return v ? v->name.c_str() : nullptr;
}

// ---------------------------------------------------------------- IVMDebugPage3

CMemoryFrame* CVMDebugPage::Page(int number) const { return vm_->Pages().GetPage(number); }

int CVMDebugPage::GetNumofPage() { return int(vm_->Pages().TableSize()); }

IMemory* CVMDebugPage::GetPage(int number) {
    CMemoryFrame* page = Page(number);
    if (!page) return nullptr;
    PageWrapper*& slot = page->wrappers[kMemoryWrapper];
    if (!slot) slot = new (std::nothrow) CRecycleMemoryWrapper(page);
    return static_cast<CRecycleMemoryWrapper*>(slot);
}

int CVMDebugPage::GetCurrentLocalPage() {
    const FixedStack& s = vm_->LocalPageStack();
    return s.Empty() ? -1 : s.Top();
}

int CVMDebugPage::GetCurrentStructPage() {
    const FixedStack& s = vm_->ThisPageStack();
    return s.Empty() ? -1 : s.Top();
}

int CVMDebugPage::GetPageKind(int number) {
    const CMemoryFrame* p = Page(number);
    return p ? p->kind : -1;
}

int CVMDebugPage::GetPageFunction(int number) {
    const CMemoryFrame* p = Page(number);
    return p && p->owner >= 0 ? p->owner : -1;
}

int CVMDebugPage::GetPageStructType(int number) {
    const CMemoryFrame* p = Page(number);
    return p && p->owner >= 0 ? p->owner - vm_->Image().firstStructOwner : -1;
}

int CVMDebugPage::GetGlobalPage() {
    const int32_t g = vm_->Pages().GlobalPageNumber();
    return g >= 0 ? g : -1;
}

int CVMDebugPage::GetArrayRank(int number) {
    const CMemoryFrame* p = Page(number);
    return p ? p->level : -1;
}

int CVMDebugPage::GetPageType(int number) {
    const CMemoryFrame* p = Page(number);
    return p ? p->arrayType : -1;
}

int CVMDebugPage::GetCallDepth() { return vm_->CallDepth(); }

int CVMDebugPage::GetCallStack(int depth) {
    const std::vector<int32_t> stack = vm_->LocalPageStackCopy();
    return depth >= 0 && size_t(depth) < stack.size() ? stack[size_t(depth)] : -1;
}

int CVMDebugPage::GetArrayStructType(int number) {
    const CMemoryFrame* p = Page(number);
    return p ? p->elementStruct : -1;
}

int CVMDebugPage::GetPageRefCount(int number) {
    const CMemoryFrame* p = Page(number);
    return p ? p->refCount : -1;
}

int CVMDebugPage::GetPageAttribute(int number) {
    const CMemoryFrame* p = Page(number);
    return p ? p->thisPage : -1;
}

// ---------------------------------------------------------------- memory view

bool CRecycleMemoryWrapper::Alloc(int32_t size) {
    if (size < 0) return false;
    page_->manager->NoteLayoutChange();
    page_->block.size = 0;
    return page_->block.SetLength(uint64_t(size));
}

void CRecycleMemoryWrapper::Free() {
    page_->manager->NoteLayoutChange();
    page_->block.size = 0;
}

bool CRecycleMemoryWrapper::Resize(int32_t size) {
    if (size < 0) return false;
    page_->manager->NoteLayoutChange();
    return page_->block.SetLength(uint64_t(size));
}

// ---------------------------------------------------------------- lookup

void* DebugInterfaces::Query(const InterfaceID& id) {
    if (IsEqualInterfaceID(id, IID_VMDebugPage)) return static_cast<IVMDebugPage*>(&page);
    if (IsEqualInterfaceID(id, IID_VMDebugPage2)) return static_cast<IVMDebugPage2*>(&page);
    if (IsEqualInterfaceID(id, IID_VMDebugPage3)) return static_cast<IVMDebugPage3*>(&page);
    if (IsEqualInterfaceID(id, IID_VMDebug)) return static_cast<IVMDebug*>(&debug);
    if (IsEqualInterfaceID(id, IID_VMDebugVdbFile)) return static_cast<IVMDebugVdbFile*>(&file);
    return nullptr;
}

}  // namespace orvanevm
