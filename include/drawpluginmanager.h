#pragma once
// The draw plug-in manager: it keeps the loaded draw plug-ins (the built-in
// DrawGraph and plug-in modules exporting "CreateInterface") and hands each the
// services it holds. Every service crosses as an IInterface* that is the
// service object itself: each service interface derives from IInterface, so a
// receiver static_casts it back to the interface its identifier names.
#include <cstdint>

#include "include/component_descriptor.h"
#include "include/drawplugin.h"
#include "include/guid.h"
#include "include/interface.h"
#include "include/native.h"
#include "include/surface.h"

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

class IAddInvalidateRect : public IInterface {
public:
    virtual void Add(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) = 0;
protected:
    ~IAddInvalidateRect() = default;
};

inline constexpr InterfaceID IID_DrawPluginManager = MakeID("{AA3ACE45-1AE3-4ED6-A50C-458353403842}");
inline constexpr InterfaceID IID_DrawPluginManagerEarlier = MakeID("{3417CC4C-F2AA-470B-947E-D5C1DC6204D8}");
inline constexpr InterfaceID IID_DrawPluginUpdater = MakeID("{7EE68A63-F695-4E2C-A82F-556486DCBBDD}");
inline constexpr InterfaceID IID_DrawPluginDrawer = MakeID("{2EB2287F-9625-48DD-A1A6-3BD3EDB2F082}");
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
// For tests: where the built-in "DrawGraph" plug-in comes from (null: the
// DrawGraph component's own object).
void SetBuiltInDrawGraph(IDrawPlugin* (*source)());
}  // namespace drawpluginmanager

extern const ComponentDescriptor kDrawPluginManagerComponent;
// "DrawPluginManager": Load(string name) and IsLoad(string name), 1 or 0.
extern const NativeLibrary kDrawPluginManagerLibrary;
