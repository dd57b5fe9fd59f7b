#pragma once
// The loaded script image as the machine uses it: code, declarations, texts,
// switch tables, native library declarations and the maps built from them.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "include/ivmlibrary.h"
#include "include/native.h"

namespace orvanevm {

class ILibraryRegistry;

struct VariableInfo {
    std::string name;
    int32_t type = -1;
    int32_t structType = -1;
    int32_t rank = -1;
    int32_t group = -1;  // globals only
};

struct FunctionInfo {
    int32_t entry = -1;  // bytes from the start of the code
    std::string name;
    int32_t returnType = -1;
    int32_t returnStruct = -1;
    int32_t argCount = -1;  // the first argCount variables are the arguments
    int32_t varCount = -1;  // arguments and locals
    int32_t number = -1;
    int32_t scenario = 0;
    uint32_t crc = 0xFFFFFFFFu;
    std::vector<VariableInfo> vars;
};

struct StructInfo {
    std::map<std::string, int32_t> memberIndex;
    std::string name;
    int32_t constructor = -1;
    int32_t destructor = -1;
    std::vector<VariableInfo> members;
};

struct GlobalInitInfo {
    int32_t global = -1;
    int32_t type = -1;
    int32_t intValue = -1;
    float floatValue = 0;
    std::string text;
};

struct SwitchTableInfo {
    enum { kInt = 2, kText = 4 };
    std::map<int32_t, int32_t> intCases;
    std::map<std::string, int32_t> textCases;
    int32_t defaultOffset = -1;
    int32_t kind = -1;

    // The case's offset, else the default when there is one. Tables of the other kind answer false.
    static bool FindInt(const SwitchTableInfo& t, int32_t value, int32_t* offset);
    static bool FindText(const SwitchTableInfo& t, const std::string& text, int32_t* offset);
};

struct OwnerEntry {
    enum { kFunction = 0, kStruct = 1, kGlobals = 2 };
    int32_t kind = -1;
    const StructInfo* structInfo = nullptr;
    const FunctionInfo* function = nullptr;
    const std::vector<VariableInfo>* globals = nullptr;
};

// One declared native function; `entry` is the descriptor bound to it.
struct HLLFunctionInfo {
    std::string name;
    int32_t returnType = -1;
    int32_t paramCount = -1;  // as read
    std::vector<int32_t> paramTypes;
    const NativeFunction* entry = nullptr;
};

struct HLLLibraryInfo {
    std::string name;
    int32_t functionCount = -1;  // as read
    std::vector<HLLFunctionInfo> functions;
};

// Script function names by number, as libraries see them.
class CVMFuncList final : public IVMFuncList {
public:
    int GetNumof() override { return int(names_.size()); }
    const char* GetName(int n) override { return uint32_t(n) < names_.size() ? names_[n].c_str() : nullptr; }
    int Find(const char* name) override { return name ? Find(std::string(name)) : -1; }

    void Clear() {
        names_.clear();
        index_.clear();
    }
    void Add(const std::string& name) {
        index_[name] = int32_t(names_.size());  // of equal names, the later one is found
        names_.push_back(name);
    }
    int32_t GetNumof() const { return int32_t(names_.size()); }
    const char* GetName(int32_t n) const { return uint32_t(n) < names_.size() ? names_[n].c_str() : nullptr; }
    int32_t Find(const std::string& name) const {
        auto it = index_.find(name);
        return it == index_.end() ? -1 : it->second;
    }

private:
    std::vector<std::string> names_;
    std::unordered_map<std::string, int32_t> index_;
};

class CVdbFile {
public:
    CVdbFile() = default;
    CVdbFile(const CVdbFile&) = delete;
    CVdbFile& operator=(const CVdbFile&) = delete;

    // Reads the named image file into this image. On any failure the error box
    // has been shown (or the caller's message follows) and the image is left
    // as it was.
    bool Load(const std::string& fileName);
    // The same over bytes already in memory; `fileName` names the file in messages.
    bool LoadFromMemory(const std::string& fileName, const uint8_t* data, size_t size);

    // Lookups by number: null when the number, taken as unsigned, is out of range.
    const FunctionInfo* GetFunction(int32_t n) const;
    const FunctionInfo* GetFunctionType(int32_t n) const;
    const StructInfo* GetStruct(int32_t n) const;
    const OwnerEntry* GetOwnerEntry(int32_t n) const;
    const SwitchTableInfo* GetSwitchTable(int32_t n) const;
    const HLLFunctionInfo* GetLibraryFunction(int32_t library, int32_t function) const;
    const char* GetStringConstant(int32_t n) const;
    const char* GetMessage(int32_t n) const;
    bool GetFileName(int32_t n, std::string* out) const;

    bool FindFunctionNumber(const std::string& name, int32_t* number) const;
    int32_t FindFunctionNumberOrNone(const std::string& name) const;
    int32_t FindStructNumber(const std::string& name) const;
    const StructInfo* FindStruct(const std::string& name) const;
    int32_t FindStructOwnerIndex(const std::string& name) const;
    // The function whose entry is the highest one not above the offset.
    const FunctionInfo* FindFunctionAt(int32_t offset) const;
    int32_t FindGroupIndex(const std::string& name) const;
    static int32_t FindVariable(const std::vector<VariableInfo>& vars, const std::string& name);
    static int32_t FindMember(const StructInfo& s, const std::string& name);

    // Return type, return struct and argument types (code, struct, rank) agree.
    bool FunctionMatchesType(int32_t functionType, int32_t function) const;
    // Destination gets the source's length, each record reset and given the
    // source's type code and struct number.
    static void CopyVariableTypes(std::vector<VariableInfo>* dst, const std::vector<VariableInfo>& src);
    void BuildOwnerTable();

    // The fields, in the order the image keeps them.
    std::vector<uint8_t> code;
    std::vector<std::string> messages;
    std::vector<std::string> strings;
    std::vector<std::string> fileNames;
    std::vector<FunctionInfo> functions;
    std::vector<FunctionInfo> functionTypes;
    std::vector<StructInfo> structs;
    std::vector<HLLLibraryInfo> libraries;
    std::vector<VariableInfo> globals;
    std::vector<GlobalInitInfo> initialValues;
    std::vector<OwnerEntry> owners;
    std::vector<SwitchTableInfo> switches;
    std::map<std::string, std::pair<std::string, int32_t>> labels;
    std::vector<std::string> groupNames;
    std::map<std::string, int32_t> functionByName;
    std::map<std::string, int32_t> structByName;
    std::map<int32_t, int32_t> functionByEntry;
    std::map<std::string, int32_t> structOwnerByName;
    int32_t keyCode = 0;
    int32_t version = 0;
    int32_t mainFunction = -1;
    int32_t messageFunction = -1;
    int32_t onJumpFunction = -1;
    int32_t gameVersion = 100;
    int32_t firstStructOwner = 0;
    int32_t globalsOwner = 0;
    CVMFuncList funcList;

private:
    CVdbFile& operator=(CVdbFile&&) = default;
    friend class VdbLoader;
};

// The registry that binding asks; set once at start-up by the shell. Null
// makes every declared library fail to bind.
void SetScriptLibraryRegistry(ILibraryRegistry* registry);
ILibraryRegistry* GetScriptLibraryRegistry();

}  // namespace orvanevm
