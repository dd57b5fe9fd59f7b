#pragma once
// Screen transitions: the object that mixes the picture a scene change leaves
// (the "after" surface, shown whole at rate 0) into the one it brings in (the
// "before" surface, shown whole at rate 1). The sprite engine owns one and
// drives it a frame at a time.
#include "include/d3d9.h"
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

// The Direct3D 9 form: the view is drawn into two off-screen targets every
// frame and composed on the bound target (the back buffer) by the effect.
// The "before" target is the picture brought in (alone at rate 1), the
// "after" target the one left (alone at rate 0).
class IViewTransitionD3D9 : public IInterface {
public:
    // The device everything is made through; set before Create and before OnResetDevice.
    virtual void SetDevice(d3d9::IDirect3DDevice9* device) = 0;
    // Makes both targets width x height with the anti-aliasing level (0..4);
    // the same values again do nothing, new ones end a running effect first.
    virtual bool Create(int width, int height, int multisampleLevel) = 0;
    virtual bool Begin(int type) = 0;
    virtual bool End() = 0;
    virtual bool BeginDrawBefore() = 0;
    virtual bool EndDrawBefore() = 0;
    virtual bool BeginDrawAfter() = 0;
    virtual bool EndDrawAfter() = 0;
    // Composes both targets on the target bound now at the last rate.
    virtual bool Draw() = 0;
    virtual bool IsRunning() = 0;
    virtual void SetRate(float rate) = 0;
    // Around a device reset; the parameters, the running effect and the rate stay.
    virtual bool OnLostDevice() = 0;
    virtual bool OnResetDevice() = 0;
protected:
    ~IViewTransitionD3D9() = default;
};

inline constexpr InterfaceID IID_ViewTransition = MakeID("{85BFAE84-B7D8-4E37-8827-577EDC6633A4}");
inline constexpr InterfaceID IID_ViewTransitionD3D9 = MakeID("{5E7968B7-CA7E-4CFD-9A76-15FE4257C5A6}");

namespace viewtrans {
// A new transition object (count 1, the caller's): the software form for
// IID_ViewTransition, the Direct3D form for IID_ViewTransitionD3D9; null for
// any other identifier or when memory runs out.
IInterface* CreateInterface(const InterfaceID& id);
}  // namespace viewtrans
