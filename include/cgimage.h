#pragma once
// Decoded images, the image decoder component and the image encoders.
#include <cstdint>
#include "include/imemory.h"
#include "include/surface.h"
#include "include/component_descriptor.h"

// A decoded image: the surface operations forward to the decoded surface;
// the display offset is where the image is meant to be drawn.
class ICGSurface : public ISurface {
public:
    virtual int Reserved(int) = 0;  // answers 0
    virtual int GetOffsetX() = 0;
    virtual int GetOffsetY() = 0;
protected:
    ~ICGSurface() = default;
};

// Format codes of IDecodeCG2::GetFormat.
enum CGFormat : int {
    kCGFormatUnknown = -1,
    kCGFormatPMS = 0,
    kCGFormatBMP = 1,
    kCGFormatQNT = 2,
    kCGFormatJPEG = 3,
    kCGFormatROU = 4,
    kCGFormatZJP = 5,
    kCGFormatPNG = 6,
    kCGFormatTGA = 7,
};

class IDecodeCG : public IInterface {
public:
    // A new image (count 1, owned by the caller) from a file held in memory, or
    // null. The bytes are not changed and not kept.
    virtual ICGSurface* Decode(const void* data, int32_t size) = 0;
protected:
    ~IDecodeCG() = default;
};

class IDecodeCG2 : public IDecodeCG {
public:
    virtual int GetFormat(const void* data, int32_t size) = 0;
protected:
    ~IDecodeCG2() = default;
};

inline constexpr InterfaceID IID_DecodeCG = MakeID("{49DFC85D-8828-4A86-958C-4A6B37DF1FE9}");
inline constexpr InterfaceID IID_DecodeCG2 = MakeID("{B69DA3CA-91BD-42F2-95FD-775D66B5CBAF}");

// The palette handed to the PMS encoder for 8-bit sources.
class ICGPalette : public IInterface {
public:
    virtual int GetNumofColor() = 0;
    virtual int Reserved() = 0;
    virtual void GetColor(int index, int* red, int* green, int* blue) = 0;
protected:
    ~ICGPalette() = default;
};

class IEncodeCG : public IInterface {
public:
    // A new block (count 1, owned by the caller) holding the whole file, or
    // null. Only the PMS encoder reads the palette; the others take null.
    virtual IMemory* Encode(ISurface* source, ICGPalette* palette) = 0;
protected:
    ~IEncodeCG() = default;
};

inline constexpr InterfaceID IID_EncodeQNT = MakeID("{0BB1D361-659C-4025-A696-8E9AEBEADE3A}");
inline constexpr InterfaceID IID_EncodePMS = MakeID("{0056DEBC-7A14-8923-3250-416FAB8D7E9C}");
inline constexpr InterfaceID IID_EncodeROU = MakeID("{E30D0D3E-8C4C-4047-A1F0-4606A13038B0}");

// Entries of the component "DecodeCG".
namespace decodecg {
bool CreateComponent();      // replaces the global decoder; true also when memory runs out
void DestroyComponent();     // releases the global decoder
IDecodeCG2* GetDecoder();    // the global decoder, not AddRef'd; null before CreateComponent
}  // namespace decodecg

// Entry of the component "EncodeCG": a new encoder (count 1) for one of the
// three identifiers above, or null.
namespace encodecg {
IEncodeCG* CreateInterface(const InterfaceID& id);
}  // namespace encodecg

// The component "DecodeCG".
extern const ComponentDescriptor kDecodeCGComponent;
