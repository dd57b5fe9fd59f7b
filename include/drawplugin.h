#pragma once
// Draw plug-ins: objects the draw plug-in manager creates by module name and
// hands the sprite engine's services to, and the sprite-number mappers through
// which a plug-in reaches sprite surfaces.
#include "include/interface.h"
#include "include/surface.h"

class IDrawPlugin : public IInterface {
public:
    // A service of the interface that id names; borrowed, never AddRef'd.
    virtual void SetInterface(const InterfaceID& id, IInterface* service) = 0;
    // Once per drawn frame, before the frame is drawn.
    virtual void Update() = 0;
    // Nine values forwarded unchanged by the manager.
    virtual void Draw(int a0, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) = 0;
protected:
    ~IDrawPlugin() = default;
};

// Sprite number to the surface drawn into, or null (the mapper reports the
// number). The surface is borrowed: never released by the caller.
class IChangeNumToISurface : public IInterface {
public:
    virtual ISurface* Change(int number) = 0;
protected:
    ~IChangeNumToISurface() = default;
};

// Adds the surface read from, which a write never replaces by a copy first.
class IChangeNumToISurface2 : public IChangeNumToISurface {
public:
    virtual ISurface* ChangeForRead(int number) = 0;
protected:
    ~IChangeNumToISurface2() = default;
};

inline constexpr InterfaceID IID_DrawPlugin = MakeID("{21D5AB5C-B8BB-4CB3-A238-53BE3EC7684D}");
inline constexpr InterfaceID IID_ChangeNumToISurface = MakeID("{631954D8-253C-4CD6-88B2-3AAB75923B64}");
inline constexpr InterfaceID IID_ChangeNumToISurface2 = MakeID("{2398ED25-3BEC-4985-A8CA-DD8349754726}");
