#pragma once
// The sprite engine component "DravelSpriteEngine", its script library, the
// functions the GUI parts engine calls directly, and its two entries for the
// component supplier and the sprite debugger.
#include <cstdint>

#include "include/component_descriptor.h"
#include "include/guid.h"
#include "include/interface.h"
#include "include/native.h"
#include "include/surface.h"
#include "include/view_transition.h"

class IString;

// The per-sprite Direct3D draw objects that outside draw modules attach to
// sprites of the current set. An object is an IInterface whose next two
// operations are a build and a draw, each taking nothing and returning bool.
class IDrawD3DPluginManager : public IInterface {
public:
    // False when sprite n has no record (none is made) or object is null.
    virtual bool SetSpritePlugin(int n, IInterface* object) = 0;
    virtual bool ReleaseSpritePlugin(int n) = 0;
    // Takes the object away from every sprite, the kept previous view included.
    virtual bool RemovePlugin(IInterface* object) = 0;
    virtual bool HasSpritePlugin(int n) = 0;
protected:
    ~IDrawD3DPluginManager() = default;
};
inline constexpr InterfaceID IID_DrawD3DPluginManager = MakeID("{E8E1172B-49C5-4DF7-8527-D0F140E344EE}");

namespace dravel {
class CPLAX;
// Registry start-up: releases the current engine object and makes a new one.
bool CreateComponent();
void DestroyComponent();
// The current engine object, null before CreateComponent and after DestroyComponent.
CPLAX* CurrentEngine();
// The transitions component's creator ({85BFAE84-...} gives a new software
// transition). While no transitions component is part of the program the
// renderer runs without one: transition frames then draw nothing.
void SetViewTransitionSource(IInterface* (*create)(const InterfaceID& id));

// The script library's lookup: exact, case-sensitive names; null for none.
const NativeFunction* GetFunction(const char* name);

// Library functions that the GUI parts engine also calls directly.
bool SP_SetMultipleColor(int sp, int r, int g, int b);
bool SP_SetAddColor(int sp, int r, int g, int b, int a);
bool SP_SetSpriteTransformMode(int sp, int mode);
// For corners 0 to 3 in turn: x, y, z, w (homogeneous weight), u, v.
bool SP_SetSpriteTransformPos(int sp, float x0, float y0, float z0, float w0, float u0, float v0, float x1, float y1,
                              float z1, float w1, float u1, float v1, float x2, float y2, float z2, float w2, float u2,
                              float v2, float x3, float y3, float z3, float w3, float u3, float v3);
bool SP_SetCG(int sp, IString* name);
bool SP_SetCutCG(int sp, IString* name, int x, int y, int width, int height);
bool SP_SetCGFromFile(int sp, IString* path);
int CG_GetFormat(IString* name);

// The component supplier's entry: for IID_DrawD3DPluginManager, while the
// engine has its sprite manager, that manager's per-sprite plug-in manager
// with one reference added; null otherwise.
IInterface* GetD3DPluginManager(const InterfaceID* id);

// The sprite debugger's list: the numbers of every sprite, ascending, suspended
// ones included. Valid until the next call; count 0 and null when empty.
bool GetSpriteNumberList(int** numbers, int* count);
}  // namespace dravel

extern const NativeLibrary kDravelSpriteEngineLibrary;
extern const ComponentDescriptor kDravelSpriteEngineComponent;
