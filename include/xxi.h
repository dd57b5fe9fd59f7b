#pragma once
// Tables of links, each with a fixed number of DWORDs and strings, plus a
// name-to-value map: the XXI text form and its binary XI2 form.
#include <cstdint>

#include "include/interface.h"

class IXXILoader : public IInterface {
public:
    virtual bool Load(const char* path) = 0;
    virtual int32_t GetVersion() = 0;
    virtual int32_t GetNumofLink() = 0;
    virtual int32_t GetNumofDWORD() = 0;
    virtual int32_t GetNumofString() = 0;
    virtual uint32_t GetDWORD(int32_t link, int32_t index) = 0;
    virtual const char* GetString(int32_t link, int32_t index) = 0;  // null when out of range
    virtual uint32_t GetData(const char* key) = 0;
    virtual int32_t Reserved(int32_t) = 0;
protected:
    ~IXXILoader() = default;
};

inline constexpr InterfaceID IID_XXILoaderText = MakeID("{614E22EE-F8C1-4389-B3DA-59CB21E62CEF}");
inline constexpr InterfaceID IID_XXILoaderBinary = MakeID("{4C0B1008-FFB0-4F37-8163-101DC2582E8C}");

namespace xxi {
// The loader component's factory: a new text (XXI) or binary (XI2) table
// loader with one reference, null for any other identifier.
IXXILoader* CreateInterface(const InterfaceID& id);
}  // namespace xxi
