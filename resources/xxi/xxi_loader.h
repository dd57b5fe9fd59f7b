/*
 * Declares a reference-counted table behind the IXXILoader interface, with one loader for each
 * stored form. The two loaders differ only in how they fill the fields of CTable, whose getters
 * serve both. Load and LoadFromMemory discard the earlier contents before they fill anything.
 */
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "include/xxi.h"

namespace xxi {

struct Link {
    std::vector<uint32_t> dwords;
    std::vector<std::string> strings;
};

// What both loaders hold.
class CTable : public IXXILoader {
public:
    int AddRef() override { return ++ref_; }
    int Release() override;
    int32_t GetVersion() override { return version_; }
    int32_t GetNumofLink() override { return numLink_; }
    int32_t GetNumofDWORD() override { return numDWORD_; }
    int32_t GetNumofString() override { return numString_; }
    uint32_t GetDWORD(int32_t link, int32_t index) override;
    const char* GetString(int32_t link, int32_t index) override;
    uint32_t GetData(const char* key) override;
    int32_t Reserved(int32_t) override { return 0; }
    virtual ~CTable() = default;

protected:
    void Reset();

    int ref_ = 1;
    int32_t version_ = -1;
    // Declared counts, not container sizes: they can exceed the real sizes when counts come before
    // links or a load stops early, so the getters test both.
    int32_t numLink_ = 0, numDWORD_ = 0, numString_ = 0;
    std::vector<Link> links_;
    std::map<std::string, uint32_t> data_;
};

// XXI: nibble-swapped text.
class CApp : public CTable {
public:
    bool Load(const char* path) override;
    // The text as stored on disk (still swapped); path is only for messages.
    bool LoadFromMemory(const uint8_t* data, size_t size, const char* path);
};

// XI2: the binary form.
class CApp2 : public CTable {
public:
    bool Load(const char* path) override;
    bool LoadFromMemory(const uint8_t* data, size_t size, const char* path);
};

IXXILoader* CreateInterface(const InterfaceID& id);

}  // namespace xxi
