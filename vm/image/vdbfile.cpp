/*
 * Answers lookups over a loaded script image and ties its records together. Lookups by number
 * share one bounds check that yields null; lookups by name use a map or a scan and yield -1 or
 * false, and a number found by name can be fed to a numbered lookup. BuildOwnerTable numbers
 * functions, structs and globals in one list and needs all three complete before it runs. The
 * registry pointer at the end is shared by the whole process.
 */
#include "vm/image/vdbfile.h"

namespace orvanevm {

namespace {
// The cast turns -1 into 4294967295, so one comparison rejects negative and too large numbers
// alike. The pointer leads into the vector and lasts only until that vector is changed.
template <class T>
const T* At(const std::vector<T>& v, int32_t n) {
    return uint32_t(n) < v.size() ? &v[size_t(uint32_t(n))] : nullptr;
}
}  // namespace

bool SwitchTableInfo::FindInt(const SwitchTableInfo& t, int32_t value, int32_t* offset) {
    if (t.kind != kInt) return false;
    auto it = t.intCases.find(value);
    if (it != t.intCases.end()) {
        *offset = it->second;
        return true;
    }
    // An offset of -1 stands for no default; *offset is then left as the caller had it.
    if (t.defaultOffset == -1) return false;
    *offset = t.defaultOffset;
    return true;
}

bool SwitchTableInfo::FindText(const SwitchTableInfo& t, const std::string& text, int32_t* offset) {
    if (t.kind != kText) return false;
    auto it = t.textCases.find(text);
    if (it != t.textCases.end()) {
        *offset = it->second;
        return true;
    }
    if (t.defaultOffset == -1) return false;
    *offset = t.defaultOffset;
    return true;
}

const FunctionInfo* CVdbFile::GetFunction(int32_t n) const { return At(functions, n); }
const FunctionInfo* CVdbFile::GetFunctionType(int32_t n) const { return At(functionTypes, n); }
const StructInfo* CVdbFile::GetStruct(int32_t n) const { return At(structs, n); }
const OwnerEntry* CVdbFile::GetOwnerEntry(int32_t n) const { return At(owners, n); }
const SwitchTableInfo* CVdbFile::GetSwitchTable(int32_t n) const { return At(switches, n); }

const HLLFunctionInfo* CVdbFile::GetLibraryFunction(int32_t library, int32_t function) const {
    const HLLLibraryInfo* lib = At(libraries, library);
    return lib ? At(lib->functions, function) : nullptr;
}

const char* CVdbFile::GetStringConstant(int32_t n) const {
    const std::string* s = At(strings, n);
    return s ? s->c_str() : nullptr;
}

const char* CVdbFile::GetMessage(int32_t n) const {
    const std::string* s = At(messages, n);
    return s ? s->c_str() : nullptr;
}

bool CVdbFile::GetFileName(int32_t n, std::string* out) const {
    const std::string* s = At(fileNames, n);
    if (!s) return false;
    *out = *s;
    return true;
}

bool CVdbFile::FindFunctionNumber(const std::string& name, int32_t* number) const {
    auto it = functionByName.find(name);
    if (it == functionByName.end()) return false;
    *number = it->second;
    return true;
}

int32_t CVdbFile::FindFunctionNumberOrNone(const std::string& name) const {
    int32_t n = -1;
    return FindFunctionNumber(name, &n) ? n : -1;
}

int32_t CVdbFile::FindStructNumber(const std::string& name) const {
    auto it = structByName.find(name);
    return it == structByName.end() ? -1 : it->second;
}

const StructInfo* CVdbFile::FindStruct(const std::string& name) const {
    // An unknown name gives -1, which At turns into null.
    return At(structs, FindStructNumber(name));
}

int32_t CVdbFile::FindStructOwnerIndex(const std::string& name) const {
    auto it = structOwnerByName.find(name);
    return it == structOwnerByName.end() ? -1 : it->second;
}

const FunctionInfo* CVdbFile::FindFunctionAt(int32_t offset) const {
    // With entries at 2 and 8, offset 9 finds nothing higher and steps back to 8, while offset 1
    // finds 2 at the very start and has no function. The end of the code is not checked.
    auto it = functionByEntry.upper_bound(offset);
    if (it == functionByEntry.begin()) return nullptr;
    --it;
    return GetFunction(it->second);
}

int32_t CVdbFile::FindGroupIndex(const std::string& name) const {
    // groupNames may hold an empty name, and that one must not match.
    if (name.empty()) return -1;
    for (size_t i = 0; i < groupNames.size(); ++i)
        if (groupNames[i] == name) return int32_t(i);
    return -1;
}

int32_t CVdbFile::FindVariable(const std::vector<VariableInfo>& vars, const std::string& name) {
    // Of equal names the first is found, unlike in the maps.
    for (size_t i = 0; i < vars.size(); ++i)
        if (vars[i].name == name) return int32_t(i);
    return -1;
}

int32_t CVdbFile::FindMember(const StructInfo& s, const std::string& name) {
    auto it = s.memberIndex.find(name);
    return it == s.memberIndex.end() ? -1 : it->second;
}

bool CVdbFile::FunctionMatchesType(int32_t functionType, int32_t function) const {
    const FunctionInfo* t = GetFunctionType(functionType);
    const FunctionInfo* f = GetFunction(function);
    if (!t || !f) return false;
    if (t->returnType != f->returnType || t->returnStruct != f->returnStruct || t->argCount != f->argCount)
        return false;
    // Only arguments are compared; locals after argCount may differ.
    for (int32_t k = 0; k < t->argCount; ++k) {
        // A count larger than the records present cannot be checked: no match.
        if (size_t(k) >= t->vars.size() || size_t(k) >= f->vars.size()) return false;
        const VariableInfo& a = t->vars[size_t(k)];
        const VariableInfo& b = f->vars[size_t(k)];
        if (a.type != b.type || a.structType != b.structType || a.rank != b.rank) return false;
    }
    return true;
}

void CVdbFile::CopyVariableTypes(std::vector<VariableInfo>* dst, const std::vector<VariableInfo>& src) {
    // This resets dst before src is read, so the two must be different vectors.
    dst->assign(src.size(), VariableInfo{});
    for (size_t i = 0; i < src.size(); ++i) {
        (*dst)[i].type = src[i].type;
        (*dst)[i].structType = src[i].structType;
    }
}

void CVdbFile::BuildOwnerTable() {
    // Four functions and two structs give owners 0 to 3, 4 to 5, and 6 for the globals. The
    // entries point into the other vectors, so the table must be built again whenever those
    // change.
    owners.assign(functions.size() + structs.size() + 1, OwnerEntry{});
    for (size_t i = 0; i < functions.size(); ++i) {
        owners[i].kind = OwnerEntry::kFunction;
        owners[i].function = &functions[i];
    }
    firstStructOwner = int32_t(functions.size());
    for (size_t i = 0; i < structs.size(); ++i) {
        OwnerEntry& e = owners[functions.size() + i];
        e.kind = OwnerEntry::kStruct;
        e.structInfo = &structs[i];
    }
    // The extra record in the size above makes back() valid even without functions and structs.
    OwnerEntry& g = owners.back();
    g.kind = OwnerEntry::kGlobals;
    // This is the address of the member itself, so it fits this object only and does not follow a
    // move into another.
    g.globals = &globals;
    globalsOwner = int32_t(owners.size() - 1);
    structOwnerByName.clear();
    for (size_t i = 0; i < owners.size(); ++i)
        if (owners[i].structInfo) structOwnerByName[owners[i].structInfo->name] = int32_t(i);
}

namespace {
ILibraryRegistry* g_registry = nullptr;
}
// Only the pointer is kept, so the caller must keep the registry alive.
void SetScriptLibraryRegistry(ILibraryRegistry* registry) { g_registry = registry; }
ILibraryRegistry* GetScriptLibraryRegistry() { return g_registry; }

}  // namespace orvanevm
