#pragma once
// The common system data: named values of four types, kept in one "CSD" file
// whose body (the count, then name, type and value of each property in name
// order) is compressed.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace commonsystemdata {

class CProperty {
public:
    virtual ~CProperty() = default;
    enum Type : int32_t { kNone = 0, kInt = 1, kFloat = 2, kString = 3, kBool = 4 };
    int32_t type = kNone;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    bool boolValue = false;
};

// Names order bytewise as unsigned bytes, a prefix first (std::string's order).
using PropertyMap = std::map<std::string, CProperty>;

// Parses a body into *map (emptied first); a failure part-way keeps what
// was read before it.
bool ParseCsdBody(const std::vector<uint8_t>& body, PropertyMap* map);
std::vector<uint8_t> BuildCsdBody(const PropertyMap& map);

enum class CsdLoad { Loaded, Unchanged, Failed };
// A whole file: Unchanged when a stated size is 0 (the map is not touched).
CsdLoad ParseCsdFile(const std::vector<uint8_t>& file, PropertyMap* map);
bool BuildCsdFile(const PropertyMap& map, std::vector<uint8_t>* file);

}  // namespace commonsystemdata
