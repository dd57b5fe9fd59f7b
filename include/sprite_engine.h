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

// What the sprite debugger reads of one sprite record, as the engine keeps it.
struct SpriteDebugRecord {
    int32_t x = 0, y = 0, z = 0;
    int32_t blendRate = 255;   // 0 to 255
    int32_t drawMethod = 0;    // 0 normal, 1 add, 2 multiply, 3 screen
    uint8_t show = 1;
    ISurface* surface = nullptr;  // no reference added; null when none
    int32_t width = 0, height = 0;  // of the surface, 0 without one
};
// The sprite debugger's direct reads of the engine (no reference is added to
// anything handed out; nothing is valid past the next change of the engine).
// Without an engine object or sprite manager every read answers false, 0 or null.
bool HasSpriteManager();
// The sprite manager's view mode: 0 software renderer, 1 Direct3D.
int32_t GetSpriteViewMode();
// The engine has a Direct3D view (view mode 1 set up).
bool HasDirect3DView();
// The record stored under number n; false when there is none.
bool FindSpriteRecord(int32_t n, SpriteDebugRecord* out);
// The Direct3D sprite of number n is packed into a combined texture page.
bool HasCombinedTexture(int32_t n);
// The Direct3D view's combined texture pages: their count (0 without a view),
// the preview picture of page i (made on first request, kept by the page until
// the page changes), and the page's size in pixels.
int32_t GetTexturePageCount();
ISurface* GetTexturePagePreview(int32_t i);
bool GetTexturePageSize(int32_t i, int32_t* width, int32_t* height);
}  // namespace dravel

extern const NativeLibrary kDravelSpriteEngineLibrary;
extern const ComponentDescriptor kDravelSpriteEngineComponent;
