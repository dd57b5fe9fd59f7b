#pragma once
// ZLD archive sets: up to five sets of up to 26 volume files, entries by link number.
#include <cstdint>

#include "include/imemory.h"
#include "include/istring.h"
#include "include/component_descriptor.h"

class IZLDFile2 {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    virtual IMemory* Load(int32_t link) = 0;  // new block, count 1, or null
    virtual bool IsExist(int32_t link) = 0;
    virtual bool IsExistData(int32_t link) = 0;
    virtual int32_t GetCount() = 0;
    virtual const uint8_t* GetTime(int32_t link) = 0;  // shared 8-byte buffer, or null
    virtual const char* GetName(int32_t link) = 0;     // shared 256-byte buffer, or null
    virtual const char* GetVolumeFileName(int32_t volume) = 0;
    virtual bool GetDataLocation(int32_t link, IString* volumeFile, int32_t* offset, int32_t* size) = 0;
protected:
    ~IZLDFile2() = default;
};

class IZLDFileManager3 : public IInterface {
public:
    virtual IZLDFile2* GetFile(int32_t set) = 0;  // no reference added
    virtual bool Reserved(int32_t) = 0;
    virtual IZLDFile2* GetFile2(int32_t set) = 0;
protected:
    ~IZLDFileManager3() = default;
};

inline constexpr InterfaceID IID_ZLDFileManager = MakeID("{FEFB86C3-EBEC-4C55-BC61-5223CB508664}");
inline constexpr InterfaceID IID_ZLDFileManager2 = MakeID("{4B7121CC-A170-4895-8528-3B0A0E888498}");
inline constexpr InterfaceID IID_ZLDFileManager3 = MakeID("{18AF0AAD-ED43-49FE-A17A-6575A1D82EBD}");

namespace zldloader {
bool CreateComponent();   // a fresh, unscanned loader replaces the global one
void DestroyComponent();  // releases the global loader
void* GetInterface(const InterfaceID& id);  // the loader with one more reference, for the three identifiers
}  // namespace zldloader

// The component "ZLDLoader".
extern const ComponentDescriptor kZLDLoaderComponent;
