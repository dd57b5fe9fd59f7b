#pragma once
// Compressed tables of typed columns, loaded once per run and kept by name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "include/zcx.h"

class IString;

namespace zcxloader {

struct ZCXCell {
    int32_t kind = 0;  // 0 integer, 2 text
    int32_t value = 0;
    std::string text;
};

struct ZCXTable {
    std::string name;
    std::vector<int32_t> columns;
    int32_t rowCount = 0;
    std::vector<std::vector<ZCXCell>> rows;  // empty when there are no columns
};

// What a row copy needs of a script struct.
class IRowTarget {
public:
    virtual int32_t MemberType(int32_t index) = 0;  // script value type code, -1 when absent
    virtual bool SetInt(int32_t index, int32_t value) = 0;
    virtual bool SetString(int32_t index, const char* text) = 0;
protected:
    ~IRowTarget() = default;
};

class ZCXState {
public:
    bool Load(const char* name);
    // The bytes of a file named name, already read (tests and the loader share it).
    bool LoadFromMemory(const char* name, const uint8_t* data, size_t size);
    int32_t GetNumofLine() const;
    int32_t GetNumofColumn() const;
    bool GetDataInt(int32_t line, int32_t column, int32_t* value) const;
    bool GetDataString(int32_t line, int32_t column, IString* value) const;
    bool GetDataStruct(int32_t line, IRowTarget* row) const;

private:
    const ZCXCell* Cell(int32_t line, int32_t column) const;
    std::vector<std::unique_ptr<ZCXTable>> tables_;
    const ZCXTable* current_ = nullptr;
};

ZCXState* State();

}  // namespace zcxloader
