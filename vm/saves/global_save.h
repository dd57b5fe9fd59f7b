#pragma once
// Global and group saves: the script's global variables stored by name and
// type in a compressed container, read back into the globals that still have
// the same name and type.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvanevm {
class CPellamVM;
}

namespace orvanevm::saves {

inline constexpr int32_t kGlobalSaveMagic = 1000;
inline constexpr int32_t kGlobalSaveVersion = 7;
inline constexpr int32_t kGlobalSaveHeaderSize = 56;
inline constexpr int32_t kEmptyTextValue = 2147483647;

// The save's contents in memory; the payload is its serialised form.
struct CGlobalSaveData {
    struct ValueList {
        int32_t structType = -1;  // index into structTypes, -1 for the global list
        std::vector<int32_t> ints;
    };
    struct NamedValue {
        int32_t type = 0;
        int32_t value = 0;
        std::string name;
    };
    struct Leaf {
        int32_t elementType = 0;
        std::vector<int32_t> values;
    };
    struct ArrayRecord {
        int32_t rank = 0;
        std::vector<int32_t> dims;  // leaf level first
        std::vector<Leaf> leaves;
    };
    struct Member {
        int32_t type = 0;
        std::string name;
    };
    struct StructType {
        std::string name;
        std::vector<Member> members;
    };

    std::string key;
    int32_t magic = kGlobalSaveMagic;
    int32_t version = kGlobalSaveVersion;
    int32_t headerSize = kGlobalSaveHeaderSize;
    int32_t declaredGlobals = 0;
    std::string group;
    std::vector<ValueList> lists;
    std::vector<NamedValue> named;
    std::vector<std::string> strings;
    std::vector<ArrayRecord> arrays;
    std::vector<int32_t> ints;
    std::vector<StructType> structTypes;
};

// The payload of a data set, exactly as the file keeps it.
std::vector<uint8_t> SerializeGlobalSave(const CGlobalSaveData& data);

enum class GlobalParse { kOk, kTruncated, kWrongKey, kBadMagic, kBadVersion };
// Reads a payload into data: the key first (compared with the expected one),
// then the header, the group name and the six sections.
GlobalParse ParseGlobalSave(std::span<const uint8_t> payload, std::string_view expectedKey, CGlobalSaveData* data);

// The machine's globals (all of them, or those of one group) as a data set;
// false when a value cannot be encoded.
bool CollectGlobals(CPellamVM& vm, std::string_view key, std::string_view group, CGlobalSaveData* data,
                    int32_t* count);

// Save (key, path, group or empty) → written, values written. The file is
// replaced only when the whole payload was built.
bool SaveGlobals(CPellamVM& vm, std::string_view key, std::string_view path, std::string_view group,
                 int32_t* count);
// Load (key, path, expected group or empty) → read, values read. A file that
// fails its checks changes nothing; the messages are shown here.
bool LoadGlobals(CPellamVM& vm, std::string_view key, std::string_view path, std::string_view expectedGroup,
                 int32_t* count);
// The same over a payload already in memory (path only for messages).
bool LoadGlobalsFromPayload(CPellamVM& vm, std::string_view key, std::string_view path,
                            std::span<const uint8_t> payload, std::string_view expectedGroup, int32_t* count);

}  // namespace orvanevm::saves
