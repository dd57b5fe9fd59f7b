#pragma once
// The shared Direct3D 9 device as the shell hands it out: the factory of the
// Direct3D object, the device holder, and the client interface through which
// every other drawer (the sprite engine's Direct3D view) takes part in device
// loss, reset and the frames the clients draw themselves. IDXOption is in
// window_services.h; the identifiers are there too.
#include "include/d3d9.h"
#include "include/interface.h"
#include "include/window_services.h"

// Creates the Direct3D object on first request and keeps it; later calls give
// the same pointer without a reference. Only version 9 is answered.
class ID3DFactory {
public:
    virtual d3d9::IDirect3D9* GetDirect3D(int version) = 0;
protected:
    ~ID3DFactory() = default;
};

// A client of the device holder. The holder never calls AddRef or Release.
class IDXPlugin : public IInterface {
public:
    virtual bool Init() = 0;           // before each frame the clients draw, outside the scene
    virtual bool Draw() = 0;           // inside the scene
    virtual bool OnLostDevice() = 0;   // release every device-dependent resource
    virtual bool OnResetDevice() = 0;  // re-create them on the new device
    virtual void Shutdown() = 0;
    virtual bool Reserved() = 0;       // true: the client draws the frame itself
protected:
    ~IDXPlugin() = default;
};

// The device holder (a member of the main window; Release never frees it).
class IDXSystem : public IInterface {
public:
    // The device, created when there is none, with one reference for the caller; null on failure.
    virtual d3d9::IDirect3DDevice9* GetDevice() = 0;
    virtual bool AddResourceHolder(IDXPlugin* client) = 0;     // false when registered already
    virtual bool RemoveResourceHolder(IDXPlugin* client) = 0;  // false when not registered
protected:
    ~IDXSystem() = default;
};
