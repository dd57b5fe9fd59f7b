#pragma once
// Packed archives: many entries in one file, found by name or by number.
#include <cstdint>
#include <string>

#include "include/imemory.h"

// One entry as the table describes it.
struct ZFAEntry {
    int32_t number = 0;
    uint32_t reserved1 = 0, reserved2 = 0;
    uint64_t offset = 0;  // from the start of the file (stored offset + data base)
    uint32_t size = 0;
    std::string path;  // the archive's path, reopened for each load
    std::string name;  // as stored, not normalised
};

class IZFALoader : public IInterface {
public:
    // Reads the header and the entry table; true at once (path ignored) when already open.
    virtual bool Open(const char* path) = 0;
    // New blocks (count 1, owned by the caller), or null.
    virtual IMemory* LoadByName(const char* name) = 0;
    virtual IMemory* LoadByNumber(int32_t number) = 0;
    virtual bool ExistByName(const char* name) = 0;
    virtual bool ExistByNumber(int32_t number) = 0;
    // Entries by ascending normalised name; names that normalise alike count once.
    virtual int32_t GetCount() = 0;
    virtual const char* GetNameByIndex(int32_t index) = 0;  // stored name, or null
    virtual int32_t GetNumberByIndex(int32_t index) = 0;    // 0 outside the range
    // The header's rebuilt mark (the parts engine's "HasNumbers").
    virtual bool IsRebuilt() = 0;
    virtual IMemory* LoadEntry(const ZFAEntry& entry) = 0;
protected:
    ~IZFALoader() = default;
};

inline constexpr InterfaceID IID_ZFALoader = MakeID("{C7E47939-262B-432F-8187-880656470CDC}");

namespace zfaloader {
// A new loader (count 1, owned by the caller) for IID_ZFALoader, else null.
IZFALoader* CreateInterface(const InterfaceID& id);
// The key an entry name is looked up by: the text before its last '.', ASCII
// capitals lowered (Shift-JIS pairs copied as they are), then '/' -> '\'.
std::string NormaliseName(const char* name);
}  // namespace zfaloader
