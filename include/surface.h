#pragma once
// The one image type of the system: 32-bit pixels stored blue, green, red, alpha (the AMap).
#include <cstdint>
#include "include/interface.h"
#include "include/component_descriptor.h"

class ISurface : public IInterface {
public:
    virtual uint8_t* GetPixelAddress(int x, int y) = 0;  // no range test
    virtual uint8_t* GetAMapAddress(int x, int y) = 0;   // null where alpha is byte 3
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual int GetBitsPerPixel() = 0;
    virtual int GetPitch() = 0;
    virtual int GetAMapPitch() = 0;
    virtual bool HasPixel() = 0;
    virtual bool HasAMap() = 0;
protected:
    ~ISurface() = default;
};

class ISurfaceFactory : public IInterface {
public:
    virtual ISurface* Create(int width, int height, int bitsPerPixel) = 0;
    virtual ISurface* CreatePixelOnly(int width, int height, int bitsPerPixel) = 0;
    virtual ISurface* CreateAMapOnly(int width, int height) = 0;
protected:
    ~ISurfaceFactory() = default;
};

// The one cap on surfaces whose size comes from outside (a script's SP_Create,
// SP_CreatePixelOnly, SP_SetDashTextSprite, a transition's Create): at most
// 16384 a side and 2^26 pixels (256 MiB of 32-bit pixels). Callers test it
// before they allocate, so an absurd size is refused at once instead of
// committing gigabytes; README.md lists it with the other limits.
inline constexpr int64_t kMaxOutsideSurfaceSide = 16384;
inline constexpr int64_t kMaxOutsideSurfacePixels = int64_t(1) << 26;
constexpr bool OutsideSurfaceSizeFits(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxOutsideSurfaceSide && height <= kMaxOutsideSurfaceSide &&
           width * height <= kMaxOutsideSurfacePixels;
}

inline constexpr InterfaceID IID_SurfaceFactoryUnshared = MakeID("{D6433348-4DB3-11D4-BEB2-00C0F6B0E9BE}");
inline constexpr InterfaceID IID_SurfaceFactoryShared = MakeID("{65C9F15F-260C-474E-8712-F6990745B61F}");
inline constexpr InterfaceID IID_SurfaceFactoryShared2 = MakeID("{F27189F4-9CA4-40A3-BE22-A332E2F192F8}");

// Entries of the component "SurfaceFactory" (the first component the system creates).
namespace surfacefactory {
bool CreateComponent();   // (re)creates the unshared and the shared factory
void DestroyComponent();  // frees both factories whatever their counts; surfaces stay valid
// The factory for one of the three identifiers above, not AddRef'd; null for any other.
ISurfaceFactory* GetInterface(const InterfaceID& id);
}  // namespace surfacefactory

// The component "SurfaceFactory".
extern const ComponentDescriptor kSurfaceFactoryComponent;
