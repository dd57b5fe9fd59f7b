#pragma once
// The draw plug-in protocol: draw plug-ins (the built-in DrawGraph and plug-in
// modules exporting "CreateInterface") receive the sprite engine's services
// through the draw plug-in manager. Every service crosses as an IInterface*
// that is the service object itself: each service interface derives from
// IInterface, so a receiver static_casts it back to the interface its
// identifier names.
#include <cstdint>

#include "include/component_descriptor.h"
#include "include/guid.h"
#include "include/interface.h"
#include "include/native.h"
#include "include/surface.h"

class IDrawPlugin : public IInterface {
public:
    virtual void SetInterface(const InterfaceID& id, IInterface* service) = 0;
    virtual void Update() = 0;
    virtual void Draw(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                      int32_t a8, int32_t a9) = 0;
protected:
    ~IDrawPlugin() = default;
};

class IDrawPluginManager : public IInterface {
public:
    virtual void SetInterface(const InterfaceID& id, IInterface* service) = 0;
    virtual IInterface* GetInterface(const InterfaceID& id) = 0;  // not AddRef'd; null when absent
protected:
    ~IDrawPluginManager() = default;
};

// The manager's fan-outs to every loaded plug-in, in load order.
class IDrawPluginUpdater : public IInterface {
public:
    virtual void Update() = 0;
protected:
    ~IDrawPluginUpdater() = default;
};

class IDrawPluginDrawer : public IInterface {
public:
    virtual void Draw(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                      int32_t a8, int32_t a9) = 0;
protected:
    ~IDrawPluginDrawer() = default;
};

// Sprite number to surface, borrowed (never AddRef'd), null when the sprite has none.
class IChangeNumToISurface : public IInterface {
public:
    virtual ISurface* Change(int32_t number) = 0;  // to draw into: the sprite's own copy
protected:
    ~IChangeNumToISurface() = default;
};

class IChangeNumToISurface2 : public IChangeNumToISurface {
public:
    virtual ISurface* ChangeToRead(int32_t number) = 0;  // to read from: the surface as it is
protected:
    ~IChangeNumToISurface2() = default;
};

class IAddInvalidateRect : public IInterface {
public:
    virtual void Add(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) = 0;
protected:
    ~IAddInvalidateRect() = default;
};

inline constexpr InterfaceID IID_DrawPlugin = MakeID("{21D5AB5C-B8BB-4CB3-A238-53BE3EC7684D}");
inline constexpr InterfaceID IID_DrawPluginManager = MakeID("{AA3ACE45-1AE3-4ED6-A50C-458353403842}");
inline constexpr InterfaceID IID_DrawPluginManagerEarlier = MakeID("{3417CC4C-F2AA-470B-947E-D5C1DC6204D8}");
inline constexpr InterfaceID IID_DrawPluginUpdater = MakeID("{7EE68A63-F695-4E2C-A82F-556486DCBBDD}");
inline constexpr InterfaceID IID_DrawPluginDrawer = MakeID("{2EB2287F-9625-48DD-A1A6-3BD3EDB2F082}");
inline constexpr InterfaceID IID_ChangeNumToISurface = MakeID("{631954D8-253C-4CD6-88B2-3AAB75923B64}");
inline constexpr InterfaceID IID_ChangeNumToISurface2 = MakeID("{2398ED25-3BEC-4985-A8CA-DD8349754726}");
inline constexpr InterfaceID IID_AddInvalidateRect = MakeID("{1C225D59-DA0D-438B-8481-0DA06A4D89E6}");

// A plug-in module's export, asked with a pointer to IID_DrawPlugin: a new plug-in or null.
extern "C" typedef IDrawPlugin* (*CreateDrawPluginFn)(const InterfaceID* id);
inline constexpr char kCreateDrawPluginExport[] = "CreateInterface";

// The component "DrawPluginManager".
namespace drawpluginmanager {
bool CreateComponent();   // destroys the current manager (unloading its plug-ins), makes a new one
void DestroyComponent();
// The manager for its current identifier (plug-ins are released when unloaded) or
// the earlier one (they are not); null otherwise. No reference is added.
IDrawPluginManager* GetDrawPluginManager(const InterfaceID& id);
// Where the built-in "DrawGraph" plug-in comes from; the DrawGraph component
// sets it. Until then loading "DrawGraph" finds no plug-in.
void SetBuiltInDrawGraph(IDrawPlugin* (*source)());
}  // namespace drawpluginmanager

extern const ComponentDescriptor kDrawPluginManagerComponent;
// "DrawPluginManager": Load(string name) and IsLoad(string name), 1 or 0.
extern const NativeLibrary kDrawPluginManagerLibrary;
