#pragma once
// Screen transitions: the object that mixes the picture a scene change leaves
// (the "after" surface, shown whole at rate 0) into the one it brings in (the
// "before" surface, shown whole at rate 1). The sprite engine owns one and
// drives it a frame at a time.
#include "include/guid.h"
#include "include/interface.h"
#include "include/surface.h"

class IViewTransition : public IInterface {
public:
    // Drops whatever was held (a running transition is ended) and makes both
    // pictures width x height; false when the engine objects or the surfaces
    // cannot be had.
    virtual bool Create(int width, int height) = 0;
    // Starts the effect of a type number (1..60); false while one runs or for
    // a number without an effect.
    virtual bool Begin(int type) = 0;
    virtual bool End() = 0;
    // Draws the mix at rate (clamped to 0..1) into target, which has the created size.
    virtual bool Update(ISurface* target, float rate) = 0;
    virtual ISurface* GetBeforeSurface() = 0;  // not AddRef'd; null before Create
    virtual ISurface* GetAfterSurface() = 0;   // not AddRef'd; null before Create
    virtual bool IsRunning() = 0;
protected:
    ~IViewTransition() = default;
};

inline constexpr InterfaceID IID_ViewTransition = MakeID("{85BFAE84-B7D8-4E37-8827-577EDC6633A4}");
inline constexpr InterfaceID IID_ViewTransitionD3D9 = MakeID("{5E7968B7-CA7E-4CFD-9A76-15FE4257C5A6}");

namespace viewtrans {
// A new transition object (count 1, the caller's) for IID_ViewTransition;
// null for any other identifier (the Direct3D form is not part of this build)
// or when memory runs out.
IInterface* CreateInterface(const InterfaceID& id);
}  // namespace viewtrans
