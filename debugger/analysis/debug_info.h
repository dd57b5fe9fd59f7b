#pragma once
// The debug-information file (".DebugA") beside the script image: line
// tables, source texts, function and class records and the symbol block.
// The reader is bounded: every count, length and the packed size is checked
// against what the file and the inflated payload can hold.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dpanalysis {

inline constexpr uint32_t kNoCode = 0xFFFFFFFF;
inline constexpr size_t kDebugHeaderSize = 24;
// Payloads above this are refused before anything is allocated.
inline constexpr int32_t kMaxDebugPayload = 256 << 20;

struct LineTable {
    std::vector<uint32_t> offsets;  // per 0-based line: where its code begins, or kNoCode
    uint32_t lowest = kNoCode;      // over every stored value, unsigned
    uint32_t highest = 0;           // the kNoCode marker raises it too
};

struct VariableInfo {
    uint32_t type = 0;
    uint32_t rank = 0;
    std::string structName;
    std::string name;
};

struct FunctionInfo {
    uint32_t number = 0;
    std::string name;
    uint32_t hashFlag = 0;
    uint32_t returnType = 0;
    uint32_t reserved = 0;
    std::string returnStruct;
    std::vector<VariableInfo> variables;
    std::string sourcePath;  // with its root component
    uint32_t line = 0;       // 1-based
};

struct ClassInfo {
    std::string name;
    std::string sourcePath;
    uint32_t line = 0;
    std::vector<FunctionInfo> methods;
};

struct SymbolOccurrence {
    uint32_t kind = 0;  // 0 global, 1 local, 2 constant, 3 member of the current struct
    std::string name;
    int32_t firstColumn = 0;
    int32_t line = 0;
    int32_t endColumn = 0;
    uint32_t reserved1 = 0;
    int32_t index = 0;
    uint32_t valueType = 0;
    uint32_t reserved2 = 0;
    std::string structType;
    uint32_t function = 0;
    uint32_t extra = 0xFFFFFFFF;  // the fields below only from a version 1 and later block
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct SourceText {
    std::string fileName;
    std::string text;  // as stored, line ends included
};

struct DebugInfo {
    uint32_t keyCode = 0;
    std::vector<LineTable> lineTables;  // one per source file
    std::vector<SourceText> sources;
    std::vector<FunctionInfo> functions;          // file order
    std::map<std::string, size_t> functionByName;  // the later record of a name wins
    std::vector<ClassInfo> classes;
    uint32_t symbolVersion = 0;
    std::vector<std::vector<SymbolOccurrence>> occurrences;  // per source file

    const FunctionInfo* FindFunction(const std::string& name) const;
};

// Parses a whole file's bytes. False, with a short reason, for anything the
// format does not allow: a wrong magic, version or tag, an unpacked size of
// 0 or one the packed bytes cannot give, a packed size beyond the file, a zlib
// error, a count or length beyond the payload, no source file, line tables
// and source files that differ in number, or a symbol block that is missing
// or lists more files than there are. *out is replaced only on success.
bool ParseDebugInfo(const uint8_t* data, size_t size, DebugInfo* out, std::string* why = nullptr);
// The same over a file by program path.
bool LoadDebugInfoFile(std::string_view path, DebugInfo* out, std::string* why = nullptr);

// The debug-information file of a script image: its name without the
// extension, then ".DebugA".
std::string DebugInfoFileName(std::string_view imageName);

}  // namespace dpanalysis
